#include "app/widgets/color_scheme_palette.h"
#include "fakes/private_session_bus.h"
#include "platform/portal/portal_color_scheme.h"
#include "platform/portal/portal_request.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

using namespace velkin;

namespace {

const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

// The Settings side of a desktop portal, on a bus of the test's own: Read
// answers the appearance group's color-scheme (a variant inside a variant,
// as the portal sends it), or an error when the setting is unknown.
class FakeSettingsPortal : public QDBusVirtualObject
{
public:
    std::optional<uint> colorScheme;
    int reads = 0;

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.interface() != settingsInterface || message.member() != QLatin1String("Read"))
            return false;
        ++reads;
        const QList<QVariant> arguments = message.arguments();
        if (!colorScheme || arguments.value(0).toString() != QLatin1String("org.freedesktop.appearance")
            || arguments.value(1).toString() != QLatin1String("color-scheme")) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                QStringLiteral("Requested setting not found")));
            return true;
        }
        const QDBusVariant inner(QVariant::fromValue(*colorScheme));
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(inner)))));
        return true;
    }
};

bool isDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

QPalette darkStartPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 32, 34));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(20, 20, 22));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    return dark;
}

} // namespace

// The desktop's colour scheme, from a fake Settings portal on a private bus,
// turning the application and its open windows light or dark while it runs.
class TestColorScheme : public QObject
{
    Q_OBJECT

private:
    PrivateSessionBus m_bus;
    QString m_address;
    FakeSettingsPortal m_portal;
    QPalette m_toolkitPalette;

    QDBusConnection appBus() { return QDBusConnection::connectToBus(m_address, QStringLiteral("app")); }
    QDBusConnection portalBus() { return QDBusConnection::connectToBus(m_address, QStringLiteral("portal")); }

    void announce(const QString &group, const QString &key, const QVariant &value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(
            PortalRequest::objectPath, settingsInterface, QStringLiteral("SettingChanged"));
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        QVERIFY(portalBus().send(signal));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_toolkitPalette = QApplication::palette();
        QVERIFY(!isDark(m_toolkitPalette));
        // A bus that starts nothing on demand: only the fake portal is on it.
        m_address = m_bus.start();
        QVERIFY(!m_address.isEmpty());
        QVERIFY(portalBus().isConnected());
        QVERIFY(portalBus().registerService(PortalRequest::service));
        QVERIFY(portalBus().registerVirtualObject(PortalRequest::objectPath, &m_portal));
    }

    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("app"));
        QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
        m_bus.stop();
    }

    void cleanup() { QApplication::setPalette(m_toolkitPalette); }

    // The desktop switches while windows are open: they follow at once, and
    // with no preference the toolkit's palette comes back. First of all: as in
    // the app at its start, nothing in this process has used a D-Bus variant
    // yet.
    void switchesWhileWindowsAreOpen()
    {
        m_portal.colorScheme = 0;
        ColorSchemePalette palette;
        PortalColorScheme scheme(appBus());
        QObject::connect(
            &scheme, &PortalColorScheme::schemeChanged, [&palette](ColorScheme wanted) { palette.apply(wanted); });
        QWidget window;
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy changes(&scheme, &PortalColorScheme::schemeChanged);

        announce("org.freedesktop.appearance", "color-scheme", QVariant::fromValue(1u));
        QTRY_COMPARE(scheme.scheme(), ColorScheme::dark);
        QTRY_VERIFY(isDark(window.palette()));
        const QImage darkFace = window.grab().toImage();
        QVERIFY(isDark(QPalette(darkFace.pixelColor(100, 50))));

        // Other settings, or other groups' color-scheme, change nothing.
        announce("org.freedesktop.appearance", "accent-color", QVariant::fromValue(2u));
        announce("org.gnome.desktop.interface", "color-scheme", QVariant::fromValue(2u));
        announce("org.freedesktop.appearance", "color-scheme", QVariant::fromValue(2u));
        QTRY_COMPARE(scheme.scheme(), ColorScheme::light);
        QTRY_VERIFY(!isDark(window.palette()));

        announce("org.freedesktop.appearance", "color-scheme", QVariant::fromValue(0u));
        QTRY_COMPARE(scheme.scheme(), ColorScheme::noPreference);
        QTRY_COMPARE(window.palette().color(QPalette::Window), m_toolkitPalette.color(QPalette::Window));
        QCOMPARE(changes.count(), 3);
    }

    // What the desktop says at start, over a light or a dark toolkit palette.
    void schemeAtStart_data()
    {
        QTest::addColumn<bool>("startDark");
        QTest::addColumn<int>("setting"); // -1: the portal does not know it
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("toolkitPalette"); // the palette the toolkit started with
        QTest::newRow("dark over light") << false << 1 << true << false;
        QTest::newRow("light over light") << false << 2 << false << true;
        QTest::newRow("no preference over light") << false << 0 << false << true;
        QTest::newRow("unknown value over light") << false << 7 << false << true;
        QTest::newRow("setting unknown over light") << false << -1 << false << true;
        QTest::newRow("dark over dark") << true << 1 << true << true;
        QTest::newRow("light over dark") << true << 2 << false << false;
        QTest::newRow("no preference over dark") << true << 0 << true << true;
    }

    void schemeAtStart()
    {
        QFETCH(bool, startDark);
        QFETCH(int, setting);
        QFETCH(bool, dark);
        QFETCH(bool, toolkitPalette);
        if (startDark)
            QApplication::setPalette(darkStartPalette());
        const QPalette start = QApplication::palette();
        m_portal.colorScheme = setting < 0 ? std::nullopt : std::optional<uint>(uint(setting));
        const int readsBefore = m_portal.reads;

        ColorSchemePalette palette;
        PortalColorScheme scheme(appBus());
        QObject::connect(
            &scheme, &PortalColorScheme::schemeChanged, [&palette](ColorScheme wanted) { palette.apply(wanted); });
        // The answer comes later: nothing waits for the bus.
        QCOMPARE(scheme.scheme(), ColorScheme::noPreference);
        QTRY_COMPARE(m_portal.reads, readsBefore + 1);
        QTRY_COMPARE(isDark(QApplication::palette()), dark);
        QTest::qWait(100); // the answer, where it changes nothing
        QCOMPARE(QApplication::palette() == start, toolkitPalette);
    }

    // A change that arrives before the first answer is the newer news.
    void changeBeforeTheFirstAnswerWins()
    {
        m_portal.colorScheme = 2;
        PortalColorScheme scheme(appBus());
        QSignalSpy changes(&scheme, &PortalColorScheme::schemeChanged);
        announce("org.freedesktop.appearance", "color-scheme", QVariant::fromValue(1u));
        QTRY_COMPARE(scheme.scheme(), ColorScheme::dark);
        QTest::qWait(200);
        QCOMPARE(scheme.scheme(), ColorScheme::dark);
    }

    void settingValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("scheme");
        QTest::newRow("1") << QVariant::fromValue(1u) << int(ColorScheme::dark);
        QTest::newRow("2") << QVariant::fromValue(2u) << int(ColorScheme::light);
        QTest::newRow("0") << QVariant::fromValue(0u) << int(ColorScheme::noPreference);
        QTest::newRow("3") << QVariant::fromValue(3u) << int(ColorScheme::noPreference);
        QTest::newRow("a string") << QVariant(QStringLiteral("1")) << int(ColorScheme::noPreference);
        QTest::newRow("nothing") << QVariant() << int(ColorScheme::noPreference);
    }

    void settingValues()
    {
        QFETCH(QVariant, value);
        QFETCH(int, scheme);
        QCOMPARE(int(PortalColorScheme::fromSetting(value)), scheme);
    }
};

QTEST_MAIN(TestColorScheme)
#include "test_color_scheme.moc"
