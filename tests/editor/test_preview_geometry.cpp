/*
 * Checks the editor's preview arithmetic with data-driven Qt tests: each _data slot adds columns
 * and rows, and the matching slot fetches one row at a time and compares what the code computes.
 * The fitted and zoomed geometry, zoom steps, the scroll that keeps an anchored point, the mapping
 * from overlay to image and the label field's centre are free functions over plain values, checked
 * against worked numbers. The snap line text is built from solidSnap with its kind then
 * overwritten. The "Copied" state runs on a manual scheduler, so time only moves when the test
 * advances it.
 */
#include "editor/copied_feedback.h"
#include "editor/preview_geometry.h"
#include "editor/snap_info.h"
#include "editor_fixtures.h"
#include "fakes/manual_scheduler.h"

#include <QTest>

using namespace velkin;
using namespace std::chrono_literals;

// The preview's fit, the label field's place, the snap information line and
// the "Copied" timing: the editor's arithmetic, without widgets.
class TestPreviewGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows agree with a 24 px margin on each side of the area. For the first row, 1048 x 648
    // leaves 1000 x 600, so 1600 x 1200 fits at min(1000/1600, 600/1200) = 0.5. It is centred at
    // ((1048 - 800) / 2, (648 - 600) / 2) = (124, 24).
    void fitAndPlacement_data()
    {
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<QSizeF>("image");
        QTest::addColumn<double>("padding");
        QTest::addColumn<double>("fit");
        QTest::addColumn<QSizeF>("displayedImage");
        QTest::addColumn<QPointF>("imageOrigin");
        QTest::addColumn<QPointF>("canvasOrigin");

        QTest::newRow("large image halved") << QSizeF(1048, 648) << QSizeF(1600, 1200) << 0.0 << 0.5 << QSizeF(800, 600)
                                            << QPointF(124, 24) << QPointF(124, 24);
        // Padding 48 makes a 496 x 296 canvas, which would fit at more than 1 inside 704 x 352, so
        // the fit stays at 1. The canvas is centred at (128, 52) and the image sits 48 px further
        // in.
        QTest::newRow("small image never enlarged") << QSizeF(752, 400) << QSizeF(400, 200) << 48.0 << 1.0
                                                    << QSizeF(400, 200) << QPointF(176, 100) << QPointF(128, 52);
        // The canvas is 1000 x 800 and 600 / 800 = 0.75 wins. At that fit the 100 px padding
        // shrinks to 75, so the image origin is the canvas origin (149, 24) plus (75, 75).
        QTest::newRow("padding counts in the fit") << QSizeF(1048, 648) << QSizeF(800, 600) << 100.0 << 0.75
                                                   << QSizeF(600, 450) << QPointF(224, 99) << QPointF(149, 24);
        // 952 / 600 is larger than 300 / 600, so the height sets the fit and the 300 x 300 image
        // is centred across the wide area.
        QTest::newRow("height decides") << QSizeF(1000, 348) << QSizeF(600, 600) << 0.0 << 0.5 << QSizeF(300, 300)
                                        << QPointF(350, 24) << QPointF(350, 24);
        // With less room than the margins, the fit bottoms out at 0 and both origins collapse to
        // the area's centre.
        QTest::newRow("area smaller than the margins")
            << QSizeF(40, 30) << QSizeF(100, 100) << 0.0 << 0.0 << QSizeF(0, 0) << QPointF(20, 15) << QPointF(20, 15);
    }

    // Each row builds the canvas from the image and padding, then compares the five fields of the
    // returned geometry.
    void fitAndPlacement()
    {
        QFETCH(QSizeF, area);
        QFETCH(QSizeF, image);
        QFETCH(double, padding);
        QFETCH(double, fit);
        QFETCH(QSizeF, displayedImage);
        QFETCH(QPointF, imageOrigin);
        QFETCH(QPointF, canvasOrigin);

        // The canvas is the image with the padding on all four sides, so the image's offset inside
        // it is (padding, padding) before scaling.
        const QSizeF canvas(image.width() + 2 * padding, image.height() + 2 * padding);
        const PreviewGeometry geometry = previewGeometry(area, canvas, image);
        QCOMPARE(geometry.fit, fit);
        QCOMPARE(geometry.displayedImage, displayedImage);
        // The displayed canvas has no column of its own; it must equal the canvas scaled by the
        // fit.
        QCOMPARE(geometry.displayedCanvas, canvas * fit);
        QCOMPARE(geometry.imageOrigin, imageOrigin);
        QCOMPARE(geometry.canvasOrigin, canvasOrigin);
    }

    // Area 1000 x 600, canvas 1600 x 400 with an image of 1500 x 300 in it.
    void zoomedPlacement_data()
    {
        QTest::addColumn<double>("zoom");
        // scroll is the requested offset into the zoomed canvas and may lie outside the range.
        QTest::addColumn<QPointF>("scroll");
        // range is how far the view can scroll on each axis, 0 where the zoomed canvas fits.
        QTest::addColumn<QSizeF>("range");
        QTest::addColumn<QPointF>("canvasOrigin");
        QTest::addColumn<QPointF>("imageOrigin");
        // 800 x 200 shown: fits both ways, centred as when fitted.
        QTest::newRow("50 %, fits") << 0.5 << QPointF(100, 100) << QSizeF(0, 0) << QPointF(100, 200)
                                    << QPointF(125, 225);
        // 1600 wide: scrolls across by 1600 + 48 - 1000; 400 high still centred.
        QTest::newRow("100 %, scrolled to the start")
            << 1.0 << QPointF(0, 0) << QSizeF(648, 0) << QPointF(24, 100) << QPointF(74, 150);
        // Scrolled 300 across, the canvas origin moves from 24 to 24 - 300. The vertical scroll of
        // 50 is ignored because the height fits.
        QTest::newRow("100 %, scrolled part way")
            << 1.0 << QPointF(300, 50) << QSizeF(648, 0) << QPointF(-276, 100) << QPointF(-226, 150);
        // Scroll beyond the range is clamped to 648, giving 24 - 648 = -624, and the negative
        // vertical scroll is ignored as the height still fits.
        QTest::newRow("100 %, scrolled past the end")
            << 1.0 << QPointF(5000, -20) << QSizeF(648, 0) << QPointF(-624, 100) << QPointF(-574, 150);
        // 3200 x 800 overflows both ways, with ranges 3200 + 48 - 1000 and 800 + 48 - 600, and
        // each origin is 24 minus the scroll. The image's 50 px inset in the canvas doubles to
        // 100.
        QTest::newRow("200 %, both ways")
            << 2.0 << QPointF(10, 20) << QSizeF(2248, 248) << QPointF(14, 4) << QPointF(114, 104);
    }

    void zoomedPlacement()
    {
        QFETCH(double, zoom);
        QFETCH(QPointF, scroll);
        QFETCH(QSizeF, range);
        QFETCH(QPointF, canvasOrigin);
        QFETCH(QPointF, imageOrigin);
        const QSizeF area(1000, 600);
        const QSizeF canvas(1600, 400);
        // The range is checked on its own, with the same area and canvas the geometry uses.
        QCOMPARE(scrollRange(area, canvas, zoom), range);
        const PreviewGeometry geometry = zoomedPreviewGeometry(area, canvas, QSizeF(1500, 300), zoom, scroll);
        // When zoomed, fit is the zoom itself rather than a computed fit.
        QCOMPARE(geometry.fit, zoom);
        QCOMPARE(geometry.displayedCanvas, canvas * zoom);
        QCOMPARE(geometry.canvasOrigin, canvasOrigin);
        QCOMPARE(geometry.imageOrigin, imageOrigin);
    }

    void zoomSteps_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("in");
        QTest::addColumn<double>("out");
        // The rows show steps including 1/3, 0.5, 2/3, 1, 1.5, 6 and 8. A zoom between two steps
        // moves to the neighbouring step on either side.
        QTest::newRow("a fit between steps") << 0.42 << 0.5 << 1.0 / 3;
        QTest::newRow("100 %") << 1.0 << 1.5 << 2.0 / 3;
        // At the smallest step, 0.1, zooming out stays put. Below it, zooming in goes to 0.1 while
        // zooming out leaves the value unchanged.
        QTest::newRow("smallest") << 0.1 << 0.125 << 0.1;
        QTest::newRow("a fit below the smallest") << 0.05 << 0.1 << 0.05;
        // At the largest step, 8, zooming in stays at 8.
        QTest::newRow("largest") << 8.0 << 8.0 << 6.0;
    }

    void zoomSteps()
    {
        QFETCH(double, zoom);
        QFETCH(double, in);
        QFETCH(double, out);
        QCOMPARE(zoomedIn(zoom), in);
        QCOMPARE(zoomedOut(zoom), out);
    }

    // Zooming about a point keeps the canvas point under it.
    void zoomKeepsTheAnchoredPoint_data()
    {
        QTest::addColumn<double>("to");
        QTest::addColumn<QPointF>("anchor");
        QTest::newRow("from fit to 100 % at the middle") << 1.0 << QPointF(500, 300);
        QTest::newRow("to 200 % near a corner") << 2.0 << QPointF(800, 80);
    }

    void zoomKeepsTheAnchoredPoint()
    {
        QFETCH(double, to);
        QFETCH(QPointF, anchor);
        const QSizeF area(1000, 600);
        const QSizeF canvas(1600, 1200);
        // The fitted view here has the image filling the canvas, with no padding.
        const PreviewGeometry before = previewGeometry(area, canvas, canvas);
        // Inverts view = origin + point * fit to find the canvas point under the anchor before
        // zooming.
        const QPointF canvasPoint = (anchor - before.canvasOrigin) / before.fit;
        const PreviewGeometry after
            = zoomedPreviewGeometry(area, canvas, canvas, to, scrollKeeping(before, anchor, to));
        const QPointF shownAt = after.canvasOrigin + canvasPoint * to;
        // A tolerance is used instead of QCOMPARE because the scroll comes out of a division. The
        // message shows where the point ended up.
        QVERIFY2((shownAt - anchor).manhattanLength() < 1e-6,
            qPrintable(QStringLiteral("%1, %2").arg(shownAt.x()).arg(shownAt.y())));
    }

    void overlayPositionsBecomeImagePoints_data()
    {
        QTest::addColumn<QPointF>("position");
        QTest::addColumn<double>("fit");
        QTest::addColumn<QPointF>("imagePoint");
        // An overlay position is an offset from the image origin in view pixels, so dividing by
        // the fit gives image pixels: (50, 30) / 0.5 = (100, 60).
        QTest::newRow("halved") << QPointF(50, 30) << 0.5 << QPointF(100, 60);
        QTest::newRow("full size") << QPointF(12.5, 7) << 1.0 << QPointF(12.5, 7);
        // Points outside the image are mapped but not clamped to it.
        QTest::newRow("outside, unclamped") << QPointF(-10, 900) << 0.25 << QPointF(-40, 3600);
        // A fit of 0 yields (0, 0) instead of a division by zero.
        QTest::newRow("no area to show in") << QPointF(5, 5) << 0.0 << QPointF(0, 0);
    }

    void overlayPositionsBecomeImagePoints()
    {
        QFETCH(QPointF, position);
        QFETCH(double, fit);
        QFETCH(QPointF, imagePoint);
        QCOMPARE(imagePointFromOverlay(position, fit), imagePoint);
        // The round trip through toView is only checked for a positive fit, since a fit of 0 loses
        // the position.
        if (fit > 0) {
            PreviewGeometry geometry;
            geometry.fit = fit;
            geometry.imageOrigin = QPointF(124, 24);
            // toView adds the image origin to the image point scaled by the fit, which undoes
            // imagePointFromOverlay.
            QCOMPARE(geometry.toView(imagePoint), QPointF(124, 24) + position);
        }
    }

    void labelFieldSitsAboveTheLabelPoint_data()
    {
        QTest::addColumn<double>("fit");
        QTest::addColumn<QPointF>("imageOrigin");
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<QPointF>("centre");
        // The start (100, 40) shows at (124 + 50, 24 + 20) = (174, 44). The centre is 90 px right
        // of and 20 px above that.
        QTest::newRow("halved") << 0.5 << QPointF(124, 24) << QPointF(100, 40) << QPointF(264, 24);
        QTest::newRow("full size") << 1.0 << QPointF(176, 100) << QPointF(0, 0) << QPointF(266, 80);
        // At a quarter fit the start shows at (110, 110), and the centre is still (+90, -20) from
        // it, so the offset is in view pixels.
        QTest::newRow("width and offset do not follow the fit")
            << 0.25 << QPointF(10, 10) << QPointF(400, 400) << QPointF(200, 90);
    }

    void labelFieldSitsAboveTheLabelPoint()
    {
        QFETCH(double, fit);
        QFETCH(QPointF, imageOrigin);
        QFETCH(QPointF, start);
        QFETCH(QPointF, centre);
        PreviewGeometry geometry;
        geometry.fit = fit;
        geometry.imageOrigin = imageOrigin;
        QCOMPARE(labelFieldCentre(geometry, start), centre);
    }

    void snapInformation_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("scale");
        QTest::addColumn<Snap::Kind>("kind");
        QTest::addColumn<QString>("text");
        // The text gives the logical size, pixels divided by the scale: 2880 / 2 by 1800 / 2.
        QTest::newRow("area at 2") << 2880 << 1800 << 2.0 << Snap::Kind::area << QStringLiteral("Area · 1440 × 900");
        // 1001 / 2 = 500.5 and 601 / 2 = 300.5 become 500 and 300.
        QTest::newRow("odd pixels truncate")
            << 1001 << 601 << 2.0 << Snap::Kind::area << QStringLiteral("Area · 500 × 300");
        QTest::newRow("window at 1") << 640 << 480 << 1.0 << Snap::Kind::window << QStringLiteral("Window · 640 × 480");
        QTest::newRow("full screen at 1.5")
            << 1920 << 1080 << 1.5 << Snap::Kind::fullScreen << QStringLiteral("Full screen · 1280 × 720");
        // 1000 / 1.5 = 666.67 becomes 666, not 667, so the division truncates rather than rounds.
        QTest::newRow("fractional scale truncates")
            << 1001 << 1000 << 1.5 << Snap::Kind::area << QStringLiteral("Area · 667 × 666");
    }

    void snapInformation()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(double, scale);
        QFETCH(Snap::Kind, kind);
        QFETCH(QString, text);
        Snap snap = solidSnap(width, height, scale);
        // The kind is set after the fixture builds the snap, so each row varies only size, scale
        // and kind.
        snap.kind = kind;
        QCOMPARE(snapInfoText(snap), text);
        // The separators are the middle dot and the multiplication sign.
        QVERIFY(snapInfoText(snap).contains(QChar(0x00B7)) && snapInfoText(snap).contains(QChar(0x00D7)));
    }

    // Each row: copies at the given times (ms), then the state read at
    // the given times.
    void copiedResetsAfterEachCopyUncancelled_data()
    {
        QTest::addColumn<QList<int>>("copies");
        QTest::addColumn<QList<int>>("checks");
        QTest::addColumn<QList<bool>>("copied");
        // One copy sets copied at once and it clears 1200 ms later: it is still true at 1199 and
        // false at 1200.
        QTest::newRow("one copy") << QList<int> {0} << QList<int> {0, 1199, 1200} << QList<bool> {true, true, false};
        // The copy at 1000 does not push the reset back. The first copy's reset at 1200 still
        // clears the state, and the second copy's reset at 2200 finds it already false.
        QTest::newRow("second copy does not extend the first") << QList<int> {0,
            1000} << QList<int> {1000, 1199, 1200, 2199, 2200} << QList<bool> {true, true, false, false, false};
        // A copy after the state has cleared sets it again for its own 1200 ms, until 2700.
        QTest::newRow("copy after the reset")
            << QList<int> {0, 1500} << QList<int> {1300, 1500, 2699, 2700} << QList<bool> {false, true, true, false};
        QTest::newRow("no copy") << QList<int> {} << QList<int> {0, 5000} << QList<bool> {false, false};
    }

    void copiedResetsAfterEachCopyUncancelled()
    {
        QFETCH(QList<int>, copies);
        QFETCH(QList<int>, checks);
        QFETCH(QList<bool>, copied);
        ManualScheduler clock;
        CopiedFeedback feedback(clock);
        // Copies and checks are merged into one timeline, with copies appended first.
        QList<std::pair<int, bool>> events; // time, is a copy
        for (int at : copies)
            events.append({at, true});
        for (int at : checks)
            events.append({at, false});
        // stable_sort keeps copies ahead of checks at the same time, so a check at 0, 1000 or 1500
        // sees the copy made at that moment.
        std::stable_sort(events.begin(), events.end(), [](auto a, auto b) { return a.first < b.first; });
        int check = 0;
        for (const auto &[at, isCopy] : events) {
            // Advances the fake clock by the time since the last event, so each copy's reset falls
            // due in step with the checks.
            clock.advance(std::chrono::milliseconds(at) - clock.now());
            if (isCopy) {
                feedback.copySucceeded();
            } else {
                // check walks the expected states in the order of the checks; the message gives
                // the time that failed.
                QVERIFY2(feedback.copied() == copied.at(check), qPrintable(QString::number(at)));
                ++check;
            }
        }
    }
};

// Runs without a GUI application, as nothing here draws or uses fonts.
QTEST_GUILESS_MAIN(TestPreviewGeometry)
#include "test_preview_geometry.moc"
