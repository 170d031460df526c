#include "editor/sensitive_text_search.h"
#include "fakes/fake_word_recognizer.h"
#include "support/background_tasks.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

using namespace velkin;
using Outcome = TextRecognizer::Result::Outcome;

Q_DECLARE_METATYPE(QList<velkin::SensitiveFinding>)

namespace {

RecognizedWord word(const QString &text, QRect box)
{
    return RecognizedWord {text, box, 90};
}

// Reads the address "user<width>@example.org" off every image, once let go.
class GatedWordRecognizer : public TextRecognizer
{
public:
    std::optional<QString> recognizeText(const QImage &) const override { return std::nullopt; }
    WordsResult recognizeWords(const QImage &image) const override
    {
        m_gate.acquire();
        const QString address = QStringLiteral("user%1@example.org").arg(image.width());
        return WordsResult {Outcome::finished, {{word(address, QRect(10, 10, 150, 16))}}};
    }
    void letGo(int count = 1) const { m_gate.release(count); }

private:
    mutable QSemaphore m_gate;
};

QImage snap(int width)
{
    QImage image(width, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace

// The editor's search in the background: its answer, its failure, and that
// a cancelled or replaced search's answer never arrives.
class TestSensitiveTextSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { qRegisterMetaType<QList<SensitiveFinding>>(); }

    void findsInTheBackground()
    {
        const FakeWordRecognizer recognizer({Outcome::finished,
            {{word(QStringLiteral("card"), QRect(0, 0, 40, 16)), word(QStringLiteral("4111"), QRect(50, 0, 40, 16)),
                word(QStringLiteral("1111"), QRect(100, 0, 40, 16)),
                word(QStringLiteral("1111"), QRect(150, 0, 40, 16)),
                word(QStringLiteral("1111"), QRect(200, 0, 40, 16))}}});
        SensitiveTextSearch search(&recognizer);
        QSignalSpy running(&search, &SensitiveTextSearch::runningChanged);
        QSignalSpy finished(&search, &SensitiveTextSearch::finished);
        QSignalSpy failed(&search, &SensitiveTextSearch::failed);
        search.start(snap(300));
        QVERIFY(search.isRunning());
        QVERIFY(finished.wait(5000));
        QCOMPARE(running, (QList<QList<QVariant>> {{true}, {false}}));
        const auto findings = finished.first().first().value<QList<SensitiveFinding>>();
        QCOMPARE(findings.size(), 1);
        QCOMPARE(findings.first().kind, SensitiveKind::card);
        QCOMPARE(failed.count(), 0);
        QVERIFY(!search.isRunning());
    }

    void nothingFoundIsAnEmptyAnswer()
    {
        const FakeWordRecognizer recognizer({Outcome::finished, {{word(QStringLiteral("Save"), QRect(0, 0, 40, 16))}}});
        SensitiveTextSearch search(&recognizer);
        QSignalSpy finished(&search, &SensitiveTextSearch::finished);
        search.start(snap(100));
        QVERIFY(finished.wait(5000));
        QVERIFY(finished.first().first().value<QList<SensitiveFinding>>().isEmpty());
    }

    void recognitionThatFailsSaysSo_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::newRow("failed") << int(Outcome::failed);
        QTest::newRow("timed out") << int(Outcome::timedOut);
    }

    void recognitionThatFailsSaysSo()
    {
        QFETCH(int, outcome);
        const FakeWordRecognizer recognizer({Outcome(outcome), {}});
        SensitiveTextSearch search(&recognizer);
        QSignalSpy finished(&search, &SensitiveTextSearch::finished);
        QSignalSpy failed(&search, &SensitiveTextSearch::failed);
        search.start(snap(100));
        QVERIFY(failed.wait(5000));
        QCOMPARE(finished.count(), 0);
        QVERIFY(!search.isRunning());
    }

    void aCancelledSearchNeverAnswers()
    {
        const GatedWordRecognizer recognizer;
        SensitiveTextSearch search(&recognizer);
        QSignalSpy running(&search, &SensitiveTextSearch::runningChanged);
        QSignalSpy finished(&search, &SensitiveTextSearch::finished);
        search.start(snap(100));
        search.cancel();
        QVERIFY(!search.isRunning());
        recognizer.letGo();
        QVERIFY(waitForBackgroundTasks(5000));
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 0);
        QCOMPARE(running, (QList<QList<QVariant>> {{true}, {false}}));
    }

    void aNewSearchReplacesTheOneUnderWay()
    {
        const GatedWordRecognizer recognizer;
        SensitiveTextSearch search(&recognizer);
        QSignalSpy finished(&search, &SensitiveTextSearch::finished);
        search.start(snap(100));
        search.start(snap(200));
        recognizer.letGo(2);
        QVERIFY(finished.wait(5000));
        QVERIFY(waitForBackgroundTasks(5000));
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 1);
        const auto findings = finished.first().first().value<QList<SensitiveFinding>>();
        QCOMPARE(findings.size(), 1);
        QCOMPARE(findings.first().text, QStringLiteral("user200@example.org"));
    }
};

QTEST_GUILESS_MAIN(TestSensitiveTextSearch)
#include "test_sensitive_text_search.moc"
