#include "editor/editor_model.h"
#include "editor/main_thread_scheduler.h"
#include "editor/sensitive_review.h"
#include "editor/widgets/editor_toolbar.h"
#include "editor/widgets/editor_view.h"
#include "editor/widgets/editor_window.h"
#include "editor/widgets/sensitive_findings_overlay.h"
#include "editor/widgets/sensitive_review_bar.h"
#include "editor/widgets/tool_button.h"
#include "platform/x11/x11_window_activation.h"
#include "recognition/worker_text_recognizer.h"
#include "support/background_tasks.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velkin;
using State = SensitiveReview::State;

// "Find sensitive text" in a real editor window on the test display, with
// the real recogniser, the real mouse and keyboard and the real clipboard:
// find, drop one, redact the rest, undo and redo, copy; and the ways a
// search ends without adding anything.
class TestSensitiveTextDisplay : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
    QtMainThreadScheduler m_scheduler;
    X11WindowActivation m_activation;
    WorkerTextRecognizer m_recognizer {WorkerTextRecognizer::Settings(QStringLiteral(VELKIN_OCR_WORKER))};

    static qreal ratio() { return QGuiApplication::primaryScreen()->devicePixelRatio(); }

    static void xdotool(const QStringList &arguments) { QProcess::execute(QStringLiteral("xdotool"), arguments); }

    // xdotool speaks the screen's pixels; Qt's global positions are points.
    static QStringList at(QPointF logical)
    {
        return {QString::number(qRound(logical.x() * ratio())), QString::number(qRound(logical.y() * ratio()))};
    }

    static void click(QWidget *widget, QPointF position)
    {
        xdotool(QStringList {"mousemove", "--sync"} + at(widget->mapToGlobal(position)));
        xdotool({"click", "1"});
    }

    static QByteArray readClipboard(const QString &target)
    {
        QProcess xclip;
        QSignalSpy finished(&xclip, &QProcess::finished);
        xclip.start("xclip", {"-selection", "clipboard", "-t", target, "-o"});
        if (!finished.wait(10000))
            return {};
        return xclip.exitCode() == 0 ? xclip.readAllStandardOutput() : QByteArray();
    }

    // White, 700 x 330 points at the screen's ratio, black text lines.
    static Snap textSnap(const QStringList &lines)
    {
        const double scale = ratio();
        QImage image(qRound(700 * scale), qRound(330 * scale), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(qRound(26 * scale));
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (int i = 0; i < lines.size(); ++i)
            painter.drawText(QPointF(30 * scale, (60 + i * 70) * scale), lines.at(i));
        painter.end();
        Snap snap;
        snap.id = QUuid::createUuid();
        snap.image = image;
        snap.scale = scale;
        return snap;
    }

    std::unique_ptr<EditorWindow> openEditor(EditorModel &model)
    {
        auto window = std::make_unique<EditorWindow>(
            model, m_scheduler, *m_settings, m_activation, std::function<void()>(), &m_recognizer);
        window->bringToFront();
        if (!QTest::qWaitFor([&] { return window->isActiveWindow(); }, 5000))
            return nullptr;
        return window;
    }

    static int darkPixels(const QImage &image, QRect area)
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                count += qGray(image.pixel(x, y)) < 60;
        }
        return count;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs the X server of scripts/test.sh");
        m_settings = std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("settings.conf")), QSettings::IniFormat);
    }

    void cleanup() { waitForBackgroundTasks(); }

    void findDropRedactUndoAndCopy()
    {
        EditorModel model(
            textSnap({QStringLiteral("Contact: ann.lee@example.org"), QStringLiteral("Card: 4111 1111 1111 1111"),
                QStringLiteral("Server: 192.168.20.31"), QStringLiteral("Meeting notes for Friday")}));
        const auto window = openEditor(model);
        QVERIFY(window);
        EditorView *view = window->view();
        SensitiveReview *review = view->sensitiveReview();
        QAbstractButton *find = view->toolbar()->findSensitiveButton();
        QVERIFY(find && review);
        QCOMPARE(find->text(), QStringLiteral("Find sensitive text"));
        QVERIFY(find->toolTip().startsWith(QStringLiteral("Find sensitive text: ")));

        click(find, find->rect().center());
        QTRY_COMPARE(review->state(), State::searching);
        QVERIFY(view->sensitiveReviewBar()->busy()->isVisible());
        QVERIFY(!find->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(review->state(), State::reviewing, 60000);
        QVERIFY(!view->sensitiveReviewBar()->busy()->isVisible());

        QList<SensitiveKind> kinds;
        for (const SensitiveReview::Finding &finding : review->findings())
            kinds.append(finding.kind);
        QCOMPARE(kinds, (QList<SensitiveKind> {SensitiveKind::email, SensitiveKind::card, SensitiveKind::ip}));
        QPushButton *redactAll = view->sensitiveReviewBar()->redactAllButton();
        QCOMPARE(redactAll->text(), QStringLiteral("Redact 3"));
        const QRectF email = review->findings().at(0).box;
        const QRectF card = review->findings().at(1).box;
        const QRectF address = review->findings().at(2).box;

        // Dropped with the × of its label: the address stays as it is.
        SensitiveFindingsOverlay *overlay = view->findingsOverlay();
        QTRY_VERIFY(overlay->isVisible());
        const auto drop = overlay->dropArea(2);
        QVERIFY(drop);
        click(overlay, drop->center());
        QTRY_COMPARE(review->findings().at(2).decision, SensitiveReview::Decision::dropped);
        QCOMPARE(redactAll->text(), QStringLiteral("Redact 2"));
        QVERIFY(model.annotations().isEmpty());

        click(redactAll, redactAll->rect().center());
        QTRY_COMPARE(review->state(), State::idle);
        QList<QRectF> redacted;
        for (const Annotation &mark : model.annotations()) {
            QCOMPARE(mark.tool, AnnotationTool::redact);
            redacted.append(mark.rect());
        }
        QCOMPARE(redacted, (QList<QRectF> {email, card}));
        QCOMPARE(model.undoDepth(), 1);
        QTRY_VERIFY(!overlay->isVisible());
        QVERIFY(find->isEnabled());

        xdotool({"key", "ctrl+z"});
        QTRY_VERIFY(model.annotations().isEmpty());
        xdotool({"key", "ctrl+shift+z"});
        QTRY_COMPARE(model.annotations().size(), 2);

        xdotool({"key", "ctrl+shift+c"});
        QImage copied;
        QTRY_VERIFY(copied.loadFromData(readClipboard("image/png"), "PNG"));
        const double scale = model.snap().scale;
        const double padding = model.padding();
        QCOMPARE(copied.size(),
            QSize(qRound((model.imageSize().width() + 2 * padding) * scale),
                qRound((model.imageSize().height() + 2 * padding) * scale)));
        const std::optional<QImage> &blocks = model.pixelatedImage();
        QVERIFY(blocks);
        const auto inCopy = [&](QRectF box) {
            return QRectF((box.topLeft() + QPointF(padding, padding)) * scale, box.size() * scale).toAlignedRect();
        };
        for (const QRectF &box : {email, card}) {
            // Inside: the snap's blocks, pixel for pixel; no stroke of the text.
            const QRect pixels
                = QRectF(box.topLeft() * scale, box.size() * scale).toAlignedRect().adjusted(2, 2, -2, -2);
            int differing = 0;
            for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
                for (int x = pixels.left(); x <= pixels.right(); ++x) {
                    const QPoint there = QPoint(x, y) + (QPointF(padding, padding) * scale).toPoint();
                    const QColor shown = copied.pixelColor(there), block = blocks->pixelColor(x, y);
                    differing += qAbs(shown.red() - block.red()) > 12 || qAbs(shown.green() - block.green()) > 12
                        || qAbs(shown.blue() - block.blue()) > 12;
                }
            }
            QCOMPARE(differing, 0);
            QCOMPARE(darkPixels(copied, inCopy(box).adjusted(2, 2, -2, -2)), 0);
            QVERIFY(darkPixels(model.snap().image, pixels) > 0);
        }
        // The dropped address still shows its text.
        QVERIFY(darkPixels(copied, inCopy(address)) > 0);
        window->close();
    }

    void endsWithoutAddingAnything_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("waitForFindings");

        QTest::newRow("Esc while searching") << "Escape" << false;
        QTest::newRow("closed while searching") << "alt+F4" << false;
        QTest::newRow("Esc while reviewing") << "Escape" << true;
    }

    void endsWithoutAddingAnything()
    {
        QFETCH(QString, key);
        QFETCH(bool, waitForFindings);
        EditorModel model(textSnap({QStringLiteral("Contact: ann.lee@example.org")}));
        const auto window = openEditor(model);
        QVERIFY(window);
        EditorView *view = window->view();
        SensitiveReview *review = view->sensitiveReview();
        QAbstractButton *find = view->toolbar()->findSensitiveButton();
        click(find, find->rect().center());
        QTRY_COMPARE(review->state(), State::searching);
        if (waitForFindings)
            QTRY_COMPARE_WITH_TIMEOUT(review->state(), State::reviewing, 60000);
        xdotool({"key", key});
        QTRY_COMPARE(review->state(), State::idle);
        QVERIFY(waitForBackgroundTasks(60000));
        QCoreApplication::processEvents();
        QCOMPARE(review->state(), State::idle);
        QVERIFY(review->findings().isEmpty());
        QVERIFY(model.annotations().isEmpty());
        QCOMPARE(model.undoDepth(), 0);
        QVERIFY(!view->sensitiveReviewBar()->isVisible());
        window->close();
    }

    void nothingFoundSaysSo()
    {
        EditorModel model(textSnap({QStringLiteral("Meeting notes for Friday"), QStringLiteral("Bring the slides")}));
        const auto window = openEditor(model);
        QVERIFY(window);
        EditorView *view = window->view();
        QAbstractButton *find = view->toolbar()->findSensitiveButton();
        click(find, find->rect().center());
        QTRY_COMPARE_WITH_TIMEOUT(view->sensitiveReview()->state(), State::nothingFound, 60000);
        QVERIFY(view->sensitiveReviewBar()->isVisible());
        QCOMPARE(view->sensitiveReviewBar()->message()->text(), QStringLiteral("No sensitive text found."));
        QVERIFY(model.annotations().isEmpty());
        QCOMPARE(model.undoDepth(), 0);
        // The message goes away by itself.
        QTRY_VERIFY_WITH_TIMEOUT(!view->sensitiveReviewBar()->isVisible(), 10000);
        window->close();
    }
};

QTEST_MAIN(TestSensitiveTextDisplay)
#include "test_sensitive_text_display.moc"
