#pragma once

#include "app/update_feed.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;

namespace velkin {

// What one check found.
struct UpdateCheckResult
{
    enum class Outcome
    {
        noFeed,
        upToDate,
        newVersion,
        failed,
    };
    Outcome outcome = Outcome::failed;
    ReleaseInfo release; // for newVersion
    QString message; // one line for the person
};

// Looks for a newer release in the update feed, on request only. It reads one
// small JSON document over HTTPS and never downloads or runs anything else.
// Main thread only.
class UpdaterController : public QObject
{
    Q_OBJECT

public:
    struct Settings
    {
        QUrl feedUrl; // empty: this build has no feed
        QString currentVersion;
        qint64 maximumBytes = 64 * 1024;
        int timeoutMs = 15000;
        // The trust settings of the connection (tests trust their own server).
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    };

    explicit UpdaterController(Settings settings, QObject *parent = nullptr);
    ~UpdaterController() override;

    const Settings &settings() const { return m_settings; }
    bool isChecking() const { return m_reply != nullptr; }

    // Starts a check; `finished` tells the outcome. A check already running
    // goes on and reports once.
    void checkForUpdates();

    static QString noFeedText() { return QStringLiteral("This build has no update feed."); }
    static QString upToDateText() { return QStringLiteral("Velkin Snap is up to date."); }
    static QString newVersionText(const QString &version, const QString &current);
    static QString failureText(const QString &reason);

Q_SIGNALS:
    void finished(const UpdateCheckResult &result);

private:
    void readSome();
    void replyFinished();
    void fail(const QString &reason);
    void report(UpdateCheckResult result);

    Settings m_settings;
    QNetworkAccessManager *m_network = nullptr; // owned as a child
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    QTimer m_timeout;
};

} // namespace velkin

Q_DECLARE_METATYPE(velkin::UpdateCheckResult)
