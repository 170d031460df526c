#pragma once

#include "platform/file_manager.h"

#include <QDBusConnection>
#include <QObject>
#include <QUrl>

#include <functional>

namespace velkin {

// Asks the file manager on the session bus (org.freedesktop.FileManager1) to
// show the file selected in its folder; where none answers, the folder is
// opened with the desktop's default handler instead.
class FreedesktopFileManager : public QObject, public FileManager
{
    Q_OBJECT

public:
    using UrlOpener = std::function<void(const QUrl &)>;

    // `openUrl` opens the folder when the bus has no file manager (the
    // desktop's handler when empty).
    explicit FreedesktopFileManager(
        QDBusConnection bus = QDBusConnection::sessionBus(), UrlOpener openUrl = {}, QObject *parent = nullptr);

    void showItem(const QString &path) override;

private:
    void openFolder(const QString &path);

    QDBusConnection m_bus;
    UrlOpener m_openUrl;
};

} // namespace velkin
