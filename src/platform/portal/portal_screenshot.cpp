#include "platform/portal/portal_screenshot.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThreadPool>
#include <QUrl>

namespace velkin {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString screenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

PortalScreenshotResult refused(const QString &error)
{
    return {PortalScreenshotResult::Status::refused, {}, error};
}

PortalScreenshotResult failed(const QString &error)
{
    return {PortalScreenshotResult::Status::failed, {}, error};
}

} // namespace

PortalScreenshot::PortalScreenshot(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(answerTimeout);
    connect(&m_timeout, &QTimer::timeout, this,
        [this] { finish(failed(QStringLiteral("the desktop portal did not answer the screenshot request"))); });
}

QString PortalScreenshot::requestPath(const QString &uniqueName, const QString &token)
{
    QString sender = uniqueName;
    if (sender.startsWith(QLatin1Char(':')))
        sender.remove(0, 1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + QLatin1Char('/') + token;
}

void PortalScreenshot::start()
{
    if (!m_bus.isConnected()) {
        QTimer::singleShot(0, this, [this] { finish(refused(QStringLiteral("no D-Bus session bus"))); });
        return;
    }
    const QString token = QStringLiteral("velkin_snap_%1").arg(QRandomGenerator::global()->generate());
    follow(requestPath(m_bus.baseService(), token));

    QDBusMessage call
        = QDBusMessage::createMethodCall(portalService, portalPath, screenshotInterface, QStringLiteral("Screenshot"));
    const QVariantMap options {
        {QStringLiteral("handle_token"), token},
        {QStringLiteral("interactive"), false},
        {QStringLiteral("modal"), false},
    };
    call << QString() << options;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *call;
        if (reply.isError()) {
            finish(refused(
                QStringLiteral("the desktop portal is not available (") + reply.error().message() + QLatin1Char(')')));
            return;
        }
        // Portals older than handle tokens choose the path themselves.
        if (reply.value().path() != m_followedPath)
            follow(reply.value().path());
    });
    m_timeout.start();
}

void PortalScreenshot::follow(const QString &path)
{
    if (!m_followedPath.isEmpty()) {
        m_bus.disconnect(portalService, m_followedPath, requestInterface, QStringLiteral("Response"), this,
            SLOT(onResponse(uint, QVariantMap)));
    }
    m_followedPath = path;
    m_bus.connect(
        portalService, path, requestInterface, QStringLiteral("Response"), this, SLOT(onResponse(uint, QVariantMap)));
}

void PortalScreenshot::onResponse(uint response, const QVariantMap &results)
{
    switch (response) {
    case 0:
        readImage(results.value(QStringLiteral("uri")).toString());
        return;
    case 1:
        finish(refused(QStringLiteral("the screenshot was cancelled")));
        return;
    default:
        finish(refused(QStringLiteral("the desktop refused the screenshot")));
        return;
    }
}

void PortalScreenshot::readImage(const QString &uri)
{
    const QUrl url(uri);
    if (!url.isLocalFile()) {
        finish(failed(QStringLiteral("the desktop portal named no local image file: ") + uri));
        return;
    }
    m_timeout.stop();
    const QString file = url.toLocalFile();
    const QStringList folders = throwawayFolders();
    QPointer<PortalScreenshot> self(this);
    QThreadPool::globalInstance()->start([self, file, folders] {
        PortalScreenshotResult result;
        QImage image(file);
        if (isThrowaway(file, folders))
            QFile::remove(file);
        if (image.isNull())
            result = failed(QStringLiteral("cannot read the desktop portal's image ") + file);
        else
            result = {PortalScreenshotResult::Status::captured, std::move(image), {}};
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, result = std::move(result)]() mutable {
                if (self)
                    self->finish(std::move(result));
            },
            Qt::QueuedConnection);
    });
}

void PortalScreenshot::finish(PortalScreenshotResult result)
{
    if (m_finished)
        return;
    m_finished = true;
    m_timeout.stop();
    Q_EMIT finished(result);
}

QStringList PortalScreenshot::throwawayFolders()
{
    QStringList folders {QDir::tempPath(), QStringLiteral("/tmp"), QStringLiteral("/var/tmp"),
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)};
    folders.removeAll(QString());
    return folders;
}

bool PortalScreenshot::isThrowaway(const QString &file, const QStringList &throwawayFolders)
{
    // Compared without links or "..", so a path only spelt like one of them does not count.
    const QString real = QFileInfo(file).canonicalFilePath();
    if (real.isEmpty())
        return false;
    for (const QString &folder : throwawayFolders) {
        const QString realFolder = QFileInfo(folder).canonicalFilePath();
        if (!realFolder.isEmpty() && real.startsWith(realFolder + QLatin1Char('/')))
            return true;
    }
    return false;
}

} // namespace velkin
