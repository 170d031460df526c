#include "e2e/app_session.h"

#include <QTest>

// Recognised text in the running app: a capture of a screen with a dialog on
// it ends up with the dialog's text in the index.
class TestOcrEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (AppSession::binary().isEmpty())
            QSKIP("VELKIN_SNAP_BINARY is not set");
    }

    void capturedTextReachesTheIndex()
    {
        PatternWindowProcess dialog(
            {"--rect", "300,200,420,170", "--frameless", "--image", QStringLiteral(VELKIN_OCR_SAMPLES "/dialog.png")});
        QVERIFY(dialog.ready());
        AppSession session(true);
        QVERIFY(session.start());
        QCOMPARE(session.run({"capture", "screen"}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(session.index().size(), 1, 10000);

        // The entry is written first, without text; recognition adds it later.
        QTRY_VERIFY_WITH_TIMEOUT(session.index().first().toObject().contains("ocr_text"), 60000);
        const QString text = session.index().first().toObject().value("ocr_text").toString();
        QVERIFY2(text.contains(QLatin1String("Save changes to")), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("Close without Saving Cancel Save")), qPrintable(text));
        QVERIFY(!text.endsWith('\n'));
        QCOMPARE(session.app().state(), QProcess::Running);
    }
};

QTEST_MAIN(TestOcrEndToEnd)
#include "test_ocr_e2e.moc"
