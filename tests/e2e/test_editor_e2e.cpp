/*
 * Drives the real app's editor end to end through one shared sequence. A hot key opens an editor
 * over another program, and that editor copies its image to the clipboard as PNG and TIFF. A
 * rectangle is drawn on it, and the change is located by comparing clipboard images. The result is
 * saved through the save dialog and dragged into a separate drop target, and the editor is then
 * closed. Each later step reuses earlier results: `plain` and `annotated` are the references for
 * the save and the drag. The rectangle tool button is clicked twice, once to select and once to
 * deselect, so the preview becomes a drag source. The static helpers only wrap external tools
 * (xdotool, xwininfo, xclip) and compare images; they share no state.
 */
#include "e2e/app_session.h"
#include "e2e/key_input.h"

#include <QImage>
#include <QRect>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

// The editor of the real app on the test display, driven through XTEST like a
// person's mouse and keys; results read from the X clipboard, the file system
// and another program that takes the drop.
class TestEditorEndToEnd : public QObject
{
    Q_OBJECT

private:
    // Milliseconds given to every QTRY wait below, ten seconds.
    static constexpr int timeout = 10000;

    // Waits up to ten seconds and ignores the exit code. A hung tool and a tool with no output
    // both give an empty string. The output is trimmed, so a single window id compares equal to
    // QString::number of that id.
    static QString output(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(10000))
            return {};
        return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    }

    static QString xdotool(const QStringList &arguments) { return output(QStringLiteral("xdotool"), arguments); }

    // Checking for empty output first makes no editor give an empty list rather than a list
    // holding one empty string, so size() is 0.
    static QStringList visibleEditors()
    {
        const QString ids = xdotool({"search", "--onlyvisible", "--name", "^Velkin Snap$"});
        return ids.isEmpty() ? QStringList() : ids.split(QLatin1Char('\n'));
    }

    // The window's content rectangle on the root window (xwininfo: xdotool's
    // position is off by the frame under a reparenting window manager).
    static QRect contentRect(const QString &window)
    {
        // A field missing from xwininfo's output reads as -1, so a failed lookup gives a rectangle
        // that cannot pass the 880 x 620 size check.
        QRect rect;
        const QString info = output(QStringLiteral("xwininfo"), {"-id", window});
        const auto field = [&info](const QString &name) {
            const QRegularExpressionMatch match
                = QRegularExpression(name + QStringLiteral(":\\s*(-?\\d+)")).match(info);
            // For example, "Width: 880" gives 880; the optional minus sign keeps positions of
            // windows partly off the root window.
            return match.hasMatch() ? match.captured(1).toInt() : -1;
        };
        return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
    }

    static QByteArray clipboard(const QString &target)
    {
        QProcess xclip;
        xclip.start("xclip", {"-selection", "clipboard", "-t", target, "-o"});
        // A target the owner does not offer makes xclip exit non-zero, and this gives an empty
        // array; QImage::fromData then yields a null image.
        if (!xclip.waitForFinished(10000) || xclip.exitCode() != 0)
            return {};
        return xclip.readAllStandardOutput();
    }

    static bool waitUntilHeld(const QString &combo)
    {
        // Polls up to 100 times at 50 ms, about five seconds, until the probe answers exactly that
        // string.
        for (int i = 0; i < 100; ++i) {
            if (probeKeyGrab(combo) == QLatin1String("refused 10"))
                return true;
            QTest::qWait(50);
        }
        return false;
    }

    static void click(QPoint at)
    {
        // --sync waits until the pointer has arrived, so the click lands at `at` and not on the
        // way there.
        xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())});
        xdotool({"click", "1"});
    }

    // A person's drag: press, several moves, release.
    static void dragMouse(QPoint from, QPoint to, int steps = 12)
    {
        xdotool({"mousemove", "--sync", QString::number(from.x()), QString::number(from.y())});
        xdotool({"mousedown", "1"});
        for (int i = 1; i <= steps; ++i) {
            // Rounded fractions of the way. With 12 steps from middle-(100,60) to middle+(100,60),
            // i = 6 gives exactly middle.
            const QPoint at = from + (to - from) * i / steps;
            xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
            // The pauses let each motion event be handled separately, and the last pause settles
            // the drag before the release.
            QTest::qWait(40);
        }
        QTest::qWait(150);
        xdotool({"mouseup", "1"});
    }

    // The box around every pixel that differs between two same-size images.
    static QRect differingBox(const QImage &a, const QImage &b)
    {
        QRect box;
        // Converting both images to RGB32 makes each pixel one QRgb, so images in different
        // formats compare by colour alone. The loop uses the first image's size, so b must be at
        // least that large.
        const QImage first = a.convertToFormat(QImage::Format_RGB32);
        const QImage second = b.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < first.height(); ++y) {
            const auto *p = reinterpret_cast<const QRgb *>(first.constScanLine(y));
            const auto *q = reinterpret_cast<const QRgb *>(second.constScanLine(y));
            for (int x = 0; x < first.width(); ++x) {
                if (p[x] != q[x])
                    box |= QRect(x, y, 1, 1);
            }
        }
        // A null rectangle when no pixel differs; otherwise the union of all one-pixel rectangles
        // that differ.
        return box;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (AppSession::binary().isEmpty())
            QSKIP("VELKIN_SNAP_BINARY is not set");
    }

    void hotKeyCaptureOpensAnEditorToAnnotateCopySaveAndDrag()
    {
        AppSession session(false);
        QVERIFY(session.start());
        // The hot key is pressed only once the probe's answer has appeared, so the key press is
        // not sent before that point.
        QVERIFY(waitUntilHeld("alt+shift+3"));

        // Another program has the focus when the hot key is pressed.
        PatternWindowProcess other({"--rect", "60,60,300,200", "--title", "Other program"});
        QVERIFY(other.ready());
        xdotool({"windowactivate", "--sync", QString::number(other.windowId())});
        // The window id is compared as decimal text, which is the form getactivewindow prints.
        QTRY_COMPARE_WITH_TIMEOUT(xdotool({"getactivewindow"}), QString::number(other.windowId()), timeout);

        QVERIFY(pressKeys("alt+shift+3"));
        QTRY_COMPARE_WITH_TIMEOUT(visibleEditors().size(), 1, timeout);
        const QString editor = visibleEditors().first();
        // The new editor must take the focus away from the other program.
        QTRY_COMPARE_WITH_TIMEOUT(xdotool({"getactivewindow"}), editor, timeout);
        const QRect content = contentRect(editor);
        QCOMPARE(content.size(), QSize(880, 620));
        QTest::qWait(300); // first paint

        // The finished image: the 1920 x 1080 screen plus padding 48 each side.
        QVERIFY(pressKeys("ctrl+shift+c"));
        // Copying finishes asynchronously, so the offered targets are polled before anything is
        // read.
        QTRY_VERIFY_WITH_TIMEOUT(clipboard("TARGETS").contains("image/tiff"), timeout);
        const QList<QByteArray> targets = clipboard("TARGETS").split('\n');
        QVERIFY2(targets.contains("image/png") && targets.contains("image/tiff"), targets.join(' ').constData());
        const QImage plain = QImage::fromData(clipboard("image/png"), "PNG");
        // 1920 + 96 by 1080 + 96, which is 2016 by 1176.
        QCOMPARE(plain.size(), QSize(1920 + 96, 1080 + 96));
        QVERIFY(!QImage::fromData(clipboard("image/tiff"), "TIFF").isNull());

        // Rectangle tool (second button), then a drag across the preview's middle.
        const QPoint rectangleTool = content.topLeft() + QPoint(16 + 30 + 10 + 15, 10 + 13);
        click(rectangleTool);
        // The centre of the 880 x 620 content: 880 / 2 = 440 and 620 / 2 = 310.
        const QPoint middle = content.topLeft() + QPoint(440, 310);
        dragMouse(middle - QPoint(100, 60), middle + QPoint(100, 60));
        QVERIFY(pressKeys("ctrl+shift+c"));
        QImage annotated;
        // Polled until the clipboard holds an image of the same size that now differs from the
        // plain copy.
        QTRY_VERIFY_WITH_TIMEOUT(
            (annotated = QImage::fromData(clipboard("image/png"), "PNG")).size() == plain.size() && annotated != plain,
            timeout);
        // A rectangle centred where the drag was, about 200 x 120 points wide
        // on screen, larger in image points.
        const QRect changed = differingBox(plain, annotated);
        // Centred means within 8 pixels of the image centre, which is (1008, 588) for a 2016 x
        // 1176 image.
        QVERIFY2(qAbs(changed.center().x() - annotated.width() / 2) <= 8
                && qAbs(changed.center().y() - annotated.height() / 2) <= 8,
            qPrintable(QStringLiteral("changed %1,%2 %3x%4")
                           .arg(changed.x())
                           .arg(changed.y())
                           .arg(changed.width())
                           .arg(changed.height())));
        QVERIFY(changed.width() > 400 && changed.width() < 700);
        QVERIFY(changed.height() > 240 && changed.height() < 420);

        // Ctrl+S through the save dialog to a typed path.
        QTemporaryDir saveDir;
        const QString target = saveDir.filePath("typed name.png");
        QVERIFY(pressKeys("ctrl+s"));
        // A visible window named "Save", or the focus leaving the editor, is taken as the dialog
        // being open.
        QTRY_VERIFY_WITH_TIMEOUT(
            !xdotool({"search", "--onlyvisible", "--name", "Save"}).isEmpty() || xdotool({"getactivewindow"}) != editor,
            timeout);
        QTest::qWait(500);
        // Selects whatever the name field holds, so the typed absolute path replaces it instead of
        // being appended.
        pressKeys("ctrl+a");
        xdotool({"type", "--delay", "20", target});
        pressKeys("Return");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(target), timeout);
        QCOMPARE(QImage(target).size(), plain.size());
        // Compared in RGB32 so the file's pixel format does not matter, only its pixels.
        QCOMPARE(QImage(target).convertToFormat(QImage::Format_RGB32), annotated.convertToFormat(QImage::Format_RGB32));
        QTRY_COMPARE_WITH_TIMEOUT(xdotool({"getactivewindow"}), editor, timeout);

        // With no tool selected the preview is a drag source.
        click(rectangleTool);
        QProcess dropTarget;
        // The drop target announces itself with a line starting "ready ", read within about ten
        // seconds.
        dropTarget.start(qEnvironmentVariable("VELKIN_TEST_TOOLS") + "/drop_target", {"--rect", "1560,80,300,300"});
        QVERIFY(dropTarget.waitForStarted(5000));
        for (int i = 0; i < 100 && !dropTarget.canReadLine(); ++i)
            dropTarget.waitForReadyRead(100);
        QVERIFY(dropTarget.readLine().startsWith("ready "));
        QTest::qWait(300);
        // (1710, 230) is the centre of the target's 300 x 300 rectangle at (1560, 80). Twenty
        // steps give a slower drag than the default twelve.
        dragMouse(middle, QPoint(1710, 230), 20);
        QString dropped;
        // Output is gathered until it mentions "dropped", for up to about ten seconds.
        for (int i = 0; i < 100 && !dropped.contains("dropped"); ++i) {
            dropTarget.waitForReadyRead(100);
            dropped += QString::fromLocal8Bit(dropTarget.readAll());
        }
        dropTarget.kill();
        dropTarget.waitForFinished(2000);
        QVERIFY2(dropped.contains("format text/uri-list"), qPrintable(dropped));
        QRegularExpressionMatch png = QRegularExpression("format image/png (\\d+)").match(dropped);
        // The PNG payload must be over 1000 bytes, so a blank or empty image cannot pass.
        QVERIFY2(png.hasMatch() && png.captured(1).toLongLong() > 1000, qPrintable(dropped));
        const QRegularExpressionMatch url = QRegularExpression("url (file://[^\\n]+)").match(dropped);
        QVERIFY2(url.hasMatch(), qPrintable(dropped));
        const QString dragFile = QUrl(url.captured(1)).toLocalFile();
        // The dropped URL must point into the session's runtime folder, and its file must hold the
        // annotated image.
        QVERIFY2(dragFile.startsWith(session.runtimeDir() + "/VelkinSnapDrag/"), qPrintable(dragFile));
        QCOMPARE(
            QImage(dragFile).convertToFormat(QImage::Format_RGB32), annotated.convertToFormat(QImage::Format_RGB32));

        // Closing through the window manager unmaps the window; the app runs on.
        xdotool({"windowactivate", "--sync", editor});
        // Alt+F4 goes to the window manager, since the editor was activated just before.
        QVERIFY(pressKeys("alt+F4"));
        QTRY_COMPARE_WITH_TIMEOUT(visibleEditors().size(), 0, timeout);
        QCOMPARE(session.app().state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestEditorEndToEnd)
#include "test_editor_e2e.moc"
