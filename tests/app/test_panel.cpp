/*
 * Tests the panel's MainView, built by Fixture over a real AppState whose snap store and INI
 * settings live in a temporary folder. Every PanelActions callback records a name in calls, or the
 * opened snap in opened and openedTexts. The tests drive the store, the shortcut store and the
 * desktop settings through AppState, check that texts, visibility, tooltips and geometry follow,
 * and click widgets to compare the recorded calls. FakeKeyMonitorSource feeds key presses and
 * counts installed monitors, and a recording WindowPlacement shows where PanelWindow asks for the
 * tray panel to go. Many geometry checks flush posted LayoutRequest events first, because the
 * layout settles only once those are handled.
 */
#include "app/app_state.h"
#include "app/widgets/capture_button.h"
#include "app/widgets/link_button.h"
#include "app/widgets/main_view.h"
#include "app/widgets/panel_window.h"
#include "app/widgets/permission_notice.h"
#include "app/widgets/shortcut_recorder_row.h"
#include "app/widgets/shortcuts_section.h"
#include "app/widgets/snap_thumbnail.h"
#include "fakes/fake_key_monitor.h"
#include "platform/window_placement.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace velkin;

namespace {

// Columns from width / 2 onward take the right colour, so a 200 × 100 image is red in columns 0–99
// and blue in 100–199. Each call gets a new id and the current UTC time, so snaps made in a loop
// are distinct.
Snap makeSnap(
    Snap::Kind kind, QSize size = QSize(200, 100), double scale = 1.0, QColor left = Qt::red, QColor right = Qt::blue)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(left);
    for (int y = 0; y < size.height(); ++y)
        for (int x = size.width() / 2; x < size.width(); ++x)
            image.setPixelColor(x, y, right);
    Snap snap;
    snap.id = QUuid::createUuid();
    snap.createdAt = QDateTime::currentDateTimeUtc();
    snap.image = image;
    snap.scale = scale;
    snap.kind = kind;
    return snap;
}

// The panel content over real stores in a temporary folder, with every
// button's action counted.
struct Fixture
{
    QTemporaryDir dir;
    // An INI file in the temporary folder, so values the panel stores can be reread from the same
    // file by a second QSettings.
    QSettings settings {dir.filePath(QStringLiteral("VelkinSnap.conf")), QSettings::IniFormat};
    // Declared after settings and before keys and view. Members are destroyed in reverse order, so
    // the view goes before the key source and the state it was given.
    std::unique_ptr<AppState> state;
    FakeKeyMonitorSource keys;
    QStringList calls;
    QList<QUuid> opened;
    QList<std::optional<QString>> openedTexts;
    std::unique_ptr<MainView> view;

    // Passing false for settingsPageToOpen leaves openPermissionSettings unset. The view is
    // resized to its height for the panel width and shown, so visibility checks have meaning.
    explicit Fixture(AppState::DesktopSettings desktop = {}, bool settingsPageToOpen = true)
    {
        SnapStore::Dependencies dependencies;
        dependencies.settings = &settings;
        dependencies.snapsFolder = dir.filePath(QStringLiteral("snaps"));
        // A default CaptureFactory is passed; captures are observed only through actions.capture.
        state = std::make_unique<AppState>(dependencies, AppState::CaptureFactory());
        // Applied before the view exists; desktopSettingsTexts also changes the settings after the
        // view is built.
        state->setDesktopSettings(desktop);
        PanelActions actions;
        // Records captureModeName, so a click on the Area button records "area".
        actions.capture = [this](CaptureMode mode) { calls.append(captureModeName(mode)); };
        actions.openEditor = [this](const Snap &snap) {
            opened.append(snap.id);
            openedTexts.append(snap.ocrText);
        };
        if (settingsPageToOpen)
            actions.openPermissionSettings = [this] { calls.append(QStringLiteral("permission")); };
        actions.checkForUpdates = [this] { calls.append(QStringLiteral("updates")); };
        actions.quit = [this] { calls.append(QStringLiteral("quit")); };
        actions.openHistory = [this] { calls.append(QStringLiteral("history")); };
        view = std::make_unique<MainView>(state.get(), actions, &keys);
        view->resize(MainView::panelWidth, view->heightForWidth(MainView::panelWidth));
        view->show();
    }

    // Sized to its content, as the panel window does.
    void fit()
    {
        // Posted layout requests are delivered first, so the layout reflects every child that was
        // shown or hidden. The second flush lets the resize settle the children's geometry.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QLayout *layout = view->layout();
        layout->activate();
        // Height-for-width is used when the layout supports it, because wrapped labels grow taller
        // at the fixed panel width; otherwise the size hint's height is used.
        view->resize(MainView::panelWidth,
            layout->hasHeightForWidth() ? layout->totalHeightForWidth(MainView::panelWidth)
                                        : view->sizeHint().height());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }

    // Labels come back in button order: area, window, screen.
    QStringList shortcutLabels() const
    {
        QStringList labels;
        for (const CaptureButton *button : view->captureButtons())
            labels.append(button->shortcut());
        return labels;
    }

    // Where a child is, in the view's coordinates.
    QRect placeOf(const QWidget *child) const { return QRect(child->mapTo(view.get(), QPoint(0, 0)), child->size()); }
};

} // namespace

class TestPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows fix the button order: area at index 0, then window, then screen.
    void captureButtons_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("helpText");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QString>("action");
        QTest::newRow("area") << 0 << "Area"
                              << "rectangle-dashed"
                              << "Capture area"
                              << "Alt+Shift+4"
                              << "area";
        QTest::newRow("window") << 1 << "Window"
                                << "window"
                                << "Capture window"
                                << "Alt+Shift+5"
                                << "window";
        QTest::newRow("screen") << 2 << "Screen"
                                << "screen"
                                << "Capture screen"
                                << "Alt+Shift+3"
                                << "screen";
    }

    // A click must record exactly one action. The neighbour (index + 1) % 3 wraps from screen back
    // to area, so the three rows together compare every adjacent pair of widths.
    void captureButtons()
    {
        QFETCH(int, index);
        QFETCH(QString, title);
        QFETCH(QString, symbol);
        QFETCH(QString, helpText);
        QFETCH(QString, shortcut);
        QFETCH(QString, action);
        Fixture panel;
        QCOMPARE(panel.view->captureButtons().size(), 3);
        CaptureButton *button = panel.view->captureButtons().at(index);
        QCOMPARE(button->title(), title);
        QCOMPARE(button->symbol(), symbol);
        QCOMPARE(button->toolTip(), helpText);
        QCOMPARE(button->shortcut(), shortcut);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(panel.calls, QStringList {action});
        // The three share the row equally (to the pixel left over).
        QVERIFY(qAbs(button->width() - panel.view->captureButtons().at((index + 1) % 3)->width()) <= 1);
    }

    void shortcutLabelsFollowTheStore()
    {
        Fixture panel;
        QCOMPARE(
            panel.view->emptyState()->text(), QStringLiteral("No snaps yet — press Alt+Shift+4 to capture an area."));
        ShortcutStore *shortcuts = panel.state->shortcuts();
        shortcuts->setShortcut(CaptureMode::area, Shortcut {96, 0x1100, QStringLiteral("F5")});
        QCOMPARE(panel.shortcutLabels(), (QStringList {"Super+Ctrl+F5", "Alt+Shift+5", "Alt+Shift+3"}));
        QCOMPARE(
            panel.view->emptyState()->text(), QStringLiteral("No snaps yet — press Super+Ctrl+F5 to capture an area."));
        // The rows are taken before the reset and read after it, so the same row widgets must
        // update rather than be replaced.
        const QList<ShortcutRecorderRow *> rows = panel.view->shortcutsSection()->rows();
        QCOMPARE(rows.first()->button()->text(), QStringLiteral("Super+Ctrl+F5"));

        // Reset through the section's button.
        panel.view->shortcutsSection()->setExpanded(true);
        QTest::mouseClick(panel.view->shortcutsSection()->resetButton(), Qt::LeftButton);
        QCOMPARE(panel.shortcutLabels(), (QStringList {"Alt+Shift+4", "Alt+Shift+5", "Alt+Shift+3"}));
        QCOMPARE(rows.first()->button()->text(), QStringLiteral("Alt+Shift+4"));
    }

    void emptyStateWrapsAtThePanelWidth()
    {
        Fixture panel;
        QLabel *empty = panel.view->emptyState();
        QVERIFY(empty->isVisible());
        QVERIFY(!panel.view->grid()->isVisible());
        QVERIFY(!panel.view->recentTitle()->isVisible());
        QVERIFY(empty->wordWrap());
        // Within the inset, and tall enough for every line of its text.
        const QRect place = panel.placeOf(empty);
        // QRect::right is inclusive, so a label spanning the width inside the inset ends at
        // panelWidth − inset − 1.
        QCOMPARE(place.left(), MainView::inset);
        QCOMPARE(place.right(), MainView::panelWidth - MainView::inset - 1);
        QVERIFY(place.height() >= empty->heightForWidth(place.width()));
    }

    // Eleven snaps are added, the last of them full-screen. added is kept newest first to match
    // the panel's order.
    void recentSnapsNewestFirstInFiveColumns()
    {
        Fixture panel;
        SnapStore *store = panel.state->store();
        QList<Snap> added;
        for (int i = 0; i < 11; ++i) {
            added.prepend(makeSnap(i == 10 ? Snap::Kind::fullScreen : Snap::Kind::area));
            store->add(added.first());
        }
        QVERIFY(!panel.view->emptyState()->isVisible());
        QVERIFY(panel.view->recentTitle()->isVisible());
        QCOMPARE(panel.view->recentTitle()->text(), QStringLiteral("Recent snaps"));

        const QList<SnapThumbnail *> thumbnails = panel.view->thumbnails();
        // Eleven snaps are stored, but only ten thumbnails are shown.
        QCOMPARE(thumbnails.size(), 10);
        panel.fit();
        const QRect first = panel.placeOf(thumbnails.first());
        for (int i = 0; i < thumbnails.size(); ++i) {
            // The eleventh capture pushed the first one out.
            QCOMPARE(thumbnails[i]->snap().id, added[i].id);
            QVERIFY(thumbnails[i]->isVisible());
            QCOMPARE(thumbnails[i]->size(), QSize(52, 37));
            const QRect place = panel.placeOf(thumbnails[i]);
            // The grid steps 59 pixels across and 45 down, which is 7 and 8 pixels beyond the 52 ×
            // 37 thumbnail. For example, index 7 is in column 2 of row 1, so it sits 118 right of
            // and 45 below the first.
            QCOMPARE(place.topLeft(), first.topLeft() + QPoint((i % 5) * 59, (i / 5) * 45));
        }
        // The rows keep the 16-point inset on both sides, as everything else does.
        QCOMPARE(first.left(), 16);
        // Five columns fill the width exactly: 16 + 4 × 59 + 52 − 1 = 303 = 320 − 16 − 1.
        QCOMPARE(panel.placeOf(thumbnails[4]).right(), 320 - 16 - 1);
        QCOMPARE(first.left(), panel.placeOf(panel.view->recentTitle()).left());
        // Index 0 is the newest snap, which is the full-screen one, and its tooltip names that
        // kind.
        QCOMPARE(thumbnails[0]->toolTip(), QStringLiteral("Full screen — open in editor"));
        QCOMPARE(thumbnails[1]->toolTip(), QStringLiteral("Area — open in editor"));

        // The fourth thumbnail is added[3], the fourth newest snap.
        QTest::mouseClick(thumbnails[3], Qt::LeftButton);
        QCOMPARE(panel.opened, (QList<QUuid> {added[3].id}));
    }

    void recognisedTextKeepsTheThumbnailsAndReachesTheEditor()
    {
        Fixture panel;
        const Snap snap = makeSnap(Snap::Kind::area);
        panel.state->store()->add(snap);
        SnapThumbnail *before = panel.view->thumbnails().value(0);
        QVERIFY(before);
        panel.state->store()->applyRecognizedText(QStringLiteral("Hello"), snap.id);
        // Pointer equality: new text must not rebuild the thumbnail widget.
        QCOMPARE(panel.view->thumbnails(), QList<SnapThumbnail *> {before});
        QTest::mouseClick(before, Qt::LeftButton);
        QCOMPARE(panel.opened, (QList<QUuid> {snap.id}));
        QCOMPARE(panel.openedTexts, (QList<std::optional<QString>> {QStringLiteral("Hello")}));

        // A newer snap moves it along; it is not made again.
        panel.state->store()->add(makeSnap(Snap::Kind::window));
        QCOMPARE(panel.view->thumbnails().size(), 2);
        // The newer snap takes index 0, and the same widget moves to index 1.
        QCOMPARE(panel.view->thumbnails().at(1), before);
    }

    // Wide images at scales 1 and 2 and a tall one; each must fill the 52 × 37 frame by cropping.
    void thumbnailFillsItsRoundedFrame_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("scale");
        QTest::newRow("wide at scale 1") << QSize(400, 100) << 1.0;
        QTest::newRow("wide at scale 2") << QSize(800, 200) << 2.0;
        QTest::newRow("tall") << QSize(60, 300) << 1.0;
    }

    void thumbnailFillsItsRoundedFrame()
    {
        QFETCH(QSize, size);
        QFETCH(double, scale);
        SnapThumbnail thumbnail(makeSnap(Snap::Kind::window, size, scale));
        // With a translucent background, the corners outside the rounded frame stay transparent in
        // the grab, so their alpha can be tested.
        thumbnail.setAttribute(Qt::WA_TranslucentBackground);
        const QImage face = thumbnail.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(face.size(), QSize(52, 37));
        // Cropped to the middle: red left of the centre, blue right of it,
        // right up to the frame's sides (no letterbox).
        const auto near = [](QColor a, QColor b) {
            return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
        };
        // Columns 18 and 34 lie on either side of the centre, 26, while 2 and 49 are next to the
        // sides, so the right colour there shows there is no letterbox. Each channel may differ by
        // less than 40.
        QVERIFY(near(face.pixelColor(18, 18), Qt::red));
        QVERIFY(near(face.pixelColor(34, 18), Qt::blue));
        QVERIFY(near(face.pixelColor(2, 18), Qt::red));
        QVERIFY(near(face.pixelColor(49, 18), Qt::blue));
        // The rounded corner is left out.
        QVERIFY(face.pixelColor(0, 0).alpha() < 128);
        QVERIFY(face.pixelColor(51, 36).alpha() < 128);
    }

    void keepOriginalsIsStoredAtOnce()
    {
        Fixture panel;
        QCheckBox *box = panel.view->keepOriginals();
        QCOMPARE(box->text(), QStringLiteral("Keep originals on disk"));
        QVERIFY(!box->isChecked());
        // The click lands 6 pixels in from the left edge, halfway down the box.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        QVERIFY(box->isChecked());
        QVERIFY(panel.state->store()->keepOriginals());
        // A second QSettings object on the same file must see the value, so it was stored through
        // the settings given to the store.
        QSettings reread(panel.settings.fileName(), QSettings::IniFormat);
        QCOMPARE(reread.value(QStringLiteral("keepOriginals")).toBool(), true);

        // And the box follows the store.
        panel.state->store()->setKeepOriginals(false);
        QVERIFY(!box->isChecked());
    }

    // An original that cannot be written is shown, until one is kept again.
    void originalThatCannotBeKeptIsShown()
    {
        Fixture panel;
        SnapStore *store = panel.state->store();
        store->setKeepOriginals(true);
        QLabel *notice = panel.view->originalNotice();
        QVERIFY(!notice->isVisibleTo(panel.view.get()));
        // A plain file where the history folder should be.
        const QString folder = panel.dir.filePath(QStringLiteral("snaps"));
        {
            // The file is created and closed in its own scope, so a plain file already sits at the
            // folder's path when the store next adds a snap.
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        store->add(makeSnap(Snap::Kind::area));
        // QTRY_VERIFY polls with the event loop running, since the notice may appear only after
        // the add returns.
        QTRY_VERIFY(notice->isVisibleTo(panel.view.get()));
        QCOMPARE(notice->text(), QStringLiteral("Could not keep the original: cannot create folder ") + folder);
        // A panel first opened afterwards shows it too.
        MainView later(panel.state.get(), PanelActions(), &panel.keys);
        QVERIFY(later.originalNotice()->isVisibleTo(&later));
        QCOMPARE(later.originalNotice()->text(), notice->text());
        // Removing the blocking file lets the next add create the folder, and the notice must then
        // hide.
        QVERIFY(QFile::remove(folder));
        store->add(makeSnap(Snap::Kind::area));
        QTRY_VERIFY(!notice->isVisibleTo(panel.view.get()));
        // finishWriting waits up to 10 seconds for writing to end. After both adds, the index must
        // hold exactly one entry.
        QVERIFY(store->finishWriting(10000));
        QCOMPARE(store->index().size(), 1);
    }

    void permissionNoticeWhileDenied()
    {
        Fixture panel;
        PermissionNotice *notice = panel.view->notice();
        QVERIFY(!notice->isVisible());
        panel.state->setScreenPermissionDenied(true);
        // The layout requests are flushed so the notice is shown and placed before its geometry is
        // read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->text(),
            QStringLiteral("Screen Recording is off — enable Velkin Snap in System Settings, then try again"));
        QCOMPARE(notice->toolTip(), QString());
        // Between the capture buttons and the recent snaps.
        const QRect place = panel.placeOf(notice);
        QVERIFY(place.top() > panel.placeOf(panel.view->captureButtons().first()).bottom());
        QVERIFY(place.bottom() < panel.placeOf(panel.view->emptyState()).top());
        // The notice spans the panel width less the inset on both sides.
        QCOMPARE(place.width(), MainView::panelWidth - 2 * MainView::inset);
        QCOMPARE(notice->cursor().shape(), Qt::PointingHandCursor);
        // The click must record only "permission".
        QTest::mouseClick(notice, Qt::LeftButton);
        QCOMPARE(panel.calls, QStringList {"permission"});
        // It stays after the click, and goes when access is allowed.
        QVERIFY(notice->isVisible());
        panel.state->setScreenPermissionDenied(false);
        QVERIFY(!notice->isVisible());
    }

    // With no settings page to send the user to, the notice only informs:
    // it does not look clickable.
    void permissionNoticeWithNowhereToGo()
    {
        // By the member order used in desktopSettingsTexts, {true, false} sets allowCapture true
        // and bindShortcuts false. The second argument, false, leaves openPermissionSettings
        // unset, so the click can record nothing.
        Fixture panel({true, false}, false);
        panel.state->setScreenPermissionDenied(true);
        PermissionNotice *notice = panel.view->notice();
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->cursor().shape(), Qt::ArrowCursor);
        QTest::mouseClick(notice, Qt::LeftButton);
        QVERIFY(panel.calls.isEmpty());
    }

    // What the desktop decides changes what the panel tells the user; the
    // rest of the panel stays as it is.
    void desktopSettingsTexts_data()
    {
        QTest::addColumn<bool>("allowCapture");
        QTest::addColumn<bool>("bindShortcuts");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("emptyState");
        QTest::addColumn<bool>("learntLater");
        const QString x11Notice
            = QStringLiteral("Screen Recording is off — enable Velkin Snap in System Settings, then try again");
        const QString desktopNotice = QStringLiteral(
            "Screenshots are not allowed — allow them for Velkin Snap in your desktop's settings, then try again");
        const QStringList keys {"Alt+Shift+4", "Alt+Shift+5", "Alt+Shift+3"};
        const QString keyEmptyState = QStringLiteral("No snaps yet — press Alt+Shift+4 to capture an area.");
        // Each desktop case is added twice: once with its settings given to the Fixture, and once
        // with default settings replaced after the view is built.
        for (const bool later : {false, true}) {
            // Learnt later: the panel was built before the desktop answered.
            const char *when = later ? ", learnt after the panel was built" : "";
            QTest::addRow("x11%s", when) << false << false << x11Notice << keys << keyEmptyState << later;
            QTest::addRow("portal with global shortcuts%s", when)
                << true << false << desktopNotice << keys << keyEmptyState << later;
            // When the desktop binds the keys, every capture button shows an empty shortcut, and
            // the empty-state text points to the Area button instead.
            QTest::addRow("portal without global shortcuts%s", when)
                << true << true << desktopNotice << QStringList {"", "", ""}
                << QStringLiteral("No snaps yet — click Area to capture an area.") << later;
        }
    }

    void desktopSettingsTexts()
    {
        QFETCH(bool, allowCapture);
        QFETCH(bool, bindShortcuts);
        QFETCH(QString, notice);
        QFETCH(QStringList, labels);
        QFETCH(QString, emptyState);
        QFETCH(bool, learntLater);
        const AppState::DesktopSettings desktop {allowCapture, bindShortcuts};
        // Learnt-later rows start from default DesktopSettings and set the real ones only after
        // the view exists.
        Fixture panel(learntLater ? AppState::DesktopSettings() : desktop);
        panel.state->setScreenPermissionDenied(true);
        if (learntLater) {
            panel.view->shortcutsSection()->setExpanded(true);
            panel.state->setDesktopSettings(desktop);
            // The section a user had open stays open.
            QVERIFY(panel.view->shortcutsSection()->isExpanded());
            // Delivers deferred deletes, so any widgets scheduled with deleteLater during the
            // change are gone before the checks.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QVERIFY(panel.view->notice()->isVisible());
        QCOMPARE(panel.view->notice()->text(), notice);
        QCOMPARE(panel.shortcutLabels(), labels);
        QCOMPARE(panel.view->emptyState()->text(), emptyState);
        // A changed shortcut does not bring a key back where the desktop binds them.
        panel.state->shortcuts()->setShortcut(CaptureMode::area, Shortcut {96, 0x1100, QStringLiteral("F5")});
        // The window label (index 1) must not change. The area label must be empty when the
        // desktop binds shortcuts and non-empty otherwise.
        QCOMPARE(panel.shortcutLabels().at(1), labels.at(1));
        QCOMPARE(panel.shortcutLabels().first().isEmpty(), bindShortcuts);

        ShortcutsSection *section = panel.view->shortcutsSection();
        section->setExpanded(true);
        QCOMPARE(section->disclosure()->text(), QStringLiteral("Shortcuts"));
        // When the desktop binds shortcuts, the section has no recorder rows and no reset button,
        // and a hint listing the commands to bind is shown instead.
        QCOMPARE(section->rows().size(), bindShortcuts ? 0 : 3);
        QCOMPARE(section->resetButton()->isVisible(), !bindShortcuts);
        QCOMPARE(section->desktopSettingsHint() != nullptr, bindShortcuts);
        if (bindShortcuts) {
            QLabel *hint = section->desktopSettingsHint();
            QVERIFY(hint->isVisible());
            QCOMPARE(hint->text(),
                QStringLiteral("Shortcuts are set in your desktop's own keyboard settings. Bind these commands there:\n"
                               "Area: velkin-snap capture area\n"
                               "Window: velkin-snap capture window\n"
                               "Full screen: velkin-snap capture screen"));
            // Wrapped inside the panel, not cut off at its edge.
            panel.fit();
            QVERIFY(panel.placeOf(hint).right() < MainView::panelWidth);
            // Nothing to record: collapsing the section suspends nothing.
            QSignalSpy suspends(panel.state->shortcuts(), &ShortcutStore::suspendRequested);
            section->setExpanded(false);
            QCOMPARE(suspends.count(), 0);
            QCOMPARE(panel.keys.installed(), 0);
        }
    }

    // Where the compositor places windows, the tray panel asks it for a place
    // centred near the top of the screen, each time it opens; a panel that is
    // the program's ordinary window is left where the compositor put it.
    void compositorIsAskedToPlaceTheTrayPanel_data()
    {
        QTest::addColumn<bool>("trayPopup");
        QTest::newRow("tray panel") << true;
        QTest::newRow("ordinary window") << false;
    }

    void compositorIsAskedToPlaceTheTrayPanel()
    {
        QFETCH(bool, trayPopup);
        // Only records each call, so the test sees the window and point the panel asked for.
        struct RecordingPlacement : WindowPlacement
        {
            QList<std::pair<QWindow *, QPoint>> calls;
            void place(QWindow *window, const QPoint &topLeft) override { calls.append({window, topLeft}); }
        } placement;
        Fixture panel;
        // trayPopup decides whether PanelWindow acts as the tray panel or as the ordinary window.
        PanelWindow panelWindow(panel.state.get(), PanelActions(), trayPopup);
        panelWindow.setPlacement(&placement);
        // An icon place the tray gave is not used: the compositor decides.
        panelWindow.open(QRect(700, 0, 22, 22));
        if (!trayPopup) {
            QVERIFY(placement.calls.isEmpty());
            return;
        }
        QVERIFY(!placement.calls.isEmpty());
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The panel must fit below the 48-pixel offset from the top of the available area.
        QVERIFY(panelWindow.height() < screen.height() - 48);
        // The expected top-left is centred across for the panel width and 48 pixels below the top
        // of the available area. For example, on a 1920-wide area starting at x 0, a 320-wide
        // panel gives x = 800.
        const QPoint nearTop(screen.left() + (screen.width() - MainView::panelWidth) / 2, screen.top() + 48);
        // Every call made while opening must name this window and this same point.
        for (const auto &[window, topLeft] : std::as_const(placement.calls)) {
            QCOMPARE(window, panelWindow.windowHandle());
            QCOMPARE(topLeft, nearTop);
        }
        // After closing and reopening with an empty icon rect, the panel must ask for its place
        // again.
        placement.calls.clear();
        panelWindow.close();
        panelWindow.open(QRect());
        QVERIFY(!placement.calls.isEmpty());
    }

    void footerAndVersion()
    {
        Fixture panel;
        QCOMPARE(panel.view->updatesButton()->text(), QStringLiteral("Check for updates"));
        QCOMPARE(panel.view->quitButton()->text(), QStringLiteral("Quit Velkin Snap"));
        QTest::mouseClick(panel.view->updatesButton(), Qt::LeftButton);
        QTest::mouseClick(panel.view->quitButton(), Qt::LeftButton);
        QCOMPARE(panel.calls, (QStringList {"updates", "quit"}));
        // The footer and the version line end the panel.
        QVERIFY(panel.placeOf(panel.view->versionLabel()).top() > panel.placeOf(panel.view->quitButton()).bottom());
    }

    // "All snaps…" sits under the recent snaps, or under how to take the
    // first: kept snaps of earlier runs are there either way.
    void allSnapsUnderTheRecentSnaps()
    {
        Fixture panel;
        QCOMPARE(panel.view->allSnapsButton()->text(), QStringLiteral("All snaps…"));
        QVERIFY(panel.view->allSnapsButton()->isVisible());
        QVERIFY(panel.placeOf(panel.view->allSnapsButton()).top() > panel.placeOf(panel.view->emptyState()).bottom());
        QTest::mouseClick(panel.view->allSnapsButton(), Qt::LeftButton);
        QCOMPARE(panel.calls, QStringList {"history"});
    }

    void versionText_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("text");
        // An empty version gives "0.0.0" after the name.
        QTest::newRow("none") << QString() << "Velkin Snap 0.0.0";
        QTest::newRow("project version") << "0.1.0"
                                         << "Velkin Snap 0.1.0";
    }

    void versionText()
    {
        QFETCH(QString, version);
        QFETCH(QString, text);
        QCOMPARE(MainView::versionText(version), text);
    }

    // Starting a recording sends suspendRequested(true) and ending it sends
    // suspendRequested(false). resetViewState must end a recording in progress and leave no key
    // monitor installed.
    void shortcutsSectionStartsCollapsedAndStopsRecordingWhenClosed()
    {
        Fixture panel;
        QList<bool> suspends;
        QObject::connect(panel.state->shortcuts(), &ShortcutStore::suspendRequested,
            [&suspends](bool suspend) { suspends.append(suspend); });
        ShortcutsSection *section = panel.view->shortcutsSection();
        QVERIFY(!section->isExpanded());
        QCOMPARE(section->disclosure()->text(), QStringLiteral("Shortcuts"));
        QTest::mouseClick(section->disclosure(), Qt::LeftButton);
        QVERIFY(section->isExpanded());

        QStringList titles;
        for (const ShortcutRecorderRow *row : section->rows())
            titles.append(row->title());
        QCOMPARE(titles, (QStringList {"Area", "Window", "Full screen"}));

        ShortcutRecorderRow *area = section->rows().first();
        QVERIFY(area->isVisible());
        QCOMPARE(area->button()->toolTip(), QStringLiteral("Change shortcut"));
        QTest::mouseClick(area->button(), Qt::LeftButton);
        QVERIFY(area->button()->isRecording());
        // No help text over the message that may appear under the button.
        QCOMPARE(area->button()->toolTip(), QString());
        // The fake monitor delivers a key with text "3" and Alt+Shift, which the full-screen
        // shortcut already uses, so the row shows an error.
        QVERIFY(panel.keys.press({20, Qt::AltModifier | Qt::ShiftModifier, QStringLiteral("3")}));
        QVERIFY(area->errorLabel()->isVisible());
        QCOMPARE(area->errorLabel()->text(), QStringLiteral("Already used by Full screen."));

        // Building the panel again collapses the section: its rows leave the
        // screen and the recording ends.
        panel.view->resetViewState();
        QVERIFY(!section->isExpanded());
        QVERIFY(!area->recorder()->isRecording());
        // Exactly one suspend and one resume: the first from the click, the second from the reset.
        QCOMPARE(suspends, (QList<bool> {true, false}));
        // installed() is 0, so no key monitor is left active.
        QCOMPARE(panel.keys.installed(), 0);
        QCOMPARE(area->button()->toolTip(), QStringLiteral("Change shortcut"));
        // Opened again, the row shows no message from before.
        section->setExpanded(true);
        QVERIFY(area->isVisible());
        QVERIFY(!area->errorLabel()->isVisible());
        QCOMPARE(area->errorLabel()->text(), QString());
    }

    // The two inks are the same values templateFollowsThePalette expects of the menu bar icon.
    // Here they are checked on the title label.
    void darkPaletteRecoloursTheText()
    {
        const QPalette original = QApplication::palette();
        Fixture panel;
        const QColor lightInk = QColor::fromRgbF(0.06f, 0.16f, 0.28f), darkInk = QColor::fromRgbF(0.78f, 0.84f, 0.92f);
        const auto titleInk = [&] {
            for (QLabel *label : panel.view->findChildren<QLabel *>()) {
                if (label->text() == QLatin1String("Velkin Snap"))
                    return label->palette().color(QPalette::WindowText);
            }
            return QColor();
        };
        QPalette dark = original;
        dark.setColor(QPalette::Window, QColor(40, 42, 46));
        dark.setColor(QPalette::WindowText, QColor(232, 234, 237));
        // Setting the original palette first gives a known light starting point.
        QApplication::setPalette(original);
        QCOMPARE(titleInk().rgb(), lightInk.rgb());
        const QColor emptyBefore = panel.view->emptyState()->palette().color(QPalette::WindowText);
        // Palette changes reach widgets only once the event loop runs.
        QTimer::singleShot(0, [&] {
            QApplication::setPalette(dark);
            QCoreApplication::exit();
        });
        // exec returns only after the queued call has set the dark palette and asked the loop to
        // quit, so the change is handled before the checks.
        QCoreApplication::exec();
        QCOMPARE(titleInk().rgb(), darkInk.rgb());
        // Secondary text is the new palette's text, faded.
        const QColor emptyAfter = panel.view->emptyState()->palette().color(QPalette::WindowText);
        // The secondary text's rgb() equals the new WindowText, and rgb() ignores alpha, so the
        // fading can only be in the alpha channel.
        QCOMPARE(emptyAfter.rgb(), QColor(232, 234, 237).rgb());
        QVERIFY(emptyAfter.rgb() != emptyBefore.rgb());
        QApplication::setPalette(original);
    }

    // Closing the view during a recording must stop it and resume the shortcut store, in the same
    // suspend-then-resume order as resetViewState.
    void closingThePanelStopsARecording()
    {
        Fixture panel;
        QList<bool> suspends;
        QObject::connect(panel.state->shortcuts(), &ShortcutStore::suspendRequested,
            [&suspends](bool suspend) { suspends.append(suspend); });
        panel.view->shortcutsSection()->setExpanded(true);
        ShortcutRecorderRow *window = panel.view->shortcutsSection()->rows().at(1);
        QTest::mouseClick(window->button(), Qt::LeftButton);
        QVERIFY(window->recorder()->isRecording());
        panel.view->close();
        QVERIFY(!window->recorder()->isRecording());
        QCOMPARE(suspends, (QList<bool> {true, false}));
    }
};

QTEST_MAIN(TestPanel)
#include "test_panel.moc"
