/*
 * Runs one update check at a time. checkForUpdates checks the feed address and starts a GET,
 * readSome gathers the body under a byte cap, and replyFinished parses it and compares versions.
 * m_reply marks a check in progress; replyFinished and fail both clear it before anything else, so
 * whichever runs first reports and the other returns early. The single-shot timer and the size cap
 * end a check through fail, which disconnects the reply before aborting it so that its finished
 * signal does not reach replyFinished as well.
 */
#include "app/updater_controller.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace velkin {

UpdaterController::UpdaterController(Settings settings, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
{
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this,
        [this] { fail(QStringLiteral("the update server did not answer in time")); });
}

UpdaterController::~UpdaterController()
{
    // Disconnecting first keeps the finished signal that abort emits from reaching replyFinished
    // while this object is being destroyed.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

QString UpdaterController::newVersionText(const QString &version, const QString &current)
{
    return QStringLiteral("Velkin Snap %1 is available — you have %2.").arg(version, current);
}

QString UpdaterController::failureText(const QString &reason)
{
    // One line, whatever the reason carries.
    QString line = reason.simplified();
    // A line over 160 characters becomes 159 characters plus an ellipsis, so it stays at 160.
    if (line.size() > 160)
        line = line.left(159) + QChar(0x2026);
    return QStringLiteral("Could not check for updates: ") + line + QLatin1Char('.');
}

void UpdaterController::checkForUpdates()
{
    // A check already running goes on; this call starts nothing and reports nothing.
    if (m_reply)
        return;
    if (m_settings.feedUrl.isEmpty()) {
        report({UpdateCheckResult::Outcome::noFeed, {}, noFeedText()});
        return;
    }
    if (!m_settings.feedUrl.isValid() || m_settings.feedUrl.scheme() != QLatin1String("https")) {
        report({UpdateCheckResult::Outcome::failed, {},
            failureText(QStringLiteral("the update feed is not an https address"))});
        return;
    }
    QNetworkRequest request(m_settings.feedUrl);
    request.setSslConfiguration(m_settings.tls);
    // Redirects may not go from https to plain http, and at most five are followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("VelkinSnap/") + m_settings.currentVersion);
    // The body is appended to, so what a previous check left is dropped here.
    m_body.clear();
    // Made on the first check: nothing touches the network before one.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdaterController::readSome);
    connect(m_reply, &QNetworkReply::finished, this, &UpdaterController::replyFinished);
    m_timeout.start(m_settings.timeoutMs);
}

void UpdaterController::readSome()
{
    if (!m_reply)
        return;
    // A declared length over the cap fails before anything is read.
    const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() > m_settings.maximumBytes) {
        fail(QStringLiteral("the update feed is too large"));
        return;
    }
    // Reads at most one byte past the cap, just enough to tell that the body is too large: with
    // maximumBytes 65536 and 65000 bytes already held, at most 537 more are taken.
    m_body += m_reply->read(m_settings.maximumBytes + 1 - m_body.size());
    if (m_body.size() > m_settings.maximumBytes)
        fail(QStringLiteral("the update feed is too large"));
}

void UpdaterController::replyFinished()
{
    if (!m_reply)
        return;
    // m_reply is cleared first, so a timeout or a late readSome finds no check and does nothing.
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    m_timeout.stop();
    // deleteLater rather than delete, since this runs from the reply's own finished signal;
    // reading from the reply below is still allowed.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        report({UpdateCheckResult::Outcome::failed, {}, failureText(reply->errorString())});
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) {
        report({UpdateCheckResult::Outcome::failed, {},
            failureText(QStringLiteral("the update server answered with status %1").arg(status))});
        return;
    }
    // Takes whatever readSome had not read yet, under the same cap.
    m_body += reply->read(m_settings.maximumBytes + 1 - m_body.size());
    if (m_body.size() > m_settings.maximumBytes) {
        report({UpdateCheckResult::Outcome::failed, {}, failureText(QStringLiteral("the update feed is too large"))});
        return;
    }
    const auto parsed = parseUpdateFeed(m_body);
    if (const QString *error = std::get_if<QString>(&parsed)) {
        report({UpdateCheckResult::Outcome::failed, {}, failureText(*error)});
        return;
    }
    const ReleaseInfo release = std::get<ReleaseInfo>(parsed);
    // An unreadable current version counts as 0.0.0, so any release above 0 counts as newer.
    const QString current
        = versionNumbers(m_settings.currentVersion) ? m_settings.currentVersion : QStringLiteral("0.0.0");
    if (compareVersions(release.version, current) > 0)
        report({UpdateCheckResult::Outcome::newVersion, release, newVersionText(release.version, current)});
    else
        report({UpdateCheckResult::Outcome::upToDate, {}, upToDateText()});
}

void UpdaterController::fail(const QString &reason)
{
    // Both the timer and readSome lead here; once the check has ended there is nothing left to
    // report.
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    m_timeout.stop();
    // Disconnected before abort, which emits finished, so replyFinished does not report a second
    // time.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    m_body.clear();
    report({UpdateCheckResult::Outcome::failed, {}, failureText(reason)});
}

void UpdaterController::report(UpdateCheckResult result)
{
    Q_EMIT finished(result);
}

} // namespace velkin
