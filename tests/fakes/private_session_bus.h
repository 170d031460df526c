#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

namespace velkin {

// A D-Bus session bus of the test's own that starts nothing on demand: only
// the fakes the test puts on it answer.
class PrivateSessionBus
{
public:
    ~PrivateSessionBus() { stop(); }

    // Starts the bus and returns its address; empty when it did not come up.
    QString start()
    {
        QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
        if (!m_dir.isValid() || !config.open(QIODevice::WriteOnly))
            return {};
        config.write("<busconfig><type>session</type><listen>unix:dir=" + m_dir.path().toLocal8Bit()
            + "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
              "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>");
        config.close();
        m_bus.start(
            QStringLiteral("dbus-daemon"), {"--config-file=" + config.fileName(), "--nofork", "--print-address=1"});
        if (!m_bus.waitForStarted(5000)
            || !QTest::qWaitFor([&] { return m_bus.canReadLine() || m_bus.waitForReadyRead(100); }, 5000))
            return {};
        return QString::fromLatin1(m_bus.readLine().trimmed());
    }

    void stop()
    {
        if (m_bus.state() == QProcess::NotRunning)
            return;
        m_bus.kill();
        m_bus.waitForFinished(2000);
    }

private:
    QTemporaryDir m_dir;
    QProcess m_bus;
};

} // namespace velkin
