/*
 * Checks the snap history from model to window. HistoryModel holds snaps and filters them by a
 * typed query, HistoryWindow wraps it with a search field, a grid and a count label,
 * ThumbnailLoader makes thumbnails in the background within a memory budget, and TrayController
 * opens kept snaps and keeps an open window in step with SnapStore. Helpers in the anonymous
 * namespace build items with a fixed time and a solid image, and list the ids the model currently
 * shows. Tests that touch files work in a QTemporaryDir and wait for the loader to go idle before
 * they check anything.
 */
#include "app/app_state.h"
#include "app/history_model.h"
#include "app/thumbnail_loader.h"
#include "app/tray_controller.h"
#include "app/widgets/history_window.h"
#include "capture/capture_manager.h"
#include "fakes/recording_log_sink.h"
#include "library/png_encoder.h"
#include "support/background_tasks.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace velkin;

namespace {

// Builds an item at 09:18 UTC on the given day of one fixed month, with a 40 × 20 dark cyan image;
// the day sets the order of snaps and the date labels they get.
HistoryItem item(const QString &id, const QString &text, const QString &kind = QStringLiteral("area"), int day = 1)
{
    HistoryItem made;
    made.id = id;
    made.kind = kind;
    made.text = text;
    made.createdAt = QDateTime(QDate(2026, 12, day), QTime(9, 18), QTimeZone::utc());
    made.image = QImage(40, 20, QImage::Format_RGB32);
    made.image.fill(Qt::darkCyan);
    return made;
}

// Reads ids row by row, so the result follows the model's current filter and order, not every item
// it holds.
QStringList shownIds(const HistoryModel &model)
{
    QStringList ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.append(model.item(row).id);
    return ids;
}

// Four snaps, newest first.
QList<HistoryItem> fourSnaps()
{
    // The texts are chosen so that "inv" matches d and a, d's text contains a line break, c's text
    // has an accent, and b has no text and can match only by its kind.
    return {
        item("d", "Invoice 2026\nTotal 12 €", "area", 4),
        item("c", "Le Café noir", "window", 3),
        item("b", "", "fullScreen", 2),
        item("a", "invoice draft, not sent", "area", 1),
    };
}

} // namespace

class TestHistoryWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A snap is shown only if every typed word is found somewhere in it, ignoring case: "total
    // invoice" keeps only d, whose text has both words. "full screen" matches b through its kind,
    // fullScreen, although its text is empty. The label shows the plain total when nothing is
    // typed, and the matched count out of the total while searching.
    void filteringAsTheUserTypes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("count");

        QTest::newRow("nothing typed") << "" << QStringList {"d", "c", "b", "a"} << "4 snaps";
        QTest::newRow("one word, two snaps") << "inv" << QStringList {"d", "a"} << "2 of 4 snaps match";
        QTest::newRow("two words, one snap") << "total invoice" << QStringList {"d"} << "1 of 4 snaps matches";
        QTest::newRow("accent typed") << "café" << QStringList {"c"} << "1 of 4 snaps matches";
        QTest::newRow("kind") << "full screen" << QStringList {"b"} << "1 of 4 snaps matches";
        QTest::newRow("nothing matches") << "paid" << QStringList {} << "No snap matches";
    }

    // The final rows and the label must equal what the whole query would give if it were typed at
    // once.
    void filteringAsTheUserTypes()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        QFETCH(QString, count);
        // No parent, no actions and no settings: filtering needs none of them.
        HistoryWindow window(nullptr, {}, nullptr);
        window.model()->setItems(fourSnaps());
        // Typed one letter at a time, as the narrowing path sees it.
        for (qsizetype length = 1; length <= typed.size(); ++length)
            window.searchField()->setText(typed.left(length));
        QCOMPARE(shownIds(*window.model()), shown);
        QCOMPARE(window.countLabel()->text(), count);
    }

    // Going from "invoice t" back to "invoice" must bring a back, so rows dropped while the query
    // grew are not lost for good.
    void deletingWidensAgain()
    {
        HistoryWindow window(nullptr, {}, nullptr);
        window.model()->setItems(fourSnaps());
        window.searchField()->setText(QStringLiteral("inv"));
        window.searchField()->setText(QStringLiteral("invoice t"));
        QCOMPARE(shownIds(*window.model()), QStringList {"d"});
        window.searchField()->setText(QStringLiteral("invoice"));
        QCOMPARE(shownIds(*window.model()), (QStringList {"d", "a"}));
    }

    // Drives the shown window with key events and records the ids passed to the open action. After
    // Down, the grid starts at row 0, which is d; two Right presses move to b, and Enter opens b.
    void keys()
    {
        QList<QString> opened;
        HistoryActions actions;
        actions.open = [&opened](const HistoryItem &item) { opened.append(item.id); };
        HistoryWindow window(nullptr, actions, nullptr);
        window.model()->setItems(fourSnaps());
        window.show();
        // The focus checks below hold only once the window is really exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Ctrl+F goes to the field; Enter there opens the first match.
        window.grid()->setFocus();
        QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(window.searchField()->hasFocus());
        QTest::keyClicks(window.searchField(), QStringLiteral("inv"));
        QTest::keyClick(window.searchField(), Qt::Key_Return);
        QCOMPARE(opened, QList<QString> {"d"});

        // Esc clears the search.
        QTest::keyClick(window.searchField(), Qt::Key_Escape);
        QVERIFY(window.searchField()->text().isEmpty());
        QCOMPARE(window.model()->rowCount(), 4);

        // Down leaves for the grid; arrows move, Enter opens the current one.
        QTest::keyClick(window.searchField(), Qt::Key_Down);
        QVERIFY(window.grid()->hasFocus());
        QCOMPARE(window.grid()->currentIndex().row(), 0);
        QTest::keyClick(window.grid(), Qt::Key_Right);
        QTest::keyClick(window.grid(), Qt::Key_Right);
        QTest::keyClick(window.grid(), Qt::Key_Enter);
        QCOMPARE(opened, (QList<QString> {"d", "b"}));

        // Enter with nothing matching opens nothing.
        window.searchField()->setText(QStringLiteral("paid"));
        QTest::keyClick(window.searchField(), Qt::Key_Return);
        QCOMPARE(opened.size(), 2);
    }

    // A snap added while a query is active counts in the total but stays hidden until its text
    // matches. Setting its text on the model runs the filter again for that item. Adding an item
    // whose id is already present replaces it in place: the row count stays five and row 0 now has
    // kind window.
    void arrivingSnapsAndLateText()
    {
        HistoryWindow window(nullptr, {}, nullptr);
        window.model()->setItems(fourSnaps());
        window.searchField()->setText(QStringLiteral("receipt"));
        QCOMPARE(window.model()->rowCount(), 0);

        window.model()->addItem(item("e", "", "area", 5));
        QCOMPARE(window.model()->totalCount(), 5);
        QCOMPARE(window.model()->rowCount(), 0);
        QCOMPARE(window.countLabel()->text(), QStringLiteral("No snap matches"));

        // Recognised a moment later: now it is found.
        window.model()->setText(QStringLiteral("e"), QStringLiteral("Receipt for lunch"));
        QCOMPARE(shownIds(*window.model()), QStringList {"e"});
        QCOMPARE(window.countLabel()->text(), QStringLiteral("1 of 5 snaps matches"));

        window.searchField()->clear();
        QCOMPARE(shownIds(*window.model()), (QStringList {"e", "d", "c", "b", "a"}));
        // The same snap again (kept after all) replaces its line.
        window.model()->addItem(item("e", "Receipt for lunch", "window", 5));
        QCOMPARE(shownIds(*window.model()), (QStringList {"e", "d", "c", "b", "a"}));
        QCOMPARE(window.model()->item(0).kind, QStringLiteral("window"));
    }

    // Fixes the model's current time and locale so the labels are predictable. With the time at
    // noon on day 4, d from day 4 reads "Today 09:18", c from day 3 reads "Yesterday", and b from
    // day 2 gets a full UK-style date. The excerpt turns the line break into a space and marks the
    // match by start and length: "Total" starts at index 13 of "Invoice 2026 Total 12 €" and is 5
    // characters long.
    void excerptsAndDates()
    {
        HistoryModel model(nullptr);
        model.setNow(QDateTime(QDate(2026, 12, 4), QTime(12, 0), QTimeZone::utc()));
        model.setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
        model.setItems(fourSnaps());
        QCOMPARE(model.data(model.index(0), HistoryModel::DateTextRole).toString(), QStringLiteral("Today 09:18"));
        QCOMPARE(model.data(model.index(1), HistoryModel::DateTextRole).toString(), QStringLiteral("Yesterday"));
        QCOMPARE(model.data(model.index(2), HistoryModel::DateTextRole).toString(), QStringLiteral("02/12/2026"));
        QCOMPARE(model.data(model.index(0), HistoryModel::SizeTextRole).toString(), QStringLiteral("40 × 20"));
        // The tooltip gives the kind with a capital letter and says what activating the item does.
        QCOMPARE(model.data(model.index(1), Qt::ToolTipRole).toString(), QStringLiteral("Window — open in editor"));

        model.setQuery(QStringLiteral("total"));
        const auto excerpt = model.data(model.index(0), HistoryModel::ExcerptRole).value<SearchExcerpt>();
        QCOMPARE(excerpt.text, QStringLiteral("Invoice 2026 Total 12 €"));
        QCOMPARE(excerpt.marks, (QList<TextMark> {{13, 5}}));
    }

    // Kept snaps whose files are gone or damaged stay listed with a
    // placeholder that says why; nothing on disk changes.
    void unavailableFilesShowWhy()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("snaps"));
        QDir().mkpath(folder);
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(Qt::magenta);
        QVERIFY(picture.save(folder + QStringLiteral("/good.png")));
        QFile damaged(folder + QStringLiteral("/damaged.png"));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("not a picture");
        damaged.close();
        // The newest entry, odd, points outside the folder with ../ and so counts as naming no
        // file. The other three name a good file, a missing file and a damaged one.
        const QList<IndexEntry> index {
            {"good", "good.png", "2026-12-01T10:00:00.000Z", "area", {}},
            {"gone", "gone.png", "2026-12-02T10:00:00.000Z", "window", {}},
            {"damaged", "damaged.png", "2026-12-03T10:00:00.000Z", "area", {}},
            {"odd", "../good.png", "2026-12-04T10:00:00.000Z", "area", {}},
        };
        const QStringList filesBefore = QDir(folder).entryList(QDir::Files);

        ThumbnailLoader thumbnails(ThumbnailCache(dir.filePath(QStringLiteral("cache")), QSize(176, 110)), 1024);
        HistoryModel model(&thumbnails);
        model.setItems(snapHistory(index, folder));
        // snapHistory lists newest first, so the order follows the timestamps, not the order of
        // the index.
        QCOMPARE(shownIds(model), (QStringList {"odd", "damaged", "gone", "good"}));
        QSignalSpy loaded(&thumbnails, &ThumbnailLoader::loaded);
        // Asking for ThumbnailRole is what starts a load, just as a paint would.
        for (int row = 0; row < model.rowCount(); ++row)
            (void)model.data(model.index(row), HistoryModel::ThumbnailRole); // as painting asks
        thumbnails.waitForIdle();
        // A load is reported even when it fails, since the missing and the damaged files both
        // count among the three.
        QCOMPARE(loaded.size(), 3); // the odd entry names nothing to load

        const auto tip = [&model](int row) { return model.data(model.index(row), Qt::ToolTipRole).toString(); };
        const auto unavailable
            = [&model](int row) { return model.data(model.index(row), HistoryModel::UnavailableRole).toBool(); };
        QVERIFY(unavailable(0));
        QCOMPARE(tip(0), QStringLiteral("Area — the index names no file for this snap"));
        QVERIFY(unavailable(1));
        QVERIFY2(tip(1).startsWith(QStringLiteral("Area — its file cannot be read: ") + folder + "/damaged.png"),
            qPrintable(tip(1)));
        QVERIFY(unavailable(2));
        QCOMPARE(tip(2), QStringLiteral("Window — its file is missing: ") + folder + "/gone.png");
        QVERIFY(!unavailable(3));
        QCOMPARE(tip(3), QStringLiteral("Area — open in editor"));
        QCOMPARE(model.data(model.index(3), HistoryModel::SizeTextRole).toString(), QStringLiteral("300 × 200"));
        const QImage thumbnail = model.data(model.index(3), HistoryModel::ThumbnailRole).value<QImage>();
        // The 300 × 200 picture is scaled to fit 176 × 110 with its shape kept; height is the
        // limit, so the width is 300 × 110 / 200 = 165.
        QCOMPARE(thumbnail.size(), QSize(165, 110));

        // A placeholder is not asked for again at every paint.
        (void)model.data(model.index(2), HistoryModel::ThumbnailRole);
        // busy() is zero, so asking again for a row already known to be unavailable queued no new
        // load.
        QCOMPARE(thumbnails.busy(), 0);
        // Listing the folder again shows that no file was added, renamed or removed.
        QCOMPARE(QDir(folder).entryList(QDir::Files), filesBefore);
        QCOMPARE(model.totalCount(), 4);
    }

    // Forty items with 1760 × 1100 images are thumbnailed one at a time through a loader whose
    // second argument limits how much it holds. Between four and five pictures may stay, and they
    // must be the ones asked for last: row 39 still has its thumbnail and row 0 has lost it.
    void onlyThumbnailsInViewStayInMemory()
    {
        QTemporaryDir dir;
        QList<HistoryItem> items;
        for (int i = 0; i < 40; ++i)
            items.append(item(QString::number(i), {}));
        // 176 × 110 pixels of 4 bytes: about 76 KiB each; room for 5.
        ThumbnailLoader thumbnails(ThumbnailCache(dir.filePath(QStringLiteral("cache")), QSize(176, 110)), 400);
        for (HistoryItem &each : items)
            each.image = QImage(1760, 1100, QImage::Format_RGB32);
        HistoryModel model(&thumbnails);
        model.setItems(items);
        for (int row = 0; row < model.rowCount(); ++row) {
            (void)model.data(model.index(row), HistoryModel::ThumbnailRole);
            // Waiting after each request fixes the order in which thumbnails arrive, so "the last
            // ones asked for" has a clear meaning.
            thumbnails.waitForIdle();
        }
        QVERIFY2(thumbnails.picturesHeld() <= 5, qPrintable(QString::number(thumbnails.picturesHeld())));
        // The lower bound shows that the budget is actually used, not emptied completely.
        QVERIFY(thumbnails.picturesHeld() >= 4);
        // The last ones asked for are those held.
        QVERIFY(!model.data(model.index(39), HistoryModel::ThumbnailRole).value<QImage>().isNull());
        QVERIFY(model.data(model.index(0), HistoryModel::ThumbnailRole).value<QImage>().isNull());
    }

    // A long run does not hold every kept snap's image: once a snap leaves
    // the recent list, its file is its picture.
    void keptSnapsLetGoOfTheirImage()
    {
        // releaseImages takes the ids that are still recent. A kept item with a file loses its
        // image once its id is no longer listed, while an item that is not kept holds on to its
        // image. The release sends one dataChanged. The thumbnail is then read from the file: 200
        // × 100 scaled to fit 176 wide is 176 × 88, and the size text still shows the file's 200 ×
        // 100.
        QTemporaryDir dir;
        QImage onDisk(200, 100, QImage::Format_RGB32);
        onDisk.fill(Qt::yellow);
        QVERIFY(onDisk.save(dir.filePath(QStringLiteral("kept.png"))));
        HistoryItem kept = item("kept", "text");
        kept.kept = true;
        kept.filePath = dir.filePath(QStringLiteral("kept.png"));
        HistoryItem notKept = item("not kept", "text");
        ThumbnailLoader thumbnails(ThumbnailCache(dir.filePath(QStringLiteral("cache")), QSize(176, 110)), 1024);
        HistoryModel model(&thumbnails);
        model.setItems({kept, notKept});

        model.releaseImages({QStringLiteral("kept")}); // still recent
        QVERIFY(!model.item(0).image.isNull());
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.releaseImages({});
        QCOMPARE(changed.size(), 1);
        QVERIFY(model.item(0).image.isNull());
        QVERIFY(!model.item(1).image.isNull()); // nowhere else to find it
        (void)model.data(model.index(0), HistoryModel::ThumbnailRole);
        thumbnails.waitForIdle();
        const QImage thumbnail = model.data(model.index(0), HistoryModel::ThumbnailRole).value<QImage>();
        QCOMPARE(thumbnail.size(), QSize(176, 88));
        const QColor middle = thumbnail.pixelColor(80, 40); // through JPEG: about yellow
        QVERIFY(middle.red() > 235 && middle.green() > 235 && middle.blue() < 40);
        QCOMPARE(model.data(model.index(0), HistoryModel::SizeTextRole).toString(), QStringLiteral("200 × 100"));
    }

    // A kept snap of an earlier run opens from its file, read off the main
    // thread, as it was taken; one whose file is gone opens nothing and says why.
    void openingAKeptSnapReadsItsFile()
    {
        // Writes the PNG with encodePng at scale 2.0, so the opened Snap has to recover that scale
        // from the file. The AppState's capture manager factory returns an empty pointer, since no
        // capture happens here. The kept item opens with its id read as a UUID, its kind as
        // window, its text as the OCR text and its creation time unchanged. For a missing file,
        // the failure shows up as a log line, and openEditor is not called again.
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("snaps"));
        QDir().mkpath(folder);
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QFile png(folder + QStringLiteral("/AAAAAAAA-0000-4000-8000-000000000001.png"));
        QVERIFY(png.open(QIODevice::WriteOnly));
        png.write(encodePng(image, 2.0));
        png.close();
        QSettings settings(dir.filePath(QStringLiteral("s.conf")), QSettings::IniFormat);
        AppState state(
            SnapStore::Dependencies {&settings, folder}, [](SnapStore *) { return std::unique_ptr<CaptureManager>(); });
        QList<Snap> opened;
        TrayController::Services services;
        services.state = &state;
        services.openEditor = [&opened](const Snap &snap) { opened.append(snap); };
        TrayController tray(services);
        // Collects the log lines, so the failure to open can be checked by its text.
        RecordingLogSink log;

        HistoryItem kept;
        kept.id = QStringLiteral("AAAAAAAA-0000-4000-8000-000000000001");
        kept.kind = QStringLiteral("window");
        kept.text = QStringLiteral("Invoice");
        kept.createdAt = QDateTime(QDate(2026, 12, 1), QTime(9, 0), QTimeZone::utc());
        kept.filePath = png.fileName();
        kept.kept = true;
        tray.openHistoryItem(kept);
        QVERIFY(opened.isEmpty()); // not on the spot: the file is read in the background
        QVERIFY(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 5000));
        QCOMPARE(opened.first().id, QUuid::fromString(kept.id));
        QCOMPARE(opened.first().image.size(), QSize(300, 200));
        QCOMPARE(opened.first().scale, 2.0);
        QCOMPARE(opened.first().kind, Snap::Kind::window);
        QCOMPARE(opened.first().ocrText, std::optional<QString>(QStringLiteral("Invoice")));
        QCOMPARE(opened.first().createdAt, kept.createdAt);

        HistoryItem gone = kept;
        gone.filePath = folder + QStringLiteral("/gone.png");
        tray.openHistoryItem(gone);
        QVERIFY(QTest::qWaitFor(
            [&] {
                return log.lines().contains(QStringLiteral("VelkinSnap: cannot open snap ") + gone.filePath
                    + QStringLiteral(": no image could be read"));
            },
            5000));
        // Waits a little longer so that a late call to openEditor would still be counted.
        QTest::qWait(100);
        QCOMPARE(opened.size(), 1);
    }

    // The open window follows the store: a new snap at the top, found once
    // its text is recognised; kept or not.
    void openWindowFollowsTheStore_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("kept") << true;
        QTest::newRow("not kept") << false;
    }

    // Runs with keepOriginals on and off, and points XDG_CACHE_HOME into the temporary directory.
    // A first snap is added before the window opens; a newer one is added while "receipt" hides
    // every row, and it shows up only once applyRecognizedText gives it matching text. Its kept
    // flag follows the setting. waitForBackgroundTasks lets the store's work finish before the
    // temporary directory goes away.
    void openWindowFollowsTheStore()
    {
        QFETCH(bool, keep);
        QTemporaryDir dir;
        QSettings settings(dir.filePath(QStringLiteral("s.conf")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("keepOriginals"), keep);
        qputenv("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")).toLocal8Bit());
        AppState state(SnapStore::Dependencies {&settings, dir.filePath(QStringLiteral("snaps"))},
            [](SnapStore *) { return std::unique_ptr<CaptureManager>(); });
        TrayController::Services services;
        services.state = &state;
        services.settings = &settings;
        TrayController tray(services);
        SnapStore *store = state.store();
        Snap first;
        first.id = QUuid::createUuid();
        // The first snap is a minute older, so the second one sorts above it.
        first.createdAt = QDateTime::currentDateTimeUtc().addSecs(-60);
        first.image = QImage(64, 48, QImage::Format_RGB32);
        first.image.fill(Qt::blue);
        store->add(first);
        tray.showHistory();
        HistoryWindow *window = tray.historyWindow();
        QVERIFY(window);
        QCOMPARE(window->model()->totalCount(), 1);
        window->searchField()->setText(QStringLiteral("receipt"));
        QCOMPARE(window->model()->rowCount(), 0);

        Snap second = first;
        second.id = QUuid::createUuid();
        second.createdAt = QDateTime::currentDateTimeUtc();
        second.kind = Snap::Kind::window;
        store->add(second);
        QCOMPARE(window->model()->totalCount(), 2);
        QCOMPARE(window->model()->rowCount(), 0);
        store->applyRecognizedText(QStringLiteral("Receipt 42"), second.id);
        QCOMPARE(window->model()->rowCount(), 1);
        // The model stores ids as strings, so the snap's UUID goes through uuidString before the
        // comparison.
        QCOMPARE(window->model()->item(0).id, uuidString(second.id));
        QCOMPARE(window->model()->item(0).kept, keep);
        QCOMPARE(window->countLabel()->text(), QStringLiteral("1 of 2 snaps matches"));
        window->searchField()->clear();
        QCOMPARE(window->model()->item(0).id, uuidString(second.id)); // newest at the top
        waitForBackgroundTasks();
    }

    // The first window writes its size to the settings when it is closed inside its scope; a new
    // window using the same settings must then open at 640 × 480.
    void remembersItsSize()
    {
        QTemporaryDir dir;
        QSettings settings(dir.filePath(QStringLiteral("settings.conf")), QSettings::IniFormat);
        {
            HistoryWindow window(nullptr, {}, &settings);
            window.show();
            window.resize(640, 480);
            window.close();
        }
        HistoryWindow again(nullptr, {}, &settings);
        QCOMPARE(again.size(), QSize(640, 480));
    }

    // The label says "snap" or "snaps" by the total and "match" or "matches" by the match count:
    // "1 of 1 snap matches" but "3 of 10 snaps match". When no search is active it states only the
    // total, even when the total is zero, and zero matches while searching reads "No snap
    // matches".
    void countTexts_data()
    {
        QTest::addColumn<int>("matches");
        QTest::addColumn<int>("total");
        QTest::addColumn<bool>("searching");
        QTest::addColumn<QString>("text");

        QTest::newRow("none at all") << 0 << 0 << false << "0 snaps";
        QTest::newRow("one") << 1 << 1 << false << "1 snap";
        QTest::newRow("one of one matches") << 1 << 1 << true << "1 of 1 snap matches";
        QTest::newRow("some match") << 3 << 10 << true << "3 of 10 snaps match";
        QTest::newRow("none match") << 0 << 10 << true << "No snap matches";
    }

    void countTexts()
    {
        QFETCH(int, matches);
        QFETCH(int, total);
        QFETCH(bool, searching);
        QFETCH(QString, text);
        QCOMPARE(HistoryWindow::countText(matches, total, searching), text);
    }
};

// QTEST_MAIN creates a full QApplication, which these tests need because they create, show and
// resize windows.
QTEST_MAIN(TestHistoryWindow)
#include "test_history_window.moc"
