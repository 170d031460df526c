#include <QTest>
class TestSnapStore : public QObject
{
    Q_OBJECT
};
QTEST_GUILESS_MAIN(TestSnapStore)
#include "test_snap_store.moc"
