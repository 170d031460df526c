// Renders the editor showing a real capture of the desktop on $DISPLAY, taken
// the way the app takes it, for docs/screenshots: a few marks over it, in the
// light or the dark palette. Run on the offscreen platform with DISPLAY set.
//
//   desktop_editor_screenshot [--dark] OUTPUT.png

#include "editor_screenshot_scene.h"
#include "platform/x11/xcb_grabber.h"

using namespace velkin;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments().mid(1);
    const bool dark = arguments.contains(QStringLiteral("--dark"));
    const QString output = arguments.isEmpty() ? QString() : arguments.last();
    if (output.isEmpty() || output.startsWith(QLatin1String("--"))) {
        std::fprintf(stderr, "usage: desktop_editor_screenshot [--dark] OUTPUT.png\n");
        return 2;
    }
    const auto grabber = XcbGrabber::open();
    if (!grabber) {
        std::fprintf(stderr, "desktop_editor_screenshot: no X server on $DISPLAY\n");
        return 1;
    }
    const XcbGrabber::Result grab = grabber->grabRoot(grabber->rootGeometry());
    if (grab.image.isNull()) {
        std::fprintf(stderr, "desktop_editor_screenshot: %s\n", qPrintable(grab.error));
        return 1;
    }

    Snap snap;
    snap.id = QUuid::createUuid();
    snap.createdAt = QDateTime::currentDateTime();
    snap.image = grab.image;
    snap.scale = 1;
    snap.kind = Snap::Kind::fullScreen;
    const QSizeF size = grab.image.size();
    const auto at = [size](double x, double y) { return QPointF(size.width() * x, size.height() * y); };
    return screenshot::renderEditor(snap, std::nullopt, dark, output, [&](EditorModel &model) {
        screenshot::mark(model, AnnotationTool::highlight, at(0.05, 0.06), at(0.30, 0.12));
        screenshot::mark(model, AnnotationTool::rectangle, at(0.52, 0.30), at(0.80, 0.62));
        screenshot::mark(model, AnnotationTool::arrow, at(0.40, 0.78), at(0.51, 0.64));
        screenshot::mark(model, AnnotationTool::redact, at(0.06, 0.70), at(0.22, 0.76));
        screenshot::label(model, at(0.30, 0.80), QStringLiteral("Look here"));
        model.selectTool(AnnotationTool::rectangle);
    });
}
