#include "fakes/recording_log_sink.h"
#include "library/snap_store.h"
#include "recognition/recognition_queue.h"
#include "recognition/text_recognizer.h"
#include "support/background_tasks.h"

#include <QFile>
#include <QMutex>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velkin;

namespace {

// Notes the grey of each page it is given (-1 for a colour page) and holds
// every recognition until the test lets it go, like a slow worker.
class HoldingRecognizer : public TextRecognizer
{
public:
    std::optional<QString> recognizeText(const QImage &image) const override
    {
        {
            QMutexLocker lock(&m_mutex);
            m_pages.append(image.format() == QImage::Format_Grayscale8 ? qGray(image.pixel(0, 0)) : -1);
        }
        m_release.acquire();
        return QStringLiteral("text");
    }
    void releaseAll() { m_release.release(1000); }
    QList<int> pages() const
    {
        QMutexLocker lock(&m_mutex);
        return m_pages;
    }

private:
    mutable QMutex m_mutex;
    mutable QList<int> m_pages;
    mutable QSemaphore m_release;
};

// The grey of the snap made `index`-th.
int greyOf(int index)
{
    return 20 + 10 * index;
}

Snap greySnap(int index)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(greyOf(index), greyOf(index), greyOf(index)));
    Snap snap;
    snap.id = QUuid::createUuid();
    snap.createdAt = QDateTime::currentDateTimeUtc();
    snap.image = image;
    return snap;
}

} // namespace

// A burst of snaps waiting for recognition holds no pixels: each page comes,
// when its turn comes, from the recent list, from an open editor or from the
// kept original; a snap that is none of these is passed over.
class TestRecognitionQueue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void burstHoldsNoPagesAndEachTurnFindsItsPage_data()
    {
        QTest::addColumn<bool>("keepOriginals");
        QTest::addColumn<int>("removedOriginal"); // the snap whose original is gone before its turn; -1: none
        QTest::addColumn<QList<int>>("recognised"); // the snaps recognised, in order

        // 16 snaps; the first is recognised at once and holds the others up,
        // 6 to 15 stay in the recent list, an editor shows snap 3.
        QList<int> all, notKept {0, 3};
        for (int i = 0; i < 16; ++i)
            all.append(i);
        for (int i = 6; i < 16; ++i)
            notKept.append(i);
        QList<int> withoutTwo = all;
        withoutTwo.removeOne(2);
        QTest::newRow("originals kept") << true << -1 << all;
        QTest::newRow("originals not kept") << false << -1 << notKept;
        QTest::newRow("a kept original gone") << true << 2 << withoutTwo;
    }

    void burstHoldsNoPagesAndEachTurnFindsItsPage()
    {
        QFETCH(bool, keepOriginals);
        QFETCH(int, removedOriginal);
        QFETCH(QList<int>, recognised);
        QTemporaryDir dir;
        QSettings settings(dir.filePath(QStringLiteral("settings.conf")), QSettings::IniFormat);
        SnapStore store(SnapStore::Dependencies {&settings, dir.filePath(QStringLiteral("snaps"))});
        store.setKeepOriginals(keepOriginals);
        HoldingRecognizer recognizer;
        RecognitionQueue queue(&recognizer, &store);
        QHash<QUuid, QImage> shown; // what an open editor shows
        queue.setShownImage([&shown](const QUuid &id) { return shown.value(id); });
        QSignalSpy done(&queue, &RecognitionQueue::snapDone);
        RecordingLogSink log;
        auto release = qScopeGuard([&recognizer] {
            recognizer.releaseAll();
            waitForBackgroundTasks();
        });

        QList<QImage> probes;
        QList<QUuid> ids;
        for (int i = 0; i < 16; ++i) {
            const Snap snap = greySnap(i);
            probes.append(snap.image);
            ids.append(snap.id);
            if (i == 3)
                shown.insert(snap.id, snap.image);
            store.add(snap);
        }
        QTRY_COMPARE(recognizer.pages().size(), 1);
        QCOMPARE(queue.waitingCount(), 15);
        // No colour image is held for a snap out of the recent list, and no
        // grey page either, beyond the one being recognised.
        for (int i = 0; i < 6; ++i) {
            if (i != 3)
                QTRY_VERIFY2(probes[i].isDetached(), qPrintable(QStringLiteral("snap %1 is held").arg(i)));
        }
        if (keepOriginals) {
            for (const QUuid &id : ids)
                QTRY_VERIFY(QFile::exists(store.originalFilePath(id)));
        }
        if (removedOriginal >= 0)
            QVERIFY(QFile::remove(store.originalFilePath(ids[removedOriginal])));

        release.dismiss();
        recognizer.releaseAll();
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 16, 15000);
        QList<int> expected;
        for (int index : recognised)
            expected.append(greyOf(index));
        QCOMPARE(recognizer.pages(), expected);
        for (const Snap &snap : store.snaps())
            QCOMPARE(snap.ocrText, std::optional<QString>(QStringLiteral("text")));
        const bool logged = std::any_of(log.lines().cbegin(), log.lines().cend(), [](const QString &line) {
            return line.startsWith(QStringLiteral("VelkinSnap: no text recognition for a snap whose original"));
        });
        QCOMPARE(logged, removedOriginal >= 0);
        waitForBackgroundTasks();
    }
};

QTEST_GUILESS_MAIN(TestRecognitionQueue)
#include "test_recognition_queue.moc"
