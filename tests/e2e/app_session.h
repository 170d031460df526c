#pragma once

// A running copy of the app for end-to-end tests: its own settings, data and
// runtime folders, started and stopped by the test.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

class AppSession
{
public:
    explicit AppSession(bool keepOriginals)
    {
        QDir root(m_dir.path());
        root.mkpath(QStringLiteral("config/VelkinSnap"));
        root.mkpath(QStringLiteral("data"));
        root.mkdir(QStringLiteral("runtime"));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile config(m_dir.filePath(QStringLiteral("config/VelkinSnap/VelkinSnap.conf")));
        if (config.open(QIODevice::WriteOnly))
            config.write(keepOriginals ? "[General]\nkeepOriginals=true\n" : "[General]\nkeepOriginals=false\n");

        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
    }

    ~AppSession()
    {
        if (m_app.state() != QProcess::NotRunning) {
            run({QStringLiteral("quit")});
            if (!m_app.waitForFinished(5000))
                m_app.kill();
            m_app.waitForFinished(2000);
        } else if (runningProcesses() > 0) {
            // One started by a command-line call, left by a test that failed
            // half-way: it would hold the hot keys of every later test.
            run({QStringLiteral("quit")});
            (void)QTest::qWaitFor([this] { return runningProcesses() == 0; }, 5000);
        }
    }

    static QString binary() { return qEnvironmentVariable("VELKIN_SNAP_BINARY"); }

    QString settingsFile() const { return m_dir.filePath(QStringLiteral("config/VelkinSnap/VelkinSnap.conf")); }
    QString snapsFolder() const { return m_dir.filePath(QStringLiteral("data/VelkinSnap/snaps")); }
    QString runtimeDir() const { return m_dir.filePath(QStringLiteral("runtime")); }
    QProcessEnvironment environment() const { return m_env; }
    // For the instance started afterwards (scale factor and the like).
    void setEnvironmentVariable(const QString &name, const QString &value) { m_env.insert(name, value); }
    void removeEnvironmentVariable(const QString &name) { m_env.remove(name); }
    QProcess &app() { return m_app; }

    // Runs in the instance's process before it starts (resource limits).
    void setChildProcessModifier(const std::function<void()> &modifier) { m_app.setChildProcessModifier(modifier); }

    // Starts the instance in the foreground of this test (its output is kept).
    bool start()
    {
        m_app.setProcessEnvironment(m_env);
        m_app.start(binary(), {});
        if (!m_app.waitForStarted(5000))
            return false;
        // Up once it answers on its socket.
        for (int i = 0; i < 100; ++i) {
            if (QFile::exists(runtimeDir() + QStringLiteral("/velkin-snap.socket")))
                return true;
            QTest::qWait(50);
        }
        return false;
    }

    // One command-line invocation; returns its exit code (-1 when it hung).
    int run(const QStringList &arguments, QString *standardError = nullptr, QString *standardOutput = nullptr)
    {
        return finish(*begin(arguments), standardError, standardOutput);
    }

    // Starts one invocation without waiting for it: a capture command waits
    // for its selection, which the test then makes.
    std::unique_ptr<QProcess> begin(const QStringList &arguments, const QString &workingDirectory = {})
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(m_env);
        if (!workingDirectory.isEmpty())
            process->setWorkingDirectory(workingDirectory);
        process->start(binary(), arguments);
        process->waitForStarted(5000);
        return process;
    }

    // The exit code of an invocation begun earlier (-1 when it hung).
    static int finish(QProcess &process, QString *standardError = nullptr, QString *standardOutput = nullptr)
    {
        // Already seen to end while the test waited for something else.
        if (process.error() == QProcess::FailedToStart)
            return -1;
        const bool ended = process.state() == QProcess::NotRunning || process.waitForFinished(20000);
        if (!ended || process.exitStatus() != QProcess::NormalExit) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        if (standardError)
            *standardError = QString::fromLocal8Bit(process.readAllStandardError());
        if (standardOutput)
            *standardOutput = QString::fromLocal8Bit(process.readAllStandardOutput());
        return process.exitCode();
    }

    // Copies of the app that run with this session's settings, command-line
    // invocations included.
    int runningProcesses() const
    {
        const QByteArray marker = "XDG_CONFIG_HOME=" + m_env.value(QStringLiteral("XDG_CONFIG_HOME")).toLocal8Bit();
        const QString program = QFileInfo(binary()).canonicalFilePath();
        int count = 0;
        QDirIterator processes(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
        while (processes.hasNext()) {
            const QString dir = processes.next();
            if (QFileInfo(dir + QStringLiteral("/exe")).canonicalFilePath() != program)
                continue;
            QFile environ(dir + QStringLiteral("/environ"));
            if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(marker))
                ++count;
        }
        return count;
    }

    QJsonArray index() const
    {
        QFile file(snapsFolder() + QStringLiteral("/index.json"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).array();
    }

private:
    QTemporaryDir m_dir;
    QProcessEnvironment m_env;
    QProcess m_app;
};

// A helper window of a known pattern in a process of its own (not ours, so
// captures keep it).
class PatternWindowProcess
{
public:
    explicit PatternWindowProcess(const QStringList &arguments)
    {
        m_process.start(qEnvironmentVariable("VELKIN_TEST_TOOLS") + QStringLiteral("/pattern_window"), arguments);
        if (!m_process.waitForStarted(5000))
            return;
        for (int i = 0; i < 100 && !m_process.canReadLine(); ++i)
            m_process.waitForReadyRead(100);
        const QByteArray line = m_process.readLine().trimmed();
        if (line.startsWith("ready "))
            m_windowId = line.mid(6).toULongLong();
    }
    ~PatternWindowProcess()
    {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
    quint32 windowId() const { return static_cast<quint32>(m_windowId); }
    bool ready() const { return m_windowId != 0; }

private:
    QProcess m_process;
    qulonglong m_windowId = 0;
};
