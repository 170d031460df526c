/*
 * Runs one non-interactive Screenshot call through a PortalRequest and turns every way it can end
 * into one PortalScreenshotResult. A failed call, or a response other than 0, becomes refused. No
 * answer within answerTimeout, or a file that cannot be read, becomes failed. The image file is
 * read on a pool thread and removed when it lies in a throwaway folder, and the result is brought
 * back to the main thread. finish() lets only the first result out and stops the timer.
 */
#include "platform/portal/portal_screenshot.h"

#include "platform/portal/portal_request.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QThreadPool>
#include <QUrl>

namespace velkin {

namespace {

const QString screenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");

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
    // The timer is started only at the end of start(), once the call has gone out.
    m_timeout.setInterval(answerTimeout);
    connect(&m_timeout, &QTimer::timeout, this,
        [this] { finish(failed(QStringLiteral("the desktop portal did not answer the screenshot request"))); });
}

void PortalScreenshot::start()
{
    auto *request = new PortalRequest(m_bus, this);
    connect(request, &PortalRequest::responded, this, &PortalScreenshot::onResponse);
    connect(request, &PortalRequest::callFailed, this, [this](const QString &error) {
        // With a bus, the message says the portal is unavailable; without one, PortalRequest's own
        // "no D-Bus session bus" text is passed on as it is.
        finish(refused(m_bus.isConnected()
                ? QStringLiteral("the desktop portal is not available (") + error + QLatin1Char(')')
                : error));
    });
    QDBusMessage call = QDBusMessage::createMethodCall(
        PortalRequest::service, PortalRequest::objectPath, screenshotInterface, QStringLiteral("Screenshot"));
    const QVariantMap options {
        {QStringLiteral("handle_token"), request->token()},
        {QStringLiteral("interactive"), false},
        {QStringLiteral("modal"), false},
    };
    // The first argument is the parent window identifier, left empty here, followed by the
    // options.
    call << QString() << options;
    request->send(call);
    m_timeout.start();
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
    // A URI that names no local file cannot be read from disk, so it fails at once.
    if (!url.isLocalFile()) {
        finish(failed(QStringLiteral("the desktop portal named no local image file: ") + uri));
        return;
    }
    // The timer stops once the URI is in hand, so a slow file read cannot turn into a timeout.
    m_timeout.stop();
    const QString file = url.toLocalFile();
    const QStringList folders = throwawayFolders();
    // The QPointer is checked back on the main thread; if this object was deleted in the meantime,
    // the result is dropped.
    QPointer<PortalScreenshot> self(this);
    QThreadPool::globalInstance()->start([self, file, folders] {
        PortalScreenshotResult result;
        QImage image(file);
        // The file is loaded first and removed whether or not it decoded.
        if (isThrowaway(file, folders))
            QFile::remove(file);
        if (image.isNull())
            result = failed(QStringLiteral("cannot read the desktop portal's image ") + file);
        else
            result = {PortalScreenshotResult::Status::captured, std::move(image), {}};
        // Queued on the application object, so finish() runs on the main thread and not on the
        // pool thread.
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
    // This drops a late second ending, such as a timeout that fires just as the file's result is
    // queued.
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
    // This removes empty entries, such as an empty cache location.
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
        // The added slash stops "/tmpfoo/x" from matching the folder "/tmp".
        if (!realFolder.isEmpty() && real.startsWith(realFolder + QLatin1Char('/')))
            return true;
    }
    return false;
}

} // namespace velkin
