// A window showing a known pattern, for tests that capture the screen: four
// quadrants (red, green, blue, yellow by default, clockwise from the top-left)
// or one solid colour, or an image file at its natural size from the top-left
// corner. Prints "ready <window id>" once it has been painted, then
// "painted <width> <height>" after each paint at a new size (a Wayland
// compositor chooses the size after the window shows).
//
//   pattern_window --rect X,Y,W,H [--solid #RRGGBB | --image FILE] [--frameless] [--title T]

#include <QBackingStore>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QTimer>

#include <cstdio>

namespace {

class PatternWindow : public QRasterWindow
{
public:
    QColor solid;
    QImage image;
    bool announced = false;
    QSize reportedSize;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const int w = width(), h = height();
        if (!image.isNull()) {
            painter.fillRect(0, 0, w, h, Qt::white);
            painter.drawImage(0, 0, image);
        } else if (solid.isValid()) {
            painter.fillRect(0, 0, w, h, solid);
        } else {
            painter.fillRect(0, 0, w / 2, h / 2, QColor(255, 0, 0));
            painter.fillRect(w / 2, 0, w - w / 2, h / 2, QColor(0, 255, 0));
            painter.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor(0, 0, 255));
            painter.fillRect(0, h / 2, w / 2, h - h / 2, QColor(255, 255, 0));
        }
        if (!announced) {
            announced = true;
            // Give the server a moment to show what was just flushed.
            QTimer::singleShot(200, [id = winId()] {
                std::printf("ready %llu\n", static_cast<unsigned long long>(id));
                std::fflush(stdout);
            });
        }
        if (size() != reportedSize) {
            reportedSize = size();
            QTimer::singleShot(200, [size = size()] {
                std::printf("painted %d %d\n", size.width(), size.height());
                std::fflush(stdout);
            });
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption geometryOption(QStringLiteral("rect"), QStringLiteral("X,Y,W,H"), QStringLiteral("g"));
    const QCommandLineOption solidOption(QStringLiteral("solid"), QStringLiteral("one colour"), QStringLiteral("c"));
    const QCommandLineOption framelessOption(QStringLiteral("frameless"), QStringLiteral("no frame"));
    const QCommandLineOption titleOption(QStringLiteral("title"), QStringLiteral("window title"), QStringLiteral("t"));
    const QCommandLineOption imageOption(QStringLiteral("image"), QStringLiteral("image file"), QStringLiteral("f"));
    parser.addOptions({geometryOption, solidOption, framelessOption, titleOption, imageOption});
    parser.process(app);

    const QStringList parts = parser.value(geometryOption).split(QLatin1Char(','));
    if (parts.size() != 4)
        return 2;
    PatternWindow window;
    if (parser.isSet(QStringLiteral("solid")))
        window.solid = QColor(parser.value(QStringLiteral("solid")));
    if (parser.isSet(imageOption)) {
        window.image = QImage(parser.value(imageOption));
        if (window.image.isNull())
            return 2;
    }
    if (parser.isSet(QStringLiteral("frameless")))
        window.setFlag(Qt::FramelessWindowHint);
    window.setTitle(
        parser.isSet(QStringLiteral("title")) ? parser.value(QStringLiteral("title")) : QStringLiteral("pattern"));
    window.setGeometry(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
    window.show();
    return app.exec();
}
