#pragma once

#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <chrono>
#include <functional>

namespace velkin {

// What one screenshot request to the desktop portal ended in.
struct PortalScreenshotResult
{
    enum class Status
    {
        captured, // image holds every output as the desktop lays them out
        refused, // no portal, or the desktop or the user said no; error says which
        failed, // the portal answered but its image could not be read
    };

    Status status = Status::failed;
    QImage image;
    QString error;
};

// One request to org.freedesktop.portal.Screenshot, without asking the user
// anything. Main thread only; emits finished() once, later.
class PortalScreenshot : public QObject
{
    Q_OBJECT

public:
    // How long the desktop gets to answer (it may ask the user first).
    static constexpr std::chrono::seconds answerTimeout {60};

    PortalScreenshot(QDBusConnection bus, QObject *parent = nullptr);

    void start();

    // Whether the portal's image file lies in a folder of throwaway files
    // (under one of `throwawayFolders`), so it is removed once read.
    static bool isThrowaway(const QString &file, const QStringList &throwawayFolders);
    // The temporary and cache folders of this user.
    static QStringList throwawayFolders();

Q_SIGNALS:
    void finished(const PortalScreenshotResult &result);

private:
    void onResponse(uint response, const QVariantMap &results);
    void finish(PortalScreenshotResult result);
    void readImage(const QString &uri);

    QDBusConnection m_bus;
    QTimer m_timeout;
    bool m_finished = false;
};

} // namespace velkin

Q_DECLARE_METATYPE(velkin::PortalScreenshotResult)
