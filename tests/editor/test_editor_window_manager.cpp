/*
 * Tests EditorWindowManager with fake windows and a manually driven scheduler, so the handling a
 * window close defers runs only when a test calls scheduler.advance(0ms). Each test builds its own
 * manager. Some tests add a SnapStore kept in a temporary directory and wired the way the app
 * wires it, so recognized text can flow from the store to the editors. Image packing after a close
 * finishes asynchronously and is reported by the imagePacked signal, which tests wait on. cleanup
 * waits for background tasks so that none outlive their test.
 */
#include "app/recognition_wiring.h"
#include "editor/editor_window_manager.h"
#include "editor_fixtures.h"
#include "fakes/fake_editor_windows.h"
#include "fakes/manual_scheduler.h"
#include "library/png_encoder.h"
#include "library/snap_store.h"
#include "support/background_tasks.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velkin;
using namespace std::chrono_literals;

// One window per snap, one model per snap for the run, late text, and the
// deferred forgetting of closed windows.
class TestEditorWindowManager : public QObject
{
    Q_OBJECT

private:
    // One temporary directory for the whole run; it holds the settings file and the snaps folder
    // of every store made here.
    QTemporaryDir m_dir;
    // Recreated by init before each test, on the same file inside m_dir.
    std::unique_ptr<QSettings> m_settings;

    // Wired to the editors as the app wires them, without recognition.
    std::unique_ptr<SnapStore> makeStore(EditorWindowManager *editors)
    {
        // The store's settings and its snaps folder both live under m_dir.
        auto store = std::make_unique<SnapStore>(
            SnapStore::Dependencies {m_settings.get(), m_dir.filePath(QStringLiteral("snaps"))});
        // With no manager the store stays unwired, so a manager sees its text only by reading the
        // store it was given through setStore.
        if (editors)
            wireRecognition(nullptr, store.get(), editors);
        return store;
    }

private Q_SLOTS:
    void init()
    {
        m_settings = std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("settings.conf")), QSettings::IniFormat);
    }

    // Packing started by one test must not finish during the next one.
    void cleanup() { waitForBackgroundTasks(); }

    void openingTwiceBringsTheOneWindowToTheFront()
    {
        FakeEditorWindows windows;
        ManualScheduler scheduler;
        EditorWindowManager manager(windows, scheduler);
        const Snap snap = solidSnap(40, 30);

        // The second open must find the existing window for this snap instead of creating another.
        manager.open(snap);
        manager.open(snap);
        QCOMPARE(windows.created, 1);
        QCOMPARE(windows.live.size(), 1);
        // Both opens raise the window, so the count is 2, not 1.
        QCOMPARE(windows.live.first()->broughtToFront, 2);
        QCOMPARE(manager.modelCount(), 1);
    }

    void reopeningAfterCloseKeepsTheModel()
    {
        FakeEditorWindows windows;
        ManualScheduler scheduler;
        EditorWindowManager manager(windows, scheduler);
        const Snap snap = solidSnap(400, 300);
        manager.open(snap);
        EditorModel *model = manager.model(snap.id);
        drag(*model, AnnotationTool::rectangle, {10, 10}, {100, 80});
        model->setPadding(20);

        // The close only queues its handling, so the window is still known until the scheduler
        // runs.
        windows.live.first()->close();
        // Forgotten only once the close has been handled.
        QVERIFY(manager.hasWindow(snap.id));
        scheduler.advance(0ms);
        QVERIFY(!manager.hasWindow(snap.id));
        QCOMPARE(windows.live.size(), 0);

        manager.open(snap);
        QCOMPARE(windows.created, 2);
        // The new window gets the same model pointer, which is why the annotation, padding and
        // undo history survive.
        QCOMPARE(windows.live.first()->model, model);
        QCOMPARE(model->annotations().size(), 1);
        QCOMPARE(model->padding(), 20.0);
        QVERIFY(model->canUndo());
    }

    void openDuringTheCloseBringsTheClosingWindowBack()
    {
        FakeEditorWindows windows;
        ManualScheduler scheduler;
        EditorWindowManager manager(windows, scheduler);
        const Snap snap = solidSnap(40, 30);
        manager.open(snap);
        FakeEditorWindows::Window *window = windows.live.first();

        // Opening before the deferred close handling has run shows the same window again, so
        // nothing new is created.
        window->close();
        manager.open(snap);
        QCOMPARE(windows.created, 1);
        QVERIFY(window->isShown());
        // The window shown again is not forgotten by the close's own task.
        scheduler.advance(0ms);
        QVERIFY(manager.hasWindow(snap.id));
        manager.open(snap);
        QCOMPARE(windows.created, 1);
    }

    void twoSnapsHaveTwoWindowsAndTwoModels()
    {
        FakeEditorWindows windows;
        ManualScheduler scheduler;
        EditorWindowManager manager(windows, scheduler);
        const Snap first = solidSnap(40, 30);
        const Snap second = solidSnap(50, 20);
        manager.open(first);
        manager.open(second);
        QCOMPARE(windows.live.size(), 2);
        QVERIFY(manager.model(first.id) != manager.model(second.id));
        // Changing the first model leaves the second at 48.0, the padding a fresh model starts
        // with.
        manager.model(first.id)->setPadding(0);
        QCOMPARE(manager.model(second.id)->padding(), 48.0);

        // live.first() is the window of the first snap.
        windows.live.first()->close();
        scheduler.advance(0ms);
        QVERIFY(!manager.hasWindow(first.id));
        QVERIFY(manager.hasWindow(second.id));
        QCOMPARE(manager.windowCount(), 1);
    }

    void firstOpenTakesTheTextFromTheStore()
    {
        FakeEditorWindows windows;
        ManualScheduler scheduler;
        EditorWindowManager manager(windows, scheduler);
        auto store = makeStore(nullptr);
        manager.setStore(store.get());
        const Snap snap = solidSnap(40, 30);
        store->add(snap);
        // The text reaches only the store's record; the local snap copy made earlier has none.
        store->applyRecognizedText(QStringLiteral("Invoice 42"), snap.id);

        // The caller's copy predates the text; the store's copy has it.
        QVERIFY(!snap.ocrText);
        // Open looks the snap up in the store set above and takes its text from there, not from
        // the argument.
        manager.open(snap);
        QCOMPARE(manager.model(snap.id)->ocrText(), std::optional<QString>(QStringLiteral("Invoice 42")));
    }

    void lateTextReachesTheModelOpenOrClosed()
    {
        FakeEditorWindows windows;
        ManualScheduler scheduler;
        EditorWindowManager manager(windows, scheduler);
        // Wiring with the manager lets the store push later text to it; the store is also passed
        // to open directly.
        auto store = makeStore(&manager);
        const Snap opened = solidSnap(40, 30);
        const Snap neverOpened = solidSnap(40, 30);
        store->add(opened);
        store->add(neverOpened);
        manager.open(opened, store.get());
        QSignalSpy textChanged(manager.model(opened.id), &EditorModel::ocrTextChanged);

        // Exactly one ocrTextChanged emission for one update.
        store->applyRecognizedText(QStringLiteral("late"), opened.id);
        QCOMPARE(textChanged.count(), 1);
        QCOMPARE(manager.model(opened.id)->ocrText(), std::optional<QString>(QStringLiteral("late")));

        // Text for a snap that never had an editor makes no model.
        store->applyRecognizedText(QStringLiteral("unseen"), neverOpened.id);
        QCOMPARE(manager.model(neverOpened.id), nullptr);
        QCOMPARE(manager.modelCount(), 1);

        windows.live.first()->close();
        scheduler.advance(0ms);
        // After the window has gone the model is still held, so text sent now is shown on the next
        // open.
        manager.updateRecognizedText(QStringLiteral("while closed"), opened.id);
        manager.open(opened, store.get());
        QCOMPARE(manager.model(opened.id)->ocrText(), std::optional<QString>(QStringLiteral("while closed")));
    }

    void closedEditorsHoldTheirImagePackedUntilReopened_data()
    {
        QTest::addColumn<bool>("callerHasImage");
        QTest::newRow("reopened from the recent list's copy") << true;
        QTest::newRow("reopened from a copy without pixels") << false;
    }

    void closedEditorsHoldTheirImagePackedUntilReopened()
    {
        QFETCH(bool, callerHasImage);
        FakeEditorWindows windows;
        ManualScheduler scheduler;
        EditorWindowManager manager(windows, scheduler);
        // The model reports 150 x 100 for these 300 x 200 pixels, so imageSize divides the pixel
        // size by the third argument, 2.
        Snap snap = solidSnap(300, 200, 2);
        // Not one colour: packing must keep every pixel.
        for (int y = 0; y < 200; ++y)
            snap.image.setPixel(y, y, qRgb(y, 255 - y, 7));
        manager.open(snap);
        EditorModel *model = manager.model(snap.id);
        // A redaction makes the model build and cache a pixelated image.
        drag(*model, AnnotationTool::redact, {0, 0}, {60, 40});
        QVERIFY(model->pixelatedImage());

        QSignalSpy packed(&manager, &EditorWindowManager::imagePacked);
        windows.live.first()->close();
        // Running the close handling starts the packing; the wait allows it up to five seconds to
        // report.
        scheduler.advance(0ms);
        QVERIFY(packed.wait(5000));
        QVERIFY(model->imagesReleased());
        QVERIFY(model->snap().image.isNull());
        QVERIFY(manager.packedImageBytes() > 0);
        // Even with the pixels released, the size comes out as 150 x 100.
        QCOMPARE(model->imageSize(), QSizeF(150, 100)); // still knows its size

        Snap reopened = snap;
        // Without pixels from the caller the image can come only from the manager's packed bytes;
        // both rows must give back the original.
        if (!callerHasImage)
            reopened.image = QImage();
        manager.open(reopened);
        QVERIFY(!model->imagesReleased());
        // Unpacking on reopen drops the packed copy, so the count returns to zero.
        QCOMPARE(manager.packedImageBytes(), 0);
        QCOMPARE(model->snap().image.convertToFormat(QImage::Format_RGB32),
            snap.image.convertToFormat(QImage::Format_RGB32));
        // The pixelated image was released with the rest and is rebuilt when asked for.
        QVERIFY(model->pixelatedImage()); // rebuilt on demand
        QCOMPARE(model->annotations().size(), 1);
    }

    // Only the store's ten recent snaps can be reopened: an editor whose snap
    // has left that list keeps nothing once no window shows it, whichever of
    // the two happens last. Recent snaps keep their edits.
    void editorsNoneCanReopenAreReleased_data()
    {
        QTest::addColumn<bool>("closedBeforeLeaving"); // the window closes before its snap leaves the list
        QTest::newRow("closed, then left the recent list") << true;
        QTest::newRow("left the recent list while open") << false;
    }

    void editorsNoneCanReopenAreReleased()
    {
        QFETCH(bool, closedBeforeLeaving);
        FakeEditorWindows windows;
        ManualScheduler scheduler;
        EditorWindowManager manager(windows, scheduler);
        auto store = makeStore(&manager);
        manager.setStore(store.get());
        QSignalSpy packed(&manager, &EditorWindowManager::imagePacked);

        const Snap first = solidSnap(300, 200);
        store->add(first);
        manager.open(first);
        drag(*manager.model(first.id), AnnotationTool::rectangle, {10, 10}, {100, 80});
        // Every newer window is closed inside the loop, so the first snap's window is always
        // live.first().
        const auto closeFirst = [&] {
            windows.live.first()->close();
            scheduler.advance(0ms);
        };
        if (closedBeforeLeaving) {
            closeFirst();
            QVERIFY(packed.wait(5000));
            QVERIFY(manager.packedImageBytes() > 0);
        }

        // Ten newer snaps, each edited in its own window that is then closed.
        QList<Snap> newer;
        // maximumRecentSnaps newer snaps push the first one out of the store's recent list.
        for (int i = 0; i < SnapStore::maximumRecentSnaps; ++i) {
            newer.append(solidSnap(300, 200));
            store->add(newer.last());
            manager.open(newer.last());
            // Each gets its index as padding, so newer.first() has padding 0, checked on reopen
            // below.
            manager.model(newer.last().id)->setPadding(i);
            drag(*manager.model(newer.last().id), AnnotationTool::arrow, {5, 5}, {50, 40});
            windows.live.last()->close();
            scheduler.advance(0ms);
        }
        // Here the first window is still open while its snap leaves the list, so it must survive
        // until closed.
        if (!closedBeforeLeaving) {
            // Still shown: it stays until its window closes.
            QVERIFY(manager.model(first.id));
            QCOMPARE(manager.model(first.id)->annotations().size(), 1);
            QCOMPARE(manager.shownImage(first.id).size(), QSize(300, 200));
            closeFirst();
        }
        QCOMPARE(manager.model(first.id), nullptr);
        QVERIFY(manager.shownImage(first.id).isNull());
        // Only the recent editors keep models; the first one's is gone in both rows.
        QCOMPARE(manager.modelCount(), SnapStore::maximumRecentSnaps);
        waitForBackgroundTasks();
        // One pack per newer editor, plus one for the first when it closed before leaving the
        // list; QTRY_COMPARE polls until the count arrives.
        QTRY_COMPARE(packed.count(), SnapStore::maximumRecentSnaps + (closedBeforeLeaving ? 1 : 0));
        // Packed bytes are held for the ten recent editors only (their
        // images are alike, and packed as the manager packs them).
        PngOptions packing;
        packing.rowFilters = PngOptions::RowFilters::up;
        // The expected size comes from encoding one of the alike images with the same up row
        // filter.
        const qsizetype onePacked = encodePng(newer.first().image, 1, packing).size();
        QVERIFY(onePacked > 0);
        // The first snap's packed bytes, if any, are no longer counted.
        QCOMPARE(manager.packedImageBytes(), SnapStore::maximumRecentSnaps * onePacked);

        // A recent one reopens with its edits.
        manager.open(newer.first());
        QCOMPARE(manager.model(newer.first().id)->padding(), 0.0);
        QCOMPARE(manager.model(newer.first().id)->annotations().size(), 1);
        QVERIFY(manager.model(newer.first().id)->canUndo());
        // The released one starts afresh if it is opened all the same.
        manager.open(first);
        QCOMPARE(manager.model(first.id)->annotations().size(), 0);
    }

    void aWindowReopenedBeforePackingKeepsItsPixels()
    {
        FakeEditorWindows windows;
        ManualScheduler scheduler;
        EditorWindowManager manager(windows, scheduler);
        const Snap snap = solidSnap(300, 200);
        manager.open(snap);
        QSignalSpy packed(&manager, &EditorWindowManager::imagePacked);
        windows.live.first()->close();
        scheduler.advance(0ms);
        // Reopening after the close handling but before packing finishes.
        manager.open(snap); // before the packed bytes come back
        waitForBackgroundTasks();
        // Processing events for a while lets a late imagePacked arrive; none is counted, and the
        // pixels stay in place.
        QTest::qWait(50);
        QCOMPARE(packed.count(), 0);
        QVERIFY(!manager.model(snap.id)->snap().image.isNull());
        QCOMPARE(manager.packedImageBytes(), 0);
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestEditorWindowManager)
#include "test_editor_window_manager.moc"
