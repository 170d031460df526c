#pragma once

// Keyboard input on the test display: key presses through xdotool (XTEST, so
// passive grabs see them as real presses) and key grabs held by another
// program (tests/tools/key_grabber).

#include <QProcess>
#include <QString>
#include <QTest>

inline bool pressKeys(const QString &combo)
{
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), combo}) == 0;
}

inline QString keyGrabberPath()
{
    return qEnvironmentVariable("VELKIN_TEST_TOOLS") + QStringLiteral("/key_grabber");
}

// Whether another client holds `combo` (key_grabber syntax): "ready" when the
// combination was free, "refused N" with the X error code otherwise. An exit
// status other than the answer's (0 and 1), or a sanitizer's report from the
// tool (a leak keeps the status), is added, so that it fails the test.
inline QString probeKeyGrab(const QString &combo)
{
    QProcess probe;
    probe.start(keyGrabberPath(), {QStringLiteral("--probe"), combo});
    if (!probe.waitForFinished(5000))
        return QStringLiteral("no answer");
    const QString answer = QString::fromLatin1(probe.readAllStandardOutput()).trimmed();
    const int expected = answer == QLatin1String("ready") ? 0 : 1;
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != expected)
        return answer + QStringLiteral(" (exit %1)").arg(probe.exitCode());
    if (probe.readAllStandardError().contains("Sanitizer"))
        return answer + QStringLiteral(" (sanitizer report)");
    return answer;
}

// Holds a key grab on the root window for as long as it lives.
class KeyGrabberProcess
{
public:
    explicit KeyGrabberProcess(const QString &combo)
    {
        m_process.start(keyGrabberPath(), {combo});
        if (!m_process.waitForStarted(5000))
            return;
        for (int i = 0; i < 50 && !m_process.canReadLine(); ++i)
            m_process.waitForReadyRead(100);
        m_answer = QString::fromLatin1(m_process.readLine()).trimmed();
    }
    ~KeyGrabberProcess()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(2000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }
    bool holdsGrab() const { return m_answer == QLatin1String("ready"); }
    QString answer() const { return m_answer; }

private:
    QProcess m_process;
    QString m_answer;
};

// Turns a lock key (Caps_Lock, Num_Lock) on for its lifetime; it is expected
// to be off before.
class LockKeyOn
{
public:
    explicit LockKeyOn(const QString &key)
        : m_key(key)
    {
        m_pressed = pressKeys(m_key);
    }
    ~LockKeyOn()
    {
        if (m_pressed)
            pressKeys(m_key);
    }
    bool pressed() const { return m_pressed; }

private:
    QString m_key;
    bool m_pressed = false;
};
