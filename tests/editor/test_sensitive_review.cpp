#include "editor/editor_model.h"
#include "editor/sensitive_review.h"
#include "fakes/fake_word_recognizer.h"
#include "support/background_tasks.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

using namespace velkin;
using Outcome = TextRecognizer::Result::Outcome;
using State = SensitiveReview::State;

namespace {

Snap whiteSnap(QSize pixels, double scale)
{
    Snap snap;
    snap.id = QUuid::createUuid();
    snap.image = QImage(pixels, QImage::Format_RGB32);
    snap.image.fill(Qt::white);
    snap.scale = scale;
    return snap;
}

// Three findings on a 400 x 200 snap at scale 1.
const QList<SensitiveFinding> threeFindings {
    {SensitiveKind::email, QRect(10, 10, 100, 20), QStringLiteral("ann@example.org")},
    {SensitiveKind::card, QRect(10, 50, 120, 20), QStringLiteral("4111 1111 1111 1111")},
    {SensitiveKind::token, QRect(200, 100, 80, 20), QStringLiteral("ghp_0123456789abcdefghij0123456789abcdef")},
};

QList<QRectF> redactionRects(const EditorModel &model)
{
    QList<QRectF> rects;
    for (const Annotation &mark : model.annotations()) {
        if (mark.tool == AnnotationTool::redact)
            rects.append(mark.rect());
    }
    return rects;
}

// "accept 0; drop 1; toggle 2; all": the user's clicks, in order.
void decide(SensitiveReview &review, const QString &steps)
{
    for (const QString &step : steps.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList words = step.trimmed().split(QLatin1Char(' '));
        const int index = words.value(1).toInt();
        if (words.first() == QLatin1String("accept"))
            review.accept(index);
        else if (words.first() == QLatin1String("drop"))
            review.drop(index);
        else if (words.first() == QLatin1String("toggle"))
            review.toggle(index);
        else if (words.first() == QLatin1String("all"))
            review.acceptAll();
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
}

// Reads one e-mail address off every image, once let go.
class GatedWordRecognizer : public TextRecognizer
{
public:
    std::optional<QString> recognizeText(const QImage &) const override { return std::nullopt; }
    WordsResult recognizeWords(const QImage &) const override
    {
        m_gate.acquire();
        return WordsResult {Outcome::finished, {{{QStringLiteral("ann@example.org"), QRect(10, 10, 150, 16), 90}}}};
    }
    void letGo() const { m_gate.release(); }

private:
    mutable QSemaphore m_gate;
};

} // namespace

// The review of sensitive text in the editor: every finding waits for the
// user; the accepted ones become redactions together, as one undo step.
class TestSensitiveReview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decisions_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QList<int>>("redacted"); // findings that become redactions
        QTest::addColumn<int>("pending"); // still waiting; 0: the review ended

        QTest::newRow("redact all") << "all" << QList<int> {0, 1, 2} << 0;
        QTest::newRow("drop one, redact the rest") << "drop 1; all" << QList<int> {0, 2} << 0;
        QTest::newRow("accept each") << "accept 2; accept 0; accept 1" << QList<int> {0, 1, 2} << 0;
        QTest::newRow("drop each: nothing added") << "drop 0; drop 1; drop 2" << QList<int> {} << 0;
        QTest::newRow("accept some, drop the others") << "accept 1; drop 0; drop 2" << QList<int> {1} << 0;
        QTest::newRow("one accepted waits for the others") << "accept 0" << QList<int> {} << 2;
        QTest::newRow("a second click puts it back") << "toggle 0; toggle 0; drop 1; drop 2" << QList<int> {} << 1;
        QTest::newRow("an accepted one can still be dropped") << "accept 0; drop 0; all" << QList<int> {1, 2} << 0;
        QTest::newRow("a dropped one stays dropped") << "drop 0; accept 0; toggle 0; all" << QList<int> {1, 2} << 0;
    }

    void decisions()
    {
        QFETCH(QString, steps);
        QFETCH(QList<int>, redacted);
        QFETCH(int, pending);
        EditorModel model(whiteSnap({400, 200}, 1));
        SensitiveReview review(model, nullptr);
        review.showFindings(threeFindings);
        QCOMPARE(review.state(), State::reviewing);
        QCOMPARE(review.pendingCount(), 3);

        decide(review, steps);

        QCOMPARE(review.pendingCount(), pending);
        QCOMPARE(review.state(), pending > 0 ? State::reviewing : State::idle);
        if (pending == 0)
            QVERIFY(review.findings().isEmpty());
        QList<QRectF> expected;
        for (int index : redacted)
            expected.append(QRectF(threeFindings.at(index).box));
        QCOMPARE(redactionRects(model), expected);
        QCOMPARE(model.undoDepth(), redacted.isEmpty() ? 0 : 1);
    }

    void theRedactionsAreOneUndoStep()
    {
        EditorModel model(whiteSnap({400, 200}, 1));
        model.selectTool(AnnotationTool::arrow);
        model.dragEnded({300, 20}, {360, 80});
        const QList<Annotation> before = model.annotations();
        SensitiveReview review(model, nullptr);
        review.showFindings(threeFindings);
        review.drop(0);
        review.acceptAll();
        QCOMPARE(model.annotations().size(), 3);
        QCOMPARE(model.undoDepth(), 2);

        model.undo();
        QCOMPARE(model.annotations().size(), 1);
        QCOMPARE(model.annotations().first().id, before.first().id);
        model.redo();
        QCOMPARE(redactionRects(model), (QList<QRectF> {QRectF(10, 50, 120, 20), QRectF(200, 100, 80, 20)}));
        // Drawn over what was there: the arrow stays first.
        QCOMPARE(model.annotations().first().id, before.first().id);
        model.undo();
        model.undo();
        QVERIFY(model.annotations().isEmpty());
    }

    void boxesInImagePoints_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QRect>("pixels");
        QTest::addColumn<QRectF>("points"); // empty: not shown

        QTest::newRow("scale 1") << 1.0 << QRect(10, 20, 30, 40) << QRectF(10, 20, 30, 40);
        QTest::newRow("scale 2") << 2.0 << QRect(10, 20, 30, 40) << QRectF(5, 10, 15, 20);
        QTest::newRow("cut at the edge") << 2.0 << QRect(380, 180, 60, 40) << QRectF(190, 90, 10, 10);
        QTest::newRow("outside the image") << 1.0 << QRect(500, 10, 30, 30) << QRectF();
    }

    void boxesInImagePoints()
    {
        QFETCH(double, scale);
        QFETCH(QRect, pixels);
        QFETCH(QRectF, points);
        EditorModel model(whiteSnap({400, 200}, scale));
        SensitiveReview review(model, nullptr);
        review.showFindings({{SensitiveKind::phone, pixels, QStringLiteral("+44 20 7946 0958")}});
        if (points.isEmpty()) {
            QCOMPARE(review.state(), State::nothingFound);
            return;
        }
        QCOMPARE(review.findings().size(), 1);
        QCOMPARE(review.findings().first().box, points);
        QCOMPARE(review.findings().first().kind, SensitiveKind::phone);
        review.acceptAll();
        QCOMPARE(redactionRects(model), QList<QRectF> {points});
    }

    void searchesTheSnap_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("state");

        QTest::newRow("a finding") << "ann@example.org" << int(Outcome::finished) << int(State::reviewing);
        QTest::newRow("no finding") << "Settings" << int(Outcome::finished) << int(State::nothingFound);
        QTest::newRow("unreadable") << "" << int(Outcome::failed) << int(State::failed);
    }

    void searchesTheSnap()
    {
        QFETCH(QString, word);
        QFETCH(int, outcome);
        QFETCH(int, state);
        const FakeWordRecognizer recognizer({Outcome(outcome), {{{word, QRect(20, 30, 160, 18), 90}}}});
        EditorModel model(whiteSnap({400, 200}, 1));
        SensitiveReview review(model, &recognizer);
        QSignalSpy changed(&review, &SensitiveReview::changed);
        review.find();
        QCOMPARE(review.state(), State::searching);
        QTRY_VERIFY_WITH_TIMEOUT(review.state() != State::searching, 5000);
        QCOMPARE(int(review.state()), state);
        QCOMPARE(recognizer.requests(), 1);
        if (State(state) == State::reviewing) {
            QCOMPARE(review.findings().size(), 1);
            QCOMPARE(review.findings().first().kind, SensitiveKind::email);
            QVERIFY(review.findings().first().box.contains(QRectF(20, 30, 160, 18)));
        }
        QCOMPARE(model.undoDepth(), 0);
        QVERIFY(model.annotations().isEmpty());
    }

    void cancelAddsNothing_data()
    {
        QTest::addColumn<QString>("steps"); // before the cancel

        QTest::newRow("nothing decided") << "";
        QTest::newRow("some accepted") << "accept 0; accept 2";
        QTest::newRow("some dropped") << "drop 1";
    }

    void cancelAddsNothing()
    {
        QFETCH(QString, steps);
        EditorModel model(whiteSnap({400, 200}, 1));
        SensitiveReview review(model, nullptr);
        review.showFindings(threeFindings);
        decide(review, steps);
        QVERIFY(review.cancel());
        QCOMPARE(review.state(), State::idle);
        QVERIFY(review.findings().isEmpty());
        QVERIFY(model.annotations().isEmpty());
        QCOMPARE(model.undoDepth(), 0);
        // Nothing left to stop.
        QVERIFY(!review.cancel());
        review.acceptAll();
        QVERIFY(model.annotations().isEmpty());
    }

    void aCancelledSearchNeverShowsItsFindings()
    {
        const GatedWordRecognizer recognizer;
        EditorModel model(whiteSnap({400, 200}, 1));
        SensitiveReview review(model, &recognizer);
        review.find();
        QVERIFY(review.cancel());
        recognizer.letGo();
        QVERIFY(waitForBackgroundTasks(5000));
        QCoreApplication::processEvents();
        QCOMPARE(review.state(), State::idle);
        QVERIFY(review.findings().isEmpty());
    }
};

QTEST_MAIN(TestSensitiveReview)
#include "test_sensitive_review.moc"
