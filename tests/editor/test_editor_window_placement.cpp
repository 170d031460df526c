#include "editor/editor_window_placement.h"

#include <QTest>

using namespace velkin;

// Where a new editor window opens: the centre, or a step down and right of
// the editors still open there.
class TestEditorWindowPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void position_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QList<QPoint>>("openEditors");
        QTest::addColumn<QPoint>("topLeft");
        const QRect screen(0, 0, 1920, 1050);
        // An 880 x 620 window centred on it.
        const QPoint centre(520, 215);
        const QPoint step(32, 32);
        QTest::newRow("none open: centred") << screen << QList<QPoint> {} << centre;
        QTest::newRow("one at the centre: below and right of it") << screen << QList<QPoint> {centre} << centre + step;
        QTest::newRow("a chain of two: past both")
            << screen << QList<QPoint> {centre + step, centre} << centre + 2 * step;
        QTest::newRow("the centre free again, one still cascaded: centred")
            << screen << QList<QPoint> {centre + step} << centre;
        QTest::newRow("one moved elsewhere: centred") << screen << QList<QPoint> {QPoint(10, 10)} << centre;
        QTest::newRow("shifted by the window manager's frame: still there")
            << screen << QList<QPoint> {centre + QPoint(1, 5)} << centre + step;
        QTest::newRow("a gap in the chain: the first free place")
            << screen << QList<QPoint> {centre, centre + 2 * step} << centre + step;
        // A second screen, left of and above the first.
        QTest::newRow("other screen") << QRect(-1280, -300, 1280, 1024) << QList<QPoint> {QPoint(-1079, -98)}
                                      << QPoint(-1047, -66);
        // The chain would leave the area: back to the centre.
        QList<QPoint> full;
        for (int i = 0; i < 8; ++i)
            full.append(centre + i * step);
        QTest::newRow("chain up to the edge: centred") << screen << full << centre;
        // A screen smaller than the window: its top-left part stays visible,
        // and editors still step apart.
        QTest::newRow("small screen, none open") << QRect(0, 0, 960, 540) << QList<QPoint> {} << QPoint(40, 0);
        QTest::newRow("small screen, one open")
            << QRect(0, 0, 960, 540) << QList<QPoint> {QPoint(40, 0)} << QPoint(72, 32);
    }

    void position()
    {
        QFETCH(QRect, available);
        QFETCH(QList<QPoint>, openEditors);
        QFETCH(QPoint, topLeft);
        QCOMPARE(editorWindowPosition(QSize(880, 620), available, openEditors), topLeft);
    }

    // Its size: 880 x 620 with room for a frame, less on a smaller screen,
    // never less than its controls need.
    void size_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("smallest");
        QTest::addColumn<QSize>("size");
        QTest::newRow("1080p") << QRect(0, 30, 1920, 1050) << QSize(400, 300) << QSize(880, 620);
        QTest::newRow("just room") << QRect(0, 0, 896, 668) << QSize(400, 300) << QSize(880, 620);
        QTest::newRow("1080p at scale 2, panel on top") << QRect(0, 14, 960, 526) << QSize(400, 300) << QSize(880, 478);
        QTest::newRow("narrow") << QRect(0, 0, 700, 900) << QSize(400, 300) << QSize(684, 620);
        QTest::newRow("smaller than the controls") << QRect(0, 0, 640, 360) << QSize(600, 330) << QSize(624, 330);
    }

    void size()
    {
        QFETCH(QRect, available);
        QFETCH(QSize, smallest);
        QFETCH(QSize, size);
        QCOMPARE(editorWindowSize(QSize(880, 620), smallest, available), size);
    }
};

QTEST_GUILESS_MAIN(TestEditorWindowPlacement)
#include "test_editor_window_placement.moc"
