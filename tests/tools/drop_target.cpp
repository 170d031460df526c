// A window that takes drops, for the drag-out tests. Prints "ready <window
// id>" once shown, then for each drop one line per offered format,
// "format <mime type> <byte count>", a line "url <first URL>" when URLs
// came, and "dropped".
//
//   drop_target --rect X,Y,W,H

#include <QApplication>
#include <QCommandLineParser>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class DropTarget : public QWidget
{
public:
    DropTarget()
    {
        setAcceptDrops(true);
        setWindowTitle(QStringLiteral("Drop target"));
    }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override { event->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent *event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent *event) override
    {
        const QMimeData *data = event->mimeData();
        for (const QString &format : data->formats())
            std::printf("format %s %lld\n", qPrintable(format), static_cast<long long>(data->data(format).size()));
        if (data->hasUrls() && !data->urls().isEmpty())
            std::printf("url %s\n", data->urls().first().toString().toUtf8().constData());
        std::printf("dropped\n");
        std::fflush(stdout);
        event->acceptProposedAction();
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("rect"), QStringLiteral("X,Y,W,H"), QStringLiteral("rect")});
    parser.process(app);
    const QStringList parts = parser.value(QStringLiteral("rect")).split(QLatin1Char(','));
    DropTarget target;
    if (parts.size() == 4)
        target.setGeometry(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
    target.show();
    QTimer::singleShot(300, &target, [&target] {
        std::printf("ready %llu\n", static_cast<unsigned long long>(target.winId()));
        std::fflush(stdout);
    });
    return QApplication::exec();
}
