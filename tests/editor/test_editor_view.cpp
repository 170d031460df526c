/*
 * Drives the editor's widgets with simulated clicks, drags, wheel turns and keys, then checks what
 * each does to an EditorModel and to what the widgets show. Each test builds its own model from a
 * fixture snap. Around it the test builds one of four things: a bare EditorPreview sized by
 * previewWithArea; a full EditorView or EditorWindow on a ManualScheduler clock and the shared
 * QSettings; or an EditorToolbar with its own action callbacks. Changes come either straight from
 * the model or through the widgets. Results are read back from the model, from widget state, or
 * from grabbed images and the regions a PaintedRegion records.
 */
#include "appearance/palette.h"
#include "editor/annotation_painter.h"
#include "editor/editor_model.h"
#include "editor/finished_image.h"
#include "editor/preview_geometry.h"
#include "editor/widgets/annotation_gesture_overlay.h"
#include "editor/widgets/background_swatch.h"
#include "editor/widgets/choice_button.h"
#include "editor/widgets/composition_layer.h"
#include "editor/widgets/editor_controls.h"
#include "editor/widgets/editor_preview.h"
#include "editor/widgets/editor_toolbar.h"
#include "editor/widgets/editor_view.h"
#include "editor/widgets/editor_window.h"
#include "editor/widgets/elided_label.h"
#include "editor/widgets/labelled_slider.h"
#include "editor/widgets/tool_button.h"
#include "editor_fixtures.h"
#include "fakes/manual_scheduler.h"
#include "platform/window_activation.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

using namespace velkin;
using namespace std::chrono_literals;

namespace {

// Collects the regions a widget is asked to paint.
class PaintedRegion : public QObject
{
public:
    // Installs itself as an event filter on the widget, so each paint event reaches eventFilter
    // before the widget handles it.
    explicit PaintedRegion(QWidget *widget) { widget->installEventFilter(this); }
    // Adds the region of each paint event to `region` and returns false, so the widget still
    // paints as usual.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
    // The union of every paint region seen since a test last cleared it by assigning an empty
    // QRegion, in the widget's own coordinates.
    QRegion region;
    // Every pixel of `rect` painted (QRegion::contains only asks for overlap).
    bool covers(const QRect &rect) const { return (QRegion(rect) - region).isEmpty(); }
};

// Counts calls to activate without acting on any window, so a test can see how often EditorWindow
// asks for activation.
class CountingActivation : public WindowActivation
{
public:
    void activate(QWindow *) override { ++count; }
    int count = 0;
};

} // namespace

// The editor's widgets on the offscreen platform, driven by simulated mouse
// and keys: what each click, drag and key does to the model.
class TestEditorView : public QObject
{
    Q_OBJECT

private:
    // Holds the settings file; QTemporaryDir removes the directory and its contents when the test
    // object is destroyed.
    QTemporaryDir m_dir;
    // Passed to each EditorView and EditorWindow; init rebuilds it before each test function.
    std::unique_ptr<QSettings> m_settings;

    // An EditorPreview whose drawing area is `area` points.
    static std::unique_ptr<EditorPreview> previewWithArea(EditorModel &model, QSize area)
    {
        auto preview = std::make_unique<EditorPreview>(model);
        // The inset is added on both sides of each dimension, so the drawing area inside it is
        // exactly `area`.
        preview->resize(area + QSize(2 * EditorPreview::inset, 2 * EditorPreview::inset));
        // Shown so the widget is laid out and can be grabbed and clicked.
        preview->show();
        return preview;
    }

private Q_SLOTS:
    // Runs before each test function and opens the settings again on the same INI file inside the
    // temporary directory.
    void init()
    {
        m_settings = std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("settings.conf")), QSettings::IniFormat);
    }

    // At padding 0 a 1600 × 1200 snap in a 1048 × 648 area fits at 0.5. The padding-48 check below
    // spells out the room used: 1000 × 600, so the fit is min(1000/1600, 600/1200) = 0.5.
    void previewPlacesTheLayersByTheFit()
    {
        EditorModel model(solidSnap(1600, 1200));
        model.setPadding(0);
        auto preview = previewWithArea(model, QSize(1048, 648));
        QCOMPARE(preview->geometry().fit, 0.5);
        // The 800 × 600 layer is centred: (1048 − 800) / 2 = 124 and (648 − 600) / 2 = 24, plus
        // the inset of 4, give (128, 28).
        QCOMPARE(preview->compositionLayer()->geometry(), QRect(128, 28, 800, 600));
        // With no tool selected, the composition can be dragged out to share the image.
        QVERIFY(preview->compositionLayer()->isDragSource());
        QCOMPARE(preview->compositionLayer()->toolTip(), QStringLiteral("Drag to share the finished image"));
        QVERIFY(!preview->gestureOverlay()->isVisible());

        // Selecting a tool shows the gesture overlay over the image, stops the composition being a
        // drag source and drops its tooltip.
        model.selectTool(AnnotationTool::rectangle);
        QVERIFY(preview->gestureOverlay()->isVisible());
        QCOMPARE(preview->gestureOverlay()->geometry(), QRect(128, 28, 800, 600));
        QVERIFY(!preview->compositionLayer()->isDragSource());
        QVERIFY(preview->compositionLayer()->toolTip().isEmpty());

        // The overlay covers the image only, not the padding around it.
        model.setPadding(48);
        // With padding the canvas is 1696 × 1296 image points, so the composition layer reaches
        // past the image while the overlay stays on the image alone.
        const QRect canvas = preview->compositionLayer()->geometry();
        const QRect image = preview->gestureOverlay()->geometry();
        QVERIFY(canvas.contains(image) && canvas != image);
        // 1696 and 1296 are the snap plus 48 on each side; 600/1296 ≈ 0.463 is below 1000/1696 ≈
        // 0.590, so the height limits the fit.
        QCOMPARE(preview->geometry().fit, std::min(1000.0 / 1696, 600.0 / 1296));

        // Selecting the tool that is already active deselects it, which hides the overlay again.
        model.selectTool(AnnotationTool::rectangle);
        QVERIFY(!preview->gestureOverlay()->isVisible());
    }

    // The preview shows the captured colours at every cell of a desktop, and
    // a mark over them as the export has it, in light and dark palettes,
    // whatever the capture's fourth byte held.
    void previewShowsTheCapturedPixels_data()
    {
        // Rows vary how the capture's fourth byte was filled, the palette and the background, so
        // the pixel check holds whichever of them is in use.
        QTest::addColumn<FourthByte>("fourthByte");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<BackgroundPreset>("background");
        QTest::newRow("fourth byte 0, light") << FourthByte::zero << false << BackgroundPreset::velkin;
        QTest::newRow("fourth byte 0, dark, transparent") << FourthByte::zero << true << BackgroundPreset::transparent;
        QTest::newRow("fourth byte random, light, transparent")
            << FourthByte::random << false << BackgroundPreset::transparent;
        QTest::newRow("fourth byte random, dark") << FourthByte::random << true << BackgroundPreset::white;
        QTest::newRow("fourth byte 255, dark") << FourthByte::opaque << true << BackgroundPreset::velkin;
    }

    void previewShowsTheCapturedPixels()
    {
        QFETCH(FourthByte, fourthByte);
        QFETCH(bool, dark);
        QFETCH(BackgroundPreset, background);
        const QPalette light = QApplication::palette();
        // The guard puts the light palette back on any exit from the test, including a failed
        // check that returns early.
        const auto restore = qScopeGuard([&light] { QApplication::setPalette(light); });
        if (dark)
            QApplication::setPalette(darkPalette(light));
        const QSize pixels(640, 360);
        // desktopPicture gives the colours the preview should show; capturedDesktopSnap builds the
        // snap from the same desktop, with its fourth byte filled as the row says.
        const QImage shown = desktopPicture(pixels.width(), pixels.height());
        EditorModel model(capturedDesktopSnap(pixels.width(), pixels.height(), fourthByte));
        model.setBackground(background);
        // A highlight over the whole of cell (1, 1) but its frame.
        drag(model, AnnotationTool::highlight, {84, 64}, {156, 116});
        // The drag leaves the highlight tool active, and selecting it again deselects it, so the
        // export and the preview below are made with no tool selected.
        model.selectTool(AnnotationTool::highlight);
        // The export includes the padding around the snap; that is why its pixels are read at an
        // offset of the rounded padding below.
        const QImage exported = renderFinishedImage(model);
        const double padding = model.padding();

        auto preview = previewWithArea(model, QSize(520, 340));
        // A fit below 1 means the 640 × 360 snap is scaled down, so the check covers scaled
        // drawing.
        QVERIFY(preview->geometry().fit < 1);
        const QImage screen = preview->grab().toImage();
        // Grabbed images are in device pixels, so widget points are multiplied by this ratio
        // before a pixel is read.
        const double ratio = screen.devicePixelRatio();
        for (int row = 0; row < 6; ++row) {
            for (int column = 0; column < 8; ++column) {
                // One sample at the centre of each of the 8 × 6 cells. Adding 0.5 aims at the
                // middle of the image pixel; toView then maps it into the drawing area, and the
                // inset moves it into widget coordinates.
                const QPoint pixel = desktopCellCentre(pixels, column, row);
                const QPointF inPreview = preview->geometry().toView(QPointF(pixel) + QPointF(0.5, 0.5))
                    + QPointF(EditorPreview::inset, EditorPreview::inset);
                const QColor actual = screen.pixelColor((inPreview * ratio).toPoint());
                // Cell (1, 1) lies under the highlight, so its colour comes from the export,
                // shifted by the padding; every other cell must match the desktop picture.
                const QColor expected = row == 1 && column == 1
                    ? exported.pixelColor(pixel + QPoint(qRound(padding), qRound(padding)))
                    : shown.pixelColor(pixel);
                // Each channel may differ by up to 2, which leaves room for rounding where the
                // preview scales the image.
                QVERIFY2(qAbs(actual.red() - expected.red()) <= 2 && qAbs(actual.green() - expected.green()) <= 2
                        && qAbs(actual.blue() - expected.blue()) <= 2,
                    qPrintable(QStringLiteral("cell %1,%2: %3 shown, %4 captured")
                                   .arg(column)
                                   .arg(row)
                                   .arg(actual.name(), expected.name())));
            }
        }
    }

    // A moving draft repaints itself over what lies under it, kept from the
    // last full paint; any other change paints everything again.
    void movingDraftRepaintsOnlyTheDraft()
    {
        EditorModel model(solidSnap(800, 600));
        auto preview = previewWithArea(model, QSize(1000, 700));
        CompositionLayer *layer = preview->compositionLayer();
        const QImage before = layer->grab().toImage();
        // basePaintCount counts full repaints of the layer, as opposed to repaints of the draft
        // alone.
        const int basePaints = layer->basePaintCount();

        model.selectTool(AnnotationTool::rectangle);
        model.dragChanged({100, 100}, {300, 250});
        // Each grab makes the layer paint now, so pending updates are settled before the images
        // and the count are compared.
        const QImage drafting = layer->grab().toImage();
        model.dragChanged({100, 100}, {400, 300});
        const QImage moved = layer->grab().toImage();
        QCOMPARE(layer->basePaintCount(), basePaints + 1); // once, after the tool change
        QVERIFY(drafting != before && moved != drafting);

        // Committing repaints everything once more, and the committed mark must look exactly as
        // its last draft did.
        model.dragEnded({100, 100}, {400, 300});
        const QImage committed = layer->grab().toImage();
        QCOMPARE(committed, moved); // the mark looks as its draft did
        QCOMPARE(layer->basePaintCount(), basePaints + 2);

        // A padding change is a full repaint; the grab makes it happen before the count is read.
        model.setPadding(10);
        layer->grab();
        QCOMPARE(layer->basePaintCount(), basePaints + 3);
    }

    // At fit 0.5, with the overlay's origin on the image's top-left, each overlay point is two
    // image points.
    void overlayTurnsClicksAndDragsIntoImagePoints()
    {
        EditorModel model(solidSnap(1600, 1200));
        model.setPadding(0);
        auto preview = previewWithArea(model, QSize(1048, 648));
        AnnotationGestureOverlay *overlay = preview->gestureOverlay();

        // A click with the text tool places the label where the mouse went down.
        model.selectTool(AnnotationTool::text);
        // The click at (50, 30) becomes image point (100, 60).
        QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(50, 30));
        QCOMPARE(model.annotations().size(), 1);
        QCOMPARE(model.annotations().first().start, QPointF(100, 60));

        model.selectTool(AnnotationTool::rectangle);
        // Press (10, 10) becomes (20, 20); the move to (60, 40) puts the draft's end at (120, 80);
        // the release at (110, 60) commits the end at (220, 120).
        QTest::mousePress(overlay, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseMove(overlay, QPoint(60, 40));
        QVERIFY(model.draft());
        QCOMPARE(model.draft()->end, QPointF(120, 80));
        QTest::mouseRelease(overlay, Qt::LeftButton, {}, QPoint(110, 60));
        QCOMPARE(model.annotations().size(), 1); // the blank label went when the tool changed
        QCOMPARE(model.annotations().last().start, QPointF(20, 20));
        QCOMPARE(model.annotations().last().end, QPointF(220, 120));
        // The draft is cleared once the drag is committed.
        QVERIFY(!model.draft());
    }

    // A text-tool click opens a 180-wide line edit at the label, focused, which hides the label in
    // the composition until Return ends the typing.
    void labelFieldIsPlacedFocusedAndCommitsOnReturn()
    {
        EditorModel model(solidSnap(1600, 1200));
        model.setPadding(0);
        auto preview = previewWithArea(model, QSize(1048, 648));
        // Making the preview the active window lets the label field take keyboard focus.
        preview->activateWindow();
        QApplication::setActiveWindow(preview.get());
        QVERIFY(!preview->labelField()->isVisible());

        model.selectTool(AnnotationTool::text);
        QTest::mouseClick(preview->gestureOverlay(), Qt::LeftButton, {}, QPoint(50, 20)); // image point (100, 40)
        QLineEdit *field = preview->labelField();
        QVERIFY(field->isVisible());
        // QRect::center rounds down for even widths: a 180-wide field at left 178 has right 357
        // and centre x 267. The checks below therefore add 0.5, giving 267.5, within 0.5 of 268.
        QCOMPARE(field->width(), 180);
        QCOMPARE(field->placeholderText(), QStringLiteral("Label"));
        QCOMPARE(field->font().pixelSize(), 13);
        // (264, 24) in the drawing area, which starts 4 points in.
        QVERIFY(qAbs(field->geometry().center().x() + 0.5 - 268) <= 0.5);
        QVERIFY(qAbs(field->geometry().center().y() + 0.5 - 28) <= 0.5);
        // Focus arrives through the event loop, so it is polled rather than checked once.
        QTRY_VERIFY(field->hasFocus());
        // The composition leaves the label out while it is typed.
        preview->compositionLayer()->grab();
        // The grab paints the layer, so its view reflects the label being edited, which it leaves
        // out by id.
        QCOMPARE(preview->compositionLayer()->view().hiddenTextID(), model.editingTextID());

        // Each typed character reaches the model at once, before Return.
        QTest::keyClicks(field, QStringLiteral("Total"));
        QCOMPARE(model.annotations().first().text, QStringLiteral("Total"));
        // Return ends the editing and hides the field; the label itself stays.
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(!model.editingTextID());
        QVERIFY(!field->isVisible());
        QCOMPARE(model.annotations().size(), 1);

        // Undo removes the label, and a new blank one goes on Return.
        QTest::mouseClick(preview->gestureOverlay(), Qt::LeftButton, {}, QPoint(200, 200));
        // The text tool is still active, so this click starts a new blank label and shows the
        // field empty.
        QVERIFY(field->isVisible());
        QCOMPARE(field->text(), QString());
        // Return on a blank label leaves only the first one, so the count stays at 1.
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(model.annotations().size(), 1);
    }

    // The toolbar's buttons, enabled states and tooltips follow the model, and the window's undo
    // and redo keys reach the model.
    void toolbarFollowsTheModel()
    {
        EditorModel model(solidSnap(400, 300));
        ManualScheduler clock;
        EditorView view(model, clock, *m_settings);
        view.resize(880, 620);
        view.show();
        QApplication::setActiveWindow(&view); // window shortcuts need an active window
        EditorToolbar *toolbar = view.toolbar();

        // Tooltips give the name and its shortcut letter; the accessible name is the name alone.
        QCOMPARE(toolbar->toolButton(AnnotationTool::redact)->toolTip(), QStringLiteral("Pixelate (P)"));
        QCOMPARE(toolbar->toolButton(AnnotationTool::text)->toolTip(), QStringLiteral("Text label (T)"));
        QCOMPARE(toolbar->toolButton(AnnotationTool::text)->accessibleName(), QStringLiteral("Text label"));
        QTest::mouseClick(toolbar->toolButton(AnnotationTool::arrow), Qt::LeftButton);
        QCOMPARE(model.activeTool(), std::optional<AnnotationTool>(AnnotationTool::arrow));
        QVERIFY(toolbar->toolButton(AnnotationTool::arrow)->isActive());
        // A second click on the active tool's button deselects it.
        QTest::mouseClick(toolbar->toolButton(AnnotationTool::arrow), Qt::LeftButton);
        QVERIFY(!model.activeTool());
        QVERIFY(!toolbar->toolButton(AnnotationTool::arrow)->isActive());

        // Undo is enabled only once there is an edit to undo.
        QVERIFY(!toolbar->undoButton()->isEnabled());
        drag(model, AnnotationTool::rectangle, {10, 10}, {90, 90});
        QVERIFY(toolbar->undoButton()->isEnabled());
        QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(model.annotations().isEmpty());
        QVERIFY(!toolbar->undoButton()->isEnabled());
        QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier); // nothing left: nothing happens
        QVERIFY(model.annotations().isEmpty());

        // Redo: its button and both keys; a new edit leaves nothing to redo.
        QVERIFY(toolbar->redoButton()->isEnabled());
        QTest::mouseClick(toolbar->redoButton(), Qt::LeftButton);
        QCOMPARE(model.annotations().size(), 1);
        QVERIFY(!toolbar->redoButton()->isEnabled());
        // Each redo key is tried after an undo: Ctrl+Z then Ctrl+Shift+Z, and Ctrl+Z then Ctrl+Y,
        // each bringing the one mark back.
        QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(model.annotations().size(), 1);
        QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(&view, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(model.annotations().size(), 1);
        // After this undo, the new arrow clears what could be redone, so the Ctrl+Y below does
        // nothing and the only mark is the arrow.
        QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
        drag(model, AnnotationTool::arrow, {10, 10}, {90, 90});
        QVERIFY(!toolbar->redoButton()->isEnabled());
        QTest::keyClick(&view, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(model.annotations().size(), 1);
        QCOMPARE(model.annotations().first().tool, AnnotationTool::arrow);

        // The copy-text button stays disabled, with a tooltip saying why, until OCR text is set on
        // the model.
        QVERIFY(!toolbar->copyTextButton()->isEnabled());
        QCOMPARE(toolbar->copyTextButton()->toolTip(), QStringLiteral("No text recognised yet"));
        model.setOcrText(QStringLiteral("found"));
        QVERIFY(toolbar->copyTextButton()->isEnabled());
        QCOMPARE(toolbar->copyTextButton()->toolTip(), QStringLiteral("Copy the text recognised in this snap"));

        // The save label ends with a single ellipsis character, not three dots.
        QCOMPARE(toolbar->saveButton()->text(), QStringLiteral("Save\u2026"));
    }

    // A key with no modifier, pressed in the editor window, and the tool it
    // leaves selected (none: no tool). Starts with the rectangle selected.
    void toolKeys_data()
    {
        // The tool column holds the raw name for annotationToolFromRawValue; the empty rows expect
        // no tool at all.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("tool");
        QTest::newRow("A") << int(Qt::Key_A) << "arrow";
        QTest::newRow("R again keeps it") << int(Qt::Key_R) << "rectangle";
        QTest::newRow("T") << int(Qt::Key_T) << "text";
        QTest::newRow("H") << int(Qt::Key_H) << "highlight";
        QTest::newRow("P") << int(Qt::Key_P) << "redact";
        QTest::newRow("N") << int(Qt::Key_N) << "step";
        QTest::newRow("V") << int(Qt::Key_V) << "";
        QTest::newRow("Esc") << int(Qt::Key_Escape) << "";
        QTest::newRow("another letter") << int(Qt::Key_B) << "rectangle";
    }

    void toolKeys()
    {
        QFETCH(int, key);
        QFETCH(QString, tool);
        EditorModel model(solidSnap(400, 300));
        ManualScheduler clock;
        EditorView view(model, clock, *m_settings);
        view.resize(880, 620);
        view.show();
        QApplication::setActiveWindow(&view);
        // Every row starts with the rectangle selected. "R again" thus checks that its key keeps
        // the tool, where a second selectTool call would deselect it.
        model.selectTool(AnnotationTool::rectangle);
        QTest::keyClick(&view, Qt::Key(key));
        QCOMPARE(model.activeTool(), annotationToolFromRawValue(tool));
        // Exactly the active tool's button shows as active, or none when no tool is selected.
        for (AnnotationTool each : allAnnotationTools())
            QCOMPARE(view.toolbar()->toolButton(each)->isActive(), model.activeTool() == each);
    }

    // While a label is typed, keys go to its field; otherwise Esc, Delete and Backspace act on the
    // selected mark.
    void keysTypeIntoALabelAndEditTheSelection()
    {
        EditorModel model(solidSnap(1600, 1200));
        model.setPadding(0);
        ManualScheduler clock;
        EditorView view(model, clock, *m_settings);
        view.resize(880, 620);
        view.show();
        QApplication::setActiveWindow(&view);

        // Letters go into the label being typed, not to the tools.
        QTest::keyClick(&view, Qt::Key_T);
        // The T key selected the text tool; placeLabel then starts a blank label at (100, 100) and
        // puts it in editing.
        placeLabel(model, {100, 100}, QString());
        QLineEdit *field = view.preview()->labelField();
        QTRY_VERIFY(field->hasFocus());
        // Outside the field, V would clear the tool and Backspace would delete a selected mark; in
        // the field they only type and erase, leaving "AR".
        QTest::keyClicks(field, QStringLiteral("ARV"));
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(model.annotations().first().text, QStringLiteral("AR"));
        QCOMPARE(model.activeTool(), std::optional<AnnotationTool>(AnnotationTool::text));
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(!model.editingTextID());
        QVERIFY(!field->isVisible());

        // Delete and Backspace remove the selected mark; Esc lets go of it first.
        drag(model, AnnotationTool::rectangle, {300, 300}, {500, 500});
        drag(model, AnnotationTool::rectangle, {600, 300}, {700, 500});
        // The label and the two rectangles.
        QCOMPARE(model.annotations().size(), 3);
        model.selectMark(model.annotations().at(1).id);
        // Esc with a mark selected only drops the selection; the rectangle tool stays.
        QTest::keyClick(&view, Qt::Key_Escape);
        QVERIFY(!model.selectedID());
        QCOMPARE(model.activeTool(), std::optional<AnnotationTool>(AnnotationTool::rectangle));
        // Delete with nothing selected removes nothing.
        QTest::keyClick(&view, Qt::Key_Delete);
        QCOMPARE(model.annotations().size(), 3);
        model.selectMark(model.annotations().at(1).id);
        // Delete removes the first rectangle. at(1) then names the second one, which Backspace
        // removes, leaving the label at index 0.
        QTest::keyClick(&view, Qt::Key_Delete);
        QCOMPARE(model.annotations().size(), 2);
        model.selectMark(model.annotations().at(1).id);
        QTest::keyClick(&view, Qt::Key_Backspace);
        QCOMPARE(model.annotations().size(), 1);
        QCOMPARE(model.annotations().first().tool, AnnotationTool::text);
    }

    // The colour and stroke buttons name their choice and follow the model.
    void styleButtonsFollowTheModel()
    {
        EditorModel model(solidSnap(400, 300));
        ManualScheduler clock;
        EditorView view(model, clock, *m_settings);
        EditorToolbar *toolbar = view.toolbar();
        // The buttons report the index of their current choice; by default colour index 0 reads
        // Accent and stroke index 1 reads Medium.
        QCOMPARE(toolbar->colourButton()->current(), 0);
        QCOMPARE(toolbar->colourButton()->toolTip(), QStringLiteral("Colour: Accent"));
        QCOMPARE(toolbar->strokeButton()->current(), 1);
        QCOMPARE(toolbar->strokeButton()->toolTip(), QStringLiteral("Stroke: Medium"));
        // Tooltips follow values set straight on the model, named as the buttons name them.
        model.setMarkColour(QColor(245, 124, 0));
        model.setStrokeWidth(6);
        QCOMPARE(toolbar->colourButton()->toolTip(), QStringLiteral("Colour: Orange"));
        QCOMPARE(toolbar->strokeButton()->toolTip(), QStringLiteral("Stroke: Thick"));
    }

    // With a tool selected, a press on a mark in the preview selects it and
    // shows its handles; dragging a handle resizes it.
    void previewSelectsMovesAndResizes()
    {
        EditorModel model(solidSnap(1600, 1200));
        model.setPadding(0);
        auto preview = previewWithArea(model, QSize(1048, 648)); // fit 0.5
        AnnotationGestureOverlay *overlay = preview->gestureOverlay();
        // The drag leaves the highlight tool active, as the visible overlay confirms.
        drag(model, AnnotationTool::highlight, {100, 100}, {300, 200});
        const QUuid id = model.annotations().first().id;
        QVERIFY(overlay->isVisible());

        // (100, 75) in the overlay is image point (200, 150), inside the mark from (100, 100) to
        // (300, 200), so the press selects the mark instead of starting a new one.
        QTest::mousePress(overlay, Qt::LeftButton, {}, QPoint(100, 75));
        QCOMPARE(model.selectedID(), std::optional<QUuid>(id));
        // Moving by (20, 20) overlay points shifts the mark by (40, 40) image points: (100, 100,
        // 200, 100) becomes (140, 140, 200, 100).
        QTest::mouseMove(overlay, QPoint(120, 95));
        QTest::mouseRelease(overlay, Qt::LeftButton, {}, QPoint(120, 95));
        QCOMPARE(model.annotations().size(), 1);
        QCOMPARE(model.annotations().first().rect(), QRectF(140, 140, 200, 100));

        // A handle is drawn at the bottom-right corner, (340, 240) in image points.
        const QImage shown = overlay->grab().toImage();
        const QPoint corner = overlay->toWidget({340, 240}).toPoint();
        // The handle is drawn white where the corner lands; the grab is read in device pixels.
        QCOMPARE(shown.pixelColor(corner * shown.devicePixelRatio()), QColor(Qt::white));
        // Dragging the handle by (30, 10) adds (60, 20) image points: the size grows to 260 × 120
        // while the top-left stays.
        QTest::mousePress(overlay, Qt::LeftButton, {}, corner);
        QTest::mouseMove(overlay, corner + QPoint(30, 10));
        QTest::mouseRelease(overlay, Qt::LeftButton, {}, corner + QPoint(30, 10));
        QCOMPARE(model.annotations().first().rect(), QRectF(140, 140, 260, 120));
        // One undo step each for drawing, moving and resizing.
        QCOMPARE(model.undoDepth(), 3);

        // A press beside it lets go of it and draws a new mark.
        QTest::mousePress(overlay, Qt::LeftButton, {}, QPoint(300, 250));
        // (300, 250) is image point (600, 500), outside the resized mark (140 to 400 across, 140
        // to 260 down), so the press drops the selection and the drag draws a second mark.
        QVERIFY(!model.selectedID());
        QTest::mouseMove(overlay, QPoint(350, 300));
        QTest::mouseRelease(overlay, Qt::LeftButton, {}, QPoint(350, 300));
        QCOMPARE(model.annotations().size(), 2);
    }

    // A moved mark is the draft: the rest is painted once when it is picked
    // up, then only the draft's old and new places; nothing of it is left
    // behind, however far it reaches (a long label).
    void movingAMarkLeavesNoTrace()
    {
        EditorModel model(solidSnap(1600, 1200));
        model.setPadding(0);
        // The committed long label is the mark moved below; the highlight gives the layer other
        // content around it.
        placeLabel(model, {100, 100}, QStringLiteral("A long label that reaches far to the right"));
        model.commitTextEditing();
        drag(model, AnnotationTool::highlight, {600, 600}, {900, 800});
        auto preview = previewWithArea(model, QSize(1048, 648)); // fit 0.5
        // A second preview of the same model that no test step touches; its grab is the reference
        // the moved preview must match.
        auto fresh = previewWithArea(model, QSize(1048, 648));
        CompositionLayer *layer = preview->compositionLayer();
        PaintedRegion painted(layer);
        // Waiting for the first paint means later regions measure only the moves.
        QTRY_VERIFY(!painted.region.isEmpty());
        const int basePaints = layer->basePaintCount();
        // The draft label's box in image points, halved for fit 0.5, aligned to whole pixels and
        // then shrunk by one pixel on each side.
        const auto shownBox = [&model] {
            const QRectF box = AnnotationPainter::labelBox(*model.draft());
            // Within a pixel of the canvas's sub-pixel origin.
            return QRectF(box.topLeft() * 0.5, box.size() * 0.5).toAlignedRect().adjusted(1, 1, -1, -1);
        };

        // A zero-length drag from (110, 110), inside the label placed at (100, 100), picks up the
        // label and selects it.
        model.dragChanged({110, 110}, {110, 110});
        QCOMPARE(model.selectedID(), std::optional<QUuid>(model.annotations().first().id));
        for (const QPointF to : {QPointF(400, 300), QPointF(700, 900), QPointF(300, 200)}) {
            // The box is taken before the move so the label's old place can be checked afterwards.
            const QRect before = shownBox();
            painted.region = QRegion();
            model.dragChanged({110, 110}, to);
            QTRY_VERIFY(!painted.region.isEmpty());
            // Both the place the label left and the place it reached must be repainted, or pixels
            // of it would stay on screen.
            QVERIFY(painted.covers(before));
            QVERIFY(painted.covers(shownBox()));
            QCOMPARE(layer->grab().toImage(), fresh->compositionLayer()->grab().toImage());
        }
        // One full paint across all three moves: the one at pickup.
        QCOMPARE(layer->basePaintCount(), basePaints + 1);
        model.dragEnded({110, 110}, {300, 200});
        QCOMPARE(layer->grab().toImage(), fresh->compositionLayer()->grab().toImage());
        // The drop moves the label by (300, 200) − (110, 110) = (190, 90), so its start goes from
        // (100, 100) to (290, 190).
        QCOMPARE(model.annotations().first().start, QPointF(290, 190));
    }

    // C starts a crop over the whole image; its grips are dragged on the
    // preview; Return applies it, Esc cancels it; the info text follows.
    void cropWithKeysGripsAndTheControl()
    {
        Snap snap = solidSnap(1600, 1200);
        // An area snap, which the info label names "Area".
        snap.kind = Snap::Kind::area;
        EditorModel model(snap);
        ManualScheduler clock;
        EditorView view(model, clock, *m_settings);
        view.resize(880, 620);
        view.show();
        QApplication::setActiveWindow(&view);
        EditorToolbar *toolbar = view.toolbar();
        QLabel *info = view.controls()->infoLabel();
        QCOMPARE(info->text(), QStringLiteral("Area \u00B7 1600 \u00D7 1200"));
        QVERIFY(toolbar->resetCropButton()->isHidden());

        // C begins a crop covering the whole image and marks the crop button active.
        QTest::keyClick(&view, Qt::Key_C);
        QCOMPARE(model.pendingCrop(), std::optional<QRectF>(QRectF(0, 0, 1600, 1200)));
        QVERIFY(toolbar->cropButton()->isActive());
        AnnotationGestureOverlay *overlay = view.preview()->gestureOverlay();
        QVERIFY(overlay->isVisible());
        const QPoint topLeft = overlay->toWidget({0, 0}).toPoint();
        const QPoint inward = overlay->toWidget({400, 300}).toPoint();
        // The press lands one point inside the top-left grip and the release one point past image
        // point (400, 300). The new top-left is checked to within 5 image points, since a widget
        // point covers more than one image point when the snap is scaled down.
        QTest::mousePress(overlay, Qt::LeftButton, {}, topLeft + QPoint(1, 1));
        QTest::mouseMove(overlay, inward + QPoint(1, 1));
        QTest::mouseRelease(overlay, Qt::LeftButton, {}, inward + QPoint(1, 1));
        const QRectF chosen = *model.pendingCrop();
        QVERIFY(qAbs(chosen.left() - 400) < 5 && qAbs(chosen.top() - 300) < 5);
        // Moving the top-left grip leaves the bottom-right corner where it was.
        QCOMPARE(chosen.bottomRight(), QPointF(1600, 1200));
        // Return applies the pending crop; the info text then shows the cropped size truncated to
        // whole points.
        QTest::keyClick(&view, Qt::Key_Return);
        QVERIFY(!model.pendingCrop());
        QCOMPARE(model.crop(), std::optional<QRectF>(chosen));
        QCOMPARE(info->text(),
            QStringLiteral("Area \u00B7 %1 \u00D7 %2").arg(int(chosen.width())).arg(int(chosen.height())));
        QVERIFY(!toolbar->resetCropButton()->isHidden());

        // Esc cancels a second crop; the control applies a third.
        QTest::mouseClick(toolbar->cropButton(), Qt::LeftButton);
        // With a crop applied, starting another begins from the current crop, not from the whole
        // image.
        QCOMPARE(model.pendingCrop(), std::optional<QRectF>(chosen));
        model.setPendingCrop(QRectF(500, 500, 100, 100));
        // Esc throws away the pending (500, 500, 100, 100) and keeps the applied crop.
        QTest::keyClick(&view, Qt::Key_Escape);
        QCOMPARE(model.crop(), std::optional<QRectF>(chosen));
        QTest::keyClick(&view, Qt::Key_C);
        model.setPendingCrop(QRectF(500, 500, 100, 100));
        // A click on the crop button while a crop is pending applies it.
        QTest::mouseClick(toolbar->cropButton(), Qt::LeftButton);
        QCOMPARE(model.crop(), std::optional<QRectF>(QRectF(500, 500, 100, 100)));
        QCOMPARE(info->text(), QStringLiteral("Area \u00B7 100 \u00D7 100"));

        // Reset clears the crop, restores the full size in the info text and hides its own button.
        QTest::mouseClick(toolbar->resetCropButton(), Qt::LeftButton);
        QVERIFY(!model.crop());
        QCOMPARE(info->text(), QStringLiteral("Area \u00B7 1600 \u00D7 1200"));
        QVERIFY(toolbar->resetCropButton()->isHidden());
    }

    // Ctrl+1 shows the snap at 100 % with scroll bars; the layers stay the
    // size of the preview; gestures land on the image points under them;
    // the wheel, the bars and space+drag pan; Ctrl+0 fits again.
    void zoomAndPan()
    {
        EditorModel model(solidSnap(3840, 2160, 2)); // 1920 x 1080 points
        ManualScheduler clock;
        EditorView view(model, clock, *m_settings);
        view.resize(880, 620);
        view.show();
        QApplication::setActiveWindow(&view);
        EditorPreview *preview = view.preview();
        QLabel *zoom = view.controls()->zoomLabel();
        // The fit is below 0.5: 1920 × 1080 points do not fit the preview at half size.
        const double fit = preview->geometry().fit;
        QVERIFY(fit < 0.5);
        QVERIFY(zoom->isHidden()); // fitted: the info text alone, whole, as ever
        auto *info = qobject_cast<ElidedLabel *>(view.controls()->infoLabel());
        // ElidedLabel shows its whole text when there is room for it.
        QCOMPARE(info->shownText(), info->text());
        QVERIFY(preview->horizontalScrollBar()->isHidden());

        // Ctrl+1 sets the zoom to exactly 1.0; the label puts a no-break space between the number
        // and the percent sign.
        QTest::keyClick(&view, Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(preview->zoom(), std::optional<double>(1.0));
        QCOMPARE(zoom->text(), QStringLiteral("100\u00A0%"));
        QVERIFY(zoom->isVisible());
        QVERIFY(preview->horizontalScrollBar()->isVisible() && preview->verticalScrollBar()->isVisible());
        // The layers stay within the preview while the image is larger; scrolling changes what
        // they show.
        QVERIFY(preview->compositionLayer()->width() <= preview->width());
        QVERIFY(preview->compositionLayer()->height() <= preview->height());

        // Draw where the overlay shows the image: one point per point.
        AnnotationGestureOverlay *overlay = preview->gestureOverlay();
        model.selectTool(AnnotationTool::rectangle);
        // The image point under the overlay's centre: the centre minus where image (0, 0) sits in
        // the overlay. This holds at zoom 1, where one widget point is one image point.
        const QPointF middle = (QPointF(overlay->width(), overlay->height()) / 2 - overlay->toWidget({0, 0}));
        // A drag from (100, 100) to (200, 150) should give a 100 × 50 mark, with about a point
        // allowed for rounding.
        QTest::mousePress(overlay, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseMove(overlay, QPoint(200, 150));
        QTest::mouseRelease(overlay, Qt::LeftButton, {}, QPoint(200, 150));
        QCOMPARE(model.annotations().size(), 1);
        const QRectF drawn = model.annotations().first().rect();
        QVERIFY(qAbs(drawn.width() - 100) < 1.01 && qAbs(drawn.height() - 50) < 1.01);
        // The drag's centre is at overlay x 150. In image points that is 150 minus the overlay x
        // of image 0, which equals middle.x − width / 2 + 150.
        QVERIFY(qAbs(drawn.center().x() - (middle.x() - overlay->width() / 2.0 + 150)) < 2);

        // The wheel scrolls down; space+drag pans back up and left.
        const int before = preview->verticalScrollBar()->value();
        // An angle delta of −120, one wheel notch towards the user, must scroll the vertical bar
        // down by 48.
        QWheelEvent wheel(QPointF(300, 200), preview->mapToGlobal(QPointF(300, 200)), QPoint(), QPoint(0, -120),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(preview, &wheel);
        QCOMPARE(preview->verticalScrollBar()->value(), before + 48);
        const int across = preview->horizontalScrollBar()->value();
        // With space held, a left drag pans instead of drawing. Moving by (40, 30) takes the bars
        // back by 40 and 30, so the image follows the pointer.
        QTest::keyPress(&view, Qt::Key_Space);
        QTest::mousePress(overlay, Qt::LeftButton, {}, QPoint(300, 300));
        QTest::mouseMove(overlay, QPoint(340, 330));
        QTest::mouseRelease(overlay, Qt::LeftButton, {}, QPoint(340, 330));
        QTest::keyRelease(&view, Qt::Key_Space);
        QCOMPARE(preview->horizontalScrollBar()->value(), across - 40);
        QCOMPARE(preview->verticalScrollBar()->value(), before + 48 - 30);
        QCOMPARE(model.annotations().size(), 1); // panning drew nothing

        // In the expected values each zoom key step multiplies or divides by 1.5: 1 becomes 1.5,
        // then 1.5 becomes 1 and then 2/3.
        QTest::keyClick(&view, Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(preview->zoom(), std::optional<double>(1.5));
        QTest::keyClick(&view, Qt::Key_Minus, Qt::ControlModifier);
        QTest::keyClick(&view, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(preview->zoom(), std::optional<double>(2.0 / 3));
        // Ctrl+0 returns to fitting: no zoom value, the label hidden, the same fit as before and
        // no scroll bars.
        QTest::keyClick(&view, Qt::Key_0, Qt::ControlModifier);
        QVERIFY(!preview->zoom());
        QVERIFY(zoom->isHidden());
        QCOMPARE(preview->geometry().fit, fit);
        QVERIFY(preview->horizontalScrollBar()->isHidden());

        // Ctrl+wheel zooms in about the pointer.
        QWheelEvent zoomWheel(QPointF(300, 200), preview->mapToGlobal(QPointF(300, 200)), QPoint(), QPoint(0, 120),
            Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        // One notch up with Ctrl held zooms in one step from the fit; zoomedIn supplies the
        // expected value.
        QApplication::sendEvent(preview, &zoomWheel);
        QCOMPARE(preview->zoom(), std::optional<double>(zoomedIn(fit)));
    }

    // A click on a mark picks it up and puts it down where it was: it is
    // shown all the while, and nothing else changes.
    void clickingAMarkKeepsItShown()
    {
        EditorModel model(solidSnap(1600, 1200));
        model.setPadding(0);
        drag(model, AnnotationTool::highlight, {100, 100}, {300, 200});
        auto preview = previewWithArea(model, QSize(1048, 648)); // fit 0.5
        auto fresh = previewWithArea(model, QSize(1048, 648));
        CompositionLayer *layer = preview->compositionLayer();
        AnnotationGestureOverlay *overlay = preview->gestureOverlay();
        // The grabs before and after the press make each stage paint, not just the end state.
        layer->grab();
        QTest::mousePress(overlay, Qt::LeftButton, {}, QPoint(100, 75));
        layer->grab();
        QTest::mouseRelease(overlay, Qt::LeftButton, {}, QPoint(100, 75));
        // A click without movement selects the mark and leaves no draft behind.
        QVERIFY(model.selectedID());
        QVERIFY(!model.draft());
        // The layer must match a preview that never saw the click.
        QCOMPARE(layer->grab().toImage(), fresh->compositionLayer()->grab().toImage());
        // Only the drawing is an undo step; the click added none.
        QCOMPARE(model.undoDepth(), 1);
        // A later change of settings is painted whole, not as a draft's.
        const int basePaints = layer->basePaintCount();
        model.setPadding(10);
        layer->grab();
        QCOMPARE(layer->basePaintCount(), basePaints + 1);
    }

    // On a cropped snap a draft is repainted where the crop shows it.
    void draftOnACroppedSnapRepaintsWhereItIs()
    {
        EditorModel model(solidSnap(1600, 1200));
        model.setPadding(0);
        // Crops to the middle 800 × 600, starting at (400, 300).
        model.beginCrop();
        model.setPendingCrop(QRectF(400, 300, 800, 600));
        model.applyCrop();
        // 448 × 348 gives fit 0.5 for the cropped 800 × 600, the same room that 1048 × 648 leaves
        // for 1600 × 1200.
        auto preview = previewWithArea(model, QSize(448, 348)); // fit 0.5
        CompositionLayer *layer = preview->compositionLayer();
        QCOMPARE(layer->fit(), 0.5);
        PaintedRegion painted(layer);
        QTRY_VERIFY(!painted.region.isEmpty());
        model.selectTool(AnnotationTool::highlight);
        model.dragChanged({500, 400}, {700, 500});
        // Everything the tool change and the first step asked for, painted.
        QTRY_VERIFY(painted.covers(layer->rect()));
        // Paint still queued is delivered now, so clearing the region afterwards leaves only what
        // the next step asks for.
        QApplication::processEvents();
        painted.region = QRegion();
        // The draft now spans (500, 400) to (900, 700) in the snap. In the crop that is (100, 100)
        // to (500, 400), and on the half-size layer (50, 50) to (250, 200); the rectangle checked
        // below keeps 2 pixels inside that box on each side.
        model.dragChanged({500, 400}, {900, 700});
        QTRY_VERIFY(!painted.region.isEmpty());
        // (100, 100) to (500, 400) in the crop, at half size.
        QVERIFY(painted.covers(QRect(52, 52, 196, 146)));
    }

    void doubleClickOnALabelTypesInItAgain()
    {
        EditorModel model(solidSnap(1600, 1200));
        model.setPadding(0);
        auto preview = previewWithArea(model, QSize(1048, 648));
        // placeLabel returns the label's id; committing ends its editing, so the double-click has
        // to start it again.
        const QUuid id = placeLabel(model, {100, 100}, QStringLiteral("first"));
        model.commitTextEditing();
        model.selectTool(AnnotationTool::arrow);
        // (55, 55) is image point (110, 110), inside the label; with the arrow tool active, a
        // double-click there edits the label instead of drawing.
        QTest::mouseDClick(preview->gestureOverlay(), Qt::LeftButton, {}, QPoint(55, 55));
        QCOMPARE(model.editingTextID(), std::optional<QUuid>(id));
        QLineEdit *field = preview->labelField();
        QVERIFY(field->isVisible());
        QCOMPARE(field->text(), QStringLiteral("first"));
        // The double-click added no mark.
        QCOMPARE(model.annotations().size(), 1);
    }

    // Rows make the copy action report success or failure.
    void copyButtonReadsCopiedAfterSuccessOnly_data()
    {
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("copy succeeds") << true;
        QTest::newRow("copy fails") << false;
    }

    void copyButtonReadsCopiedAfterSuccessOnly()
    {
        QFETCH(bool, succeeds);
        EditorModel model(solidSnap(40, 30));
        ManualScheduler clock;
        int copies = 0;
        // The toolbar calls these callbacks; copyImage returns whether copying worked, and each
        // callback counts its calls.
        EditorToolbar::Actions actions;
        actions.copyImage = [&] {
            ++copies;
            return succeeds;
        };
        int saves = 0;
        actions.save = [&] { ++saves; };
        EditorToolbar toolbar(model, clock, actions);
        toolbar.show();
        QApplication::setActiveWindow(&toolbar);
        // The button reads "Copied" only when copyImage returned true.
        QTest::mouseClick(toolbar.copyButton(), Qt::LeftButton);
        QCOMPARE(copies, 1);
        QCOMPARE(toolbar.copyButton()->text(), succeeds ? QStringLiteral("Copied") : QStringLiteral("Copy"));
        // The keys keep working whatever the button reads.
        QTest::keyClick(&toolbar, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(copies, 2);
        // Advancing the manual clock by 1200 ms turns "Copied" back into "Copy"; in the failing
        // row the text never changed.
        clock.advance(1200ms);
        QCOMPARE(toolbar.copyButton()->text(), QStringLiteral("Copy"));
        QTest::keyClick(&toolbar, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(copies, 3);
        // Ctrl+S calls the save action once.
        QTest::keyClick(&toolbar, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(saves, 1);
    }

    void controlsWriteTheSettings()
    {
        // A scale of 2 makes the 400 × 300 pixel snap 200 × 150 points, as the info text shows.
        EditorModel model(solidSnap(400, 300, 2));
        ManualScheduler clock;
        EditorView view(model, clock, *m_settings);
        view.resize(880, 620);
        view.show();
        EditorControls *controls = view.controls();
        QCOMPARE(controls->infoLabel()->text(), QStringLiteral("Area · 200 × 150"));
        QVERIFY(controls->swatch(BackgroundPreset::velkin)->isSelected());

        // A click on a swatch sets the background, and that swatch alone shows as selected.
        QTest::mouseClick(controls->swatch(BackgroundPreset::transparent), Qt::LeftButton);
        QCOMPARE(model.background(), BackgroundPreset::transparent);
        QVERIFY(controls->swatch(BackgroundPreset::transparent)->isSelected());
        QVERIFY(!controls->swatch(BackgroundPreset::velkin)->isSelected());
        QCOMPARE(controls->swatch(BackgroundPreset::dawn)->toolTip(), displayName(BackgroundPreset::dawn));

        const double fitBefore = view.preview()->geometry().fit;
        QSlider *padding = controls->paddingSlider()->slider();
        // Half the slider's range sets 60 and its maximum 120.
        padding->setValue(padding->maximum() / 2);
        QCOMPARE(model.padding(), 60.0);
        padding->triggerAction(QAbstractSlider::SliderToMaximum);
        QCOMPARE(model.padding(), 120.0);
        QVERIFY(view.preview()->geometry().fit <= fitBefore);
        // The displayed canvas is the 200-point width plus 120 on each side, 440 points, times the
        // fit.
        QCOMPARE(view.preview()->geometry().displayedCanvas.width(), 440 * view.preview()->geometry().fit);

        QSlider *corners = controls->cornersSlider()->slider();
        // The corner radius runs from 0 to 40 across the slider.
        corners->triggerAction(QAbstractSlider::SliderToMaximum);
        QCOMPARE(model.cornerRadius(), 40.0);
        corners->triggerAction(QAbstractSlider::SliderToMinimum);
        QCOMPARE(model.cornerRadius(), 0.0);

        // The shadow starts enabled, so one click turns it off.
        controls->shadowBox()->click();
        QVERIFY(!model.shadowEnabled());
        // The controls follow the model too (an undo or another view).
        model.setPadding(30);
        QCOMPARE(controls->paddingSlider()->value(), 30.0);
        model.setShadowEnabled(true);
        QVERIFY(controls->shadowBox()->isChecked());
    }

    // Switching the desktop from light to dark: texts and ink follow, the
    // accent stays.
    void followsADarkPalette()
    {
        EditorModel model(solidSnap(40, 30));
        ManualScheduler clock;
        EditorView view(model, clock, *m_settings);
        view.show();
        const QPalette light = QApplication::palette();
        // The lightness of the WindowText colour each widget's palette resolves to.
        const auto lightness
            = [](QWidget *widget) { return widget->palette().color(QPalette::WindowText).lightness(); };
        // In the light palette the text and the adaptive ink are dark, with lightness below 128.
        QVERIFY(lightness(view.controls()->infoLabel()) < 128);
        QVERIFY(palette::adaptiveInk().lightness() < 128);

        QPalette dark = light;
        dark.setColor(QPalette::Window, QColor(40, 42, 46));
        dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
        // processEvents delivers the palette change to the widgets before they are read.
        QApplication::setPalette(dark);
        QCoreApplication::processEvents();
        QVERIFY(lightness(view.controls()->infoLabel()) > 128);
        QVERIFY(palette::adaptiveInk().lightness() > 128);
        // The highlight stays the teal accent in the dark palette too.
        QCOMPARE(view.palette().color(QPalette::Highlight), palette::tealAccent());
        // Sets the light palette back for the tests that follow.
        QApplication::setPalette(light);
    }

    void viewIsTintedWithTheAccent()
    {
        EditorModel model(solidSnap(40, 30));
        ManualScheduler clock;
        EditorView view(model, clock, *m_settings);
        // The accent and the minimum size are set at construction, with no need to show the view.
        QCOMPARE(view.palette().color(QPalette::Highlight), palette::tealAccent());
        QCOMPARE(view.minimumSize(), QSize(760, 540));
    }

    void windowIsTitledSizedAndCentred()
    {
        EditorModel model(solidSnap(400, 300));
        ManualScheduler clock;
        // Records each activation the window asks for.
        CountingActivation activation;
        int closings = 0;
        // The last argument is called when the window closes.
        EditorWindow window(model, clock, *m_settings, activation, [&] { ++closings; });
        // bringToFront shows the window and asks for activation once.
        window.bringToFront();
        QVERIFY(window.isShown());
        QCOMPARE(activation.count, 1);
        QCOMPARE(window.windowTitle(), QStringLiteral("Velkin Snap"));
        const Qt::WindowFlags flags = window.windowFlags();
        // A normal, framed top-level window.
        QVERIFY(flags.testFlag(Qt::Window));
        QVERIFY(!flags.testFlag(Qt::FramelessWindowHint));
        // The offscreen screen (800 x 800) is too narrow for 880 and a frame:
        // the window is made as wide as fits, its minimum stays, and it is
        // centred.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(screen.size(), QSize(800, 800));
        // The width is clamped to 784, 16 less than the 800-point screen, while the height keeps
        // its 620.
        QCOMPARE(window.size(), QSize(784, 620));
        // The larger of the minimum hint and the set minimum is still 760 × 540.
        QCOMPARE(window.minimumSizeHint().expandedTo(window.minimumSize()), QSize(760, 540));
        // The window sits centred in the screen's available area.
        QRect expected(QPoint(0, 0), window.size());
        expected.moveCenter(screen.center());
        QCOMPARE(window.pos(), expected.topLeft());

        // Closing calls the callback once and hides the window; bringToFront shows it again and
        // asks for activation a second time.
        window.close();
        QCOMPARE(closings, 1);
        QVERIFY(!window.isShown());
        window.bringToFront();
        QVERIFY(window.isShown());
        QCOMPARE(activation.count, 2);
    }

    // The window icon is the snap, whole, in the middle of a square.
    void windowIconIsTheSnap_data()
    {
        QTest::addColumn<QSize>("size");
        // Each row is a snap size and the part of the 64 × 64 icon it must fill.
        QTest::addColumn<QRect>("filled"); // in the 64 x 64 icon
        // Scaling keeps the proportions. 400 × 100 becomes 64 × 16, centred at top (64 − 16) / 2 =
        // 24. 7680 × 4320 becomes 64 × 36 at top 14, and a 10 × 10 snap is scaled up to fill the
        // whole square.
        QTest::newRow("wide") << QSize(400, 100) << QRect(0, 24, 64, 16);
        QTest::newRow("tall") << QSize(90, 360) << QRect(24, 0, 16, 64);
        QTest::newRow("square and small") << QSize(10, 10) << QRect(0, 0, 64, 64);
        QTest::newRow("a large screen") << QSize(7680, 4320) << QRect(0, 14, 64, 36);
    }

    void windowIconIsTheSnap()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, filled);
        const QColor colour(30, 140, 90);
        // Rendered at 64 × 64 and converted to ARGB32, so both colour and alpha can be read per
        // pixel.
        const QImage icon = EditorWindow::snapIcon(solidSnap(size.width(), size.height(), 1, colour).image)
                                .pixmap(64, 64)
                                .toImage()
                                .convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(icon.size(), QSize(64, 64));
        // The centre and two points one pixel inside the filled area's corners must be exactly the
        // snap colour; the outermost pixels are left unchecked.
        for (const QPoint at : {filled.center(), filled.topLeft() + QPoint(1, 1), filled.bottomRight() - QPoint(1, 1)})
            QCOMPARE(icon.pixelColor(at).rgb(), colour.rgb());
        // Outside the snap's shape the square is empty.
        if (filled.top() > 0)
            QCOMPARE(icon.pixelColor(32, 1).alpha(), 0);
        // Each margin is checked for full transparency only where the snap leaves one.
        if (filled.left() > 0)
            QCOMPARE(icon.pixelColor(1, 32).alpha(), 0);
        // An empty image gives a null icon.
        QVERIFY(EditorWindow::snapIcon(QImage()).isNull());
    }

    // Where the controls' row is short, the snap information gives way: the
    // swatches keep their gaps and the sliders their width.
    void shortControlsGiveUpTheInformationFirst_data()
    {
        QTest::addColumn<bool>("atViewMinimum");
        QTest::newRow("the editor at its minimum size") << true;
        QTest::newRow("the row shorter than it asks for") << false;
    }

    void shortControlsGiveUpTheInformationFirst()
    {
        QFETCH(bool, atViewMinimum);
        Snap snap = solidSnap(3840, 2160);
        // A full-screen 3840 × 2160 snap gives the longest info text.
        snap.kind = Snap::Kind::fullScreen;
        EditorModel model(snap);
        ManualScheduler clock;
        EditorView view(model, clock, *m_settings);
        EditorControls *controls = view.controls();
        // The check runs either on the whole view at its minimum size, or on the controls taken
        // out of the view and shown alone at their minimum width.
        if (atViewMinimum) {
            view.resize(view.minimumSize());
            view.show();
        } else {
            // setParent(nullptr) makes the controls a top-level widget the view no longer owns,
            // which is why they are deleted at the end of that row.
            controls->setParent(nullptr);
            controls->resize(controls->minimumSizeHint().width(), controls->sizeHint().height());
            controls->show();
        }
        // The geometry checks need the widget laid out and exposed.
        QVERIFY(QTest::qWaitForWindowExposed(atViewMinimum ? static_cast<QWidget *>(&view) : controls));
        // The view is never smaller than its controls need.
        QVERIFY(view.minimumSize().width() >= controls->minimumSizeHint().width());

        QList<QWidget *> row;
        for (BackgroundPreset preset : allBackgroundPresets())
            row.append(controls->swatch(preset));
        // Adjacent swatches are exactly 6 points apart: one's left edge minus the right edge of
        // the one before.
        for (int i = 1; i < row.size(); ++i)
            QCOMPARE(row[i]->x() - (row[i - 1]->x() + row[i - 1]->width()), 6);
        for (LabelledSlider *slider : {controls->paddingSlider(), controls->cornersSlider()}) {
            // Each slider keeps its preferred width and an inner slider of 110 points.
            QCOMPARE(slider->width(), slider->sizeHint().width());
            QCOMPARE(slider->slider()->width(), 110);
        }
        // Left to right without overlapping, at least the row's spacing apart.
        const QList<QWidget *> order {row.last(), controls->paddingSlider(), controls->cornersSlider(),
            controls->shadowBox(), controls->infoLabel()};
        // Each widget starts at least 18 points after the previous one ends.
        for (int i = 1; i < order.size(); ++i)
            QVERIFY2(order[i]->x() >= order[i - 1]->x() + order[i - 1]->width() + 18,
                qPrintable(QStringLiteral("%1 at %2").arg(i).arg(order[i]->x())));
        // The info label ends at least 16 points before the right edge.
        QVERIFY(controls->infoLabel()->x() + controls->infoLabel()->width() <= controls->width() - 16);

        auto *info = qobject_cast<ElidedLabel *>(controls->infoLabel());
        QVERIFY(info);
        QCOMPARE(info->text(), QStringLiteral("Full screen \u00B7 3840 \u00D7 2160"));
        // ElidedLabel shows all its text when it is at least as wide as its size hint; otherwise
        // it shows nothing or a text ending in an ellipsis.
        if (info->width() >= info->sizeHint().width())
            QCOMPARE(info->shownText(), info->text());
        else
            QVERIFY2(info->shownText().isEmpty() || info->shownText().endsWith(QChar(0x2026)),
                qPrintable(info->shownText()));
        if (!atViewMinimum) {
            // The lone controls at their minimum width are narrower than the info's hint, so
            // eliding is exercised in this row.
            QVERIFY(info->width() < info->sizeHint().width());
            delete controls;
        }
    }

    // The selected swatch's outline stands out from every preset and from
    // the window around it, light or dark.
    void selectedSwatchStandsOut_data()
    {
        QTest::addColumn<bool>("dark");
        // The preset is stored as an int column and cast back in the test.
        QTest::addColumn<int>("preset");
        // One row for each preset under each of the two palettes.
        for (const bool dark : {false, true}) {
            for (BackgroundPreset preset : allBackgroundPresets())
                QTest::addRow("%s, %s", dark ? "dark" : "light", qPrintable(rawValue(preset))) << dark << int(preset);
        }
    }

    void selectedSwatchStandsOut()
    {
        QFETCH(bool, dark);
        QFETCH(int, preset);
        const QPalette original = QApplication::palette();
        QPalette palette = original;
        // Window and text colours for the row's light or dark desktop.
        if (dark) {
            palette.setColor(QPalette::Window, QColor(36, 36, 38));
            palette.setColor(QPalette::WindowText, QColor(238, 238, 240));
        } else {
            palette.setColor(QPalette::Window, QColor(246, 245, 244));
            palette.setColor(QPalette::WindowText, QColor(28, 28, 30));
        }
        QApplication::setPalette(palette);
        QWidget window;
        // autoFillBackground paints the window colour behind the swatch, so the grab includes it.
        window.setAutoFillBackground(true);
        BackgroundSwatch swatch(BackgroundPreset(preset), &window);
        swatch.setSelected(true);
        // In a 26 × 26 window, the middle row and column at 13 cross the swatch.
        window.resize(26, 26);
        // RGB32 drops alpha, so colours are compared as displayed; the palette goes back straight
        // after the grab.
        const QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QApplication::setPalette(original);

        // Relative luminance: each channel is linearised (values up to 0.04045 divided by 12.92,
        // above that a 2.4 power curve), then weighted 0.2126, 0.7152 and 0.0722.
        const auto luminance = [](const QColor &colour) {
            const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
            return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
        };
        // Contrast ratio (lighter + 0.05) / (darker + 0.05), from 1 for equal colours to 21 for
        // black against white.
        const auto contrast = [&](const QColor &a, const QColor &b) {
            const double la = luminance(a), lb = luminance(b);
            return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
        };
        // Along the middle row and column, from the edge inwards: the outline
        // against the swatch just inside it, and against the window.
        const QColor window_ = palette.color(QPalette::Window);
        // The check runs along the middle row, then along the middle column.
        for (const bool vertical : {false, true}) {
            const auto at
                = [&](int offset) { return image.pixelColor(vertical ? QPoint(13, offset) : QPoint(offset, 13)); };
            // The pixel at offset 7 is taken as the swatch's own colour, just inside the outline.
            const QColor inside = at(7);
            double againstSwatch = 0, againstWindow = 0;
            // The strongest contrast among the outer 5 pixels counts, so one ring of the outline
            // that stands out is enough.
            for (int offset = 0; offset < 5; ++offset) {
                againstSwatch = std::max(againstSwatch, contrast(at(offset), inside));
                againstWindow = std::max(againstWindow, contrast(at(offset), window_));
            }
            // Requires a contrast of at least 3 against the swatch and 2.5 against the window.
            QVERIFY2(againstSwatch >= 3, qPrintable(QStringLiteral("%1 against the swatch").arg(againstSwatch)));
            QVERIFY2(againstWindow >= 2.5, qPrintable(QStringLiteral("%1 against the window").arg(againstWindow)));
        }
    }
};

// QTEST_MAIN creates the application object and runs each private slot as a test; the moc include
// is needed because TestEditorView is declared with Q_OBJECT in this file.
QTEST_MAIN(TestEditorView)
#include "test_editor_view.moc"
