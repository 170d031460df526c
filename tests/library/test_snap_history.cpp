/*
 * Tests the snap history listing and the reading of the index file. snapHistory merges index
 * entries with this run's recent snaps into one list, newest first. It resolves each entry's file
 * inside the history folder and parses stored dates, keeping odd entries instead of dropping them.
 * The kind-name helpers are checked to round-trip. readIndexFile is checked to report problems
 * through its message argument and to leave the folder and the file untouched, whatever sits at
 * index.json.
 */
#include "library/snap_history.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <sys/stat.h>
#include <unistd.h>

using namespace velkin;

Q_DECLARE_METATYPE(velkin::Snap::Kind)

namespace {

// The file name is the id plus ".png", so the expected paths below are the folder, a slash, the id
// and ".png".
IndexEntry entry(const QString &id, const QString &createdAt, const QString &kind = QStringLiteral("area"),
    std::optional<QString> text = std::nullopt)
{
    return IndexEntry {id, id + QStringLiteral(".png"), createdAt, kind, text};
}

// A snap of kind window with a small red image. An empty text leaves ocrText unset rather than
// setting it to an empty string.
Snap recentSnap(const QString &id, const QDateTime &createdAt, const QString &text = {})
{
    Snap snap;
    snap.id = QUuid::fromString(id);
    snap.createdAt = createdAt;
    snap.image = QImage(8, 6, QImage::Format_RGB32);
    snap.image.fill(Qt::red);
    snap.kind = Snap::Kind::window;
    if (!text.isEmpty())
        snap.ocrText = text;
    return snap;
}

// These ids differ only in their last digit, and are valid UUIDs for QUuid::fromString in
// recentSnap.
const QString idA = QStringLiteral("AAAAAAAA-0000-4000-8000-000000000001");
const QString idB = QStringLiteral("AAAAAAAA-0000-4000-8000-000000000002");
const QString idC = QStringLiteral("AAAAAAAA-0000-4000-8000-000000000003");
const QString idD = QStringLiteral("AAAAAAAA-0000-4000-8000-000000000004");

// Item ids in list order, for comparing the order in one step.
QStringList ids(const QList<HistoryItem> &items)
{
    QStringList out;
    for (const HistoryItem &item : items)
        out.append(item.id);
    return out;
}

} // namespace

class TestSnapHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newestFirstWithThisRunsSnaps()
    {
        // C is both in the index and in the recent list. D is only in the recent list. A and B are
        // only in the index.
        const QList<IndexEntry> index {
            entry(idA, "2026-12-01T10:00:00.000Z"),
            entry(idB, "2026-12-03T10:00:00.000Z", "window", QStringLiteral("kept text")),
            // Kept this run: also in the recent list, whose image is used.
            entry(idC, "2026-12-13T09:00:00.000Z"),
        };
        const QDateTime later(QDate(2026, 12, 13), QTime(9, 30), QTimeZone::utc());
        const QList<Snap> recent {
            recentSnap(idD, later, QStringLiteral("not kept")),
            recentSnap(idC, QDateTime(QDate(2026, 12, 13), QTime(9, 0), QTimeZone::utc()), QStringLiteral("late")),
        };
        const QList<HistoryItem> items = snapHistory(index, QStringLiteral("/h"), recent);
        // D is the newest, at 09:30, then C at 09:00, then B and A. C appears once, not twice.
        QCOMPARE(ids(items), (QStringList {idD, idC, idB, idA}));

        // A snap that is only recent was never written out, so it has no file path.
        QVERIFY(!items[0].kept);
        QVERIFY(items[0].filePath.isEmpty());
        QCOMPARE(items[0].text, QStringLiteral("not kept"));
        // The stored date of a recent snap is formatted from its QDateTime in the index's form,
        // with milliseconds and a Z.
        QCOMPARE(items[0].storedDate, QStringLiteral("2026-12-13T09:30:00.000Z"));
        QVERIFY(items[1].kept);
        // The entry's file name is joined onto the folder passed in, here "/h".
        QCOMPARE(items[1].filePath, "/h/" + idC + ".png");
        // The kept snap takes its image from the recent list.
        QVERIFY(!items[1].image.isNull());
        QCOMPARE(items[1].text, QStringLiteral("late")); // recognised after the entry was written
        QCOMPARE(items[2].text, QStringLiteral("kept text"));
        QCOMPARE(items[2].kind, QStringLiteral("window"));
        // A snap known only from the index has no image; listing does not load files.
        QVERIFY(items[3].image.isNull());
    }

    void oddEntriesAreListedAsTheyAre_data()
    {
        QTest::addColumn<IndexEntry>("odd");
        QTest::addColumn<QString>("filePath"); // empty: no file to read
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("dateKnown");

        // An unknown kind is kept as stored and displayed unchanged.
        QTest::newRow("unknown kind") << entry(idA, "2026-12-02T10:00:00.000Z", "panorama") << "/h/" + idA + ".png"
                                      << "panorama" << true;
        // An unreadable date leaves createdAt invalid, so the entry sorts last, but the raw text
        // is kept in storedDate.
        QTest::newRow("unreadable date") << entry(idA, "yesterday", "area") << "/h/" + idA + ".png"
                                         << "Area" << false;
        QTest::newRow("date without fraction") << entry(idA, "2026-12-02T10:00:00Z", "area") << "/h/" + idA + ".png"
                                               << "Area" << true;
        // A file name that would lead out of the folder gets no path, but the entry is still
        // listed.
        QTest::newRow("file leading out of the folder")
            << IndexEntry {idA, "../../etc/passwd", "2026-12-02T10:00:00.000Z", "area", {}} << QString() << "Area"
            << true;
        QTest::newRow("file that is the folder")
            << IndexEntry {idA, "..", "2026-12-02T10:00:00.000Z", "area", {}} << QString() << "Area" << true;
        QTest::newRow("empty file name") << IndexEntry {idA, "", "2026-12-02T10:00:00.000Z", "area", {}} << QString()
                                         << "Area" << true;
        // An id that is not a UUID is still listed, with its path.
        QTest::newRow("id that is no UUID")
            << IndexEntry {"my snap", "my snap.png", "2026-12-02T10:00:00.000Z", "area", {}} << "/h/my snap.png"
            << "Area" << true;
    }

    void oddEntriesAreListedAsTheyAre()
    {
        QFETCH(IndexEntry, odd);
        QFETCH(QString, filePath);
        QFETCH(QString, kind);
        QFETCH(bool, dateKnown);
        const QList<IndexEntry> index {
            entry(idB, "2026-12-01T10:00:00.000Z"), odd, entry(idC, "2026-12-03T10:00:00.000Z")};
        // Called without a recent list; only index entries are listed.
        const QList<HistoryItem> items = snapHistory(index, QStringLiteral("/h"));
        QCOMPARE(items.size(), 3);
        // Known dates newest first; an unknown one last.
        const HistoryItem &listed = dateKnown ? items[1] : items[2];
        QCOMPARE(listed.id, odd.id);
        QCOMPARE(listed.filePath, filePath);
        QCOMPARE(kindDisplayText(listed.kind), kind);
        QCOMPARE(listed.createdAt.isValid(), dateKnown);
        // storedDate is always the raw index text, whether or not it parsed.
        QCOMPARE(listed.storedDate, odd.createdAt);
    }

    // The kind's stored name is part of the index file's format.
    void kindsKeepTheirStoredNames_data()
    {
        QTest::addColumn<Snap::Kind>("kind");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("title");
        QTest::newRow("area") << Snap::Kind::area << "area"
                              << "Area";
        QTest::newRow("window") << Snap::Kind::window << "window"
                                << "Window";
        QTest::newRow("full screen") << Snap::Kind::fullScreen << "fullScreen"
                                     << "Full screen";
    }

    void kindsKeepTheirStoredNames()
    {
        QFETCH(Snap::Kind, kind);
        QFETCH(QString, stored);
        QFETCH(QString, title);
        // Each kind round-trips through its stored name.
        QCOMPARE(kindRawValue(kind), stored);
        QCOMPARE(kindFromRawValue(stored), std::optional<Snap::Kind>(kind));
        QCOMPARE(kindDisplayText(stored), title);
        // Another spelling is not the kind: it is listed as it stands.
        QCOMPARE(kindFromRawValue(title), std::nullopt);
        // Matching of names is case-sensitive, so the upper-cased name is not recognised and is
        // shown as it stands.
        QCOMPARE(kindDisplayText(stored.toUpper()), stored.toUpper());
    }

    void storedDates_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDateTime>("moment"); // invalid: unknown

        const auto utc = [](int y, int mo, int d, int h, int mi, int s, int ms) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
        };
        // Milliseconds from the stored text are kept.
        QTest::newRow("as written") << "2026-12-13T09:18:07.250Z" << utc(2026, 12, 13, 9, 18, 7, 250);
        QTest::newRow("leap day") << "2024-02-29T23:59:59.999Z" << utc(2024, 2, 29, 23, 59, 59, 999);
        // A moment before the epoch has a negative msecs value and must still parse.
        QTest::newRow("before 1970") << "1969-07-20T20:17:40.000Z" << utc(1969, 7, 20, 20, 17, 40, 0);
        // Dates and hours that do not exist make createdAt invalid rather than rolling over.
        QTest::newRow("no such day") << "2026-02-30T10:00:00.000Z" << QDateTime();
        QTest::newRow("no such hour") << "2026-02-03T24:30:00.000Z" << QDateTime();
        // An offset is honoured: 10:18 at +01:00 is 09:18 UTC.
        QTest::newRow("offset instead of Z") << "2026-12-13T10:18:07.250+01:00" << utc(2026, 12, 13, 9, 18, 7, 250);
        // Without a fraction, the milliseconds are 0.
        QTest::newRow("no fraction") << "2026-12-13T09:18:07Z" << utc(2026, 12, 13, 9, 18, 7, 0);
        QTest::newRow("letters for digits") << "2026-1x-13T09:18:07.250Z" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
    }

    void storedDates()
    {
        QFETCH(QString, stored);
        QFETCH(QDateTime, moment);
        const QList<HistoryItem> items = snapHistory({entry(idA, stored)}, QStringLiteral("/h"));
        // Validity is compared first, then msecs since the epoch, so the time zone attached to
        // each QDateTime does not matter.
        QCOMPARE(items.first().createdAt.isValid(), moment.isValid());
        if (moment.isValid())
            QCOMPARE(items.first().createdAt.toMSecsSinceEpoch(), moment.toMSecsSinceEpoch());
    }

    // The index is read, never written or moved, whatever it holds.
    void readingTheIndexChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("contents"); // written as index.json
        QTest::addColumn<QString>("special"); // or something else in its place
        QTest::addColumn<int>("entries"); // -1: no index
        QTest::addColumn<bool>("problem");

        // Two well-formed entries, one of them with OCR text.
        const QByteArray two = R"([
  {"created_at" : "2026-12-01T10:00:00.000Z", "file" : "a.png", "id" : "a", "kind" : "area"},
  {"created_at" : "2026-12-02T10:00:00.000Z", "file" : "b.png", "id" : "b", "kind" : "window", "ocr_text" : "x"}
])";
        QTest::newRow("good") << two << QString() << 2 << false;
        // A missing index is not a problem: the read returns no list and leaves the message empty.
        QTest::newRow("no index") << QByteArray() << QStringLiteral("none") << -1 << false;
        // Unparsable content still gives a list, an empty one, together with a message.
        QTest::newRow("not JSON") << QByteArray("{{{") << QString() << 0 << true;
        // One entry without a kind rejects the whole file, not just that entry.
        QTest::newRow("entry without kind")
            << QByteArray(R"([{"created_at":"x","file":"a.png","id":"a"}])") << QString() << 0 << true;
        QTest::newRow("a folder in its place") << QByteArray() << QStringLiteral("folder") << 0 << true;
        // Opening a FIFO for reading waits for a writer, so this row only finishes if
        // readIndexFile declines it without reading from it.
        QTest::newRow("a FIFO in its place") << QByteArray() << QStringLiteral("fifo") << 0 << true;
        // A symlink is refused even though its target holds a valid empty list.
        QTest::newRow("a link in its place") << QByteArray() << QStringLiteral("link") << 0 << true;
        // Root ignores file permissions, so the unreadable-file row is only added for other users.
        if (geteuid() != 0)
            QTest::newRow("no permission") << two << QStringLiteral("mode000") << 0 << true;
    }

    void readingTheIndexChangesNothing()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, special);
        QFETCH(int, entries);
        QFETCH(bool, problem);
        QTemporaryDir dir;
        const QString index = dir.filePath(QStringLiteral("index.json"));
        if (special == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(index));
        } else if (special == QLatin1String("fifo")) {
            QCOMPARE(mkfifo(QFile::encodeName(index).constData(), 0600), 0);
        } else if (special == QLatin1String("link")) {
            QFile target(dir.filePath(QStringLiteral("elsewhere.json")));
            QVERIFY(target.open(QIODevice::WriteOnly));
            target.write("[]");
            target.close();
            QVERIFY(QFile::link(target.fileName(), index));
        } else if (special != QLatin1String("none")) {
            QFile file(index);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
            file.close();
            // Clears every permission bit after the contents have been written.
            if (special == QLatin1String("mode000"))
                QVERIFY(QFile::setPermissions(index, {}));
        }
        // QDir::System makes FIFOs and links appear in the listing, so any added, removed or
        // replaced entry shows up in the comparison.
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        const QDateTime modifiedBefore = QFileInfo(index).lastModified();

        QString why;
        const auto read = readIndexFile(dir.path(), &why);
        // Only a missing index gives no list. Anything found at that path gives a list, possibly
        // an empty one.
        QCOMPARE(read.has_value(), entries >= 0);
        if (read)
            QCOMPARE(read->size(), entries);
        QCOMPARE(!why.isEmpty(), problem);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before);
        QCOMPARE(QFileInfo(index).lastModified(), modifiedBefore);
        // For rows with a plain file, the bytes must also be exactly as they were written.
        if (special.isEmpty()) {
            QFile file(index);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), contents);
        }
    }
};

QTEST_GUILESS_MAIN(TestSnapHistory)
#include "test_snap_history.moc"
