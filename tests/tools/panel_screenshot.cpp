// Renders the tray panel as users see it into PNG files: empty, with ten
// recent snaps, recording a shortcut, and on a desktop that refused a capture
// and binds the shortcuts itself, on a light and a dark palette.
// Usage: panel_screenshot OUTPUT-FOLDER (run on the offscreen platform).

#include "app/app_state.h"
#include "app/widgets/main_view.h"
#include "app/widgets/panel_window.h"
#include "app/widgets/shortcut_recorder_row.h"
#include "app/widgets/shortcuts_section.h"
#include "tools/screenshot_palette.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>

#include <cstdio>

using namespace velkin;

namespace {

// A made-up capture: a desktop-like background with a window or two and some
// lines of "text", different for every index.
QImage sampleCapture(int index, QSize size)
{
    // The background cycles through five colours, so index 7 uses the third one.
    static const QColor backgrounds[]
        = {QColor(58, 96, 140), QColor(230, 232, 236), QColor(36, 40, 48), QColor(245, 240, 228), QColor(84, 140, 120)};
    QImage image(size, QImage::Format_RGB32);
    image.fill(backgrounds[index % 5]);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The window's width grows with index % 4, from 0.55 to 0.70 of the image width; index 3 gives
    // 0.70.
    const QRectF window(
        size.width() * 0.12, size.height() * 0.14, size.width() * (0.55 + 0.05 * (index % 4)), size.height() * 0.68);
    painter.setPen(Qt::NoPen);
    painter.setBrush(index % 2 ? QColor(250, 250, 252) : QColor(44, 48, 56));
    painter.drawRoundedRect(window, 8, 8);
    painter.setBrush(index % 3 ? QColor(31, 168, 154) : QColor(220, 120, 60));
    painter.drawRect(QRectF(window.left(), window.top(), window.width(), size.height() * 0.07));
    painter.setBrush(index % 2 ? QColor(120, 126, 138) : QColor(170, 176, 186));
    for (int line = 0; line < 7; ++line) {
        const qreal width = window.width() * (0.35 + 0.08 * ((line * 7 + index * 3) % 6));
        painter.drawRoundedRect(QRectF(window.left() + size.width() * 0.03,
                                    window.top() + size.height() * (0.13 + line * 0.075), width, size.height() * 0.03),
            3, 3);
    }
    return image;
}

// Builds a fresh state over settings kept in a temporary folder, so each picture starts empty and
// the folder is removed when the function returns. Returns false only when the PNG cannot be
// written.
bool render(const QString &path, bool withSnaps, bool recording = false, bool desktopDecides = false)
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("VelkinSnap.conf")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("keepOriginals"), withSnaps);
    SnapStore::Dependencies dependencies;
    dependencies.settings = &settings;
    dependencies.snapsFolder = dir.filePath(QStringLiteral("snaps"));
    AppState state(dependencies, AppState::CaptureFactory());
    if (desktopDecides) {
        // Both desktop flags and the refused permission are set before the panel is built, so the
        // panel opens already in that state.
        state.setDesktopSettings({true, true});
        state.setScreenPermissionDenied(true);
    }
    const Snap::Kind kinds[] = {Snap::Kind::area, Snap::Kind::window, Snap::Kind::fullScreen};
    const QSize sizes[] = {QSize(1920, 1080), QSize(900, 700), QSize(640, 400), QSize(1200, 1600), QSize(800, 450)};
    if (withSnaps) {
        // Originals are switched off while the samples are added, then switched back on to match
        // the stored setting written above.
        state.store()->setKeepOriginals(false); // nothing written to disk
        // Ten snaps cycle through five sizes and three kinds; snap 4, for example, is 800x450 with
        // kind window.
        for (int i = 0; i < 10; ++i) {
            Snap snap;
            snap.id = QUuid::createUuid();
            snap.createdAt = QDateTime::currentDateTimeUtc();
            snap.image = sampleCapture(i, sizes[i % 5]);
            snap.kind = kinds[i % 3];
            state.store()->add(snap);
        }
        state.store()->setKeepOriginals(true);
    }
    PanelWindow panel(&state, PanelActions(), true);
    panel.open(QRect());
    if (desktopDecides)
        panel.mainView()->shortcutsSection()->setExpanded(true);
    if (recording) {
        // The area row recording, after a press of the full-screen combination.
        ShortcutsSection *section = panel.mainView()->shortcutsSection();
        section->setExpanded(true);
        section->rows().first()->recorder()->startRecording();
        // The key press goes to the panel window, not to the recorder.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_NumberSign, Qt::AltModifier | Qt::ShiftModifier, 0, 0x23, 0);
        QCoreApplication::sendEvent(&panel, &press);
    }
    // Events are processed, then posted layout requests are flushed, then events are processed
    // again, so that the grab shows the settled layout.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    const QPixmap picture = panel.grab();
    if (!picture.save(path)) {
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
    QCoreApplication::setApplicationVersion(QStringLiteral(VELKIN_VERSION));
    if (argc != 2) {
        std::fprintf(stderr, "usage: panel_screenshot OUTPUT-FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // The Fusion style makes the pictures look the same whatever desktop style is installed.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The light palette is taken once from the style, before either theme changes the application
    // palette.
    const QPalette light = QApplication::style()->standardPalette();
    bool ok = true;
    // Each theme writes four pictures, eight files in all.
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? darkPalette() : light);
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // Putting render first in "render(...) && ok" means every picture is still attempted after
        // an earlier one fails.
        ok = render(out.filePath(QStringLiteral("panel-empty-%1.png").arg(theme)), false) && ok;
        ok = render(out.filePath(QStringLiteral("panel-ten-snaps-%1.png").arg(theme)), true) && ok;
        ok = render(out.filePath(QStringLiteral("panel-recording-%1.png").arg(theme)), false, true) && ok;
        ok = render(out.filePath(QStringLiteral("panel-desktop-settings-%1.png").arg(theme)), false, false, true) && ok;
    }
    return ok ? 0 : 1;
}
