/*
 * Tests the snap store and the parts it is built from: index JSON encoding and decoding, the
 * in-memory kept entries, the background index writer, PNG output, and how recognised text reaches
 * the list, the index and the editors. Each test starts from the empty temporary folder and fresh
 * settings file that init prepares, and builds its store through makeStore. A store can take a
 * fake recogniser, a lower index cap, or a replacement for the index reader or writer. Several
 * tests hold a reader, writer or recogniser on a semaphore, so what is handed in meanwhile is
 * known, and open it in a scope guard so a failed check never leaves a thread blocked. Disk
 * failures are made real with a per-process file size limit, a read-only or immutable folder, or a
 * plain file where a folder should be.
 */
#include "app/recognition_wiring.h"
#include "fakes/fake_editor_handoff.h"
#include "fakes/fake_text_recognizer.h"
#include "fakes/recording_log_sink.h"
#include "library/png_encoder.h"
#include "library/snap_index.h"
#include "library/snap_store.h"
#include "support/atomic_file.h"
#include "support/background_tasks.h"
#include "support/regular_file_read.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimeZone>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace velkin;

namespace {

// Builds a solid-colour snap with a fresh id and the current UTC time. A single colour compresses
// far below its raw size, which the file size limit tests rely on when only the picture must fit.
Snap makeSnap(int width = 40, int height = 30, double scale = 1.0, Snap::Kind kind = Snap::Kind::area)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(10, 120, 200));
    Snap snap;
    snap.id = QUuid::createUuid();
    snap.createdAt = QDateTime::currentDateTimeUtc();
    snap.image = image;
    snap.scale = scale;
    snap.kind = kind;
    return snap;
}

// Returns an empty array when the file cannot be opened, so a missing file compares equal to empty
// bytes.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Parent folders are made first, since after init not even the data folder exists.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Holds every recognition until the test lets them go, like a slow worker.
class HeldTextRecognizer : public TextRecognizer
{
public:
    // Counts each image that is not 8-bit grey, then blocks until a permit is released. The
    // semaphore starts with none, so every call waits for releaseAll.
    std::optional<QString> recognizeText(const QImage &image) const override
    {
        if (image.format() != QImage::Format_Grayscale8)
            ++m_colourImages;
        m_release.acquire();
        return QStringLiteral("held");
    }
    // Lets `count` waiting or later recognitions through, one permit each.
    void releaseAll(int count) { m_release.release(count); }
    int colourImages() const { return m_colourImages; }

private:
    // Mutable because recognizeText is const; the counter is atomic because recognitions run on
    // background threads.
    mutable QSemaphore m_release;
    mutable std::atomic<int> m_colourImages = 0;
};

// Random pixels: a PNG that does not compress below the image's size.
Snap makeNoisySnap(int side)
{
    Snap snap = makeSnap(side, side);
    // A fixed seed gives the same pixels on every run, so the PNG size is the same each time.
    quint32 state = 12345;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            state = state * 1664525u + 1013904223u;
            // The shift keeps the state's upper 24 bits as the colour, and the alpha byte is
            // forced fully opaque.
            snap.image.setPixel(x, y, 0xff000000u | (state >> 8));
        }
    }
    return snap;
}

// Files this process writes may not grow past `bytes` while it is alive: a
// write past it fails as on a full disk (EFBIG instead of ENOSPC).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_before);
        // By default a write past the limit raises SIGXFSZ, which ends the process. With the
        // signal ignored, the write fails with EFBIG instead. The old handler is kept for the
        // destructor.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit changes. Keeping the hard maximum lets the destructor raise the soft
        // limit back without privileges.
        const rlimit limit {bytes, m_before.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit is restored before the handler, so once the default action is back, writes are
        // no longer capped.
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_before {};
    void (*m_handler)(int) = nullptr;
};

// A folder nobody may write into while this lives: permission bits, and for
// root (whom they do not stop) the file system's immutable flag.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &path)
        : m_path(QFile::encodeName(path))
    {
        QDir().mkpath(path);
        ::chmod(m_path.constData(), 0555);
        // For ordinary users the bits alone are enough, and creating a file in the folder fails
        // with EACCES.
        m_reason = qt_error_string(EACCES);
        // Root is not stopped by permission bits, so the immutable flag is set too; creating a
        // file then fails with EPERM. works() is false only when root cannot set that flag.
        if (geteuid() == 0) {
            m_works = setImmutable(true);
            m_reason = qt_error_string(EPERM);
        }
    }
    ~ReadOnlyFolder()
    {
        // The flag is cleared before the bits are restored, because chmod on an immutable folder
        // fails. It is only cleared when setting it worked.
        if (m_works && geteuid() == 0)
            setImmutable(false);
        ::chmod(m_path.constData(), 0755);
    }
    bool works() const { return m_works; }
    // What the system says to a file created in it.
    QString reason() const { return m_reason; }

private:
    // Reads the folder's flags and writes them back with only the immutable bit changed. Returns
    // true only if both ioctls succeed, and closes the descriptor either way.
    bool setImmutable(bool on)
    {
        const int fd = ::open(m_path.constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }

    QByteArray m_path;
    bool m_works = true;
    QString m_reason;
};

// Builds the index entry the store is expected to write for a snap: upper-case id, that id plus
// .png as the file, the UTC date string, the kind's raw value, and the snap's current text.
IndexEntry entryFor(const Snap &snap)
{
    const QString id = uuidString(snap.id);
    return IndexEntry {
        id, id + QStringLiteral(".png"), indexDateString(snap.createdAt), kindRawValue(snap.kind), snap.ocrText};
}

// What sits at a path, without following a link there.
QString fileTypeAt(const QString &path)
{
    struct stat info
    {
    };
    // lstat reports a link itself rather than what it points to, so a link moved aside is told
    // apart from its target. A path with nothing there gives "none".
    if (lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("none");
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("link");
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("folder");
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("fifo");
    return S_ISREG(info.st_mode) ? QStringLiteral("file") : QStringLiteral("other");
}

} // namespace

class TestSnapStore : public QObject
{
    Q_OBJECT

private:
    // One temporary folder for the whole run. init empties and recreates it before each test, so
    // nothing written by one test is seen by the next.
    QTemporaryDir m_dir;
    // Recreated per test on a settings file inside the temporary folder, so keepOriginals starts
    // unset each time.
    std::unique_ptr<QSettings> m_settings;
    // Records the text updates the wiring hands to editors; reset in init.
    FakeEditorHandoff m_editors;

    // Where the store keeps its history unless a test passes another folder.
    QString snapsFolder() const { return m_dir.filePath(QStringLiteral("data/VelkinSnap/snaps")); }
    QString indexPath() const { return snapsFolder() + QStringLiteral("/index.json"); }

    // Small enough to write a file past it in a test.
    static constexpr qint64 smallIndexCap = 64 * 1024;

    // An empty folder argument means the default snaps folder. The reader and writer functions are
    // passed on as given, empty or not.
    std::unique_ptr<SnapStore> makeStore(const TextRecognizer *recognizer = nullptr, QString folder = {},
        qint64 indexCap = SnapStore::maximumIndexFileSize, SnapIndexWriter::FileWriter writeIndexFile = {},
        std::function<RegularFileRead(const QString &, qint64)> readIndexFile = {})
    {
        SnapStore::Dependencies dependencies {m_settings.get(), folder.isEmpty() ? snapsFolder() : folder};
        // The cap is applied both when the index is read back and when it is written; tests lower
        // it to smallIndexCap.
        dependencies.maximumIndexFileSize = indexCap;
        dependencies.writeIndexFile = std::move(writeIndexFile);
        dependencies.readIndexFile = std::move(readIndexFile);
        auto store = std::make_unique<SnapStore>(std::move(dependencies));
        // Connects the recogniser, the store and the fake editors. Tests with no recogniser feed
        // text only through applyRecognizedText.
        wireRecognition(recognizer, store.get(), &m_editors);
        return store;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // The folder is emptied and made again, so each test starts with no data folder, no index
        // and no settings file.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        m_settings = std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("settings.conf")), QSettings::IniFormat);
        m_editors = FakeEditorHandoff();
    }

    void cleanup()
    {
        // Background writes and recognitions must end before the next init deletes the folder they
        // write into; processEvents then runs whatever they left queued.
        waitForBackgroundTasks();
        QCoreApplication::processEvents();
    }

    // Pins the exact bytes: keys in alphabetical order, two-space indentation, " : " between key
    // and value, no newline after the closing bracket, and no ocr_text key when the text is
    // absent.
    void indexEncoding_data()
    {
        QTest::addColumn<QList<IndexEntry>>("entries");
        QTest::addColumn<QByteArray>("expected");

        const IndexEntry plain {QStringLiteral("0F8C1D2E-3A4B-4C5D-8E9F-0A1B2C3D4E5F"),
            QStringLiteral("0F8C1D2E-3A4B-4C5D-8E9F-0A1B2C3D4E5F.png"), QStringLiteral("2026-03-01T09:05:07.042Z"),
            QStringLiteral("fullScreen"), std::nullopt};
        QTest::newRow("one entry, no text")
            << QList<IndexEntry> {plain}
            << QByteArray("[\n"
                          "  {\n"
                          "    \"created_at\" : \"2026-03-01T09:05:07.042Z\",\n"
                          "    \"file\" : \"0F8C1D2E-3A4B-4C5D-8E9F-0A1B2C3D4E5F.png\",\n"
                          "    \"id\" : \"0F8C1D2E-3A4B-4C5D-8E9F-0A1B2C3D4E5F\",\n"
                          "    \"kind\" : \"fullScreen\"\n"
                          "  }\n"
                          "]");

        IndexEntry withText = plain;
        withText.kind = QStringLiteral("area");
        // Covers a slash, quotes, a backslash, a newline, a tab, non-ASCII text and a control
        // character.
        withText.ocrText = QStringLiteral("a/b \"c\"\\d\nline two\tgr\u00fc\u00df\u2014\x01");
        QTest::newRow("text with escapes, two entries")
            << QList<IndexEntry> {plain, withText}
            << QByteArray(
                   "[\n"
                   "  {\n"
                   "    \"created_at\" : \"2026-03-01T09:05:07.042Z\",\n"
                   "    \"file\" : \"0F8C1D2E-3A4B-4C5D-8E9F-0A1B2C3D4E5F.png\",\n"
                   "    \"id\" : \"0F8C1D2E-3A4B-4C5D-8E9F-0A1B2C3D4E5F\",\n"
                   "    \"kind\" : \"fullScreen\"\n"
                   "  },\n"
                   "  {\n"
                   "    \"created_at\" : \"2026-03-01T09:05:07.042Z\",\n"
                   "    \"file\" : \"0F8C1D2E-3A4B-4C5D-8E9F-0A1B2C3D4E5F.png\",\n"
                   "    \"id\" : \"0F8C1D2E-3A4B-4C5D-8E9F-0A1B2C3D4E5F\",\n"
                   "    \"kind\" : \"area\",\n"
                   "    \"ocr_text\" : \"a\\/b \\\"c\\\"\\\\d\\nline two\\tgr\xc3\xbc\xc3\x9f\xe2\x80\x94\\u0001\"\n"
                   "  }\n"
                   "]");
    }

    void indexEncoding()
    {
        QFETCH(QList<IndexEntry>, entries);
        QFETCH(QByteArray, expected);
        const QByteArray encoded = encodeIndex(entries);
        // The encoding must also decode back to the same entries, so the format round-trips.
        QCOMPARE(encoded, expected);
        // What we write, we read back unchanged.
        QCOMPARE(decodeIndex(encoded), std::optional<QList<IndexEntry>>(entries));
    }

    // Reading accepts any layout, unknown keys, plain slashes and a null ocr_text. It rejects
    // anything but an array of objects whose id, file, created_at and kind are strings, with
    // ocr_text absent, null or a string. One bad element rejects the whole file, and so does empty
    // input.
    void indexDecoding_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("count");

        QTest::newRow("compact, plain slashes, extra key")
            << QByteArray(R"([{"id":"A","file":"A.png","created_at":"x","kind":"area","extra":1,"ocr_text":"p/q"}])")
            << true << 1;
        QTest::newRow("ocr_text null") << QByteArray(
            R"([{"id":"A","file":"A.png","created_at":"x","kind":"k","ocr_text":null}])")
                                       << true << 1;
        QTest::newRow("empty array") << QByteArray("[ ]") << true << 0;
        QTest::newRow("not json") << QByteArray("{{nope") << false << 0;
        QTest::newRow("object, not array") << QByteArray(R"({"id":"A"})") << false << 0;
        QTest::newRow("element not an object") << QByteArray(R"([1])") << false << 0;
        QTest::newRow("missing kind") << QByteArray(R"([{"id":"A","file":"A.png","created_at":"x"}])") << false << 0;
        QTest::newRow("id not a string") << QByteArray(R"([{"id":7,"file":"A.png","created_at":"x","kind":"area"}])")
                                         << false << 0;
        QTest::newRow("ocr_text a number")
            << QByteArray(R"([{"id":"A","file":"A.png","created_at":"x","kind":"area","ocr_text":3}])") << false << 0;
        QTest::newRow("one bad element spoils all")
            << QByteArray(R"([{"id":"A","file":"A.png","created_at":"x","kind":"area"},{"id":"B"}])") << false << 0;
        QTest::newRow("empty file") << QByteArray() << false << 0;
    }

    void indexDecoding()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, accepted);
        QFETCH(int, count);
        const auto decoded = decodeIndex(data);
        QCOMPARE(decoded.has_value(), accepted);
        if (decoded)
            QCOMPARE(decoded->size(), count);
    }

    void loneSurrogatesSurviveARewrite_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("lone high") << QByteArray("a\\ud800b") << QByteArray("a\\ud800b");
        QTest::newRow("lone low at the end") << QByteArray("a\\udfff") << QByteArray("a\\udfff");
        QTest::newRow("two highs") << QByteArray("\\ud83d\\ud83d") << QByteArray("\\ud83d\\ud83d");
        QTest::newRow("a pair is UTF-8") << QByteArray("\\ud83d\\ude00") << QByteArray("\xf0\x9f\x98\x80");
    }

    // Text that is not valid Unicode comes back exactly as it was read,
    // escaped, instead of being replaced on the next write.
    void loneSurrogatesSurviveARewrite()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, written);
        const QByteArray file
            = "[{\"id\":\"A\",\"file\":\"A.png\",\"created_at\":\"x\",\"kind\":\"area\",\"ocr_text\":\"" + text
            + "\"}]";
        const auto first = decodeIndex(file);
        QVERIFY(first);
        const QByteArray encoded = encodeIndex(*first);
        QVERIFY2(encoded.contains("\"ocr_text\" : \"" + written + "\""), encoded.constData());
        // A second decode must give the same entries, so the escapes survive both directions.
        QCOMPARE(decodeIndex(encoded), first);
    }

    void indexDateIsUtcWithMilliseconds()
    {
        const QDateTime local(QDate(2026, 7, 4), QTime(23, 30, 5, 7), QTimeZone(QByteArray("Europe/Berlin")));
        // Berlin is two hours ahead of UTC in summer, so 23:30:05.007 local time is written as
        // 21:30:05.007Z, with the milliseconds padded to three digits.
        QCOMPARE(indexDateString(local), QStringLiteral("2026-07-04T21:30:05.007Z"));
        // uuidString drops the braces and upper-cases the hex digits.
        QCOMPARE(uuidString(QUuid(QStringLiteral("{0f8c1d2e-3a4b-4c5d-8e9f-0a1b2c3d4e5f}"))),
            QStringLiteral("0F8C1D2E-3A4B-4C5D-8E9F-0A1B2C3D4E5F"));
    }

    void keptEntriesWriteTheSameBytes_data()
    {
        QTest::addColumn<QByteArray>("file");
        // C's text is empty rather than absent; the kept form must keep the two apart just as
        // decoding does.
        const QList<IndexEntry> entries {
            {QStringLiteral("A"), QStringLiteral("A.png"), QStringLiteral("2020-01-01T00:00:00.000Z"),
                QStringLiteral("area"), std::nullopt},
            {QStringLiteral("B"), QStringLiteral("B.png"), QStringLiteral("2020-01-02T00:00:00.000Z"),
                QStringLiteral("window"), QStringLiteral("line one\nline/two \"q\" gr\u00fc\u00df \U0001F600 \x01")},
            {QStringLiteral("C"), QStringLiteral("C.png"), QStringLiteral("2020-01-03T00:00:00.000Z"),
                QStringLiteral("fullScreen"), QString()},
        };
        QTest::newRow("as this program writes it") << encodeIndex(entries);
        QTest::newRow("empty, as written") << QByteArray("[\n]");
        QTest::newRow("empty, other spacing") << QByteArray(" [ ] ");
        QTest::newRow("compact, plain slashes, extra keys")
            << QByteArray(R"([{"kind":"area","id":"A","file":"A.png","created_at":"x","extra":{"n":[1,2]}},)"
                          R"({"id":"B","file":"B/b.png","created_at":"y","kind":"k","ocr_text":"p/q\u0041"}])");
        QTest::newRow("a lone surrogate") << QByteArray(
            "[{\"id\":\"A\",\"file\":\"A.png\",\"created_at\":\"x\",\"kind\":\"area\",\"ocr_text\":\"a\\ud800\"}]");
        QByteArray reordered = encodeIndex(entries);
        // One space after the created_at key makes the file one byte off the written form; it must
        // still write back exactly the written form.
        reordered.replace("\"created_at\"", "\"created_at\" ");
        QTest::newRow("written form but one space more") << reordered;
    }

    // Whatever valid form a file was read in, the entries kept in memory
    // write exactly what encoding the decoded entries writes, also after
    // entries were appended and changed.
    void keptEntriesWriteTheSameBytes()
    {
        QFETCH(QByteArray, file);
        // decodeIndex is the reference. SnapIndexEntries must match it entry by entry, write the
        // same bytes, and report a size equal to that encoding's length.
        const std::optional<QList<IndexEntry>> decoded = decodeIndex(file);
        QVERIFY(decoded);
        std::optional<SnapIndexEntries> kept = SnapIndexEntries::fromFile(file);
        QVERIFY(kept);
        QList<IndexEntry> expected = *decoded;
        QCOMPARE(kept->size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i)
            QCOMPARE(kept->at(i), expected.at(i));
        QCOMPARE(kept->toFile(), encodeIndex(expected));
        QCOMPARE(kept->fileSize(), encodeIndex(expected).size());

        const IndexEntry added {QStringLiteral("N"), QStringLiteral("N.png"),
            QStringLiteral("2026-01-01T00:00:00.000Z"), QStringLiteral("area"), std::nullopt};
        // The same entry is appended twice, so indexOf below must return the first of two equal
        // ids.
        kept->append(added);
        expected.append(added);
        kept->append(added);
        expected.append(added);
        // A changed entry between ones read from the file, and the last.
        for (const qsizetype i : {expected.size() / 2, expected.size() - 1}) {
            // With three entries read and two appended, i is 2 and then 4. For an empty file it is
            // 1 both times, so the last entry is changed twice.
            expected[i].ocrText = QStringLiteral("changed \u2014 %1").arg(i);
            kept->replace(i, expected.at(i));
        }
        QCOMPARE(kept->toFile(), encodeIndex(expected));
        QCOMPARE(kept->fileSize(), encodeIndex(expected).size());
        // The first of the two N entries sits two before the end; an id that is not there gives
        // -1.
        QCOMPARE(kept->indexOf(QStringLiteral("N")), expected.size() - 2);
        QCOMPARE(kept->indexOf(QStringLiteral("missing")), -1);
    }

    void indexWriterKeepsTheNewestState_data()
    {
        QTest::addColumn<int>("burst"); // snaps kept while the first write is in flight
        QTest::addColumn<bool>("firstWriteFails");
        QTest::addColumn<bool>("textWhileWriting"); // for the first snap
        QTest::addColumn<bool>("quitWhileWriting");
        // writes is the total number of writer calls: the held one, plus one more carrying
        // everything handed in while it was held. A burst of six still adds only one.
        QTest::addColumn<int>("writes");
        QTest::newRow("one snap") << 0 << false << false << false << 1;
        QTest::newRow("a burst while a write is in flight") << 6 << false << false << false << 2;
        QTest::newRow("a failed write, then a good one") << 2 << true << false << false << 2;
        QTest::newRow("text while a write is in flight") << 0 << false << true << false << 2;
        QTest::newRow("quitting with writes pending") << 4 << false << true << true << 2;
    }

    // Every write is held until the test lets it go, so what is handed in
    // meanwhile is known; the file's bytes are checked whole.
    void indexWriterKeepsTheNewestState()
    {
        QFETCH(int, burst);
        QFETCH(bool, firstWriteFails);
        QFETCH(bool, textWhileWriting);
        QFETCH(bool, quitWhileWriting);
        QFETCH(int, writes);

        const IndexEntry earlier {QStringLiteral("OLD"), QStringLiteral("OLD.png"),
            QStringLiteral("2020-01-01T00:00:00.000Z"), QStringLiteral("area"), QStringLiteral("kept")};
        writeFile(indexPath(), encodeIndex({earlier}));
        // Shared with the writer lambda, which holds its own copy of the pointer for as long as
        // the store keeps the lambda.
        struct Gate
        {
            QSemaphore open;
            std::atomic<int> calls = 0;
            std::atomic<bool> failFirst = false;
        };
        auto gate = std::make_shared<Gate>();
        gate->failFirst = firstWriteFails;
        RecordingLogSink log;
        auto store = makeStore(nullptr, {}, SnapStore::maximumIndexFileSize,
            [gate](const QString &path, const QList<QByteArrayView> &parts) -> std::optional<QString> {
                // Calls are counted before blocking, so the test sees a write start without
                // letting it finish.
                const int call = gate->calls++;
                gate->open.acquire();
                // Only the first call can fail, and only after it gets a permit, so the failure
                // arrives when the test opens the gate.
                if (call == 0 && gate->failFirst)
                    return QStringLiteral("No space left on device");
                return writeFileAtomically(path, parts);
            });
        // Whatever fails below, no write is left waiting.
        auto openGate = qScopeGuard([gate] { gate->open.release(1000); });
        store->setKeepOriginals(true);

        QList<Snap> snaps {makeSnap()};
        store->add(snaps.first());
        // Waits until the first write has reached the writer and is held there. Everything after
        // this is handed in while that write is in flight.
        QTRY_COMPARE(gate->calls.load(), 1);
        for (int i = 0; i < burst; ++i) {
            snaps.append(makeSnap());
            store->add(snaps.last());
        }
        // The PNGs are written while the index write is still held; waiting for them means no
        // original is in progress when the file is checked.
        QTRY_VERIFY(std::none_of(
            snaps.cbegin(), snaps.cend(), [&store](const Snap &snap) { return store->isWritingOriginal(snap.id); }));
        if (textWhileWriting) {
            snaps.first().ocrText = QStringLiteral("found while writing");
            store->applyRecognizedText(snaps.first().ocrText, snaps.first().id);
        }
        // Nothing was written yet; the first write still waits.
        QCOMPARE(gate->calls.load(), 1);
        // The held call has not reached writeFileAtomically, so the file still holds only the
        // earlier entry.
        QCOMPARE(readAll(indexPath()), encodeIndex({earlier}));

        // The earlier entry comes first, then each snap in the order added. Text set above is
        // already part of the first snap's expected entry.
        QList<IndexEntry> expected {earlier};
        for (const Snap &snap : std::as_const(snaps))
            expected.append(entryFor(snap));
        if (quitWhileWriting) {
            // The gate opens only once quitting has begun to wait.
            std::thread opener([gate] {
                QThread::msleep(200);
                gate->open.release(1000);
            });
            // finishWriting must wait through the held write and the one queued behind it. The
            // opener releases the gate 200 ms in, well inside the ten-second limit.
            const bool finished = store->finishWriting(10000);
            opener.join();
            QVERIFY(finished);
            QCOMPARE(readAll(indexPath()), encodeIndex(expected));
        } else {
            // 1000 permits open every held and later write at once, more than this test can use.
            gate->open.release(1000);
            QTRY_COMPARE(readAll(indexPath()), encodeIndex(expected));
            QVERIFY(store->finishWriting(10000));
        }
        // For the burst of six: one held call plus one call for all six snaps gives 2. With one
        // snap and nothing handed in meanwhile, only the first call happens.
        QCOMPARE(gate->calls.load(), writes);
        // A failed write is logged once with the writer's message, and the next write still
        // carries every entry, those of the failed one included.
        QCOMPARE(log.lines(),
            firstWriteFails
                ? QStringList {QStringLiteral("VelkinSnap: failed to write snap index: No space left on device")}
                : QStringList());
    }

    // The index is read on a background thread. A snap kept before it has
    // been read waits, and is written after the earlier entries; text for
    // an earlier entry waits too.
    void snapsKeptWhileTheIndexLoadsFollowTheEarlierEntries()
    {
        // E2's id is in the upper-case form uuidString gives, so text applied to that QUuid below
        // must find it once the file has been read.
        const QList<IndexEntry> earlier {
            {QStringLiteral("E1"), QStringLiteral("E1.png"), QStringLiteral("2020-01-01T00:00:00.000Z"),
                QStringLiteral("area"), QStringLiteral("one")},
            {QUuid(QStringLiteral("{0f8c1d2e-3a4b-4c5d-8e9f-0a1b2c3d4e5f}")).toString(QUuid::WithoutBraces).toUpper(),
                QStringLiteral("E2.png"), QStringLiteral("2020-01-02T00:00:00.000Z"), QStringLiteral("window"),
                std::nullopt},
        };
        writeFile(indexPath(), encodeIndex(earlier));
        // The reader blocks on this until the test releases one permit, keeping the index unread
        // while snaps and text arrive. The guard releases it if a check fails first.
        auto release = std::make_shared<QSemaphore>();
        auto openGate = qScopeGuard([release] { release->release(1); });
        auto store = makeStore(
            nullptr, {}, SnapStore::maximumIndexFileSize, {}, [release](const QString &path, qint64 maximumSize) {
                release->acquire();
                return readRegularFile(path, maximumSize);
            });
        QSignalSpy loaded(store.get(), &SnapStore::indexLoaded);
        store->setKeepOriginals(true);
        QList<Snap> snaps {makeSnap(), makeSnap()};
        for (const Snap &snap : std::as_const(snaps))
            store->add(snap);
        QTRY_VERIFY(!store->isWritingOriginal(snaps.first().id) && !store->isWritingOriginal(snaps.last().id));
        snaps.last().ocrText = QStringLiteral("new text");
        store->applyRecognizedText(snaps.last().ocrText, snaps.last().id);
        // Text for E2, which exists only in the unread file. It must be held until the file is
        // read, then applied there.
        store->applyRecognizedText(
            QStringLiteral("late text"), QUuid(QStringLiteral("{0f8c1d2e-3a4b-4c5d-8e9f-0a1b2c3d4e5f}")));
        // A short wait gives background work time to act. Still, nothing may be loaded or written
        // while the reader is held.
        QTest::qWait(50);
        QVERIFY(!store->isIndexLoaded());
        QCOMPARE(loaded.count(), 0);
        QCOMPARE(store->index().size(), 2); // this run's part
        QCOMPARE(readAll(indexPath()), encodeIndex(earlier));

        // Dismissed so the reader gets exactly one permit, the one released here by hand.
        openGate.dismiss();
        release->release(1);
        QTRY_COMPARE(loaded.count(), 1);
        QVERIFY(store->finishWriting(10000));
        // Earlier entries first, with E2 carrying the late text, then this run's snaps in order,
        // the last one with its new text.
        QList<IndexEntry> expected = earlier;
        expected[1].ocrText = QStringLiteral("late text");
        for (const Snap &snap : std::as_const(snaps))
            expected.append(entryFor(snap));
        QCOMPARE(store->index(), expected);
        QCOMPARE(readAll(indexPath()), encodeIndex(expected));
    }

    // An index past what the program used to read at start (128 MiB) is
    // written and read back whole.
    void largeIndexRoundTrips()
    {
        QList<IndexEntry> entries;
        // Each copy of the line is 34 characters, so each entry's text is 952,000 characters.
        const QString text = QStringLiteral("twelve lines of recognised text \u00e9\n").repeated(28000);
        // Adds entries until their text reaches 129 MiB (135,266,304 characters). 142 entries give
        // 135,184,000, so the loop stops at 143. The accented letter and the escaped newline take
        // two bytes each, so the file is larger still.
        for (int i = 0; entries.size() * qint64(text.size()) < (qint64(128) << 20) + (1 << 20); ++i) {
            const QString id = QStringLiteral("ENTRY-%1").arg(i);
            entries.append({id, id + QStringLiteral(".png"), QStringLiteral("2020-01-01T00:00:00.000Z"),
                QStringLiteral("area"), text});
        }
        writeFile(indexPath(), encodeIndex(entries));
        Snap snap = makeSnap();
        {
            // This store is destroyed before the second one reads, so the second starts from the
            // file alone.
            auto store = makeStore();
            store->setKeepOriginals(true);
            store->add(snap);
            QVERIFY(store->finishWriting(60000));
        }
        QVERIFY(QFileInfo(indexPath()).size() > (qint64(128) << 20));
        auto reread = makeStore();
        QVERIFY(reread->waitForIndex(60000));
        const SnapIndexEntries kept = reread->indexEntries();
        QCOMPARE(kept.size(), entries.size() + 1);
        QCOMPARE(kept.at(0), entries.first());
        QCOMPARE(kept.at(kept.size() - 1), entryFor(snap));
        // A successful read moves nothing aside.
        QVERIFY(QDir(snapsFolder()).entryList({QStringLiteral("index.json.unreadable-*")}).isEmpty());
    }

    // What the next start would refuse to read is never written: the file
    // stays as it was, and the log says why.
    void indexPastWhatIsReadBackIsNotWritten()
    {
        // The text is 200 characters under the cap, so the file with this entry fits but adding
        // one more entry passes it; the check below confirms the first part.
        const IndexEntry earlier {QStringLiteral("OLD"), QStringLiteral("OLD.png"),
            QStringLiteral("2020-01-01T00:00:00.000Z"), QStringLiteral("area"),
            QString(smallIndexCap - 200, QLatin1Char('x'))};
        const QByteArray earlierBytes = encodeIndex({earlier});
        QVERIFY(earlierBytes.size() <= smallIndexCap);
        writeFile(indexPath(), earlierBytes);
        RecordingLogSink log;
        // The store's cap is the limit the next read would apply, so a write that would pass it is
        // refused.
        auto store = makeStore(nullptr, {}, smallIndexCap);
        store->setKeepOriginals(true);
        store->add(makeSnap());
        QVERIFY(store->finishWriting(10000));
        QCOMPARE(readAll(indexPath()), earlierBytes);
        QCOMPARE(log.lines().size(), 1);
        // Only the start of the line is fixed; the rest, which states the refused size, is not
        // checked.
        QVERIFY2(log.lines().first().startsWith(QStringLiteral("VelkinSnap: failed to write snap index: it would be ")),
            qPrintable(log.lines().first()));
        // The refused entry still stays in memory with the earlier one.
        QCOMPARE(store->index().size(), 2);
    }

    void recentListKeepsNewestTen()
    {
        auto store = makeStore();
        store->setKeepOriginals(true);
        QList<QUuid> ids;
        for (int i = 0; i < 11; ++i) {
            Snap snap = makeSnap();
            // Prepending keeps ids newest first, the order snaps() uses. Eleven snaps go in; the
            // list keeps the newest ten.
            ids.prepend(snap.id);
            store->add(snap);
        }
        QCOMPARE(store->snaps().size(), 10);
        for (int i = 0; i < 10; ++i)
            QCOMPARE(store->snaps().at(i).id, ids.at(i));
        // The index is never trimmed: the first snap's entry stays.
        QVERIFY(store->finishWriting(10000));
        QCOMPARE(store->index().size(), 11);
        // The index keeps the oldest first, and that snap's PNG still exists even though the snap
        // has left the list.
        QCOMPARE(store->index().first().id, uuidString(ids.last()));
        QVERIFY(QFile::exists(snapsFolder() + QLatin1Char('/') + uuidString(ids.last()) + QStringLiteral(".png")));
    }

    // With keepOriginals unset, a snap still reaches the list and emits one change, but nothing is
    // written and not even the data folder is made.
    void keepOriginalsOffWritesNothing()
    {
        auto store = makeStore();
        QSignalSpy changed(store.get(), &SnapStore::snapsChanged);
        store->add(makeSnap());
        waitForBackgroundTasks();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(store->snaps().size(), 1);
        QVERIFY(store->index().isEmpty());
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("data"))));
    }

    void keptSnapWritesIndexEntryAndPng()
    {
        auto store = makeStore();
        store->setKeepOriginals(true);
        // 2000 × 1000 pixels at scale 2 is 1000 × 500 points, and the kind must be written as
        // window.
        Snap snap = makeSnap(2000, 1000, 2.0, Snap::Kind::window);
        store->add(snap);

        QVERIFY(store->finishWriting(10000));
        const auto decoded = decodeIndex(readAll(indexPath()));
        QVERIFY(decoded);
        QCOMPARE(decoded->size(), 1);
        const IndexEntry &entry = decoded->first();
        QCOMPARE(entry.id, uuidString(snap.id));
        QCOMPARE(entry.file, uuidString(snap.id) + QStringLiteral(".png"));
        QCOMPARE(entry.kind, QStringLiteral("window"));
        QCOMPARE(entry.createdAt, indexDateString(snap.createdAt));
        QVERIFY(!entry.ocrText);
        // The index ends at the closing bracket, with no newline after it.
        QVERIFY(!readAll(indexPath()).endsWith('\n'));

        QImageReader reader(snapsFolder() + QLatin1Char('/') + entry.file);
        QCOMPARE(reader.format(), QByteArray("png"));
        const QImage written = reader.read();
        QCOMPARE(written.size(), QSize(2000, 1000));
        // 144 pixels per inch: 1000 x 500 points.
        QCOMPARE(written.dotsPerMeterX(), 5669);
        QCOMPARE(written.dotsPerMeterY(), 5669);
        // The far corner shows that the whole picture was written.
        QCOMPARE(written.pixelColor(1999, 999), QColor(10, 120, 200));
    }

    void keepOriginalsIsStoredAtOnce()
    {
        {
            auto store = makeStore();
            // A fresh settings file starts with the setting off.
            QVERIFY(!store->keepOriginals());
            QSignalSpy changed(store.get(), &SnapStore::keepOriginalsChanged);
            store->setKeepOriginals(true);
            // One keepOriginalsChanged signal for the change from off to on.
            QCOMPARE(changed.count(), 1);
        }
        QSettings reread(m_dir.filePath(QStringLiteral("settings.conf")), QSettings::IniFormat);
        // The first store is gone by now; both a plain QSettings and a new store read the setting
        // back as on.
        QCOMPARE(reread.value(QStringLiteral("keepOriginals")).toBool(), true);
        QVERIFY(makeStore()->keepOriginals());
    }

    void earlierEntriesStayAndNewOnesFollow()
    {
        // A compact file written by hand is read before anything is added; its entry keeps its
        // text, and the new snap's entry follows it.
        const QByteArray earlier
            = R"([{"id":"OLD","file":"OLD.png","created_at":"2020-01-01T00:00:00.000Z","kind":"area","ocr_text":"kept"}])";
        writeFile(indexPath(), earlier);
        auto store = makeStore();
        QVERIFY(store->waitForIndex(10000));
        QCOMPARE(store->index().size(), 1);
        store->setKeepOriginals(true);
        store->add(makeSnap());
        QVERIFY(store->finishWriting(10000));
        const auto decoded = decodeIndex(readAll(indexPath()));
        QVERIFY(decoded);
        QCOMPARE(decoded->size(), 2);
        QCOMPARE(decoded->at(0).id, QStringLiteral("OLD"));
        QCOMPARE(decoded->at(0).ocrText, std::optional<QString>(QStringLiteral("kept")));
    }

    void unreadableIndexIsMovedAsideBeforeItIsReplaced()
    {
        // A half-written file reads as an empty index and is left alone until the first write. It
        // is then moved aside, bytes intact, under a name starting index.json.unreadable-, and a
        // new index is written.
        const QByteArray damaged = "[{\"id\": \"half-written";
        writeFile(indexPath(), damaged);
        RecordingLogSink log;
        auto store = makeStore();
        QVERIFY(store->waitForIndex(10000));
        QVERIFY(store->index().isEmpty());
        QVERIFY(log.lines().isEmpty()); // nothing happens until something is written

        store->setKeepOriginals(true);
        store->add(makeSnap());
        QVERIFY(store->finishWriting(10000));

        const auto decoded = decodeIndex(readAll(indexPath()));
        QVERIFY(decoded);
        QCOMPARE(decoded->size(), 1);
        const QStringList aside = QDir(snapsFolder()).entryList({QStringLiteral("index.json.unreadable-*")});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readAll(snapsFolder() + QLatin1Char('/') + aside.first()), damaged);
        QCOMPARE(log.lines().size(), 1);
        QVERIFY(log.lines().first().startsWith(QStringLiteral("VelkinSnap: unreadable snap index moved aside to ")));

        // Only once: later writes replace the new, good file.
        store->add(makeSnap());
        QVERIFY(store->finishWriting(10000));
        // The second write finds a good file, so no second copy is moved aside and both entries
        // are kept.
        QCOMPARE(QDir(snapsFolder()).entryList({QStringLiteral("index.json.unreadable-*")}).size(), 1);
        QCOMPARE(decodeIndex(readAll(indexPath()))->size(), 2);
    }

    void unusableIndexFilesAreMovedAsideAndNeverWrittenThrough_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << QStringLiteral("fifo");
        QTest::newRow("link to an endless device") << QStringLiteral("link to /dev/zero");
        QTest::newRow("link to a file outside") << QStringLiteral("link outside");
        QTest::newRow("folder") << QStringLiteral("folder");
        QTest::newRow("file nobody may read") << QStringLiteral("mode 000");
        QTest::newRow("file over the size cap") << QStringLiteral("huge");
    }

    // Each row puts something at the index path that must be neither read nor written through.
    void unusableIndexFilesAreMovedAsideAndNeverWrittenThrough()
    {
        QFETCH(QString, kind);
        QDir().mkpath(snapsFolder());
        const QByteArray path = QFile::encodeName(indexPath());
        const QString outside = m_dir.filePath(QStringLiteral("outside.json"));
        // A valid index outside the snaps folder. The second link row points at it, and it must
        // never change.
        const QByteArray outsideBytes
            = R"([{"id":"OUT","file":"OUT.png","created_at":"2020-01-01T00:00:00.000Z","kind":"area"}])";
        writeFile(outside, outsideBytes);
        QString expectedAside;
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(mkfifo(path.constData(), 0600), 0);
            expectedAside = QStringLiteral("fifo");
        } else if (kind == QLatin1String("link to /dev/zero")) {
            QCOMPARE(symlink("/dev/zero", path.constData()), 0);
            expectedAside = QStringLiteral("link");
        } else if (kind == QLatin1String("link outside")) {
            QCOMPARE(symlink(QFile::encodeName(outside).constData(), path.constData()), 0);
            expectedAside = QStringLiteral("link");
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(indexPath()));
            expectedAside = QStringLiteral("folder");
        } else if (kind == QLatin1String("mode 000")) {
            // Root reads files whatever their mode, so this row proves nothing when run as root.
            if (geteuid() == 0)
                QSKIP("permission bits do not keep root out");
            writeFile(indexPath(), outsideBytes);
            QVERIFY(QFile::setPermissions(indexPath(), QFileDevice::Permissions()));
            expectedAside = QStringLiteral("file");
        } else {
            // Valid JSON: an empty array padded with blanks past the cap.
            writeFile(indexPath(), "[" + QByteArray(smallIndexCap, ' ') + "]");
            expectedAside = QStringLiteral("file");
        }

        // With the cap at 65,536 bytes, the padded file of 65,538 bytes is refused even though it
        // is valid JSON.
        auto store = makeStore(nullptr, {}, smallIndexCap);
        // Every row reads as an empty index within the wait, without blocking on the fifo or
        // reading the device without end.
        QVERIFY(store->waitForIndex(10000));
        QVERIFY(store->index().isEmpty());
        store->setKeepOriginals(true);
        store->add(makeSnap());
        QVERIFY(store->finishWriting(10000));

        // After the write, the index path holds a regular file, not the link, folder or fifo that
        // was there.
        QCOMPARE(fileTypeAt(indexPath()), QStringLiteral("file"));
        QCOMPARE(decodeIndex(readAll(indexPath()))->size(), 1);
        // System is needed so the listing includes a fifo and a link to a device, which the
        // default filter leaves out.
        const QStringList aside = QDir(snapsFolder())
                                      .entryList({QStringLiteral("index.json.unreadable-*")},
                                          QDir::AllEntries | QDir::System | QDir::Hidden);
        QCOMPARE(aside.size(), 1);
        // What was moved aside keeps its type, so the store moved the path itself rather than what
        // it led to.
        QCOMPARE(fileTypeAt(snapsFolder() + QLatin1Char('/') + aside.first()), expectedAside);
        // A link's target is left as it was.
        QCOMPARE(readAll(outside), outsideBytes);
    }

    void originalsThatCannotBeWrittenGetNoEntry_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("full disk") << QStringLiteral("full");
        QTest::newRow("read-only folder") << QStringLiteral("read-only");
        QTest::newRow("no folder can be made") << QStringLiteral("blocked");
    }

    // The snap stays in the recent list; the index never names a file that is
    // not there, and the log and the signal say why.
    void originalsThatCannotBeWrittenGetNoEntry()
    {
        QFETCH(QString, obstacle);
        const QByteArray earlierBytes = encodeIndex({IndexEntry {QStringLiteral("OLD"), QStringLiteral("OLD.png"),
            QStringLiteral("2020-01-01T00:00:00.000Z"), QStringLiteral("area"), QStringLiteral("kept")}});
        writeFile(indexPath(), earlierBytes);
        QString folder = snapsFolder();
        QString reason;
        // Each obstacle lasts only until writing is done. It is reset before the checks so that
        // reading and cleanup work normally.
        std::unique_ptr<FileSizeLimit> limit;
        std::unique_ptr<ReadOnlyFolder> readOnly;
        if (obstacle == QLatin1String("full")) {
            // Room for the index as it is, not for the picture.
            limit = std::make_unique<FileSizeLimit>(static_cast<rlim_t>(earlierBytes.size() + 20));
            reason = qt_error_string(EFBIG);
        } else if (obstacle == QLatin1String("read-only")) {
            // The folder is made read-only after the old index was written into it, so that index
            // can still be read.
            readOnly = std::make_unique<ReadOnlyFolder>(snapsFolder());
            if (!readOnly->works())
                QSKIP("this file system cannot make a folder read-only for this user");
            reason = readOnly->reason();
        } else {
            // A plain file where the history folder's parent should be.
            writeFile(m_dir.filePath(QStringLiteral("blocker")), "x");
            // The snaps folder would have to be inside a plain file, so it can never be made; the
            // reason names that folder.
            folder = m_dir.filePath(QStringLiteral("blocker/snaps"));
            reason = QStringLiteral("cannot create folder ") + folder;
        }
        RecordingLogSink log;
        auto store = makeStore(nullptr, folder);
        store->setKeepOriginals(true);
        // originalSettled carries the snap's id and the error text.
        QSignalSpy settled(store.get(), &SnapStore::originalSettled);
        const Snap snap = makeNoisySnap(100);
        store->add(snap);
        QVERIFY(store->finishWriting(10000));
        limit.reset();
        readOnly.reset();

        QCOMPARE(store->snaps().size(), 1);
        QCOMPARE(settled.count(), 1);
        QCOMPARE(settled.first().at(0).value<QUuid>(), snap.id);
        QCOMPARE(settled.first().at(1).toString(), reason);
        QCOMPARE(store->originalError(snap.id), reason);
        QCOMPARE(log.lines(), QStringList {QStringLiteral("VelkinSnap: failed to write original: ") + reason});
        QVERIFY(store->waitForIndex(10000));
        // The blocked folder has no index at all, so nothing is read from it. In the other cases
        // only the old entry is there.
        QCOMPARE(store->index().size(), folder == snapsFolder() ? 1 : 0);
        QCOMPARE(readAll(indexPath()), earlierBytes);
        QVERIFY(!QFile::exists(folder + QLatin1Char('/') + uuidString(snap.id) + QStringLiteral(".png")));
        // Text found in it later gives it no entry either.
        store->applyRecognizedText(QStringLiteral("later"), snap.id);
        QVERIFY(store->finishWriting(10000));
        QCOMPARE(readAll(indexPath()), earlierBytes);
    }

    // A full disk that has room for the picture but not for the index: the
    // file on disk stays as it was, and the entry waits in memory for the next
    // write that succeeds.
    void failedIndexWriteKeepsTheFileAndTheEntryWaits()
    {
        // 20,000 characters of text make the old index about 20 KB. The limit allows 20 bytes
        // more: enough for the 40 × 30 picture, which has only 3,600 bytes of pixels, but not for
        // the index with a second entry.
        const IndexEntry earlier {QStringLiteral("OLD"), QStringLiteral("OLD.png"),
            QStringLiteral("2020-01-01T00:00:00.000Z"), QStringLiteral("area"), QString(20000, QLatin1Char('x'))};
        const QByteArray earlierBytes = encodeIndex({earlier});
        writeFile(indexPath(), earlierBytes);
        RecordingLogSink log;
        auto store = makeStore();
        store->setKeepOriginals(true);
        Snap snap = makeSnap();
        {
            // The limit ends with this block, so the write after it can succeed.
            FileSizeLimit limit(static_cast<rlim_t>(earlierBytes.size() + 20));
            store->add(snap);
            QVERIFY(store->finishWriting(10000));
        }
        QCOMPARE(readAll(indexPath()), earlierBytes);
        QCOMPARE(log.lines(),
            QStringList {QStringLiteral("VelkinSnap: failed to write snap index: ") + qt_error_string(EFBIG)});
        // The refused entry stays in memory.
        QCOMPARE(store->index().size(), 2);

        // The index write this text causes succeeds, and carries the waiting entry together with
        // its text.
        store->applyRecognizedText(QStringLiteral("later"), snap.id);
        QVERIFY(store->finishWriting(10000));
        snap.ocrText = QStringLiteral("later");
        QCOMPARE(readAll(indexPath()), encodeIndex({earlier, entryFor(snap)}));
    }

    void recognizedTextReachesListIndexAndEditor()
    {
        FakeTextRecognizer recognizer(QStringLiteral("first line\nsecond/line"));
        auto store = makeStore(&recognizer);
        store->setKeepOriginals(true);
        Snap snap = makeSnap();
        store->add(snap);
        waitForBackgroundTasks();
        // Waits for the editor update; by then the list must already hold the text.
        QTRY_COMPARE(m_editors.textUpdates.size(), 1);

        QCOMPARE(store->snaps().first().ocrText, std::optional<QString>(QStringLiteral("first line\nsecond/line")));
        QCOMPARE(m_editors.textUpdates.first().second, snap.id);
        QVERIFY(store->finishWriting(10000));
        const QByteArray bytes = readAll(indexPath());
        // ocr_text follows kind, with its newline written as \n and its slash as \/.
        QVERIFY(bytes.contains("\"kind\" : \"area\",\n    \"ocr_text\" : \"first line\\nsecond\\/line\"\n  }"));
    }

    void originalsAreWrittenWhileRecognitionsAreSlow()
    {
        HeldTextRecognizer recognizer;
        auto store = makeStore(&recognizer);
        store->setKeepOriginals(true);
        // More recognitions than there are background threads.
        const int count = qMax(2, QThread::idealThreadCount()) + 1;
        QStringList files;
        for (int i = 0; i < count; ++i) {
            const Snap snap = makeSnap();
            store->add(snap);
            files.append(snapsFolder() + QLatin1Char('/') + uuidString(snap.id) + QStringLiteral(".png"));
        }
        // The result is checked only after the recognitions are released, so a failure never
        // leaves threads blocked in the recogniser.
        const bool allWritten = QTest::qWaitFor(
            [&files] {
                return std::all_of(
                    files.cbegin(), files.cend(), [](const QString &path) { return QFile::exists(path); });
            },
            5000);
        recognizer.releaseAll(count);
        waitForBackgroundTasks();
        QVERIFY2(allWritten, "an original waited behind a recognition");
        // Each held recognition then reaches the editors.
        QTRY_COMPARE(m_editors.textUpdates.size(), count);
    }

    // A burst of snaps waiting for recognition holds grey pages, not the
    // colour images the store and the editors have let go.
    void waitingRecognitionsDoNotHoldColourImages()
    {
        HeldTextRecognizer recognizer;
        auto store = makeStore(&recognizer);
        // Whatever happens below, no job is left waiting on the recogniser.
        const auto releaseAll = [&recognizer] {
            // Eleven permits, one for each snap this test adds.
            recognizer.releaseAll(11);
            waitForBackgroundTasks();
        };
        auto release = qScopeGuard(releaseAll);
        // probe shares the first snap's pixel data. It becomes detached only once every other
        // holder has let go.
        QImage probe;
        {
            const Snap first = makeNoisySnap(400);
            probe = first.image;
            store->add(first);
        }
        // Ten more snaps push the first out of the ten-slot list.
        for (int i = 0; i < 10; ++i)
            store->add(makeSnap()); // the first leaves the recent list
        // cacheKey identifies shared image data, so no listed snap still holds the first picture.
        QVERIFY(std::none_of(store->snaps().cbegin(), store->snaps().cend(),
            [&probe](const Snap &snap) { return snap.image.cacheKey() == probe.cacheKey(); }));
        // The first recognition is still held here, so whatever it waits with must not be the
        // colour image.
        QTRY_VERIFY2(probe.isDetached(), "a waiting recognition keeps the colour image");
        // The guard is dismissed and the release run by hand, so the text updates can be checked
        // after it.
        release.dismiss();
        releaseAll();
        QTRY_COMPARE(m_editors.textUpdates.size(), 11);
        // Every held recognition was given a grey image.
        QCOMPARE(recognizer.colourImages(), 0);
    }

    // Originals go ahead of recognition when both want the processor, and
    // neither goes ahead of the user interface, also when the whole program
    // was started at a lower priority (`nice -n 10`). Those rows run this
    // test again in a process of that nice value.
    void fileOutputRunsAboveRecognition_data()
    {
        QTest::addColumn<int>("processNice"); // -1: as this test runs
        QTest::newRow("as started") << -1;
        // Each nice row reruns this test binary with only the "as started" row under nice, and
        // passes if that child exits cleanly.
        QTest::newRow("under nice 10") << 10;
        QTest::newRow("under nice 15") << 15;
    }

    void fileOutputRunsAboveRecognition()
    {
        QFETCH(int, processNice);
        if (processNice >= 0) {
            // nice -n adds to the current value, so the step is the target minus it: from 0 to 10
            // is -n 10, from 5 to 10 is -n 5. A process already above the target would need a
            // negative step, which needs privileges.
            const int current = getpriority(PRIO_PROCESS, 0);
            if (current > processNice)
                QSKIP("this test already runs at a lower priority");
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QStringLiteral("nice"),
                {QStringLiteral("-n"), QString::number(processNice - current), QCoreApplication::applicationFilePath(),
                    QStringLiteral("fileOutputRunsAboveRecognition:as started")});
            QVERIFY(child.waitForFinished(30000));
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.exitCode(), 0);
            return;
        }
        // -100 lies outside the nice range of -20 to 19, so a task that never ran fails the
        // comparisons.
        std::atomic<int> files = -100, recognition = -100;
        // On Linux, getpriority with a thread id reads that thread's own nice value.
        runInBackground(
            [&files] { files = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); }, BackgroundQueue::files);
        runInBackground([&recognition] { recognition = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); },
            BackgroundQueue::recognition);
        QVERIFY(waitForBackgroundTasks(10000));
        // A higher nice value means a lower priority. File output must run below this thread, and
        // recognition below file output.
        QCOMPARE_GT(files.load(), getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())));
        QCOMPARE_GT(recognition.load(), files.load());
    }

    void noTextChangesNothing_data()
    {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::newRow("none") << std::optional<QString>();
        // No answer and an empty answer must both count as no text.
        QTest::newRow("empty") << std::optional<QString>(QString());
    }

    void noTextChangesNothing()
    {
        QFETCH(std::optional<QString>, answer);
        FakeTextRecognizer recognizer(answer);
        auto store = makeStore(&recognizer);
        store->setKeepOriginals(true);
        store->add(makeSnap());
        QVERIFY(store->finishWriting(10000));
        const QByteArray before = readAll(indexPath());
        QVERIFY(!before.isEmpty());
        // The spy starts after the first write, so it sees only what the recogniser's answer
        // causes.
        QSignalSpy changed(store.get(), &SnapStore::snapsChanged);
        waitForBackgroundTasks();
        // A short wait lets any queued signal arrive before counting.
        QTest::qWait(20);
        QVERIFY(store->finishWriting(10000));
        QCOMPARE(changed.count(), 0);
        QVERIFY(!store->snaps().first().ocrText);
        QVERIFY(m_editors.textUpdates.isEmpty());
        QCOMPARE(readAll(indexPath()), before);
    }

    void textForSnapThatLeftTheListStillReachesIndexAndEditor()
    {
        // The first of eleven snaps leaves the list, yet text for it still updates its index
        // entry, reaches the editor once and is written to the file.
        auto store = makeStore();
        store->setKeepOriginals(true);
        const Snap first = makeSnap();
        store->add(first);
        for (int i = 0; i < 10; ++i)
            store->add(makeSnap());
        QVERIFY(store->finishWriting(10000));
        store->applyRecognizedText(QStringLiteral("late"), first.id);
        QVERIFY(store->finishWriting(10000));
        QCOMPARE(store->index().first().ocrText, std::optional<QString>(QStringLiteral("late")));
        QCOMPARE(m_editors.textUpdates.size(), 1);
        QCOMPARE(decodeIndex(readAll(indexPath()))->first().ocrText, std::optional<QString>(QStringLiteral("late")));
    }

    void pngEncoderKeepsPixelsAndResolution_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("dotsPerMetre");
        // The expected values are 72 × scale pixels per inch expressed in dots per metre, rounded:
        // 72 / 0.0254 ≈ 2834.6 gives 2835, 144 gives 5669 and 108 gives 4252.
        QTest::newRow("opaque, scale 1") << QImage::Format_RGB32 << 1.0 << 2835;
        QTest::newRow("alpha, scale 2") << QImage::Format_ARGB32_Premultiplied << 2.0 << 5669;
        QTest::newRow("other format, scale 1.5") << QImage::Format_RGB888 << 1.5 << 4252;
    }

    void pngEncoderKeepsPixelsAndResolution()
    {
        QFETCH(QImage::Format, format);
        QFETCH(double, scale);
        QFETCH(int, dotsPerMetre);
        QImage image(37, 23, QImage::Format_ARGB32);
        // Every pixel differs. Alpha varies only in the premultiplied row, since RGB32 and RGB888
        // keep no alpha.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y,
                    qRgba(x * 7, y * 11, (x * y) % 256,
                        format == QImage::Format_ARGB32_Premultiplied ? (x * 6) % 256 : 255));
        image = image.convertToFormat(format);

        const QByteArray png = encodePng(image, scale);
        QImage decoded;
        QVERIFY(decoded.loadFromData(png, "PNG"));
        QCOMPARE(decoded.dotsPerMeterX(), dotsPerMetre);
        // Both are compared in one format, so only the pixels count, not the format the PNG was
        // decoded into.
        QCOMPARE(decoded.convertToFormat(QImage::Format_ARGB32), image.convertToFormat(QImage::Format_ARGB32));
    }
};

// Runs the tests under a QCoreApplication with no GUI; the moc include below is needed because a
// Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(TestSnapStore)
#include "test_snap_store.moc"
