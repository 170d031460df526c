#include "app/app_state.h"
#include "app/widgets/capture_button.h"
#include "app/widgets/main_view.h"
#include "app/widgets/panel_window.h"
#include "app/widgets/shortcut_recorder_row.h"
#include "app/widgets/shortcuts_section.h"
#include "platform/x11/x11_taskbar_hint.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace velkin;

namespace {

Snap makeSnap()
{
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    Snap snap;
    snap.id = QUuid::createUuid();
    snap.createdAt = QDateTime::currentDateTimeUtc();
    snap.image = image;
    snap.kind = Snap::Kind::area;
    return snap;
}

QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

// The work area the window manager publishes (_NET_WORKAREA of the first
// desktop), read from the root window.
QRect workArea()
{
    const QByteArray line = run(QStringLiteral("xprop"), {"-root", "_NET_WORKAREA"});
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return {};
    const QList<QByteArray> numbers = line.mid(equals + 1).split(',');
    if (numbers.size() < 4)
        return {};
    return QRect(numbers[0].trimmed().toInt(), numbers[1].trimmed().toInt(), numbers[2].trimmed().toInt(),
        numbers[3].trimmed().toInt());
}

// Where the X server has the window, frame included (the panel has none).
QRect serverGeometry(WId window)
{
    const QString info = QString::fromUtf8(run(QStringLiteral("xwininfo"), {"-id", QString::number(window)}));
    const auto field = [&info](const QString &name) {
        const qsizetype at = info.indexOf(name);
        return at < 0 ? -1 : info.mid(at + name.size()).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
    };
    return QRect(field(QStringLiteral("Absolute upper-left X:")), field(QStringLiteral("Absolute upper-left Y:")),
        field(QStringLiteral("Width:")), field(QStringLiteral("Height:")));
}

// The tray panel over real stores in a temporary folder, on the test display.
struct Panel
{
    QTemporaryDir dir;
    QSettings settings {dir.filePath(QStringLiteral("VelkinSnap.conf")), QSettings::IniFormat};
    std::unique_ptr<AppState> state;
    X11TaskbarHint taskbar;
    std::unique_ptr<PanelWindow> window;

    Panel()
    {
        SnapStore::Dependencies dependencies;
        dependencies.settings = &settings;
        dependencies.snapsFolder = dir.filePath(QStringLiteral("snaps"));
        state = std::make_unique<AppState>(dependencies, AppState::CaptureFactory());
        window = std::make_unique<PanelWindow>(state.get(), PanelActions(), true);
        window->setTaskbarHint(&taskbar);
    }

    MainView *view() const { return window->mainView(); }
    ShortcutsSection *shortcuts() const { return view()->shortcutsSection(); }

    void addSnaps(int count)
    {
        for (int i = 0; i < count; ++i)
            state->store()->add(makeSnap());
    }

    bool showMessage()
    {
        ShortcutRecorderRow *area = shortcuts()->rows().first();
        area->recorder()->startRecording();
        // Alt+Shift+3 belongs to the full screen.
        area->recorder()->handleKeyDown({20, Qt::AltModifier | Qt::ShiftModifier, QStringLiteral("3")});
        return area->errorLabel()->isVisibleTo(window.get());
    }

    // Until the panel and the X server agree on a size that no longer changes.
    bool settle()
    {
        QRect last;
        int sameFor = 0;
        return QTest::qWaitFor(
            [&] {
                const QRect now = serverGeometry(window->winId());
                sameFor = now == last && now.size() == window->size() ? sameFor + 1 : 0;
                last = now;
                return sameFor >= 3;
            },
            5000);
    }
};

// Everything in the panel's column has the height it asks for, 12 points
// apart, 16 points from the top and the bottom: the panel is exactly as tall
// as its content, neither cutting anything nor spreading space into gaps.
void verifyFitsItsContent(const Panel &panel)
{
    QLayout *stack = panel.view()->layout();
    int expectedTop = MainView::inset;
    int rows = 0;
    for (int i = 0; i < stack->count(); ++i) {
        const QWidget *row = stack->itemAt(i)->widget();
        if (!row || row->isHidden())
            continue;
        const int wanted = row->hasHeightForWidth() ? row->heightForWidth(row->width()) : row->sizeHint().height();
        const QString where
            = QStringLiteral("row %1 (%2)").arg(i).arg(QString::fromLatin1(row->metaObject()->className()));
        QVERIFY2(row->y() == expectedTop,
            qPrintable(where + QStringLiteral(" at %1, expected %2").arg(row->y()).arg(expectedTop)));
        QVERIFY2(row->height() == wanted,
            qPrintable(where + QStringLiteral(" %1 tall, asks for %2").arg(row->height()).arg(wanted)));
        expectedTop += row->height() + 12;
        ++rows;
    }
    QVERIFY(rows > 5);
    const int contentBottom = expectedTop - 12 + MainView::inset;
    QCOMPARE(panel.view()->height(), contentBottom);
    QCOMPARE(panel.window->height(), contentBottom);
    // The capture buttons are whole.
    for (const CaptureButton *button : panel.view()->captureButtons())
        QCOMPARE(button->height(), button->sizeHint().height());
}

} // namespace

// The tray panel as a window on a real display with a window manager and a
// task bar: its height follows its content through every change, it stays in
// the work area, and it is no task of its own.
class TestPanelWindow : public QObject
{
    Q_OBJECT

private:
    // A tray icon at the bottom right, just below the work area (on the bar).
    static QRect bottomIcon()
    {
        const QRect area = workArea();
        return QRect(area.right() - 40, area.bottom() + 4, 22, 22);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs the X server of scripts/test.sh");
        QVERIFY2(workArea().isValid(), "the window manager publishes no work area");
    }

    void heightIsTheContents_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::newRow("empty") << "empty";
        QTest::newRow("first snap taken while closed") << "first snap while closed";
        QTest::newRow("one snap while open") << "one snap while open";
        QTest::newRow("ten snaps") << "ten snaps";
        QTest::newRow("shortcuts expanded") << "expanded";
        QTest::newRow("shortcuts collapsed after reopening") << "expanded, reopened";
        QTest::newRow("recorder message") << "message";
        QTest::newRow("recorder message gone after reopening") << "message, reopened";
    }

    void heightIsTheContents()
    {
        QFETCH(QString, scenario);
        Panel panel;
        const QRect icon = bottomIcon();
        panel.window->open(icon);
        QVERIFY(QTest::qWaitForWindowExposed(panel.window.get()));
        const auto reopen = [&] {
            panel.window->close();
            QTRY_VERIFY(!panel.window->isVisible());
            panel.window->open(icon);
            QVERIFY(QTest::qWaitForWindowExposed(panel.window.get()));
        };

        if (scenario == QLatin1String("first snap while closed")) {
            panel.window->close();
            panel.addSnaps(1);
            panel.window->open(icon);
            QVERIFY(QTest::qWaitForWindowExposed(panel.window.get()));
        } else if (scenario == QLatin1String("one snap while open")) {
            panel.addSnaps(1);
        } else if (scenario == QLatin1String("ten snaps")) {
            panel.addSnaps(10);
        } else if (scenario.startsWith(QLatin1String("expanded"))) {
            panel.shortcuts()->setExpanded(true);
            QVERIFY(panel.settle());
            verifyFitsItsContent(panel);
            if (scenario.endsWith(QLatin1String("reopened"))) {
                reopen();
                QVERIFY(!panel.shortcuts()->isExpanded());
            }
        } else if (scenario.startsWith(QLatin1String("message"))) {
            panel.shortcuts()->setExpanded(true);
            QVERIFY(panel.showMessage());
            if (scenario.endsWith(QLatin1String("reopened"))) {
                reopen();
                panel.shortcuts()->setExpanded(true);
                QVERIFY(!panel.shortcuts()->rows().first()->errorLabel()->isVisibleTo(panel.window.get()));
            }
        }
        QVERIFY(panel.settle());
        verifyFitsItsContent(panel);

        // Opened from a tray at the bottom: above the icon, inside the work area.
        const QRect area = workArea();
        const QRect placed = serverGeometry(panel.window->winId());
        QVERIFY2(area.contains(placed),
            qPrintable(QStringLiteral("panel at %1,%2 %3x%4")
                           .arg(placed.x())
                           .arg(placed.y())
                           .arg(placed.width())
                           .arg(placed.height())));
        QCOMPARE(placed.height(), panel.window->height());
        QVERIFY(placed.bottom() < icon.top());
    }

    // A panel that grows near the bottom of the work area moves up rather
    // than over the task bar, and comes back down when it shrinks.
    void growingNearTheBottomMovesUp()
    {
        Panel panel;
        panel.addSnaps(10);
        const QRect icon = bottomIcon();
        panel.window->open(icon);
        QVERIFY(QTest::qWaitForWindowExposed(panel.window.get()));
        QVERIFY(panel.settle());
        const QRect area = workArea();
        const QRect small = serverGeometry(panel.window->winId());

        panel.shortcuts()->setExpanded(true);
        QVERIFY(panel.showMessage());
        QVERIFY(panel.settle());
        verifyFitsItsContent(panel);
        const QRect grown = serverGeometry(panel.window->winId());
        QVERIFY(grown.height() > small.height());
        QVERIFY2(area.contains(grown),
            qPrintable(QStringLiteral("bottom at %1, work area ends at %2").arg(grown.bottom()).arg(area.bottom())));
        QCOMPARE(grown.bottom(), small.bottom());
        QVERIFY(grown.top() < small.top());

        panel.shortcuts()->setExpanded(false);
        QVERIFY(panel.settle());
        verifyFitsItsContent(panel);
        QCOMPARE(serverGeometry(panel.window->winId()), small);
    }

    // The task bar and the pager leave the panel out, each time it opens.
    void panelIsNoTask()
    {
        Panel panel;
        for (int opening = 0; opening < 2; ++opening) {
            panel.window->open(bottomIcon());
            QVERIFY(QTest::qWaitForWindowExposed(panel.window.get()));
            QByteArray states;
            QVERIFY(QTest::qWaitFor(
                [&] {
                    states = run(
                        QStringLiteral("xprop"), {"-id", QString::number(panel.window->winId()), "_NET_WM_STATE"});
                    return states.contains("_NET_WM_STATE_SKIP_TASKBAR");
                },
                5000));
            QVERIFY2(states.contains("_NET_WM_STATE_SKIP_PAGER"), states.constData());
            // What the toolkit puts there stays too.
            QVERIFY2(states.contains("_NET_WM_STATE_ABOVE"), states.constData());
            panel.window->close();
            QTRY_VERIFY(!panel.window->isVisible());
        }
    }
};

QTEST_MAIN(TestPanelWindow)
#include "test_panel_window.moc"
