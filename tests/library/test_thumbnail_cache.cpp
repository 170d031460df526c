/*
 * Tests the thumbnail cache from the outside. Each slot writes PNG snaps into a fresh temporary
 * folder, asks a cache rooted in a subfolder for thumbnails, and checks the returned status,
 * source size, image size and sampled pixel colours. The helpers write two-coloured snaps, pin
 * modification times with utime so that files get known ages, and compare colours with a
 * tolerance. The cases cover a first make and a later reuse, rebuilding after the snap or its
 * cache file changes, snaps that cannot be shown, trimming the cache folder to a byte budget, and
 * the fitting arithmetic.
 */
#include "library/thumbnail_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <utime.h>

using namespace velkin;

namespace {

using Status = ThumbnailCache::Thumbnail::Status;

// A snap as the history folder holds it: a PNG, left half `left`, right half blue.
void writeSnap(const QString &path, const QColor &left, QSize size = QSize(800, 400))
{
    // For the default 800x400 snap, columns 0 to 399 get `left` and columns 400 to 799 stay blue.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width() / 2; ++x)
            image.setPixelColor(x, y, left);
    }
    // A failing QVERIFY here returns only from this helper, so the calling test keeps running.
    QVERIFY(image.save(path, "PNG"));
}

void setModified(const QString &path, time_t seconds)
{
    // Both access and modification time get the same whole second, so tests can give files fixed,
    // distinct ages.
    struct utimbuf times
    {
        seconds, seconds
    };
    QCOMPARE(utime(QFile::encodeName(path).constData(), &times), 0);
}

bool near(const QColor &a, const QColor &b)
{
    // Each channel may be off by up to 23 because scaling blends pixels; for example, (240, 10, 5)
    // still counts as red.
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24
        && std::abs(a.blue() - b.blue()) < 24;
}

} // namespace

class TestThumbnailCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void madeThenReused()
    {
        QTemporaryDir dir;
        const QString snap = dir.filePath(QStringLiteral("snap.png"));
        writeSnap(snap, Qt::red);
        // The cache folder is two levels deep and does not exist yet; the check further down finds
        // the stored file directly inside it.
        const ThumbnailCache cache(dir.filePath(QStringLiteral("cache/thumbnails")), QSize(176, 110));

        const auto made = cache.thumbnail(snap);
        QCOMPARE(made.status, Status::made);
        QCOMPARE(made.sourceSize, QSize(800, 400));
        // The scale is min(176/800, 110/400) = 0.22, so 800x400 becomes 176x88.
        QCOMPARE(made.image.size(), QSize(176, 88)); // fits the box, aspect kept
        // x=20 lies well inside the red half (columns 0 to 87) and x=156 inside the blue half, on
        // the middle row.
        QVERIFY(near(made.image.pixelColor(20, 44), Qt::red));
        QVERIFY(near(made.image.pixelColor(156, 44), Qt::blue));
        const QString stored = cache.cacheFilePath(snap);
        QVERIFY(QFileInfo(stored).isFile());
        QCOMPARE(QFileInfo(stored).dir().absolutePath(),
            QDir(dir.filePath(QStringLiteral("cache/thumbnails"))).absolutePath());
        // The user's pictures: for the user alone.
        QCOMPARE(QFileInfo(QFileInfo(stored).absolutePath()).permissions()
                & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
            QFileDevice::Permissions());

        // The snap's file is not read again: with it unreadable, the cache still answers.
        QVERIFY(QFile::setPermissions(snap, {}));
        // The snap is unreadable here, so this answer, including the 800x400 source size, can only
        // come from the stored file.
        const auto reused = cache.thumbnail(snap);
        // Permissions are restored straight after the call, before any failing check can return
        // early.
        QVERIFY(QFile::setPermissions(snap, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(reused.status, Status::reused);
        QCOMPARE(reused.sourceSize, QSize(800, 400));
        QCOMPARE(reused.image.size(), made.image.size());
        QVERIFY(near(reused.image.pixelColor(20, 44), Qt::red));
    }

    void changedSnapIsMadeAgain()
    {
        QTemporaryDir dir;
        const QString snap = dir.filePath(QStringLiteral("snap.png"));
        writeSnap(snap, Qt::red);
        // Pinned times put the two versions 100 seconds apart, however fast the test runs.
        setModified(snap, 1'700'000'000);
        const ThumbnailCache cache(dir.filePath(QStringLiteral("cache")), QSize(176, 110));
        QCOMPARE(cache.thumbnail(snap).status, Status::made);

        // A 600x600 snap fits as 110x110, so x=10, y=50 falls in its green left half (columns 0 to
        // 54).
        writeSnap(snap, Qt::green, QSize(600, 600));
        setModified(snap, 1'700'000'100);
        const auto again = cache.thumbnail(snap);
        QCOMPARE(again.status, Status::made);
        QCOMPARE(again.sourceSize, QSize(600, 600));
        QVERIFY(near(again.image.pixelColor(10, 50), Qt::green));
        // The rebuilt file replaces the old entry, so the next call is a reuse.
        QCOMPARE(cache.thumbnail(snap).status, Status::reused);
    }

    void damagedCacheFileIsMadeAgain_data()
    {
        QTest::addColumn<QByteArray>("damage"); // what the cache file holds instead

        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbage") << QByteArray("not a thumbnail at all, just words");
        QTest::newRow("tag only") << QByteArray("VSNPTHM1");
        // The explicit length of 16 keeps the embedded zero bytes, which would otherwise end the
        // array after the tag.
        QTest::newRow("header without picture") << QByteArray("VSNPTHM1\0\0\3\x20\0\0\1\x90", 16);
        // "cut" and "big" are placeholders; the test body swaps in real bytes for them.
        QTest::newRow("cut short") << QByteArray("cut"); // replaced by the first half of the real file below
        // This is a valid file from a 400x400 box, holding a 400x200 picture that is larger than
        // this cache's 176x110 box.
        QTest::newRow("picture too big for the box") << QByteArray("big");
    }

    void damagedCacheFileIsMadeAgain()
    {
        QFETCH(QByteArray, damage);
        QTemporaryDir dir;
        const QString snap = dir.filePath(QStringLiteral("snap.png"));
        writeSnap(snap, Qt::red);
        const ThumbnailCache cache(dir.filePath(QStringLiteral("cache")), QSize(176, 110));
        QCOMPARE(cache.thumbnail(snap).status, Status::made);
        const QString stored = cache.cacheFilePath(snap);
        QFile file(stored);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray good = file.readAll();
        file.close();
        if (damage == "cut") {
            damage = good.left(good.size() / 2);
        } else if (damage == "big") {
            // A separate folder keeps the larger cache from overwriting the file under test.
            const ThumbnailCache bigger(dir.filePath(QStringLiteral("other")), QSize(400, 400));
            QCOMPARE(bigger.thumbnail(snap).status, Status::made);
            QFile other(bigger.cacheFilePath(snap));
            QVERIFY(other.open(QIODevice::ReadOnly));
            damage = other.readAll();
        }
        // Truncate makes sure none of the good file's bytes remain after the damage.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damage);
        file.close();

        const auto rebuilt = cache.thumbnail(snap);
        QCOMPARE(rebuilt.status, Status::made);
        QCOMPARE(rebuilt.image.size(), QSize(176, 88));
        QVERIFY(near(rebuilt.image.pixelColor(20, 44), Qt::red));
        const auto reused = cache.thumbnail(snap);
        QCOMPARE(reused.status, Status::reused);
        // The source size survives the rebuild and is read back from the new file.
        QCOMPARE(reused.sourceSize, QSize(800, 400));
    }

    void snapsThatCannotBeShown_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<Status>("status");

        QTest::newRow("missing") << "missing" << Status::missing;
        QTest::newRow("not an image") << "text" << Status::unreadable;
        QTest::newRow("truncated PNG") << "truncated" << Status::unreadable;
        QTest::newRow("a folder") << "folder" << Status::unreadable;
        QTest::newRow("a FIFO") << "fifo" << Status::unreadable;
        QTest::newRow("a dangling link") << "dangling" << Status::unreadable;
    }

    void snapsThatCannotBeShown()
    {
        QFETCH(QString, what);
        QFETCH(Status, status);
        QTemporaryDir dir;
        const QString snap = dir.filePath(QStringLiteral("snap.png"));
        if (what == QLatin1String("text")) {
            QFile file(snap);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("hello");
        } else if (what == QLatin1String("truncated")) {
            writeSnap(dir.filePath(QStringLiteral("whole.png")), Qt::red);
            QFile whole(dir.filePath(QStringLiteral("whole.png")));
            QVERIFY(whole.open(QIODevice::ReadOnly));
            QFile file(snap);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Only the first 60 bytes are kept, so the file starts like a PNG but ends before the
            // picture is complete.
            file.write(whole.readAll().left(60));
        } else if (what == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(snap));
        } else if (what == QLatin1String("fifo")) {
            // The test can only finish if the cache does not block waiting for a writer on this
            // FIFO.
            QCOMPARE(mkfifo(QFile::encodeName(snap).constData(), 0600), 0);
        } else if (what == QLatin1String("dangling")) {
            // The link exists but points at nothing, and this case expects unreadable rather than
            // missing.
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone.png")), snap));
        }
        const QString cacheFolder = dir.filePath(QStringLiteral("cache"));
        const ThumbnailCache cache(cacheFolder, QSize(176, 110));
        const auto thumbnail = cache.thumbnail(snap);
        QCOMPARE(thumbnail.status, status);
        QVERIFY(thumbnail.image.isNull());
        // A problem text is required only for unreadable snaps, not for missing ones.
        if (status == Status::unreadable)
            QVERIFY(!thumbnail.problem.isEmpty());
        // Nothing may be stored for a failed snap; a folder that was never created also counts as
        // empty.
        QVERIFY(QDir(cacheFolder).isEmpty());
    }

    void trimmingLeavesTheNewest()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("cache"));
        const ThumbnailCache cache(folder, QSize(176, 110));
        QStringList stored;
        for (int i = 0; i < 4; ++i) {
            const QString snap = dir.filePath(QStringLiteral("snap%1.png").arg(i));
            writeSnap(snap, QColor::fromHsv(i * 60, 200, 200));
            QCOMPARE(cache.thumbnail(snap).status, Status::made);
            stored.append(cache.cacheFilePath(snap));
            // Cache files get times 100 seconds apart after they are made, so index 3 is the
            // newest.
            setModified(stored.last(), 1'700'000'000 + i * 100); // written in this order
        }
        // A foreign 100000-byte file sits in the cache folder and must survive; the budget of the
        // two newest thumbnails leaves no room to count it.
        QFile other(folder + QStringLiteral("/notes.txt"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write(QByteArray(100000, 'x'));
        other.close();
        const qint64 newestTwo = QFileInfo(stored.at(3)).size() + QFileInfo(stored.at(2)).size();

        // The budget is exactly the two newest files' sizes, so those two stay and the older two
        // go.
        cache.trim(newestTwo);
        QVERIFY(!QFileInfo::exists(stored.at(0)));
        QVERIFY(!QFileInfo::exists(stored.at(1)));
        QVERIFY(QFileInfo::exists(stored.at(2)));
        QVERIFY(QFileInfo::exists(stored.at(3)));
        QVERIFY(QFileInfo::exists(other.fileName())); // not ours
        // A zero budget removes every thumbnail but still leaves the foreign file.
        cache.trim(0);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList {QStringLiteral("notes.txt")});
    }

    void fitting_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("fitted");

        // The scale is 176/3840, and the height 1080*176/3840 = 49.5 comes out as 49.
        QTest::newRow("wide") << QSize(3840, 1080) << QSize(176, 49);
        // The width 500*110/2000 = 27.5 comes out as 27.
        QTest::newRow("tall") << QSize(500, 2000) << QSize(27, 110);
        // Images already inside the box are not enlarged.
        QTest::newRow("small stays small") << QSize(40, 30) << QSize(40, 30);
        // The height 1*176/10000 would round to 0 but stays at 1 pixel.
        QTest::newRow("one pixel high") << QSize(10000, 1) << QSize(176, 1);
    }

    void fitting()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, fitted);
        QImage image(source, QImage::Format_RGB32);
        image.fill(Qt::gray);
        QCOMPARE(ThumbnailCache::fitInto(image, QSize(176, 110)).size(), fitted);
    }
};

// QImage and QColor need no display here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestThumbnailCache)
#include "test_thumbnail_cache.moc"
