/*
 * Tests FreedesktopFileManager::showItem against a private session bus, on which a fake object
 * answers the FileManager1 ShowItems call. The manager is given a bus connection and a fallback
 * that opens a URL. The tests check that the file is sent as an encoded file URL with an empty
 * startup id, and that a refused call, a missing service or an unreachable bus each end in opening
 * the file's folder instead. The tests share one bus and one fake and depend on their order: the
 * first registers the service and object, and the third removes them.
 */
#include "fakes/private_session_bus.h"
#include "platform/freedesktop_file_manager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QTest>

using namespace velkin;

namespace {

// A file manager on the bus that records what it was asked to show.
class FakeFileManager : public QDBusVirtualObject
{
public:
    // Each entry is the URI list of one ShowItems call, in the order the calls arrived.
    QList<QStringList> shown;
    QStringList startupIds;
    // When set, ShowItems is answered with an AccessDenied error and nothing is recorded.
    bool refuses = false;

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        // Returning false for any other message leaves it unhandled by this object.
        if (message.interface() != QLatin1String("org.freedesktop.FileManager1")
            || message.member() != QLatin1String("ShowItems"))
            return false;
        if (refuses) {
            connection.send(message.createErrorReply(QDBusError::AccessDenied, QStringLiteral("no")));
            return true;
        }
        // The first argument is the URI list and the second is the startup id.
        shown.append(message.arguments().at(0).toStringList());
        startupIds.append(message.arguments().at(1).toString());
        connection.send(message.createReply());
        return true;
    }
};

} // namespace

class TestFreedesktopFileManager : public QObject
{
    Q_OBJECT

    PrivateSessionBus m_bus;
    QString m_address;
    FakeFileManager m_fileManager;
    int m_connections = 0;

    // Each call opens a new named connection (app1, app2, ...), so every manager starts fresh.
    // cleanupTestCase disconnects them by the same names.
    QDBusConnection freshConnection()
    {
        return QDBusConnection::connectToBus(m_address, QStringLiteral("app%1").arg(++m_connections));
    }
    // The fixed name fm makes each call return the same connection, so registrations made through
    // it persist between calls.
    QDBusConnection fileManagerBus() { return QDBusConnection::connectToBus(m_address, QStringLiteral("fm")); }

private Q_SLOTS:
    void initTestCase()
    {
        // A bus that starts nothing on demand: the fake is the only file manager.
        m_address = m_bus.start();
        QVERIFY(!m_address.isEmpty());
        QVERIFY(fileManagerBus().isConnected());
    }

    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("fm"));
        for (int i = 1; i <= m_connections; ++i)
            QDBusConnection::disconnectFromBus(QStringLiteral("app%1").arg(i));
        m_bus.stop();
    }

    void theFileManagerShowsTheFile()
    {
        QVERIFY(fileManagerBus().registerService(QStringLiteral("org.freedesktop.FileManager1")));
        QVERIFY(
            fileManagerBus().registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &m_fileManager));
        QList<QUrl> opened;
        FreedesktopFileManager manager(freshConnection(), [&opened](const QUrl &url) { opened.append(url); });
        manager.showItem(QStringLiteral("/home/me/snaps/A B#1.png"));
        QVERIFY(QTest::qWaitFor([&] { return !m_fileManager.shown.isEmpty(); }, 5000));
        // The space and # are percent-encoded. An unencoded # would start a fragment.
        QCOMPARE(m_fileManager.shown.first(), QStringList {QStringLiteral("file:///home/me/snaps/A%20B%231.png")});
        QCOMPARE(m_fileManager.startupIds.first(), QString());
        // A short wait lets a late fallback call show up before the test asserts that none
        // happened.
        QTest::qWait(100);
        QVERIFY(opened.isEmpty());
    }

    void refusalOpensTheFolder()
    {
        m_fileManager.refuses = true;
        QList<QUrl> opened;
        FreedesktopFileManager manager(freshConnection(), [&opened](const QUrl &url) { opened.append(url); });
        manager.showItem(QStringLiteral("/home/me/snaps/a.png"));
        QVERIFY(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 5000));
        QCOMPARE(opened, QList<QUrl> {QUrl::fromLocalFile(QStringLiteral("/home/me/snaps"))});
        // Reset so the later tests see a fake that answers normally.
        m_fileManager.refuses = false;
    }

    void noFileManagerOpensTheFolder()
    {
        // With the service removed, nobody answers, and the private bus starts nothing in its
        // place.
        fileManagerBus().unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
        QVERIFY(fileManagerBus().unregisterService(QStringLiteral("org.freedesktop.FileManager1")));
        QList<QUrl> opened;
        FreedesktopFileManager manager(freshConnection(), [&opened](const QUrl &url) { opened.append(url); });
        manager.showItem(QStringLiteral("/home/me/snaps/a.png"));
        QVERIFY(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 5000));
        QCOMPARE(opened, QList<QUrl> {QUrl::fromLocalFile(QStringLiteral("/home/me/snaps"))});
    }

    void noBusOpensTheFolder()
    {
        QList<QUrl> opened;
        FreedesktopFileManager manager(
            QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("nowhere")),
            [&opened](const QUrl &url) { opened.append(url); });
        manager.showItem(QStringLiteral("/home/me/snaps/a.png"));
        // No waiting here: with no bus, the fallback runs before showItem returns.
        QCOMPARE(opened, QList<QUrl> {QUrl::fromLocalFile(QStringLiteral("/home/me/snaps"))});
        QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
    }
};

QTEST_GUILESS_MAIN(TestFreedesktopFileManager)
#include "test_freedesktop_file_manager.moc"
