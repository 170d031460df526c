#include "platform/platform_services.h"

#include <QTest>

using namespace velkin;

// The bundle the app runs on when the system offers no capture: every request
// ends in a failure that names the reason, and never from inside the call.
class TestPlatformServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unavailableBundleFailsEveryCaptureLater_data()
    {
        QTest::addColumn<bool>("window");
        QTest::newRow("display") << false;
        QTest::newRow("window") << true;
    }

    void unavailableBundleFailsEveryCaptureLater()
    {
        QFETCH(bool, window);
        const PlatformServices services = PlatformServices::unavailable(QStringLiteral("no X server connection"));
        QVERIFY(services.capture);
        QVERIFY(services.windows);
        QVERIFY(!services.hotkeys);

        std::optional<CaptureOutcome> outcome;
        const auto done = [&outcome](CaptureOutcome result) { outcome = std::move(result); };
        if (window) {
            services.capture->captureWindow(42, done);
        } else {
            const ScreenInfo screen {QStringLiteral("DP-1"), QRect(0, 0, 800, 600), 1.0};
            services.capture->captureDisplay(screen, QRectF(0, 0, 800, 600), QSize(800, 600), done);
        }
        QVERIFY(!outcome);
        QTRY_VERIFY(outcome);
        QCOMPARE(outcome->status, CaptureOutcome::Status::failed);
        QCOMPARE(outcome->error, QStringLiteral("no X server connection"));
        QVERIFY(outcome->image.isNull());
    }
};

QTEST_GUILESS_MAIN(TestPlatformServices)
#include "test_platform_services.moc"
