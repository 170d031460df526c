#include "e2e/x_test_driver.h"
#include "editor/beautified_snap_painter.h"
#include "editor/editor_model.h"
#include "editor/editor_window_manager.h"
#include "editor/finished_image.h"
#include "editor/main_thread_scheduler.h"
#include "editor/widgets/editor_preview.h"
#include "editor/widgets/editor_view.h"
#include "editor/widgets/editor_window.h"
#include "editor_fixtures.h"
#include "platform/screen_source.h"
#include "platform/x11/x11_screen_capture.h"
#include "platform/x11/x11_window_activation.h"
#include "support/background_tasks.h"

#include <QApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace velkin;

namespace {

enum class CaptureKind
{
    fullScreen,
    area,
    window,
};

const QColor rootColour(0x2b, 0x4a, 0x63);
// The quadrants x_core_window paints, clockwise from the top-left.
const QColor quadrantColours[4] = {QColor(24, 28, 36), QColor(250, 250, 250), QColor(0, 122, 255), QColor(214, 96, 40)};

bool near(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

QString describe(QColor colour)
{
    return QStringLiteral("%1,%2,%3").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}

EditorWindow *shownEditor()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<EditorWindow *>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

} // namespace

// Real captures of a screen whose pixels other X clients drew (their fourth
// byte 0 or random, as core drawing leaves it), shown in a real editor
// window: what the screen then shows of the preview, read back from the root
// window, is what was captured; the transparent export keeps it opaque.
// Run at scale factors 1, 1.5 and 2.
class TestEditorShowsCapturesDisplay : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
    QtMainThreadScheduler m_scheduler;
    X11WindowActivation m_activation;
    std::unique_ptr<X11ScreenCapture> m_capture;
    QProcess m_knownWindow;
    quint32 m_knownWindowId = 0;
    ScreenInfo m_screenInfo;

    static qreal ratio() { return QGuiApplication::primaryScreen()->devicePixelRatio(); }

    // The root window's pixels, read apart from the code under test.
    QRect screenRect() const { return QRect(QPoint(0, 0), m_screenInfo.geometry.size() * ratio()); }
    QImage screenNow() const { return rootImage(screenRect()); }

    CaptureOutcome capture(CaptureKind kind, const QRect &areaPixels)
    {
        std::optional<CaptureOutcome> result;
        const auto done = [&result](CaptureOutcome outcome) { result = std::move(outcome); };
        if (kind == CaptureKind::window) {
            m_capture->captureWindow(m_knownWindowId, done);
        } else {
            const QRect pixels = kind == CaptureKind::fullScreen ? screenRect() : areaPixels;
            const QRectF region(QPointF(pixels.topLeft()) / ratio(), QSizeF(pixels.size()) / ratio());
            m_capture->captureDisplay(m_screenInfo, region, pixels.size(), done);
        }
        (void)QTest::qWaitFor([&result] { return result.has_value(); }, 5000);
        return result ? *result : CaptureOutcome::failure(QStringLiteral("no answer"));
    }

    struct Capture
    {
        QImage image;
        // Known spots of the image (its pixels) and the colours the screen
        // showed there.
        QList<std::pair<QPoint, QColor>> spots;
    };

    // Captures the screen, an area or the known window, and checks that the
    // capture is what the screen showed at the known spots.
    void takeCapture(CaptureKind kind, Capture *result)
    {
        // Known spots, in root pixels: the root's colour, and the centre of
        // each quadrant of the known window.
        const QRect client = windowOnRoot(m_knownWindowId);
        QVERIFY(client.width() == 480 && client.height() == 320);
        QList<std::pair<QPoint, QColor>> spots {{{300, 200}, rootColour}, {{900, 600}, rootColour}};
        const QPoint quadrantCentres[4] = {{120, 80}, {360, 80}, {360, 240}, {120, 240}};
        for (int i = 0; i < 4; ++i)
            spots.append({client.topLeft() + quadrantCentres[i], quadrantColours[i]});

        // Once the last row's editor has gone from the screen.
        const auto screenShowsTheSpots = [&] {
            const QImage screen = screenNow();
            for (const auto &[spot, colour] : spots) {
                if (!near(screen.pixelColor(spot), colour, 0))
                    return false;
            }
            return true;
        };
        QVERIFY(QTest::qWaitFor(screenShowsTheSpots, 5000));

        const QRect area(800, 160, 1000, 600);
        const CaptureOutcome outcome = capture(kind, area);
        QCOMPARE(outcome.status, CaptureOutcome::Status::captured);
        const QImage &captured = outcome.image;
        // Where the image's top-left pixel lay on the root window.
        QPoint origin;
        if (kind == CaptureKind::area)
            origin = area.topLeft();
        else if (kind == CaptureKind::window)
            origin = frameOf(m_knownWindowId).topLeft();
        const QRect imageOnRoot(origin, captured.size());

        // The capture is what the screen showed, there.
        QList<std::pair<QPoint, QColor>> inImage;
        for (const auto &[spot, colour] : spots) {
            if (imageOnRoot.contains(spot))
                inImage.append({spot - origin, colour});
        }
        QVERIFY(inImage.size() >= 4);
        for (const auto &[pixel, colour] : inImage)
            QVERIFY2(near(captured.pixelColor(pixel), colour, 0), qPrintable(describe(captured.pixelColor(pixel))));

        *result = Capture {captured, inImage};
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs the X server of scripts/test.sh");
        m_settings = std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("settings.conf")), QSettings::IniFormat);
        m_capture = X11ScreenCapture::create(nullptr);
        QVERIFY(m_capture);
        m_screenInfo = *QtScreenSource().primaryScreen();

        QCOMPARE(QProcess::execute(toolPath(QStringLiteral("x_core_window")), {"--root", "2b4a63"}), 0);
        m_knownWindow.start(toolPath(QStringLiteral("x_core_window")),
            {"--rect", "1100,260,480,320", "--fourth", "random", "--title", "Known colours"});
        QVERIFY(m_knownWindow.waitForStarted(5000));
        for (int i = 0; i < 100 && !m_knownWindow.canReadLine(); ++i)
            m_knownWindow.waitForReadyRead(100);
        const QByteArray line = m_knownWindow.readLine().trimmed();
        QVERIFY2(line.startsWith("ready "), line.constData());
        m_knownWindowId = line.mid(6).toUInt();
        QTest::qWait(300);
    }

    void cleanupTestCase()
    {
        m_knownWindow.kill();
        m_knownWindow.waitForFinished(2000);
        QProcess::execute(toolPath(QStringLiteral("x_core_window")), {"--root", "none"});
    }

    void cleanup() { waitForBackgroundTasks(); }

    void previewShowsTheCapturedPixels_data()
    {
        QTest::addColumn<CaptureKind>("kind");
        QTest::addColumn<bool>("dark");
        for (const bool dark : {false, true}) {
            const char *palette = dark ? "dark" : "light";
            QTest::addRow("full screen, %s", palette) << CaptureKind::fullScreen << dark;
            QTest::addRow("area, %s", palette) << CaptureKind::area << dark;
            QTest::addRow("window, %s", palette) << CaptureKind::window << dark;
        }
    }

    // What the screen shows of the preview, read back from the root window,
    // is what was captured, and a highlight drawn over it shows as the
    // export has it, while it is drawn and once made.
    void previewShowsTheCapturedPixels()
    {
        QFETCH(CaptureKind, kind);
        QFETCH(bool, dark);
        const QPalette light = QApplication::palette();
        const auto restore = qScopeGuard([&light] { QApplication::setPalette(light); });
        if (dark)
            QApplication::setPalette(darkPalette(light));
        Capture capture;
        takeCapture(kind, &capture);
        if (QTest::currentTestFailed())
            return;
        const QImage &captured = capture.image;
        const QList<std::pair<QPoint, QColor>> &inImage = capture.spots;

        const Snap snap = snapOf(captured, ratio());
        EditorWindowWidgetFactory factory(m_scheduler, *m_settings, m_activation);
        EditorWindowManager manager(factory, m_scheduler);
        manager.open(snap);
        EditorWindow *window = nullptr;
        QTRY_VERIFY((window = shownEditor()) && window->isActiveWindow());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const EditorPreview *preview = window->view()->preview();
        const auto closeWindow = qScopeGuard([window] { window->close(); });

        // What the screen shows at each spot of the image in the preview.
        const auto onScreen = [&](QPoint pixel) {
            const QPointF imagePoint = (QPointF(pixel) + QPointF(0.5, 0.5)) / snap.scale;
            const QPointF global = preview->mapToGlobal(
                preview->geometry().toView(imagePoint) + QPointF(EditorPreview::inset, EditorPreview::inset));
            return QPoint(int(std::floor(global.x() * ratio())), int(std::floor(global.y() * ratio())));
        };
        int compared = 0;
        QString mismatches;
        const auto readBack = [&] {
            compared = 0;
            mismatches.clear();
            const QImage shown = screenNow();
            for (const auto &[pixel, colour] : inImage) {
                const QPoint at = onScreen(pixel);
                if (!shown.rect().contains(at))
                    continue;
                ++compared;
                if (!near(shown.pixelColor(at), colour, 2))
                    mismatches += QStringLiteral("%1,%2 shows %3 for %4; ")
                                      .arg(pixel.x())
                                      .arg(pixel.y())
                                      .arg(describe(shown.pixelColor(at)), describe(colour));
            }
            return compared >= 3 && mismatches.isEmpty();
        };
        // Until the window manager has placed it and it has painted.
        if (!QTest::qWaitFor(readBack, 5000))
            QFAIL(qPrintable(QStringLiteral("%1 spots compared; ").arg(compared) + mismatches));

        // A highlight over the centre of one of the window's quadrants,
        // shown while it is drawn and once made just as the export has it.
        EditorModel *model = manager.model(snap.id);
        const QPoint card = QPoint(1, 1) * qRound(model->padding() * snap.scale);
        std::optional<std::pair<QPoint, QColor>> underHighlight;
        for (const auto &spot : inImage) {
            if (screenRect().contains(onScreen(spot.first)))
                underHighlight = spot;
        }
        QVERIFY(underHighlight);
        const QPoint highlighted = underHighlight->first;
        const QPoint highlightedOnScreen = onScreen(highlighted);
        const QPointF centre = (QPointF(highlighted) + QPointF(0.5, 0.5)) / snap.scale;
        const auto showsOnScreen = [&](const QColor &colour) {
            return QTest::qWaitFor([&] { return near(screenNow().pixelColor(highlightedOnScreen), colour, 2); }, 5000);
        };
        model->selectTool(AnnotationTool::highlight);
        model->dragChanged(centre - QPointF(30, 20), centre + QPointF(30, 20));
        const QColor drafted = BeautifiedSnapPainter(*model).render(snap.scale).pixelColor(card + highlighted);
        QVERIFY2(!near(drafted, underHighlight->second, 8), qPrintable(describe(drafted)));
        QVERIFY2(showsOnScreen(drafted), qPrintable(describe(screenNow().pixelColor(highlightedOnScreen))));
        model->dragEnded(centre - QPointF(30, 20), centre + QPointF(30, 20));
        const QColor made = QImage::fromData(*pngData(*model), "PNG").pixelColor(card + highlighted);
        QVERIFY2(near(made, drafted, 1), qPrintable(describe(made) + QStringLiteral(" != ") + describe(drafted)));
        QVERIFY2(showsOnScreen(made), qPrintable(describe(screenNow().pixelColor(highlightedOnScreen))));
    }

    void transparentExportKeepsTheCapturesOpaque_data()
    {
        QTest::addColumn<CaptureKind>("kind");
        QTest::newRow("full screen") << CaptureKind::fullScreen;
        QTest::newRow("area") << CaptureKind::area;
        QTest::newRow("window") << CaptureKind::window;
    }

    // Copied, saved and dragged with the transparent background: the
    // screenshot stays opaque, with the captured colours.
    void transparentExportKeepsTheCapturesOpaque()
    {
        QFETCH(CaptureKind, kind);
        Capture capture;
        takeCapture(kind, &capture);
        if (QTest::currentTestFailed())
            return;
        const QImage &captured = capture.image;
        const QList<std::pair<QPoint, QColor>> &inImage = capture.spots;
        EditorModel model(snapOf(captured, ratio()));
        model.setBackground(BackgroundPreset::transparent);
        const QImage exported = QImage::fromData(*pngData(model), "PNG");
        QVERIFY(exported.hasAlphaChannel());
        const QPoint card = QPoint(1, 1) * qRound(model.padding() * ratio());
        for (const auto &[pixel, colour] : inImage) {
            const QColor pixelColour = exported.pixelColor(card + pixel);
            QVERIFY2(near(pixelColour, colour, 0) && pixelColour.alpha() == 255,
                qPrintable(describe(pixelColour) + QStringLiteral(" alpha ") + QString::number(pixelColour.alpha())));
        }
        const int corner = qCeil(model.cornerRadius() * ratio());
        for (int y = card.y() + corner; y < card.y() + captured.height() - corner; y += 3) {
            for (int x = card.x() + corner; x < card.x() + captured.width() - corner; x += 3) {
                if (qAlpha(exported.pixel(x, y)) != 255)
                    QFAIL(qPrintable(
                        QStringLiteral("alpha %1 at %2,%3").arg(qAlpha(exported.pixel(x, y))).arg(x).arg(y)));
            }
        }
        QCOMPARE(exported.pixelColor(1, 1).alpha(), 0);
    }
};

QTEST_MAIN(TestEditorShowsCapturesDisplay)
#include "test_editor_shows_captures_display.moc"
