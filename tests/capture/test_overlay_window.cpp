/*
 * Drives an OverlayWindow on an 800×600 offscreen screen over a solid still, then reads its view's
 * pixels back to check the dimming, the dragged hole and its outline, and the idle hint badge. It
 * also checks how Escape is routed and that the override cursor the window pushes is popped once.
 * Each test builds the window, calls present() and waits for exposure before it grabs or sends
 * input. Expected colours are derived from the view's opacity constants rather than written out,
 * and they are compared with a tolerance.
 */
#include "appearance/palette.h"
#include "capture/widgets/overlay_window.h"
#include "capture/widgets/selection_overlay_view.h"

#include <QApplication>
#include <QTest>

using namespace velkin;

namespace {

// The geometry matches the still's size at scale 1.0, and the first test checks that the view
// covers exactly this rectangle.
const ScreenInfo screen {QStringLiteral("offscreen"), QRect(0, 0, 800, 600), 1.0};

QImage solidStill(const QColor &colour)
{
    QImage still(800, 600, QImage::Format_RGB32);
    still.fill(colour);
    return still;
}

// A channel of white under black at the dimming opacity.
int dimmed(int channel)
{
    // Black at opacity o over a channel c leaves c·(1−o); if o were 0.5, 255 would give
    // qRound(127.5) = 128.
    return qRound(channel * (1 - SelectionOverlayView::dimmingOpacity));
}

bool near(QRgb actual, const QColor &expected)
{
    // A margin of 2 per channel absorbs rounding in the blending.
    return qAbs(qRed(actual) - expected.red()) <= 2 && qAbs(qGreen(actual) - expected.green()) <= 2
        && qAbs(qBlue(actual) - expected.blue()) <= 2;
}

} // namespace

class TestOverlayWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dimsAllButTheDraggedRectangle()
    {
        OverlayWindow window(CaptureMode::area, screen, std::nullopt, solidStill(Qt::white), {});
        window.present();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        SelectionOverlayView *view = window.view();
        QCOMPARE(view->geometry(), QRect(0, 0, 800, 600));

        // Drags from (100,300) to (400,500) and grabs before releasing, so the image shows the
        // view mid-drag with the hole spanning those corners.
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 300));
        QTest::mouseMove(view, QPoint(200, 350));
        QTest::mouseMove(view, QPoint(400, 500));
        const QImage shown = view->grab().toImage();

        const QColor dim(dimmed(255), dimmed(255), dimmed(255));
        QVERIFY(near(shown.pixel(50, 550), dim)); // outside
        QVERIFY(near(shown.pixel(250, 400), Qt::white)); // the hole
        // Pixels 100 and 101 are accent, 99 is dimmed and 102 is the still, so the outline is two
        // pixels wide and drawn inside the rectangle's left edge.
        QVERIFY(near(shown.pixel(100, 400), palette::tealAccent())); // outline, inside the edge
        QVERIFY(near(shown.pixel(101, 400), palette::tealAccent()));
        QVERIFY(near(shown.pixel(99, 400), dim));
        QVERIFY(near(shown.pixel(102, 400), Qt::white));
        // No hint while dragging: the top centre is plain dimming.
        QVERIFY(near(shown.pixel(400, 36), dim));
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(400, 500));
    }

    void hintShowsAtTheTopWhileIdle()
    {
        // Window mode with an empty window list and no mouse input, so the view stays idle and
        // shows its hint.
        OverlayWindow window(CaptureMode::window, screen, QList<WindowInfo> {}, solidStill(Qt::white), {});
        window.present();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage shown = window.view()->grab().toImage();
        // The badge's background (navy at 0.85 over dimmed white) sits 24 below the top.
        QColor badge = palette::navy();
        const double a = SelectionOverlayView::badgeOpacity;
        badge.setRgb(qRound(badge.red() * a + dimmed(255) * (1 - a)), qRound(badge.green() * a + dimmed(255) * (1 - a)),
            qRound(badge.blue() * a + dimmed(255) * (1 - a)));
        // Row 22 at the centre is still plain dimming, which places the badge below it.
        QVERIFY(near(shown.pixel(400, 22), QColor(dimmed(255), dimmed(255), dimmed(255))));
        // Just inside the capsule's left end, in its vertical middle, left of the text.
        bool found = false;
        // The row is scanned from the left because the capsule's width follows its text, so its
        // left end has no fixed x.
        for (int x = 150; x < 400 && !found; ++x)
            found = near(shown.pixel(x, 35), badge);
        QVERIFY(found);
    }

    void escapeAndCursor()
    {
        // A wait cursor is pushed first so the window's cross cursor can be told apart from it and
        // its removal seen.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        int escapes = 0;
        int cancels = 0;
        SelectionCallbacks callbacks;
        callbacks.onEscape = [&escapes] { ++escapes; };
        callbacks.onCancel = [&cancels] { ++cancels; };
        {
            OverlayWindow window(CaptureMode::area, screen, std::nullopt, solidStill(Qt::gray), callbacks);
            window.present();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);

            // An ordinary key must not count as Escape.
            QTest::keyClick(&window, Qt::Key_A);
            QCOMPARE(escapes, 0);
            QTest::keyClick(&window, Qt::Key_Escape);
            QCOMPARE(escapes, 1);
            // Escape reaches onEscape only; onCancel is left untouched.
            QCOMPARE(cancels, 0);

            // Withdrawing hides the window and pops its cross cursor, leaving the test's wait
            // cursor on top.
            window.withdraw();
            QVERIFY(!window.isVisible());
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        // Destroyed after ordering out: the cursor stack is popped only once.
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Popping the test's own cursor leaves the stack empty, which shows the window left
        // nothing pushed.
        QGuiApplication::restoreOverrideCursor();
        QVERIFY(!QGuiApplication::overrideCursor());

        // Destroyed while shown: the cursor is restored as well.
        {
            OverlayWindow window(CaptureMode::window, screen, QList<WindowInfo> {}, solidStill(Qt::gray), {});
            window.present();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QVERIFY(QGuiApplication::overrideCursor());
        }
        // The test pushed nothing in this block, so a null override cursor shows that destroying a
        // shown window popped the cursor pushed by present().
        QVERIFY(!QGuiApplication::overrideCursor());
    }
};

QTEST_MAIN(TestOverlayWindow)
#include "test_overlay_window.moc"
