/*
 * Shows a file in its folder by calling ShowItems on the session bus's file manager without
 * blocking. When the bus is not connected or the call fails, it opens the containing folder
 * instead. An injected opener, when given, replaces the desktop's handler for that fallback.
 */
#include "platform/freedesktop_file_manager.h"

#include "support/log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPointer>

namespace velkin {

namespace {

// How long ShowItems may go unanswered before the pending call ends in an error and the folder is
// opened instead.
constexpr int answerTimeoutMs = 5000;

} // namespace

FreedesktopFileManager::FreedesktopFileManager(QDBusConnection bus, UrlOpener openUrl, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_openUrl(std::move(openUrl))
{
}

void FreedesktopFileManager::showItem(const QString &path)
{
    if (!m_bus.isConnected()) {
        openFolder(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs and a startup id, which is left empty here.
    call << QStringList {QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, answerTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, path](QDBusPendingCallWatcher *done) {
        done->deleteLater();
        if (done->isError())
            openFolder(path);
    });
}

void FreedesktopFileManager::openFolder(const QString &path)
{
    // The folder holding the file: /tmp/shots/a.png gives /tmp/shots.
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    if (m_openUrl) {
        m_openUrl(folder);
        return;
    }
    // Only the desktop handler's failure is logged; an injected opener reports nothing back.
    if (!QDesktopServices::openUrl(folder))
        logLine(QStringLiteral("VelkinSnap: cannot show the folder ") + folder.toLocalFile());
}

} // namespace velkin
