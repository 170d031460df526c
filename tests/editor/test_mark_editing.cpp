/*
 * Tests drive an EditorModel, built from a solid snap of a given size, through the drag, select,
 * text, style and crop calls a view would make. They then check its marks, selection, signals and
 * undo and redo depths. Helpers in the anonymous namespace place one mark by its kind, find marks
 * by id, and turn mark lists into strings or step numbers so that whole documents can be compared.
 * Later tests call the edit commands, EditHistory and the crop geometry functions directly on an
 * EditDocument or a rectangle, with no model.
 */
#include "editor/crop_geometry.h"
#include "editor/edit_command.h"
#include "editor/edit_history.h"
#include "editor/editor_model.h"
#include "editor/mark_kinds.h"
#include "editor/mark_style.h"
#include "editor_fixtures.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace velkin;

// QTest::addColumn and QFETCH need a registered metatype, so these two enums can serve as data
// columns only after these declarations.
Q_DECLARE_METATYPE(velkin::AnnotationTool)
Q_DECLARE_METATYPE(velkin::CropGrip)

namespace {

// The first mark of `tool` from `from` to `to`; click kinds are placed at `from`.
QUuid addMark(EditorModel &model, AnnotationTool tool, QPointF from, QPointF to)
{
    // Kinds that report placedByClick ignore `to`: a zero-length dragEnded at `from` places them,
    // and the tool is selected first only when it is not already active.
    if (markKind(tool).placedByClick()) {
        if (model.activeTool() != tool)
            model.selectTool(tool);
        model.dragEnded(from, from);
        // A new label opens for editing. It is given text and committed here, because
        // editingALabelAgainIsOneStep shows that a label committed empty is removed.
        if (tool == AnnotationTool::text && model.editingTextID()) {
            model.textBinding(*model.editingTextID())->set(QStringLiteral("Label"));
            model.commitTextEditing();
        }
    } else {
        // Other kinds go through the fixture's drag with their own tool.
        drag(model, tool, from, to);
    }
    // The last mark in the list is taken to be the one just placed. With no marks at all, a null
    // QUuid comes back.
    return model.annotations().isEmpty() ? QUuid() : model.annotations().last().id;
}

const Annotation &markWithId(const EditorModel &model, const QUuid &id)
{
    // A miss returns a reference to this one shared default Annotation, so callers can read fields
    // without a null check.
    static const Annotation none;
    for (const Annotation &mark : model.annotations()) {
        if (mark.id == id)
            return mark;
    }
    return none;
}

// Gives one entry per mark, in list order. The delete test expects 0 for a non-step mark and 1, 2,
// 3 for steps in the order they appear.
QList<int> stepNumbers(const EditorModel &model)
{
    QList<int> numbers;
    for (const Annotation &mark : model.annotations())
        numbers.append(model.stepNumber(mark.id));
    return numbers;
}

// Each string holds the tool's raw value, start, end and text. Lists then compare with QCOMPARE
// and print readably on failure. Ids, colour and width are left out, so commandsRoundTrip checks
// id and colour on its own.
QStringList describe(const QList<Annotation> &marks)
{
    QStringList described;
    for (const Annotation &mark : marks) {
        described.append(QStringLiteral("%1 %2,%3 %4,%5 %6")
                             .arg(rawValue(mark.tool))
                             .arg(mark.start.x())
                             .arg(mark.start.y())
                             .arg(mark.end.x())
                             .arg(mark.end.y())
                             .arg(mark.text));
    }
    return described;
}

// Each call gets a fresh random id, so two marks built from the same points still differ. Every
// other field keeps the Annotation default.
Annotation mark(AnnotationTool tool, QPointF start, QPointF end)
{
    Annotation made;
    made.id = QUuid::createUuid();
    made.tool = tool;
    made.start = start;
    made.end = end;
    return made;
}

} // namespace

// QTest runs each private slot as a test. A slot named with _data runs first and fills the rows
// that its partner reads with QFETCH.
class TestMarkEditing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Image 400 x 300 points; each row lays one mark and presses once with
    // the rectangle tool: a press on the mark selects it (and draws nothing),
    // a press beside it starts a new mark.
    void pressOnAMarkSelectsIt_data()
    {
        QTest::addColumn<AnnotationTool>("tool");
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QPointF>("press");
        QTest::addColumn<bool>("hit");

        // The press is |102 - 98| / √2 ≈ 2.8 points from the line x = y, so it hits. The next rows
        // miss: (110, 90) is about 14.1 points off, and (40, 40) lies on the line but before the
        // tail.
        QTest::newRow("arrow, on the shaft")
            << AnnotationTool::arrow << QPointF(50, 50) << QPointF(150, 150) << QPointF(102, 98) << true;
        QTest::newRow("arrow, near the tip")
            << AnnotationTool::arrow << QPointF(50, 50) << QPointF(150, 50) << QPointF(142, 54) << true;
        QTest::newRow("arrow, beside the shaft")
            << AnnotationTool::arrow << QPointF(50, 50) << QPointF(150, 150) << QPointF(110, 90) << false;
        QTest::newRow("arrow, past the tail")
            << AnnotationTool::arrow << QPointF(50, 50) << QPointF(150, 150) << QPointF(40, 40) << false;
        QTest::newRow("rectangle, on the outline")
            << AnnotationTool::rectangle << QPointF(50, 50) << QPointF(150, 120) << QPointF(100, 52) << true;
        // This press is 4 points right of the edge at x = 150 and still hits. The centre (100, 85)
        // misses, because a rectangle is hit only near its outline, while a filled highlight is
        // hit inside.
        QTest::newRow("rectangle, just outside the outline")
            << AnnotationTool::rectangle << QPointF(50, 50) << QPointF(150, 120) << QPointF(154, 80) << true;
        QTest::newRow("rectangle, inside is free")
            << AnnotationTool::rectangle << QPointF(50, 50) << QPointF(150, 120) << QPointF(100, 85) << false;
        QTest::newRow("highlight, inside")
            << AnnotationTool::highlight << QPointF(50, 50) << QPointF(150, 120) << QPointF(100, 85) << true;
        QTest::newRow("highlight, well outside")
            << AnnotationTool::highlight << QPointF(50, 50) << QPointF(150, 120) << QPointF(100, 140) << false;
        // Drawn from bottom-right to top-left, the redaction is still hit inside, so hit testing
        // uses the normalised area.
        QTest::newRow("redaction, inside")
            << AnnotationTool::redact << QPointF(150, 120) << QPointF(50, 50) << QPointF(60, 110) << true;
        QTest::newRow("label, on its box")
            << AnnotationTool::text << QPointF(50, 50) << QPointF() << QPointF(60, 60) << true;
        QTest::newRow("label, below its box")
            << AnnotationTool::text << QPointF(50, 50) << QPointF() << QPointF(60, 120) << false;
        // The press at (110, 105) is about 11.2 points from the centre and hits, while (130, 100)
        // is 30 away and misses.
        QTest::newRow("step, on its circle")
            << AnnotationTool::step << QPointF(100, 100) << QPointF() << QPointF(110, 105) << true;
        QTest::newRow("step, outside it")
            << AnnotationTool::step << QPointF(100, 100) << QPointF() << QPointF(130, 100) << false;
    }

    void pressOnAMarkSelectsIt()
    {
        QFETCH(AnnotationTool, tool);
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(QPointF, press);
        QFETCH(bool, hit);

        EditorModel model(solidSnap(400, 300));
        const QUuid id = addMark(model, tool, from, to);
        QCOMPARE(model.annotations().size(), 1);
        // With the rectangle tool active, a press beside a mark would start a new rectangle.
        model.selectTool(AnnotationTool::rectangle);
        QSignalSpy selection(&model, &EditorModel::selectionChanged);
        // Press and release at the same point. On a miss this adds no mark, so a zero-length drag
        // counts as a click.
        drag(model, AnnotationTool::rectangle, press, press);
        QCOMPARE(model.selectedID(), hit ? std::optional<QUuid>(id) : std::nullopt);
        // selectionChanged fires exactly once on a hit and not at all on a miss.
        QCOMPARE(selection.count(), hit ? 1 : 0);
        // A press on a mark never draws one; a tiny drag elsewhere is a click.
        QCOMPARE(model.annotations().size(), 1);
        // The only undo step is the placement; selecting adds none.
        QCOMPARE(model.undoDepth(), 1);
    }

    // Image 200 x 100 points. The mark is dragged by `by` from a point on
    // it; it stops where an anchor point meets the image's edge.
    void movesStayInsideTheImage_data()
    {
        QTest::addColumn<AnnotationTool>("tool");
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QPointF>("grab");
        QTest::addColumn<QPointF>("by");
        QTest::addColumn<QPointF>("movedStart");
        QTest::addColumn<QPointF>("movedEnd");

        // Moving by (30, 10) shifts both corners: (20, 20) goes to (50, 30) and (60, 50) goes to
        // (90, 60).
        QTest::newRow("highlight, inside") << AnnotationTool::highlight << QPointF(20, 20) << QPointF(60, 50)
                                           << QPointF(40, 30) << QPointF(30, 10) << QPointF(50, 30) << QPointF(90, 60);
        // The end x of 60 could move only 140 before reaching 200, so the shift stops at 140 and
        // the start lands at 160.
        QTest::newRow("highlight, past the right edge")
            << AnnotationTool::highlight << QPointF(20, 20) << QPointF(60, 50) << QPointF(40, 30) << QPointF(500, 0)
            << QPointF(160, 20) << QPointF(200, 50);
        // Each axis is clamped on its own. x can shift only -50 before the start reaches 0, and y
        // only -40, so the result is (0, 0) to (40, 40).
        QTest::newRow("arrow, past the top left")
            << AnnotationTool::arrow << QPointF(50, 40) << QPointF(90, 80) << QPointF(70, 60) << QPointF(-80, -90)
            << QPointF(0, 0) << QPointF(40, 40);
        // The step's centre may rest on the bottom edge at y = 100.
        QTest::newRow("step, to the bottom edge")
            << AnnotationTool::step << QPointF(100, 50) << QPointF() << QPointF(100, 50) << QPointF(0, 200)
            << QPointF(100, 100) << QPointF(100, 100);
        // The label's anchor is its top-left corner, which stops at x = 0. Its end reads the same
        // as its start.
        QTest::newRow("label, its corner to the left edge")
            << AnnotationTool::text << QPointF(30, 30) << QPointF() << QPointF(35, 35) << QPointF(-100, 0)
            << QPointF(0, 30) << QPointF(0, 30);
    }

    void movesStayInsideTheImage()
    {
        QFETCH(AnnotationTool, tool);
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(QPointF, grab);
        QFETCH(QPointF, by);
        QFETCH(QPointF, movedStart);
        QFETCH(QPointF, movedEnd);

        // The snap is 400 x 200 pixels at scale 2, which makes 200 x 100 points.
        EditorModel model(solidSnap(400, 200, 2));
        const QUuid id = addMark(model, tool, from, to);
        const Annotation before = markWithId(model, id);
        model.selectTool(AnnotationTool::rectangle);
        // With the rectangle tool active, a drag that starts on a mark moves the mark instead of
        // drawing. The half-way call checks the state in mid-drag.
        model.dragChanged(grab, grab + by / 2);
        // While it moves the mark is the draft, under its own id.
        QVERIFY(model.draft());
        QCOMPARE(model.draft()->id, id);
        model.dragChanged(grab, grab + by);
        model.dragEnded(grab, grab + by);
        // The draft is cleared when the drag ends, and the moved mark replaces the stored one
        // rather than being added beside it.
        QVERIFY(!model.draft());
        QCOMPARE(model.annotations().size(), 1);
        QCOMPARE(markWithId(model, id).start, movedStart);
        QCOMPARE(markWithId(model, id).end, movedEnd);
        QCOMPARE(markWithId(model, id).text, before.text);
        // One step: undo puts it back.
        QCOMPARE(model.undoDepth(), 2);
        model.undo();
        QCOMPARE(markWithId(model, id).start, before.start);
        QCOMPARE(markWithId(model, id).end, before.end);
    }

    // Image 200 x 100 points; the mark is selected, then one handle dragged.
    void handlesReshapeTheMark_data()
    {
        QTest::addColumn<AnnotationTool>("tool");
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QPointF>("handle");
        QTest::addColumn<QPointF>("dragTo");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QPointF>("arrowTip");

        // Moving the tail from (20, 20) to (10, 80) spans (10, 60) to (100, 80), which is
        // QRectF(10, 60, 90, 20). The tip stays at (100, 60).
        QTest::newRow("arrow tail") << AnnotationTool::arrow << QPointF(20, 20) << QPointF(100, 60) << QPointF(20, 20)
                                    << QPointF(10, 80) << QRectF(10, 60, 90, 20) << QPointF(100, 60);
        // The tip dragged to x = 260 is clamped to the image width of 200, giving a span from (20,
        // 20) to (200, 70).
        QTest::newRow("arrow tip past the edge")
            << AnnotationTool::arrow << QPointF(20, 20) << QPointF(100, 60) << QPointF(100, 60) << QPointF(260, 70)
            << QRectF(20, 20, 180, 50) << QPointF(200, 70);
        QTest::newRow("rectangle, bottom-right corner")
            << AnnotationTool::rectangle << QPointF(20, 20) << QPointF(100, 60) << QPointF(100, 60) << QPointF(150, 90)
            << QRectF(20, 20, 130, 70) << QPointF();
        // Dragging the top-left corner past the opposite corner (100, 60) gives a normalised
        // rectangle from (100, 60) to (120, 80).
        QTest::newRow("highlight, top-left across the opposite corner")
            << AnnotationTool::highlight << QPointF(20, 20) << QPointF(100, 60) << QPointF(20, 20) << QPointF(120, 80)
            << QRectF(100, 60, 20, 20) << QPointF();
        // The redaction's top-right handle, at (100, 20), is dragged to (180, -30). The top is
        // clamped to 0, so the span runs from (20, 0) to (180, 60).
        QTest::newRow("redaction, top-right corner beyond the top")
            << AnnotationTool::redact << QPointF(100, 60) << QPointF(20, 20) << QPointF(100, 20) << QPointF(180, -30)
            << QRectF(20, 0, 160, 60) << QPointF();
    }

    void handlesReshapeTheMark()
    {
        QFETCH(AnnotationTool, tool);
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(QPointF, handle);
        QFETCH(QPointF, dragTo);
        QFETCH(QRectF, rect);
        QFETCH(QPointF, arrowTip);

        EditorModel model(solidSnap(200, 100));
        const QUuid id = addMark(model, tool, from, to);
        model.selectMark(id);
        // The press is 2 points right of and above the handle, so handleAt accepts presses near a
        // handle, not only exactly on it.
        QVERIFY(model.handleAt(handle + QPointF(2, -2)));
        // The drag uses the mark's own tool, yet a press on a handle reshapes the mark instead of
        // drawing a new one.
        drag(model, tool, handle + QPointF(2, -2), dragTo + QPointF(2, -2));
        QCOMPARE(model.annotations().size(), 1);
        const Annotation &shaped = markWithId(model, id);
        QCOMPARE(shaped.rect(), rect);
        if (tool == AnnotationTool::arrow)
            QCOMPARE(shaped.end, arrowTip);
        // The mark stays selected after reshaping, and the reshape is one step after the
        // placement.
        QCOMPARE(model.selectedID(), std::optional<QUuid>(id));
        QCOMPARE(model.undoDepth(), 2);
    }

    void labelsAndStepsHaveNoHandles()
    {
        EditorModel model(solidSnap(200, 100));
        for (const auto &[tool, at] :
            {std::pair(AnnotationTool::text, QPointF(20, 20)), std::pair(AnnotationTool::step, QPointF(150, 50))}) {
            const QUuid id = addMark(model, tool, at, {});
            model.selectMark(id);
            // Even while selected, a label or step offers no handle at its anchor, and its kind
            // lists no handles.
            QVERIFY(!model.handleAt(at));
            QVERIFY(markKind(tool).handles(markWithId(model, id)).isEmpty());
        }
    }

    void deleteRemovesTheSelectedMarkAndRenumbersSteps_data()
    {
        QTest::addColumn<int>("deleted");
        QTest::addColumn<QList<int>>("numbers");
        // Marks: step, arrow, step, step.
        QTest::newRow("first step") << 0 << QList<int>({0, 1, 2});
        QTest::newRow("the arrow between") << 1 << QList<int>({1, 2, 3});
        // Deleting the middle step drops the last step from 3 to 2.
        QTest::newRow("middle step") << 2 << QList<int>({1, 0, 2});
        QTest::newRow("last step") << 3 << QList<int>({1, 0, 2});
    }

    void deleteRemovesTheSelectedMarkAndRenumbersSteps()
    {
        QFETCH(int, deleted);
        QFETCH(QList<int>, numbers);
        EditorModel model(solidSnap(300, 200));
        addMark(model, AnnotationTool::step, {30, 30}, {});
        addMark(model, AnnotationTool::arrow, {100, 150}, {200, 150});
        addMark(model, AnnotationTool::step, {100, 30}, {});
        addMark(model, AnnotationTool::step, {170, 30}, {});
        // Steps are numbered 1, 2, 3 by their order among steps only; the arrow between them reads
        // 0.
        QCOMPARE(stepNumbers(model), QList<int>({1, 0, 2, 3}));
        const QList<Annotation> before = model.annotations();

        model.selectMark(before.at(deleted).id);
        model.deleteSelection();
        QCOMPARE(model.annotations().size(), 3);
        // Deleting clears the selection.
        QVERIFY(!model.selectedID());
        QCOMPARE(stepNumbers(model), numbers);
        model.undo();
        // describe compares in order, so undo puts the mark back at its old index, not at the end.
        QCOMPARE(describe(model.annotations()), describe(before));
        QCOMPARE(stepNumbers(model), QList<int>({1, 0, 2, 3}));
        model.redo();
        QCOMPARE(stepNumbers(model), numbers);
    }

    void deleteWithoutSelectionDoesNothing()
    {
        EditorModel model(solidSnap(100, 100));
        addMark(model, AnnotationTool::arrow, {10, 10}, {50, 50});
        // With no mark selected, deleteSelection leaves the marks and the history as they were.
        model.deleteSelection();
        QCOMPARE(model.annotations().size(), 1);
        QCOMPARE(model.undoDepth(), 1);
    }

    // Three arrows, then the row's sequence: u undo, r redo, n new arrow.
    void redoFollowsUndoUntilANewEdit_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("marks");
        QTest::addColumn<int>("undoable");
        QTest::addColumn<int>("redoable");
        // After three arrows, one undo leaves two marks and two undo steps, with one step to redo.
        QTest::newRow("undo") << "u" << 2 << 2 << 1;
        QTest::newRow("undo, redo") << "ur" << 3 << 3 << 0;
        QTest::newRow("undo twice, redo once") << "uur" << 2 << 2 << 1;
        QTest::newRow("redo with nothing undone") << "r" << 3 << 3 << 0;
        QTest::newRow("undo, new edit clears redo") << "un" << 3 << 3 << 0;
        QTest::newRow("undo, new edit, redo does nothing") << "unr" << 3 << 3 << 0;
        QTest::newRow("everything undone and redone") << "uuurrr" << 3 << 3 << 0;
        // The fourth undo finds nothing left to undo. The redo then brings back one arrow, leaving
        // two to redo.
        QTest::newRow("more undos than edits") << "uuuur" << 1 << 1 << 2;
    }

    void redoFollowsUndoUntilANewEdit()
    {
        QFETCH(QString, steps);
        QFETCH(int, marks);
        QFETCH(int, undoable);
        QFETCH(int, redoable);
        EditorModel model(solidSnap(300, 100));
        // The arrows span x 10 to 40, 60 to 90 and 110 to 140, so none overlaps another.
        for (int i = 0; i < 3; ++i)
            addMark(model, AnnotationTool::arrow, {10.0 + 50 * i, 10}, {40.0 + 50 * i, 80});
        int added = 0;
        for (QChar step : steps) {
            if (step == QLatin1Char('u'))
                model.undo();
            else if (step == QLatin1Char('r'))
                model.redo();
            else {
                // The rectangle starts at x ≥ 200, to the right of every arrow, so the press lands
                // on no mark and draws instead of selecting.
                addMark(model, AnnotationTool::rectangle, {200.0 + 10 * added, 20}, {260, 90 - 10.0 * added});
                ++added;
            }
        }
        QCOMPARE(model.annotations().size(), marks);
        QCOMPARE(model.undoDepth(), undoable);
        QCOMPARE(model.redoDepth(), redoable);
        // canRedo agrees with a non-zero redoDepth.
        QCOMPARE(model.canRedo(), redoable > 0);
    }

    void redoBringsBackALabelWithItsText()
    {
        EditorModel model(solidSnap(300, 100));
        const QUuid id = placeLabel(model, {20, 20}, QStringLiteral("typed later"));
        model.commitTextEditing();
        // A single undo removes the label, so placing it and typing its text count as one step.
        model.undo();
        QVERIFY(model.annotations().isEmpty());
        model.redo();
        // Redo restores the label with the text typed before commit, not an empty one.
        QCOMPARE(markWithId(model, id).text, QStringLiteral("typed later"));
    }

    void editingALabelAgainIsOneStep()
    {
        EditorModel model(solidSnap(300, 100));
        const QUuid id = placeLabel(model, {20, 20}, QStringLiteral("first"));
        model.commitTextEditing();
        // editLabel reopens a committed label for editing under its own id.
        model.editLabel(id);
        QCOMPARE(model.editingTextID(), std::optional<QUuid>(id));
        model.textBinding(id)->set(QStringLiteral("second"));
        model.commitTextEditing();
        // The second commit adds exactly one step, which undo and redo swap between "first" and
        // "second".
        QCOMPARE(model.undoDepth(), 2);
        model.undo();
        QCOMPARE(markWithId(model, id).text, QStringLiteral("first"));
        model.redo();
        QCOMPARE(markWithId(model, id).text, QStringLiteral("second"));

        // Emptied again: removed, as one step that brings it back.
        model.editLabel(id);
        model.textBinding(id)->set(QString());
        model.commitTextEditing();
        // A label committed with empty text is removed, and one undo restores it with its last
        // text.
        QVERIFY(model.annotations().isEmpty());
        model.undo();
        QCOMPARE(markWithId(model, id).text, QStringLiteral("second"));
    }

    // The colour and width chosen before a mark is drawn, and chosen again
    // while a mark is selected.
    void colourAndWidthApplyToNewAndSelectedMarks_data()
    {
        QTest::addColumn<AnnotationTool>("tool");
        QTest::addColumn<bool>("takesColour");
        QTest::newRow("arrow") << AnnotationTool::arrow << true;
        QTest::newRow("rectangle") << AnnotationTool::rectangle << true;
        QTest::newRow("label") << AnnotationTool::text << true;
        QTest::newRow("highlight") << AnnotationTool::highlight << true;
        QTest::newRow("step") << AnnotationTool::step << true;
        QTest::newRow("redaction ignores colour") << AnnotationTool::redact << false;
    }

    void colourAndWidthApplyToNewAndSelectedMarks()
    {
        QFETCH(AnnotationTool, tool);
        QFETCH(bool, takesColour);
        EditorModel model(solidSnap(300, 200));
        // Indexes 1 and 5 are "Red" and "Blue" in the order checked by
        // colourChoicesStartWithThePresentColour.
        const QColor red = markColourChoices().at(1).colour.value();
        const QColor blue = markColourChoices().at(5).colour.value();

        // For click-placed kinds, `to` is ignored.
        const QUuid plain = addMark(model, tool, {20, 20}, {80, 60});
        // A mark drawn before any choice has no colour of its own and the default stroke width.
        QCOMPARE(markWithId(model, plain).colour, std::nullopt);
        QCOMPARE(markWithId(model, plain).strokeWidth, defaultStrokeWidth);

        // With nothing selected, these setters change only the style of marks drawn later and add
        // no undo step.
        model.setMarkColour(red);
        model.setStrokeWidth(strokeWidthChoices().last());
        // Nothing was selected: the first mark keeps its look, no step taken.
        QCOMPARE(markWithId(model, plain).colour, std::nullopt);
        QCOMPARE(model.undoDepth(), 1);
        const QUuid styled = addMark(model, tool, {150, 100}, {250, 180});
        // A redaction keeps a nullopt colour even with red chosen, but it does take the chosen
        // width.
        QCOMPARE(markWithId(model, styled).colour, takesColour ? std::optional<QColor>(red) : std::nullopt);
        QCOMPARE(markWithId(model, styled).strokeWidth, strokeWidthChoices().last());

        model.selectMark(plain);
        model.setMarkColour(blue);
        QCOMPARE(markWithId(model, plain).colour, takesColour ? std::optional<QColor>(blue) : std::nullopt);
        // Recolouring the selected mark is one step, except for a redaction: its colour does not
        // change and no step is added, giving 2 instead of 3.
        QCOMPARE(model.undoDepth(), takesColour ? 3 : 2);
        model.setStrokeWidth(strokeWidthChoices().first());
        QCOMPARE(markWithId(model, plain).strokeWidth, strokeWidthChoices().first());
        // Undo takes back only the width change, and the other mark is untouched by edits made to
        // the selected one.
        model.undo();
        QCOMPARE(markWithId(model, plain).strokeWidth, defaultStrokeWidth);
        QCOMPARE(markWithId(model, styled).colour, takesColour ? std::optional<QColor>(red) : std::nullopt);
    }

    void colourChoicesStartWithThePresentColour()
    {
        QStringList names;
        for (const MarkColourChoice &choice : markColourChoices())
            names.append(choice.name);
        QCOMPARE(names, QStringList({"Accent", "Red", "Orange", "Yellow", "Green", "Blue", "Black", "White"}));
        // The first choice carries no colour; this is what a mark's nullopt colour stands for.
        QVERIFY(!markColourChoices().first().colour);
        QCOMPARE(strokeWidthChoices().size(), 3);
        // There are three widths, and the middle one is the default.
        QCOMPARE(strokeWidthChoices().at(1), defaultStrokeWidth);
    }

    // Each command, applied to a document and taken back, leaves it as it
    // was; applied again, as after the edit.
    void commandsRoundTrip_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("add") << "add";
        QTest::newRow("remove") << "remove";
        QTest::newRow("change") << "change";
        QTest::newRow("crop") << "crop";
    }

    void commandsRoundTrip()
    {
        QFETCH(QString, command);
        EditDocument before;
        before.marks = {mark(AnnotationTool::arrow, {1, 1}, {20, 20}), mark(AnnotationTool::rectangle, {5, 5}, {9, 9}),
            mark(AnnotationTool::step, {30, 30}, {30, 30})};
        // `after` starts as a copy and each branch edits it to the state the command leads to. The
        // command gets the same index or values, so undo and redo can land on either state.
        EditDocument after = before;
        std::unique_ptr<EditCommand> done;
        if (command == "add") {
            const Annotation added = mark(AnnotationTool::highlight, {2, 2}, {8, 8});
            // The highlight is inserted at index 1, and the command records that index so that
            // redo inserts at the same place.
            after.marks.insert(1, added);
            done = std::make_unique<AddMarkCommand>(added, 1);
        } else if (command == "remove") {
            // This removes the rectangle at index 1.
            const Annotation removed = after.marks.takeAt(1);
            done = std::make_unique<RemoveMarkCommand>(removed, 1);
        } else if (command == "change") {
            Annotation changed = after.marks.at(2);
            changed.start = changed.end = QPointF(60, 10);
            changed.colour = QColor(Qt::red);
            after.marks[2] = changed;
            // The change command holds both the old and the new mark. Colour is changed too, and
            // only the loop below checks it.
            done = std::make_unique<ChangeMarkCommand>(before.marks.at(2), changed);
        } else {
            after.crop = QRectF(3, 4, 50, 60);
            // The crop goes from the default (unset) crop to a rectangle.
            done = std::make_unique<CropCommand>(before.crop, after.crop);
        }

        // The document starts in the edited state: undo must give `before`, and redo must give
        // `after` again.
        EditDocument document = after;
        done->undo(document);
        QCOMPARE(describe(document.marks), describe(before.marks));
        QCOMPARE(document.crop, before.crop);
        done->redo(document);
        QCOMPARE(describe(document.marks), describe(after.marks));
        // describe leaves out id and colour, so both are compared here index by index.
        for (qsizetype i = 0; i < after.marks.size(); ++i) {
            QCOMPARE(document.marks.at(i).id, after.marks.at(i).id);
            QCOMPARE(document.marks.at(i).colour, after.marks.at(i).colour);
        }
        QCOMPARE(document.crop, after.crop);
    }

    // Crop (20, 10) to (120, 70) inside an image of 200 x 100; each row drags
    // one grip by `by`.
    void cropGripsReshapeWithinTheImage_data()
    {
        QTest::addColumn<CropGrip>("grip");
        QTest::addColumn<QPointF>("by");
        QTest::addColumn<QRectF>("reshaped");
        // Top-left moves by (-5, 5) to (15, 15), while the right and bottom stay at 120 and 70,
        // giving a size of 105 x 55.
        QTest::newRow("top-left") << CropGrip::topLeft << QPointF(-5, 5) << QRectF(15, 15, 105, 55);
        // The right grip uses only the x part of `by`: 120 + 30 = 150, so the width becomes 130.
        QTest::newRow("right edge, only across") << CropGrip::right << QPointF(30, 40) << QRectF(20, 10, 130, 60);
        // The bottom would reach 160 but stops at the image bottom of 100, giving a height of 90.
        QTest::newRow("bottom past the image") << CropGrip::bottom << QPointF(0, 90) << QRectF(20, 10, 100, 90);
        // The left edge would pass 320 but stops at the crop's right edge of 120, leaving a width
        // of 0.
        QTest::newRow("left stops at the right edge") << CropGrip::left << QPointF(300, 0) << QRectF(120, 10, 0, 60);
        QTest::newRow("move") << CropGrip::inside << QPointF(10, -5) << QRectF(30, 5, 100, 60);
        // The x shift is cut to 80, so the right edge sits at 200; the y shift is cut to -10, so
        // the top sits at 0.
        QTest::newRow("move stops at the edges") << CropGrip::inside << QPointF(500, -500) << QRectF(100, 0, 100, 60);
    }

    void cropGripsReshapeWithinTheImage()
    {
        QFETCH(CropGrip, grip);
        QFETCH(QPointF, by);
        QFETCH(QRectF, reshaped);
        QCOMPARE(reshapedCrop(QRectF(20, 10, 100, 60), grip, by, QRectF(0, 0, 200, 100)), reshaped);
    }

    void cropGripUnderAPress_data()
    {
        QTest::addColumn<QPointF>("press");
        QTest::addColumn<int>("grip"); // -1: none
        // (118, 68) is within 4 points of the corner at (120, 70).
        QTest::newRow("corner") << QPointF(118, 68) << int(CropGrip::bottomRight);
        // A press within 4 points of the top edge y = 10 picks the top grip, even 40 points from
        // the edge's middle at x = 70.
        QTest::newRow("edge away from its middle") << QPointF(30, 12) << int(CropGrip::top);
        QTest::newRow("inside") << QPointF(60, 40) << int(CropGrip::inside);
        QTest::newRow("outside") << QPointF(150, 90) << -1;
    }

    void cropGripUnderAPress()
    {
        QFETCH(QPointF, press);
        QFETCH(int, grip);
        // The third argument is the grab distance in points. No grip comes back as nullopt, which
        // is mapped to -1.
        const auto found = cropGripAt(QRectF(20, 10, 100, 60), press, 4);
        QCOMPARE(found ? int(*found) : -1, grip);
    }

    // A 400 x 200 pixel snap at scale 2: 200 x 100 points, padding 48.
    void cropShapesTheCanvasAndIsOneStep()
    {
        EditorModel model(solidSnap(400, 200, 2));
        QSignalSpy crops(&model, &EditorModel::cropChanged);
        model.beginCrop();
        // Beginning a crop with none set proposes the whole image.
        QCOMPARE(model.pendingCrop(), std::optional<QRectF>(QRectF(0, 0, 200, 100)));
        // Whole pixels of the snap: 10.3 points is 20.6 pixels, kept as 21.
        model.setPendingCrop(QRectF(QPointF(10.3, 20), QPointF(90, 400)));
        // The bottom of 400 is clamped to the image height of 100.
        QCOMPARE(model.pendingCrop(), std::optional<QRectF>(QRectF(QPointF(10.5, 20), QPointF(90, 100))));
        // While it is chosen the whole image shows.
        QCOMPARE(model.canvasSize(), QSizeF(296, 196));
        model.applyCrop();
        QVERIFY(!model.pendingCrop());
        QCOMPARE(model.crop(), std::optional<QRectF>(QRectF(QPointF(10.5, 20), QPointF(90, 100))));
        // The canvas follows the crop: (90 - 10.5) + 96 by (100 - 20) + 96.
        QCOMPARE(model.canvasSize(), QSizeF(79.5 + 96, 80 + 96));
        QCOMPARE(model.undoDepth(), 1);
        // Only a lower bound on cropChanged is checked here.
        QVERIFY(crops.count() >= 3);

        // Marks are drawn and kept inside the crop.
        model.selectTool(AnnotationTool::rectangle);
        model.dragChanged({0, 0}, {150, 150});
        // The drag from (0, 0) to (150, 150) is clamped to the crop's corners.
        QCOMPARE(model.draft()->start, QPointF(10.5, 20));
        QCOMPARE(model.draft()->end, QPointF(90, 100));
        // The rectangle is the second undo step.
        model.dragEnded({0, 0}, {150, 150});

        // Cancelled: as before. Reset: the whole image, one step.
        model.beginCrop();
        model.setPendingCrop(QRectF(0, 0, 50, 50));
        // Cancelling drops the pending choice and keeps the applied crop.
        model.cancelCrop();
        QCOMPARE(model.crop(), std::optional<QRectF>(QRectF(QPointF(10.5, 20), QPointF(90, 100))));
        model.resetCrop();
        QVERIFY(!model.crop());
        QCOMPARE(model.canvasSize(), QSizeF(296, 196));
        // Three steps: the crop, the rectangle and the reset.
        QCOMPARE(model.undoDepth(), 3);
        model.undo();
        QCOMPARE(model.crop(), std::optional<QRectF>(QRectF(QPointF(10.5, 20), QPointF(90, 100))));
        // These undo the rectangle, then the first crop. The redo after them brings back only the
        // crop.
        model.undo();
        model.undo();
        QVERIFY(!model.crop());
        QVERIFY(model.annotations().isEmpty());
        model.redo();
        QVERIFY(model.crop());

        // Undo while a crop is being chosen ends the choosing, and says so.
        addMark(model, AnnotationTool::arrow, {20, 30}, {60, 70});
        model.beginCrop();
        crops.clear();
        // Undo with a crop pending ends the choosing, undoes the arrow and emits cropChanged once.
        model.undo();
        QVERIFY(!model.pendingCrop());
        QVERIFY(model.annotations().isEmpty());
        QCOMPARE(crops.count(), 1);
    }

    void applyingTheWholeImageIsNoCrop()
    {
        EditorModel model(solidSnap(200, 100));
        model.beginCrop();
        // Applying the whole image leaves no crop and adds no step.
        model.applyCrop();
        QVERIFY(!model.crop());
        QCOMPARE(model.undoDepth(), 0);
        model.beginCrop();
        model.setPendingCrop(QRectF(5, 5, 0.2, 50)); // under a pixel wide: refused
        // The refused rectangle leaves the pending crop as it was, the whole image.
        QCOMPARE(model.pendingCrop(), std::optional<QRectF>(QRectF(0, 0, 200, 100)));
    }

    void historyKeepsItsDepthAndDropsRedoOnANewEdit()
    {
        // The history keeps at most two undo steps.
        EditHistory history(2);
        EditDocument document;
        for (int i = 0; i < 3; ++i) {
            const Annotation added = mark(AnnotationTool::arrow, {double(i), 0}, {10, 10});
            document.marks.append(added);
            history.push(std::make_unique<AddMarkCommand>(added, i));
        }
        // The third push drops the oldest step, so only two can be undone.
        QCOMPARE(history.undoCount(), 2);
        QVERIFY(history.undo(document));
        QVERIFY(history.undo(document));
        // A third undo fails and leaves the first arrow in place.
        QVERIFY(!history.undo(document));
        QCOMPARE(document.marks.size(), 1);
        QCOMPARE(history.redoCount(), 2);
        QVERIFY(history.redo(document));
        QCOMPARE(document.marks.size(), 2);
        history.push(std::make_unique<CropCommand>(std::nullopt, QRectF(0, 0, 5, 5)));
        // A new push clears everything left to redo, and redo then reports failure.
        QCOMPARE(history.redoCount(), 0);
        QVERIFY(!history.redo(document));
    }
};

QTEST_MAIN(TestMarkEditing)
#include "test_mark_editing.moc"
