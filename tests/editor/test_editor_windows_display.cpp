#include "appearance/palette.h"
#include "editor/editor_window_manager.h"
#include "editor/main_thread_scheduler.h"
#include "editor/widgets/annotation_gesture_overlay.h"
#include "editor/widgets/composition_layer.h"
#include "editor/widgets/editor_preview.h"
#include "editor/widgets/editor_toolbar.h"
#include "editor/widgets/editor_view.h"
#include "editor/widgets/editor_window.h"
#include "editor/widgets/tool_button.h"
#include "editor_fixtures.h"
#include "platform/x11/x11_window_activation.h"
#include "support/background_tasks.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>

using namespace velkin;

// Real editor windows on the test display (with its window manager), at the
// scale factor the test runs with: activation, drawing with the real mouse,
// closing through the window manager and reopening, and a sharp preview.
class TestEditorWindowsDisplay : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
    QtMainThreadScheduler m_scheduler;
    X11WindowActivation m_activation;

    static qreal ratio() { return QGuiApplication::primaryScreen()->devicePixelRatio(); }

    static void xdotool(const QStringList &arguments) { QProcess::execute(QStringLiteral("xdotool"), arguments); }

    // xdotool speaks the screen's pixels; Qt's global positions are points.
    static QStringList at(QPointF logical)
    {
        return {QString::number(qRound(logical.x() * ratio())), QString::number(qRound(logical.y() * ratio()))};
    }

    // xclip, without blocking the event loop that answers it.
    static QByteArray readClipboard(const QString &target)
    {
        QProcess xclip;
        QSignalSpy finished(&xclip, &QProcess::finished);
        xclip.start("xclip", {"-selection", "clipboard", "-t", target, "-o"});
        if (!finished.wait(10000))
            return {};
        return xclip.exitCode() == 0 ? xclip.readAllStandardOutput() : QByteArray();
    }

    static EditorWindow *shownEditor()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *window = qobject_cast<EditorWindow *>(widget); window && window->isVisible())
                return window;
        }
        return nullptr;
    }

    static EditorWindow *activeEditor() { return qobject_cast<EditorWindow *>(QApplication::activeWindow()); }

    // Where the window manager has left the window, once it stops moving it.
    static QPoint settledPosition(QWidget *window)
    {
        QPoint last(-100000, -100000);
        int sameFor = 0;
        (void)QTest::qWaitFor(
            [&] {
                sameFor = window->pos() == last ? sameFor + 1 : 0;
                last = window->pos();
                return sameFor >= 5;
            },
            3000);
        return last;
    }

    // Within a screen pixel or two of the window manager's own rounding.
    // An editor opens at 880 x 620 where the screen has room for that and its
    // frame; on a smaller one (a dense screen at a large scale) it is made
    // smaller: frame and all within the screen's available area.
    static bool opensAtItsSize(QWidget *window)
    {
        const QRect available = window->screen()->availableGeometry();
        const QRect frame = window->frameGeometry();
        const bool roomy = available.width() >= 880 + 16 && available.height() >= 620 + 48;
        const bool fits = available.contains(frame);
        if ((roomy && window->size() != QSize(880, 620)) || !fits) {
            qWarning("frame %d,%d %dx%d, size %dx%d, screen's available area %d,%d %dx%d", frame.x(), frame.y(),
                frame.width(), frame.height(), window->width(), window->height(), available.x(), available.y(),
                available.width(), available.height());
            return false;
        }
        return true;
    }

    static bool near(QPoint a, QPoint b)
    {
        const bool close = qAbs(a.x() - b.x()) <= 2 && qAbs(a.y() - b.y()) <= 2;
        if (!close)
            qWarning("at %d,%d, expected %d,%d", a.x(), a.y(), b.x(), b.y());
        return close;
    }

    // Whether an icon the window carries on the X server (_NET_WM_ICON: width,
    // height, then ARGB pixels, for each size) has `colour` in its middle.
    static bool iconShows(QWidget *window, const QColor &colour)
    {
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
        if (!connection)
            return false;
        const char name[] = "_NET_WM_ICON";
        xcb_intern_atom_reply_t *atom
            = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
        if (!atom)
            return false;
        bool shown = false;
        (void)QTest::qWaitFor(
            [&] {
                xcb_get_property_reply_t *reply = xcb_get_property_reply(connection,
                    xcb_get_property(
                        connection, 0, xcb_window_t(window->winId()), atom->atom, XCB_ATOM_CARDINAL, 0, 1 << 20),
                    nullptr);
                if (!reply)
                    return false;
                const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
                const int length = xcb_get_property_value_length(reply) / 4;
                for (int at = 0; at + 2 <= length;) {
                    const int width = int(data[at]), height = int(data[at + 1]);
                    if (width <= 0 || height <= 0 || at + 2 + width * height > length)
                        break;
                    const QColor middle = QColor::fromRgba(data[at + 2 + (height / 2) * width + width / 2]);
                    shown = shown
                        || (qAbs(middle.red() - colour.red()) < 12 && qAbs(middle.green() - colour.green()) < 12
                            && qAbs(middle.blue() - colour.blue()) < 12);
                    at += 2 + width * height;
                }
                std::free(reply);
                return shown;
            },
            3000);
        std::free(atom);
        return shown;
    }

    static int accentPixels(const QImage &image)
    {
        const QColor accent = palette::tealAccent();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (qAbs(c.red() - accent.red()) < 12 && qAbs(c.green() - accent.green()) < 12
                    && qAbs(c.blue() - accent.blue()) < 12)
                    ++count;
            }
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

    void drawCloseAndReopenKeepsTheAnnotation()
    {
        EditorWindowWidgetFactory factory(m_scheduler, *m_settings, m_activation);
        EditorWindowManager manager(factory, m_scheduler);
        const Snap snap = solidSnap(qRound(600 * ratio()), qRound(400 * ratio()), ratio(), QColor(240, 240, 240));
        manager.open(snap);
        EditorWindow *window = nullptr;
        QTRY_VERIFY((window = shownEditor()) && window->isActiveWindow());
        QTRY_VERIFY(opensAtItsSize(window));

        const EditorView *view = window->view();
        ToolButton *rectangle = view->toolbar()->toolButton(AnnotationTool::rectangle);
        xdotool(QStringList {"mousemove", "--sync"} + at(rectangle->mapToGlobal(QPointF(rectangle->rect().center()))));
        xdotool({"click", "1"});
        EditorModel *model = manager.model(snap.id);
        QTRY_COMPARE(model->activeTool(), std::optional<AnnotationTool>(AnnotationTool::rectangle));

        AnnotationGestureOverlay *overlay = view->preview()->gestureOverlay();
        QTRY_VERIFY(overlay->isVisible());
        const QPointF from = overlay->mapToGlobal(QPointF(100, 80));
        const QPointF to = overlay->mapToGlobal(QPointF(300, 200));
        xdotool(QStringList {"mousemove", "--sync"} + at(from));
        xdotool({"mousedown", "1"});
        for (int i = 1; i <= 8; ++i) {
            xdotool(QStringList {"mousemove"} + at(from + (to - from) * i / 8));
            QTest::qWait(30);
        }
        xdotool({"mouseup", "1"});
        QTRY_COMPARE(model->annotations().size(), 1);
        // Image points through the fit, to within one screen pixel.
        // The overlay sits on whole points; the image's exact origin may lie
        // a fraction of a point inside it.
        const PreviewGeometry &geometry = view->preview()->geometry();
        const QPointF origin
            = geometry.imageOrigin + QPointF(EditorPreview::inset, EditorPreview::inset) - QPointF(overlay->pos());
        const double fit = geometry.fit;
        const auto expected = [&](QPointF position) { return (position - origin) / fit; };
        // One screen pixel of the pointer, and one point of the window's own
        // place, which the window manager may put at an odd screen pixel.
        const double tolerance = (1 + 1 / ratio()) / fit + 1e-6;
        const Annotation mark = model->annotations().first();
        const QPointF start = expected(QPointF(100, 80));
        const QPointF end = expected(QPointF(300, 200));
        QVERIFY2(qAbs(mark.start.x() - start.x()) <= tolerance && qAbs(mark.start.y() - start.y()) <= tolerance,
            qPrintable(QStringLiteral("%1,%2 for %3,%4")
                           .arg(mark.start.x())
                           .arg(mark.start.y())
                           .arg(start.x())
                           .arg(start.y())));
        QVERIFY(qAbs(mark.end.x() - end.x()) <= tolerance && qAbs(mark.end.y() - end.y()) <= tolerance);

        // Closed through the window manager, as the title bar's button does.
        xdotool({"key", "alt+F4"});
        QTRY_VERIFY(!manager.hasWindow(snap.id));
        QVERIFY(!shownEditor());

        manager.open(snap);
        QTRY_VERIFY((window = shownEditor()) && window->isActiveWindow());
        QTRY_VERIFY(opensAtItsSize(window));
        QCOMPARE(manager.model(snap.id), model);
        QCOMPARE(model->annotations().size(), 1);
        const QImage shown = window->view()->preview()->compositionLayer()->grab().toImage();
        QVERIFY(accentPixels(shown) > 100);
    }

    // "Copy text" leaves exactly the recognised string, as plain text, in
    // place of whatever was on the clipboard (here the finished image).
    void copyTextPutsThePlainStringOnTheClipboard()
    {
        EditorWindowWidgetFactory factory(m_scheduler, *m_settings, m_activation);
        EditorWindowManager manager(factory, m_scheduler);
        const Snap snap = solidSnap(200, 100);
        manager.open(snap);
        EditorWindow *window = nullptr;
        QTRY_VERIFY((window = shownEditor()) && window->isActiveWindow());
        EditorToolbar *toolbar = window->view()->toolbar();
        QTest::mouseClick(toolbar->copyButton(), Qt::LeftButton);
        QTRY_VERIFY(readClipboard("TARGETS").contains("image/png"));

        const QString text = QStringLiteral("Invoice 42\n  Total: £ 12.50 ");
        manager.updateRecognizedText(text, snap.id);
        QVERIFY(toolbar->copyTextButton()->isEnabled());
        QTest::mouseClick(toolbar->copyTextButton(), Qt::LeftButton);
        const QList<QByteArray> targets = readClipboard("TARGETS").split('\n');
        QVERIFY2(!targets.contains("image/png") && !targets.contains("image/tiff"), targets.join(' ').constData());
        QCOMPARE(QString::fromUtf8(readClipboard("UTF8_STRING")), text);
        window->close();
    }

    // Draws two marks with the real mouse and keys, moves and deletes one,
    // crops, zooms to 100 % and back, and reads the copied PNG.
    void editSelectCropZoomAndCopy()
    {
        EditorWindowWidgetFactory factory(m_scheduler, *m_settings, m_activation);
        EditorWindowManager manager(factory, m_scheduler);
        const QColor plain(240, 240, 240);
        const Snap snap = solidSnap(qRound(600 * ratio()), qRound(400 * ratio()), ratio(), plain);
        manager.open(snap);
        EditorWindow *window = nullptr;
        QTRY_VERIFY((window = shownEditor()) && window->isActiveWindow());
        EditorModel *model = manager.model(snap.id);
        EditorPreview *preview = window->view()->preview();
        AnnotationGestureOverlay *overlay = preview->gestureOverlay();
        const auto dragOn = [&](QPointF fromImage, QPointF toImage) {
            const QPointF from = overlay->mapToGlobal(overlay->toWidget(fromImage));
            const QPointF to = overlay->mapToGlobal(overlay->toWidget(toImage));
            xdotool(QStringList {"mousemove", "--sync"} + at(from));
            xdotool({"mousedown", "1"});
            for (int i = 1; i <= 6; ++i) {
                xdotool(QStringList {"mousemove"} + at(from + (to - from) * i / 6));
                QTest::qWait(30);
            }
            xdotool({"mouseup", "1"});
        };

        xdotool({"key", "r"});
        QTRY_COMPARE(model->activeTool(), std::optional<AnnotationTool>(AnnotationTool::rectangle));
        QTRY_VERIFY(overlay->isVisible());
        dragOn({100, 100}, {250, 200});
        QTRY_COMPARE(model->annotations().size(), 1);
        xdotool({"key", "h"});
        QTRY_COMPARE(model->activeTool(), std::optional<AnnotationTool>(AnnotationTool::highlight));
        dragOn({350, 100}, {500, 200});
        QTRY_COMPARE(model->annotations().size(), 2);
        const Annotation highlight = model->annotations().last();

        // Picked up in its middle and moved down by 80 points.
        dragOn(highlight.rect().center(), highlight.rect().center() + QPointF(0, 80));
        QTRY_COMPARE(model->selectedID(), std::optional<QUuid>(highlight.id));
        QTRY_VERIFY(qAbs(model->annotations().last().rect().top() - (highlight.rect().top() + 80)) < 2);
        QCOMPARE(model->annotations().size(), 2);
        xdotool({"key", "Delete"});
        QTRY_COMPARE(model->annotations().size(), 1);
        QCOMPARE(model->annotations().first().tool, AnnotationTool::rectangle);

        // Crop: the top-left grip moves to (50, 50); Return applies it.
        xdotool({"key", "c"});
        QTRY_VERIFY(model->pendingCrop());
        dragOn({2, 2}, {52, 52});
        QTRY_VERIFY(model->pendingCrop()->topLeft() != QPointF(0, 0));
        xdotool({"key", "Return"});
        QTRY_VERIFY(model->crop());
        const QRectF crop = *model->crop();
        QVERIFY2(qAbs(crop.left() - 50) < 3 && qAbs(crop.top() - 50) < 3,
            qPrintable(QStringLiteral("%1,%2").arg(crop.left()).arg(crop.top())));

        xdotool({"key", "ctrl+1"});
        QTRY_COMPARE(preview->zoom(), std::optional<double>(1.0));
        xdotool({"key", "ctrl+0"});
        QTRY_VERIFY(!preview->zoom());

        xdotool({"key", "ctrl+shift+c"});
        QImage copied;
        QTRY_VERIFY(copied.loadFromData(readClipboard("image/png"), "PNG"));
        const double scale = ratio();
        const double padding = model->padding();
        QCOMPARE(copied.size(),
            QSize(qRound((crop.width() + 2 * padding) * scale), qRound((crop.height() + 2 * padding) * scale)));
        const auto pixel = [&](QPointF imagePoint) {
            const QPointF inCopy = (imagePoint - crop.topLeft() + QPointF(padding, padding)) * scale;
            return copied.pixelColor(int(inCopy.x()), int(inCopy.y()));
        };
        const auto near = [](QColor a, QColor b) {
            return qAbs(a.red() - b.red()) < 12 && qAbs(a.green() - b.green()) < 12 && qAbs(a.blue() - b.blue()) < 12;
        };
        const QRectF rectangle = model->annotations().first().rect();
        QVERIFY(near(pixel(QPointF(rectangle.center().x(), rectangle.top())), palette::tealAccent()));
        QVERIFY(near(pixel(rectangle.center()), plain));
        // Where the highlight was and went: the snap itself.
        QVERIFY(near(pixel(highlight.rect().center()), plain));
        QVERIFY(near(pixel(highlight.rect().center() + QPointF(0, 80)), plain));
        // The padding surrounds the cropped part, not the whole snap.
        QVERIFY(!near(pixel(crop.topLeft() - QPointF(10, 10)), plain));
        QVERIFY(near(pixel(crop.topLeft() + QPointF(20, 20)), plain));
        window->close();
    }

    // One-pixel columns of black and white, shown at fit 1: every screen
    // pixel must be one snap pixel, not a blend of two.
    void previewIsSharpAtTheScreensRatio()
    {
        qInfo("device pixel ratio %g", ratio());
        const int columns = qRound(200 * ratio());
        QImage stripes(columns, qRound(100 * ratio()), QImage::Format_RGB32);
        for (int x = 0; x < stripes.width(); ++x) {
            for (int y = 0; y < stripes.height(); ++y)
                stripes.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        }
        Snap snap = solidSnap(1, 1);
        snap.image = stripes;
        snap.scale = ratio();

        EditorWindowWidgetFactory factory(m_scheduler, *m_settings, m_activation);
        EditorWindowManager manager(factory, m_scheduler);
        manager.open(snap);
        EditorWindow *window = nullptr;
        QTRY_VERIFY((window = shownEditor()) && window->isActiveWindow());
        EditorModel *model = manager.model(snap.id);
        model->setPadding(0);
        model->setCornerRadius(0);
        model->setShadowEnabled(false);
        const EditorPreview *preview = window->view()->preview();
        QCOMPARE(preview->geometry().fit, 1.0);

        const QImage shown = preview->compositionLayer()->grab().toImage();
        QCOMPARE(shown.devicePixelRatio(), ratio());
        const int row = shown.height() / 2;
        int black = 0, white = 0, blended = 0;
        for (int x = 2; x < shown.width() - 2; ++x) {
            const int grey = qGray(shown.pixel(x, row));
            if (grey < 30)
                ++black;
            else if (grey > 225)
                ++white;
            else
                ++blended;
        }
        QVERIFY2(blended <= 2, qPrintable(QStringLiteral("%1 blended of %2").arg(blended).arg(shown.width())));
        QVERIFY(qAbs(black - white) <= 2 && black + white >= columns - 6);
        window->close();
    }

    // Editors of different snaps are told apart: each window's icon, as the
    // X server hands it to task bars, is its snap, and a new editor opens
    // down and right of one still open at the centre, back at the centre
    // once none is there.
    void editorsShowTheirSnapAndStepAside()
    {
        EditorWindowWidgetFactory factory(m_scheduler, *m_settings, m_activation);
        EditorWindowManager manager(factory, m_scheduler);
        const QColor red(220, 40, 30), blue(30, 60, 220), green(40, 180, 60);
        const Snap first = solidSnap(300, 100, 1, red);
        const Snap second = solidSnap(120, 240, 1, blue);
        const Snap third = solidSnap(200, 200, 1, green);

        manager.open(first);
        EditorWindow *firstWindow = nullptr;
        QTRY_VERIFY((firstWindow = shownEditor()) && firstWindow->isActiveWindow());
        QCOMPARE(firstWindow->windowTitle(), QStringLiteral("Velkin Snap"));
        QVERIFY(iconShows(firstWindow, red));
        const QPoint centre = settledPosition(firstWindow);

        manager.open(second);
        EditorWindow *secondWindow = nullptr;
        QTRY_VERIFY((secondWindow = activeEditor()) && secondWindow != firstWindow);
        QVERIFY(iconShows(secondWindow, blue));
        QVERIFY(!iconShows(secondWindow, red));
        QVERIFY(near(settledPosition(secondWindow), centre + QPoint(32, 32)));

        // The one at the centre still open: the next one steps aside again.
        secondWindow->close();
        QTRY_VERIFY(!manager.hasWindow(second.id));
        manager.open(third);
        EditorWindow *thirdWindow = nullptr;
        QTRY_VERIFY((thirdWindow = activeEditor()) && thirdWindow != firstWindow);
        QVERIFY(near(settledPosition(thirdWindow), centre + QPoint(32, 32)));
        QVERIFY(iconShows(thirdWindow, green));

        // None at the centre any more: the next one is centred.
        firstWindow->close();
        thirdWindow->close();
        QTRY_VERIFY(!shownEditor());
        manager.open(second);
        QTRY_VERIFY((secondWindow = activeEditor()));
        QVERIFY(near(settledPosition(secondWindow), centre));
        secondWindow->close();
    }
};

QTEST_MAIN(TestEditorWindowsDisplay)
#include "test_editor_windows_display.moc"
