/*
 * Checks SelectionOverlayModel's selection logic without a display. Each test builds a model from
 * a capture mode, an optional window list and callbacks that record into an Outcome. It then feeds
 * press, move, release or leave calls and checks which callback fired and how often, plus the
 * model's highlight, drag rectangle, hover and hint state. The static label-text and
 * badge-position helpers are checked on their own, from data tables.
 */
#include "capture/selection_overlay_model.h"

#include <QTest>

using namespace velkin;

namespace {

using Points = QList<QPointF>;

// What the callbacks of one overlay were called with.
struct Outcome
{
    QList<QRectF> areas;
    QList<quint32> windows;
    int cancels = 0;

    // Every test expects exactly one callback, or none, per gesture; summing all three kinds makes
    // an unexpected extra call of any kind fail that check.
    int calls() const { return static_cast<int>(areas.size() + windows.size()) + cancels; }
};

SelectionCallbacks recordInto(Outcome &outcome)
{
    SelectionCallbacks callbacks;
    // The lambdas hold a reference to outcome, so the Outcome must outlive the model they are
    // given to.
    callbacks.onArea = [&outcome](const QRectF &rect) { outcome.areas.append(rect); };
    callbacks.onWindow = [&outcome](quint32 id) { outcome.windows.append(id); };
    callbacks.onCancel = [&outcome] { ++outcome.cancels; };
    return callbacks;
}

// Press at the first point, move through the middle ones, release at the last.
void gesture(SelectionOverlayModel &model, const Points &points)
{
    model.press(points.first());
    // With only two points this loop runs zero times, so the model sees a press and a release with
    // no move in between.
    for (qsizetype i = 1; i + 1 < points.size(); ++i)
        model.move(points.at(i));
    model.release(points.last());
}

// Front spans 100..500 by 100..400 and behind spans 300..800 by 200..600, so (400, 300) lies
// inside both and (700, 500) lies inside behind only.
const WindowInfo front {11, QRectF(100, 100, 400, 300), QStringLiteral("Front")};
const WindowInfo behind {22, QRectF(300, 200, 500, 400), QStringLiteral("Behind")};

} // namespace

// QTest data columns need a registered metatype, so std::optional<QRectF> can be stored in the
// "area" column.
Q_DECLARE_METATYPE(std::optional<QRectF>)

class TestSelectionOverlayModel : public QObject
{
    Q_OBJECT

private:
    static void checkAreaOutcome(
        const SelectionOverlayModel &model, const Outcome &outcome, const std::optional<QRectF> &area, int cancels)
    {
        QCOMPARE(outcome.cancels, cancels);
        QVERIFY(outcome.windows.isEmpty());
        if (area) {
            QCOMPARE(outcome.areas.size(), 1);
            QCOMPARE(outcome.areas.first(), *area);
        } else {
            QVERIFY(outcome.areas.isEmpty());
        }
        // Whatever happened, the overlay is back to its idle look.
        QVERIFY(!model.dragRect());
        QVERIFY(model.hintVisible());
    }

private Q_SLOTS:
    void areaGestures_data()
    {
        QTest::addColumn<Points>("points");
        QTest::addColumn<std::optional<QRectF>>("area"); // none: no onArea
        QTest::addColumn<int>("cancels");

        // Pressing at (300, 200) and releasing at (100, 50) gives the top-left (100, 50) and size
        // 200 × 150.
        QTest::newRow("drag up and left is normalised")
            << Points {{300, 200}, {250, 150}, {100, 50}} << std::optional(QRectF(100, 50, 200, 150)) << 0;
        // The width is 250.95 − 10.25 = 240.7 and the height is 140.7 − 20.5 = 120.2; no rounding
        // is applied.
        QTest::newRow("fractions are kept") << Points {{10.25, 20.5}, {40, 40}, {250.95, 140.7}}
                                            << std::optional(QRectF(10.25, 20.5, 240.7, 120.2)) << 0;
        // A side of 3 falls below the 4-point minimum that the 4 × 4 row accepts, so the finished
        // drag cancels instead of reporting an area.
        QTest::newRow("3 x 200 is too narrow")
            << Points {{100, 100}, {103, 300}, {103, 300}} << std::optional<QRectF>() << 1;
        QTest::newRow("200 x 3 is too low")
            << Points {{100, 100}, {300, 103}, {300, 103}} << std::optional<QRectF>() << 1;
        QTest::newRow("exactly 4 x 4 is taken")
            << Points {{100, 100}, {104, 104}, {104, 104}} << std::optional(QRectF(100, 100, 4, 4)) << 0;
        // The pointer moves at most 1.2 in each axis, which is never treated as a drag, so nothing
        // fires, not even a cancel.
        QTest::newRow("under 2 points is no drag")
            << Points {{100, 100}, {101, 101}, {101.2, 101.2}} << std::optional<QRectF>() << 0;
        QTest::newRow("click does nothing") << Points {{100, 100}, {100, 100}} << std::optional<QRectF>() << 0;
        // The area is taken from the release point even though no move was reported between press
        // and release.
        QTest::newRow("release far away without a move seen")
            << Points {{100, 100}, {200, 180}} << std::optional(QRectF(100, 100, 100, 80)) << 0;
        // The move to (150, 150) starts a drag, but releasing 0.5 from the start leaves a
        // rectangle too small to keep, so it cancels.
        QTest::newRow("out and back to the start cancels")
            << Points {{100, 100}, {150, 150}, {100.5, 100.5}} << std::optional<QRectF>() << 1;
    }

    void areaGestures()
    {
        QFETCH(Points, points);
        QFETCH(std::optional<QRectF>, area);
        QFETCH(int, cancels);

        // An area dragged in place of a window (no window list) picks no window either.
        for (const CaptureMode mode : {CaptureMode::area, CaptureMode::window}) {
            Outcome outcome;
            const std::optional<QList<WindowInfo>> windows
                = mode == CaptureMode::area ? std::optional(QList<WindowInfo> {front}) : std::nullopt;
            SelectionOverlayModel model(mode, windows, recordInto(outcome));
            gesture(model, points);
            checkAreaOutcome(model, outcome, area, cancels);
        }
    }

    void dragShowsTheRectangleAndHidesTheHint()
    {
        Outcome outcome;
        SelectionOverlayModel model(CaptureMode::area, std::nullopt, recordInto(outcome));
        QVERIFY(model.hintVisible());
        model.press({300, 200});
        // A move of 1 in each axis stays under the drag threshold, so move() reports that nothing
        // needs repainting.
        QVERIFY(!model.move({301, 201}));
        QVERIFY(model.hintVisible());
        QVERIFY(model.move({120, 260}));
        // Normalising (300, 200) to (120, 260) gives x 120, y 200, width 180 and height 60.
        QCOMPARE(model.highlightRect(), std::optional(QRectF(120, 200, 180, 60)));
        QVERIFY(!model.hintVisible());
        // Moving without a press (hovering) changes nothing in area mode.
        model.release({120, 260});
        QVERIFY(!model.move({500, 500}));
        QCOMPARE(outcome.calls(), 1);
    }

    void windowPointing_data()
    {
        QTest::addColumn<QList<WindowInfo>>("windows");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<quint32>("picked"); // 0: the click cancels

        // The point lies inside both frames, and the window listed first is picked.
        QTest::newRow("the front-most of two overlapping wins")
            << QList<WindowInfo> {front, behind} << QPointF(400, 300) << quint32(11);
        QTest::newRow("list order decides, not size")
            << QList<WindowInfo> {behind, front} << QPointF(400, 300) << quint32(22);
        QTest::newRow("only the one behind is there")
            << QList<WindowInfo> {front, behind} << QPointF(700, 500) << quint32(22);
        // (500, 400) is front's right and bottom edge (100 + 400, 100 + 300), so the edges count
        // as inside the frame.
        QTest::newRow("bottom-right edge belongs to the window")
            << QList<WindowInfo> {front} << QPointF(500, 400) << quint32(11);
        QTest::newRow("desktop cancels") << QList<WindowInfo> {front, behind} << QPointF(50, 50) << quint32(0);
        QTest::newRow("nothing listed cancels") << QList<WindowInfo> {} << QPointF(400, 300) << quint32(0);
    }

    void windowPointing()
    {
        QFETCH(QList<WindowInfo>, windows);
        QFETCH(QPointF, point);
        QFETCH(quint32, picked);

        Outcome outcome;
        SelectionOverlayModel model(CaptureMode::window, windows, recordInto(outcome));
        // A move with no press is a hover, and in window mode it sets the hovered window and its
        // highlight.
        model.move(point);
        if (picked) {
            QVERIFY(model.hovered());
            QCOMPARE(model.hovered()->id, picked);
            QCOMPARE(model.highlightRect(), std::optional(model.hovered()->frame));
        } else {
            QVERIFY(!model.hovered());
            QVERIFY(!model.highlightRect());
        }
        // The hint stays while pointing.
        QVERIFY(model.hintVisible());

        // A press and release at the same point is a click, which picks the hovered window or
        // cancels over the desktop.
        model.press(point);
        model.release(point);
        QCOMPARE(outcome.calls(), 1);
        if (picked)
            QCOMPARE(outcome.windows, QList<quint32> {picked});
        else
            QCOMPARE(outcome.cancels, 1);
    }

    void windowHoverFollowsThePointerAndLeaves()
    {
        Outcome outcome;
        SelectionOverlayModel model(CaptureMode::window, QList<WindowInfo> {front, behind}, recordInto(outcome));
        QVERIFY(model.move({200, 200}));
        QCOMPARE(model.hovered()->id, quint32(11));
        // move() returns true only when the hovered window changes, so staying within front asks
        // for no repaint.
        QVERIFY(!model.move({210, 210})); // same window: nothing to repaint
        QVERIFY(model.move({700, 550}));
        QCOMPARE(model.hovered()->id, quint32(22));
        QVERIFY(model.leave());
        QVERIFY(!model.hovered());
        QVERIFY(!model.highlightRect());
        // Pressing over one window and releasing over another picks the second.
        model.move({200, 200});
        model.press({200, 200});
        // The window under the release point is the one reported, not the one under the press.
        model.release({700, 550});
        QCOMPARE(outcome.windows, QList<quint32> {22});
        QCOMPARE(outcome.calls(), 1);
    }

    void sizeLabelText_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QString>("text");
        // 240.7 × 120.2 becomes "240 × 120", so the fractions are dropped rather than rounded.
        QTest::newRow("truncated, not rounded") << QSizeF(240.7, 120.2) << QStringLiteral("240 × 120");
        QTest::newRow("smallest") << QSizeF(4, 4) << QStringLiteral("4 × 4");
        QTest::newRow("no grouping") << QSizeF(12345.9, 1080) << QStringLiteral("12345 × 1080");
    }

    void sizeLabelText()
    {
        QFETCH(QSizeF, size);
        QFETCH(QString, text);
        // The origin (3.5, 7.5) is fractional on purpose; only the size should show in the text.
        QCOMPARE(SelectionOverlayModel::sizeLabelText(QRectF(QPointF(3.5, 7.5), size)), text);
    }

    void badgePlacement_data()
    {
        QTest::addColumn<bool>("sizeBadge"); // else the window-name badge
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QPointF>("origin");

        // On a 1512 x 982 screen.
        QTest::newRow("size: under the bottom-left corner") << true << QRectF(100, 100, 200, 150) << QPointF(100, 258);
        // The rectangle ends at 1500 × 970, close to the 1512 × 982 view, so the badge is moved
        // left and up to stay inside.
        QTest::newRow("size: pulled in at the right and bottom")
            << true << QRectF(1450, 900, 50, 70) << QPointF(1422, 954);
        QTest::newRow("window: above, roughly centred") << false << QRectF(100, 200, 400, 300) << QPointF(250, 166);
        // A top edge of 10 leaves no room above the frame, so the badge's y is clamped to 0, the
        // screen top.
        QTest::newRow("window: top edge 10 below the screen top")
            << false << QRectF(300, 10, 400, 300) << QPointF(450, 0);
        // The frame starts at x −300, so the badge's x is clamped to the view's left edge, 0.
        QTest::newRow("window: off the left edge") << false << QRectF(-300, 400, 200, 100) << QPointF(0, 366);
        QTest::newRow("window: near the right edge") << false << QRectF(1400, 400, 300, 100) << QPointF(1392, 366);
    }

    void badgePlacement()
    {
        QFETCH(bool, sizeBadge);
        QFETCH(QRectF, rect);
        QFETCH(QPointF, origin);
        const QSizeF view(1512, 982);
        // Both placement helpers are static and take the view size directly, so no model or
        // callbacks are needed.
        QCOMPARE(sizeBadge ? SelectionOverlayModel::sizeLabelOrigin(view, rect)
                           : SelectionOverlayModel::windowLabelOrigin(view, rect),
            origin);
    }

    void hintTextFollowsTheMode()
    {
        Outcome outcome;
        QCOMPARE(SelectionOverlayModel(CaptureMode::area, std::nullopt, recordInto(outcome)).hintText(),
            QStringLiteral("Drag to capture an area — Esc to cancel"));
        // An empty window list still counts as window picking; only a missing list switches to the
        // drag-instead message below.
        QCOMPARE(SelectionOverlayModel(CaptureMode::window, QList<WindowInfo> {}, recordInto(outcome)).hintText(),
            QStringLiteral("Click a window to capture it — Esc to cancel"));
        QCOMPARE(SelectionOverlayModel(CaptureMode::window, std::nullopt, recordInto(outcome)).hintText(),
            QStringLiteral("Windows cannot be picked on this desktop: drag over the window — Esc to cancel"));
    }
};

// The tests run without a GUI application object, so the model must work with no windowing system
// present.
QTEST_GUILESS_MAIN(TestSelectionOverlayModel)
#include "test_selection_overlay_model.moc"
