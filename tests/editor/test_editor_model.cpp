/*
 * Checks EditorModel and its helpers without painting anything. It covers the raw string values of
 * AnnotationTool and BackgroundPreset, Annotation::rect, the model's defaults, and how dragChanged
 * and dragEnded turn a draft into a committed, clamped mark. Further slots cover the signals each
 * change sends, the life of text labels and their TextBinding, the fifty-step undo history, and
 * pixellation: the block size derived from the width, block averaging, and a pixelated image that
 * is computed lazily, only once. Each slot builds its own model from editor_fixtures helpers.
 */
#include "editor/annotation.h"
#include "editor/background_preset.h"
#include "editor/editor_model.h"
#include "editor/pixellation.h"
#include "editor_fixtures.h"

#include <QSignalSpy>
#include <QTest>

using namespace velkin;

// Registers AnnotationTool with the meta-type system, so it can be a QTest column and be read with
// QFETCH.
Q_DECLARE_METATYPE(velkin::AnnotationTool)

class TestEditorModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only exact lowercase raw values parse. Capitalised spellings, display names such as "Deep"
    // and the empty string are rejected by both parsers, and no string here is both a tool and a
    // preset.
    void rawValuesRoundTripAndRejectOtherSpellings_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("isTool");
        QTest::addColumn<bool>("isPreset");
        QTest::newRow("highlight") << "highlight" << true << false;
        QTest::newRow("redact") << "redact" << true << false;
        QTest::newRow("step") << "step" << true << false;
        QTest::newRow("capitalised tool") << "Arrow" << false << false;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("transparent") << "transparent" << false << true;
        QTest::newRow("capitalised preset") << "Velkin" << false << false;
        QTest::newRow("display name is not a raw value") << "Deep" << false << false;
    }

    void rawValuesRoundTripAndRejectOtherSpellings()
    {
        QFETCH(QString, raw);
        QFETCH(bool, isTool);
        QFETCH(bool, isPreset);
        // When parsing succeeds, rawValue must give back the same string.
        const auto tool = annotationToolFromRawValue(raw);
        QCOMPARE(tool.has_value(), isTool);
        if (tool)
            QCOMPARE(rawValue(*tool), raw);
        const auto preset = backgroundPresetFromRawValue(raw);
        QCOMPARE(preset.has_value(), isPreset);
        if (preset)
            QCOMPARE(rawValue(*preset), raw);
    }

    void everyCaseRoundTripsInDeclarationOrder()
    {
        QStringList tools;
        // allAnnotationTools yields the tools in declaration order, which is checked against the
        // list of raw names below.
        for (AnnotationTool tool : allAnnotationTools()) {
            QCOMPARE(annotationToolFromRawValue(rawValue(tool)), tool);
            // Hashing a tool with seed 7 gives the same value as hashing its raw string with that
            // seed.
            QCOMPARE(qHash(tool, 7), qHash(rawValue(tool), 7));
            tools.append(rawValue(tool));
        }
        QCOMPARE(tools, QStringList({"arrow", "rectangle", "text", "highlight", "redact", "step"}));
        QStringList names;
        for (BackgroundPreset preset : allBackgroundPresets()) {
            QCOMPARE(backgroundPresetFromRawValue(rawValue(preset)), preset);
            names.append(displayName(preset));
        }
        // Display names are capitalised, unlike raw values.
        QCOMPARE(names, QStringList({"Velkin", "Deep", "Mist", "Dawn", "White", "Transparent"}));
    }

    void rectIsTheSameWhicheverWayTheDragWent()
    {
        const Annotation forward {QUuid::createUuid(), AnnotationTool::rectangle, {10, 20}, {50, 80}, {}};
        const Annotation backward {QUuid::createUuid(), AnnotationTool::rectangle, {50, 80}, {10, 20}, {}};
        const Annotation crossed {QUuid::createUuid(), AnnotationTool::rectangle, {10, 80}, {50, 20}, {}};
        // The rect is normalised: any two opposite corners give x 10, y 20, width 40, height 60.
        QCOMPARE(forward.rect(), QRectF(10, 20, 40, 60));
        QCOMPARE(backward.rect(), forward.rect());
        QCOMPARE(crossed.rect(), forward.rect());
        const Annotation point {QUuid::createUuid(), AnnotationTool::arrow, {7, 9}, {7, 9}, {}};
        // Equal points give an empty rect at that point.
        QCOMPARE(point.rect(), QRectF(7, 9, 0, 0));
    }

    void newModelHasTheDefaults()
    {
        // The second argument is the recognised text.
        EditorModel model(solidSnap(400, 300, 2), QStringLiteral("found"));
        QCOMPARE(model.padding(), 48.0);
        QCOMPARE(model.cornerRadius(), 12.0);
        QVERIFY(model.shadowEnabled());
        QCOMPARE(model.background(), BackgroundPreset::velkin);
        QCOMPARE(model.ocrText(), std::optional<QString>(QStringLiteral("found")));
        QVERIFY(!model.activeTool() && !model.draft() && !model.editingTextID() && !model.canUndo());
        // 400 x 300 pixels at scale 2 is 200 x 150 points. The canvas adds the default padding of
        // 48 on each side: 296 x 246.
        QCOMPARE(model.imageSize(), QSizeF(200, 150));
        QCOMPARE(model.canvasSize(), QSizeF(296, 246));
    }

    // Image 200 x 100 points. Each row drags with one tool and says what
    // is committed.
    void dragsCommitOnlyMarksOfThreePointsOrMore_data()
    {
        QTest::addColumn<AnnotationTool>("tool");
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QPointF>("storedStart");
        QTest::addColumn<QPointF>("storedEnd");

        QTest::newRow("click") << AnnotationTool::rectangle << QPointF(50, 50) << QPointF(50, 50) << false << QPointF()
                               << QPointF();
        // 2.5 by 2.5 is dropped, while 2 by 10 and 3 by 0 are kept: a mark is kept once its width
        // or its height reaches 3.
        QTest::newRow("2.5 by 2.5") << AnnotationTool::rectangle << QPointF(50, 50) << QPointF(52.5, 52.5) << false
                                    << QPointF() << QPointF();
        QTest::newRow("2.5 by 2.5 arrow")
            << AnnotationTool::arrow << QPointF(50, 50) << QPointF(47.5, 47.5) << false << QPointF() << QPointF();
        QTest::newRow("2 wide 10 tall") << AnnotationTool::rectangle << QPointF(50, 50) << QPointF(52, 60) << true
                                        << QPointF(50, 50) << QPointF(52, 60);
        QTest::newRow("exactly 3 wide, flat") << AnnotationTool::highlight << QPointF(50, 50) << QPointF(53, 50) << true
                                              << QPointF(50, 50) << QPointF(53, 50);
        QTest::newRow("upward arrow") << AnnotationTool::arrow << QPointF(150, 90) << QPointF(20, 10) << true
                                      << QPointF(150, 90) << QPointF(20, 10);
        // Ends are clamped into the 200 x 100 point image: x -20 becomes 0, and (260, 300) becomes
        // (200, 100).
        QTest::newRow("starts 20 left of the image") << AnnotationTool::redact << QPointF(-20, 40) << QPointF(30, 60)
                                                     << true << QPointF(0, 40) << QPointF(30, 60);
        // Measured unclamped (22 wide), stored clamped (2 wide).
        QTest::newRow("mostly outside") << AnnotationTool::rectangle << QPointF(-20, 40) << QPointF(2, 41) << true
                                        << QPointF(0, 40) << QPointF(2, 41);
        QTest::newRow("ends past the bottom right")
            << AnnotationTool::highlight << QPointF(150, 50) << QPointF(260, 300) << true << QPointF(150, 50)
            << QPointF(200, 100);
    }

    // Each row drags once. The draft must exist mid-drag, and after dragEnded either one mark with
    // the stored ends or nothing must remain.
    void dragsCommitOnlyMarksOfThreePointsOrMore()
    {
        QFETCH(AnnotationTool, tool);
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(bool, kept);
        QFETCH(QPointF, storedStart);
        QFETCH(QPointF, storedEnd);

        // 400 x 200 pixels at scale 2 gives the 200 x 100 points the rows assume.
        EditorModel model(solidSnap(400, 200, 2));
        model.selectTool(tool);
        model.dragChanged(from, to);
        QVERIFY(model.draft());
        // The draft already holds clamped ends.
        QCOMPARE(model.draft()->start, model.clamped(from));
        QCOMPARE(model.draft()->end, model.clamped(to));
        const QUuid draftId = model.draft()->id;
        model.dragEnded(from, to);

        QVERIFY(!model.draft());
        // A kept mark adds one annotation and one undo snapshot; a dropped one adds neither.
        QCOMPARE(model.annotations().size(), kept ? 1 : 0);
        QCOMPARE(model.undoDepth(), kept ? 1 : 0);
        if (kept) {
            const Annotation &mark = model.annotations().first();
            QCOMPARE(mark.tool, tool);
            QCOMPARE(mark.start, storedStart);
            QCOMPARE(mark.end, storedEnd);
            QVERIFY(mark.text.isEmpty());
            // The committed mark gets an id of its own, not the draft's.
            QVERIFY(mark.id != draftId);
        }
    }

    // Views redraw on `changed`; each row is one assignment or operation and
    // the specific signal it must also send.
    void everyChangeNotifiesTheViews_data()
    {
        // The signal column holds the SIGNAL() signature string, so a QSignalSpy can be built from
        // it.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QByteArray>("signal");
        QTest::newRow("padding") << "padding" << QByteArray(SIGNAL(paddingChanged()));
        QTest::newRow("corner radius") << "cornerRadius" << QByteArray(SIGNAL(cornerRadiusChanged()));
        QTest::newRow("shadow") << "shadow" << QByteArray(SIGNAL(shadowEnabledChanged()));
        QTest::newRow("background") << "background" << QByteArray(SIGNAL(backgroundChanged()));
        QTest::newRow("recognised text") << "ocrText" << QByteArray(SIGNAL(ocrTextChanged()));
        QTest::newRow("tool") << "tool" << QByteArray(SIGNAL(activeToolChanged()));
        QTest::newRow("draft") << "draft" << QByteArray(SIGNAL(draftChanged()));
        QTest::newRow("label placed") << "label" << QByteArray(SIGNAL(editingTextIDChanged()));
        QTest::newRow("mark added") << "mark" << QByteArray(SIGNAL(annotationsChanged()));
    }

    // Each row makes one change to a fresh model, with spies on the specific signal and on
    // changed.
    void everyChangeNotifiesTheViews()
    {
        QFETCH(QString, change);
        QFETCH(QByteArray, signal);
        EditorModel model(solidSnap(100, 100));
        QSignalSpy specific(&model, signal.constData());
        QSignalSpy changed(&model, &EditorModel::changed);
        if (change == "padding")
            model.setPadding(0);
        else if (change == "cornerRadius")
            model.setCornerRadius(40);
        else if (change == "shadow")
            model.setShadowEnabled(false);
        else if (change == "background")
            model.setBackground(BackgroundPreset::mist);
        else if (change == "ocrText")
            model.setOcrText(QStringLiteral("text"));
        else if (change == "tool")
            model.selectTool(AnnotationTool::arrow);
        else if (change == "draft")
            drag(model, AnnotationTool::arrow, {1, 1}, {50, 50});
        else if (change == "label")
            placeLabel(model, {5, 5}, QString());
        else
            drag(model, AnnotationTool::rectangle, {1, 1}, {50, 50});
        // Each change sends its own signal at least once and changed at least as often, so a view
        // that listens only to changed still redraws.
        QVERIFY(specific.count() >= 1);
        QVERIFY(changed.count() >= specific.count());
    }

    void draftKeepsItsStartAndIdWhileTheEndMoves()
    {
        EditorModel model(solidSnap(100, 100));
        model.selectTool(AnnotationTool::arrow);
        QSignalSpy draftChanges(&model, &EditorModel::draftChanged);
        model.dragChanged({10, 10}, {20, 20});
        const Annotation first = *model.draft();
        // The second call passes a new start, which is ignored: the draft keeps (10, 10) and its
        // id. The end (150, -5) is clamped to (100, 0).
        model.dragChanged({30, 30}, {150, -5});
        QCOMPARE(model.draft()->id, first.id);
        QCOMPARE(model.draft()->start, QPointF(10, 10));
        QCOMPARE(model.draft()->end, QPointF(100, 0));
        // One draftChanged per dragChanged.
        QCOMPARE(draftChanges.count(), 2);
    }

    void withoutAToolDragsOnlyClearTheDraft()
    {
        EditorModel model(solidSnap(100, 100));
        // With no tool selected, a drag makes no draft.
        model.dragChanged({10, 10}, {60, 60});
        QVERIFY(!model.draft());
        model.selectTool(AnnotationTool::rectangle);
        model.dragChanged({10, 10}, {60, 60});
        // Selecting the same tool twice turns it off.
        model.selectTool(AnnotationTool::rectangle); // deselects; the draft stays until the drag ends
        QVERIFY(!model.activeTool());
        QVERIFY(model.draft());
        // Ending the drag with no tool drops the draft, commits nothing and leaves nothing to
        // undo.
        model.dragEnded({10, 10}, {60, 60});
        QVERIFY(!model.draft());
        QVERIFY(model.annotations().isEmpty());
        QVERIFY(!model.canUndo());
    }

    void textToolPlacesALabelAtThePressWithoutADraft()
    {
        EditorModel model(solidSnap(100, 100));
        model.selectTool(AnnotationTool::text);
        // With the text tool, a drag makes no draft.
        model.dragChanged({10, 10}, {40, 40});
        QVERIFY(!model.draft());
        // The label goes at the first point given to dragEnded, clamped from (-5, 30) to (0, 30),
        // not at the earlier drag's start.
        model.dragEnded({-5, 30}, {40, 40});
        QCOMPARE(model.annotations().size(), 1);
        const Annotation label = model.annotations().first();
        QCOMPARE(label.tool, AnnotationTool::text);
        QCOMPARE(label.start, QPointF(0, 30));
        QCOMPARE(label.end, label.start);
        // The new label is being edited and took one snapshot.
        QCOMPARE(model.editingTextID(), std::optional<QUuid>(label.id));
        QCOMPARE(model.undoDepth(), 1);
    }

    // What happens to a label being edited when editing ends by each route.
    void labelLifeCycle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("kept");
        QTest::newRow("blank, committed") << ""
                                          << "commit" << false;
        // Text made only of whitespace, an em space included, counts as blank and is dropped; " a
        // " is kept.
        QTest::newRow("spaces and line breaks") << " \n\t \u2003\n"
                                                << "commit" << false;
        QTest::newRow("letter in spaces") << " a "
                                          << "commit" << true;
        QTest::newRow("blank, other tool") << ""
                                           << "selectTool" << false;
        QTest::newRow("text, other tool") << "note"
                                          << "selectTool" << true;
        QTest::newRow("blank, next label") << ""
                                           << "nextLabel" << false;
        QTest::newRow("text, next label") << "note"
                                          << "nextLabel" << true;
    }

    // A label is placed with the row's text; editing then ends by the row's route, and the slot
    // checks whether the label survives and how many snapshots exist.
    void labelLifeCycle()
    {
        QFETCH(QString, text);
        QFETCH(QString, route);
        QFETCH(bool, kept);
        EditorModel model(solidSnap(100, 100));
        const QUuid id = placeLabel(model, {10, 10}, text);
        // The depth after placing the label, before editing ends.
        const qsizetype snapshots = model.undoDepth();
        // Three routes: commit; select another tool; or end a drag at (50, 50) with the text tool
        // still active, which places a second label.
        if (route == "commit")
            model.commitTextEditing();
        else if (route == "selectTool")
            model.selectTool(AnnotationTool::arrow);
        else
            model.dragEnded({50, 50}, {50, 50});

        auto found = std::find_if(model.annotations().begin(), model.annotations().end(),
            [&id](const Annotation &annotation) { return annotation.id == id; });
        QCOMPARE(found != model.annotations().end(), kept);
        if (kept)
            QCOMPARE(found->text, text); // stored untrimmed
        if (route == "nextLabel") {
            // On the nextLabel route, editing moves to the new label.
            QVERIFY(model.editingTextID() && *model.editingTextID() != id);
            // Only the new label took a snapshot; dropping the blank one took none.
            QCOMPARE(model.undoDepth(), snapshots + 1);
        } else {
            // The other routes end editing and take no snapshot.
            QVERIFY(!model.editingTextID());
            QCOMPARE(model.undoDepth(), snapshots);
        }
    }

    void secondLabelOverABlankFirstIsUndoneInOneStep()
    {
        EditorModel model(solidSnap(100, 100));
        drag(model, AnnotationTool::rectangle, {5, 5}, {40, 40});
        placeLabel(model, {20, 20}, QString());
        // Placing the second label drops the blank first one.
        placeLabel(model, {50, 50}, QString());
        QCOMPARE(model.annotations().size(), 2); // the rectangle and the second label
        // One undo returns to the rectangle alone, with nothing being edited.
        model.undo();
        QCOMPARE(model.annotations().size(), 1);
        QCOMPARE(model.annotations().first().tool, AnnotationTool::rectangle);
        QVERIFY(!model.editingTextID());
    }

    void undoOfAFreshBlankLabelRestoresTheListBeforeIt()
    {
        EditorModel model(solidSnap(100, 100));
        drag(model, AnnotationTool::arrow, {5, 5}, {40, 40});
        const QUuid arrow = model.annotations().first().id;
        placeLabel(model, {40, 10}, QString());
        // Undoing a blank label that is still being edited restores the arrow alone and drops the
        // depth from 2 to 1.
        model.undo();
        QCOMPARE(model.annotations().size(), 1);
        QCOMPARE(model.annotations().first().id, arrow);
        QCOMPARE(model.undoDepth(), 1);
        QVERIFY(!model.editingTextID());
    }

    void undoKeepsFiftySnapshots()
    {
        EditorModel model(solidSnap(400, 400));
        // 51 marks, one snapshot each; the depth is capped at 50.
        for (int i = 0; i < 51; ++i)
            drag(model, AnnotationTool::rectangle, {1.0 + i, 1}, {10.0 + i, 10});
        QCOMPARE(model.undoDepth(), 50);
        QSignalSpy annotationChanges(&model, &EditorModel::annotationsChanged);
        for (int i = 0; i < 50; ++i)
            model.undo();
        // Each undo sends annotationsChanged once.
        QCOMPARE(annotationChanges.count(), 50);
        // The snapshot taken before the first mark fell off the end.
        QCOMPARE(model.annotations().size(), 1);
        // Fifty undos reach the state after the first mark, the oldest one kept.
        QCOMPARE(model.annotations().first().start, QPointF(1, 1));
        QVERIFY(!model.canUndo());
        // An undo with an empty history changes nothing and sends no signal.
        model.undo();
        QCOMPARE(model.annotations().size(), 1);
        QCOMPARE(annotationChanges.count(), 50);
    }

    void undoLeavesToolDraftAndSettingsAlone()
    {
        EditorModel model(solidSnap(100, 100));
        drag(model, AnnotationTool::highlight, {5, 5}, {40, 40});
        model.setPadding(10);
        model.setBackground(BackgroundPreset::white);
        // A draft is open when undo runs.
        model.dragChanged({60, 60}, {90, 90});
        // Undo restores the annotations only.
        model.undo();
        QVERIFY(model.annotations().isEmpty());
        QCOMPARE(model.activeTool(), std::optional<AnnotationTool>(AnnotationTool::highlight));
        QVERIFY(model.draft());
        QCOMPARE(model.padding(), 10.0);
        QCOMPARE(model.background(), BackgroundPreset::white);
    }

    void selectingTheActiveToolDeselectsIt()
    {
        EditorModel model(solidSnap(100, 100));
        model.selectTool(AnnotationTool::redact);
        QCOMPARE(model.activeTool(), std::optional<AnnotationTool>(AnnotationTool::redact));
        model.selectTool(AnnotationTool::arrow);
        QCOMPARE(model.activeTool(), std::optional<AnnotationTool>(AnnotationTool::arrow));
        // Selecting arrow a second time deselects it.
        model.selectTool(AnnotationTool::arrow);
        QVERIFY(!model.activeTool());
    }

    void textBindingFollowsTheLabelAndNeverTheWrongOne()
    {
        EditorModel model(solidSnap(100, 100));
        // There is no binding for an id that is not a label in the model.
        QVERIFY(!model.textBinding(QUuid::createUuid()));
        const QUuid first = placeLabel(model, {10, 10}, QStringLiteral("one"));
        const QUuid second = placeLabel(model, {20, 60}, QString());
        const TextBinding binding = *model.textBinding(second);
        QSignalSpy annotationChanges(&model, &EditorModel::annotationsChanged);
        // Setting text stores it untrimmed on that label only, sends one annotationsChanged and
        // takes no snapshot; the depth of 2 comes from placing the two labels.
        binding.set(QStringLiteral("  two  "));
        QCOMPARE(binding.get(), QStringLiteral("  two  "));
        QCOMPARE(model.textBinding(first)->get(), QStringLiteral("one"));
        QCOMPARE(annotationChanges.count(), 1);
        QCOMPARE(model.undoDepth(), 2); // typing takes no snapshots

        model.undo(); // removes the second label
        // Once the label is gone, the binding reads empty, and writing through it changes nothing.
        QCOMPARE(binding.get(), QString());
        binding.set(QStringLiteral("ghost"));
        QCOMPARE(model.annotations().size(), 1);
        QCOMPARE(model.annotations().first().text, QStringLiteral("one"));
    }

    void textBindingDoesNotKeepTheModelAlive()
    {
        auto model = std::make_unique<EditorModel>(solidSnap(100, 100));
        const QUuid id = placeLabel(*model, {10, 10}, QStringLiteral("kept"));
        const TextBinding binding = *model->textBinding(id);
        // Destroying the model leaves the binding inert: get returns an empty string.
        model.reset();
        QCOMPARE(binding.get(), QString());
        binding.set(QStringLiteral("after")); // must not touch freed memory
    }

    void blockSizeIsAnEightiethOfTheWidthAtLeastTen_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("blockSize");
        QTest::newRow("1") << 1 << 10;
        QTest::newRow("640") << 640 << 10;
        QTest::newRow("799") << 799 << 10;
        QTest::newRow("880") << 880 << 11;
        QTest::newRow("1600") << 1600 << 20;
        // The block size is width / 80, truncated, but never below 10: 799 gives 10, 880 gives 11
        // and 3024 gives 37.
        QTest::newRow("3024") << 3024 << 37;
    }

    void blockSizeIsAnEightiethOfTheWidthAtLeastTen()
    {
        QFETCH(int, width);
        QFETCH(int, blockSize);
        QCOMPARE(pixellationBlockSize(width), blockSize);
    }

    void pixellationAveragesBlocksAnchoredTopLeft()
    {
        // 25 x 12 pixels, blocks of 10: full blocks at x 0 and 10, a 5-wide
        // one at x 20; a 2-tall row of blocks at the bottom.
        QImage image(25, 12, QImage::Format_RGB32);
        // In a 25 x 12 image, blocks of 10 leave partial blocks 5 wide on the right and 2 tall at
        // the bottom.
        image.fill(Qt::black);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 5; ++x)
                image.setPixel(x, y, qRgb(200, 100, 40)); // half of block (0, 0)
        image.setPixel(24, 11, qRgb(250, 250, 250)); // 1 of the 10 pixels of the last block
        // pixellate returns an image of the same size, with each block filled by its average
        // colour.
        const std::optional<QImage> blocks = pixellate(image, 10);
        QVERIFY(blocks);
        QCOMPARE(blocks->size(), image.size());
        auto rgb = [&](int x, int y) { return QColor(blocks->pixel(x, y)); };
        // Block (0, 0) is half (200, 100, 40) and half black, which averages to (100, 50, 20).
        QCOMPARE(rgb(0, 0), QColor(100, 50, 20));
        QCOMPARE(rgb(9, 9), QColor(100, 50, 20));
        QCOMPARE(rgb(10, 0), QColor(Qt::black));
        // The last block, x 20..24 by y 10..11, holds 10 pixels; a single one at 250 averages to
        // 25.
        QCOMPARE(rgb(20, 10), QColor(25, 25, 25));
        QCOMPARE(rgb(24, 11), QColor(25, 25, 25));
        // (19, 11) belongs to the block at (10, 10), which is all black.
        QCOMPARE(rgb(19, 11), QColor(Qt::black));
        // An empty image gives no result.
        QVERIFY(!pixellate(QImage(), 10));
    }

    void pixelatedImageIsComputedOnceEvenWhenItFails_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("succeeds") << false;
        QTest::newRow("fails") << true;
    }

    void pixelatedImageIsComputedOnceEvenWhenItFails()
    {
        QFETCH(bool, fails);
        int calls = 0;
        // The third argument replaces the pixellation function and counts its calls.
        EditorModel model(solidSnap(100, 50), std::nullopt, [&calls, fails](const QImage &image) {
            ++calls;
            return fails ? std::nullopt : std::optional<QImage>(image);
        });
        // Nothing is computed at construction.
        QCOMPARE(calls, 0);
        QCOMPARE(model.pixelatedImage().has_value(), !fails);
        QCOMPARE(model.pixelatedImage().has_value(), !fails);
        // Two reads and one call: the result, or the failure, is kept.
        QCOMPARE(calls, 1);
    }

    void defaultPixellationUsesTheSnapsBlockSize()
    {
        // 880 px wide: 11-pixel blocks. A single bright pixel at (11, 0)
        // colours the second block and leaves the first one black.
        Snap snap = solidSnap(880, 40, 2, Qt::black);
        // The block holds 11 x 11 = 121 pixels, and 242 / 121 = 2.
        snap.image.setPixel(11, 0, qRgb(242, 242, 242));
        EditorModel model(snap);
        const QImage &blocks = *model.pixelatedImage();
        QCOMPARE(QColor(blocks.pixel(10, 0)), QColor(Qt::black));
        // (11, 0) and (21, 10) lie in the second block, and (22, 0) lies in the third.
        QCOMPARE(QColor(blocks.pixel(11, 0)), QColor(2, 2, 2));
        QCOMPARE(QColor(blocks.pixel(21, 10)), QColor(2, 2, 2));
        QCOMPARE(QColor(blocks.pixel(22, 0)), QColor(Qt::black));
    }
};

// QTEST_MAIN provides main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestEditorModel)
#include "test_editor_model.moc"
