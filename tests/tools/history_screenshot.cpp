// Renders the history window as users see it into PNG files: with no snaps,
// with a long history, and filtered by a search, on a light and a dark
// palette. Usage: history_screenshot OUTPUT-FOLDER (on the offscreen platform).

#include "app/history_model.h"
#include "app/thumbnail_loader.h"
#include "app/widgets/history_item_delegate.h"
#include "app/widgets/history_window.h"
#include "tools/history_fixture.h"
#include "tools/screenshot_palette.h"

#include <QApplication>
#include <QLineEdit>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>

#include <cstdio>

using namespace velkin;

namespace {

// Each call makes its own thumbnail cache in a fresh temporary folder, so every rendering builds
// its thumbnails anew. They are sized to the delegate's box times the device pixel ratio, so a
// ratio of 2 doubles them. An empty snapsFolder leaves the history empty.
bool render(const QString &path, const QString &snapsFolder, const QString &query)
{
    QTemporaryDir cache;
    const qreal ratio = qApp->devicePixelRatio();
    ThumbnailLoader thumbnails(
        ThumbnailCache(cache.path(), (QSizeF(HistoryItemDelegate::thumbnailBox) * ratio).toSize()), 64 * 1024);
    HistoryWindow window(&thumbnails, {}, nullptr);
    if (!snapsFolder.isEmpty()) {
        QString problem;
        const auto index = readIndexFile(snapsFolder, &problem);
        // An index that cannot be read shows as an empty history.
        window.model()->setItems(snapHistory(index.value_or(QList<IndexEntry> {}), snapsFolder));
    }
    window.resize(860, 620);
    window.show();
    window.searchField()->setText(query);
    // Every thumbnail in view made before the picture is taken.
    for (int round = 0; round < 3; ++round) {
        // Each round paints the window so that it requests the thumbnails in view, waits for the
        // loader to finish, then processes events so the finished thumbnails arrive.
        window.grab();
        thumbnails.waitForIdle();
        QCoreApplication::processEvents();
    }
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: history_screenshot OUTPUT-FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir history;
    const QString snaps = history.filePath(QStringLiteral("snaps"));
    // The fixture has 40 entries, each with its own 1440 x 900 picture; the newest is today at
    // 09:18 local time, converted to UTC, and the entries lie 7 hours apart, spanning 39 * 7 = 273
    // hours.
    historyfixture::write(
        snaps, 40, 40, QSize(1440, 900), QDateTime(QDate::currentDate(), QTime(9, 18)).toUTC(), 7 * 3600);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QPalette light = QApplication::style()->standardPalette();
    bool ok = true;
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? darkPalette() : light);
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // render is called before "&& ok", so all six files are attempted even after one fails.
        ok = render(out.filePath(QStringLiteral("history-empty-%1.png").arg(theme)), QString(), QString()) && ok;
        ok = render(out.filePath(QStringLiteral("history-full-%1.png").arg(theme)), snaps, QString()) && ok;
        ok = render(out.filePath(QStringLiteral("history-filtered-%1.png").arg(theme)), snaps,
                 QStringLiteral("invoice total"))
            && ok;
    }
    return ok ? 0 : 1;
}
