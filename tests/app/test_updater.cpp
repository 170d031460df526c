/*
 * Tests the update check from version strings up to the dialog. Version strings are parsed and
 * ordered, and the feed JSON is parsed into a ReleaseInfo or an error text. UpdaterController
 * fetches the feed over HTTPS from a FeedServer on the loopback address and reports one
 * UpdateCheckResult through its finished signal. FeedServer answers with a canned response built
 * by http(), and settingsFor makes the controller trust only the test certificate, unless a row
 * turns that trust off. The last test checks that UpdateDialog shows a result and offers the
 * release page only for a newer version.
 */
#include "app/update_feed.h"
#include "app/updater_controller.h"
#include "app/widgets/update_dialog.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTest>

using namespace velkin;
using Outcome = UpdateCheckResult::Outcome;

namespace {

// Returns an empty array when the file cannot be opened, which leaves the certificate or key built
// from it null.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Joins the VELKIN_TEST_TLS directory with a file name; the macro has to be a string literal for
// QStringLiteral to accept it.
QString tlsData(const char *name)
{
    return QStringLiteral(VELKIN_TEST_TLS) + QLatin1Char('/') + QLatin1String(name);
}

// An HTTPS server on 127.0.0.1 with the test certificate, answering every
// request with one canned response (or never answering).
class FeedServer : public QObject
{
public:
    // The server presents the test certificate and key and does not ask the client for one.
    // Listening starts only after the handler is connected, so no early connection goes unhandled.
    explicit FeedServer(QByteArray response)
        : m_response(std::move(response))
    {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(readFile(tlsData("localhost.crt"))));
        tls.setPrivateKey(QSslKey(readFile(tlsData("localhost.key")), QSsl::Rsa));
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(tls);
        // QSslServer reports a pending connection once the TLS handshake has finished, so each
        // socket taken here is already encrypted.
        connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (m_server.hasPendingConnections()) {
                QTcpSocket *socket = m_server.nextPendingConnection();
                // Parenting each socket to the server object ends its lifetime with the
                // FeedServer.
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    // Request bytes from every socket go into one buffer. The answer goes out once
                    // the blank line ending the headers has arrived.
                    m_request += socket->readAll();
                    // An empty canned response means the request is read but never answered, which
                    // is what the timeout row relies on.
                    if (m_request.contains("\r\n\r\n") && !m_response.isEmpty()) {
                        socket->write(m_response);
                        socket->flush();
                        // Closing after the write, together with Connection: close, marks where a
                        // body sent without Content-Length ends.
                        socket->disconnectFromHost();
                    }
                });
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }

    // Builds the feed address on the port the server actually got.
    QUrl url(const char *host = "localhost") const
    {
        return QUrl(QStringLiteral("https://%1:%2/feed.json").arg(QLatin1String(host)).arg(m_server.serverPort()));
    }
    bool listening() const { return m_server.isListening(); }

private:
    QSslServer m_server;
    QByteArray m_response;
    QByteArray m_request;
};

// Builds a raw HTTP/1.1 response. With withLength false the body's size is not announced, so only
// the bytes received show how large it is. For example, http("200 OK", "{}") announces a
// Content-Length of 2.
QByteArray http(const QByteArray &status, const QByteArray &body, bool withLength = true)
{
    QByteArray response = "HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nConnection: close\r\n";
    if (withLength)
        response += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return response + "\r\n" + body;
}

// The current version 0.1.0 is what the messages compare against. The feed is capped at 4096
// bytes, and the 1500 ms timeout is what the never-answering server runs into.
UpdaterController::Settings settingsFor(const QUrl &url, bool trustTestCertificate = true)
{
    UpdaterController::Settings settings;
    settings.feedUrl = url;
    settings.currentVersion = QStringLiteral("0.1.0");
    settings.maximumBytes = 4096;
    settings.timeoutMs = 1500;
    // Without this call the self-signed test certificate is not among the trusted authorities, and
    // the untrusted-certificate row relies on exactly that failing.
    if (trustTestCertificate) {
        // Only the test certificate is trusted, as a system CA would be.
        settings.tls.setCaCertificates({QSslCertificate(readFile(tlsData("localhost.crt")))});
    }
    return settings;
}

} // namespace

// The update check: versions, the feed document, and the whole check against
// a local HTTPS server with its own certificate.
class TestUpdater : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // UpdateCheckResult passes through QSignalSpy inside a QVariant, so its metatype is registered
    // before any spy records it.
    void initTestCase() { qRegisterMetaType<UpdateCheckResult>(); }

    void compareVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("equal") << "1.2.3"
                               << "1.2.3" << 0;
        QTest::newRow("missing numbers are 0") << "1.2"
                                               << "1.2.0" << 0;
        QTest::newRow("patch") << "1.2.4"
                               << "1.2.3" << 1;
        // As numbers 10 beats 9; compared as text, "1.10.0" would sort before "1.9.9".
        QTest::newRow("numeric, not text") << "1.10.0"
                                           << "1.9.9" << 1;
        // A single number is a full version, and the major number decides even against larger
        // later parts.
        QTest::newRow("major wins") << "2"
                                    << "1.99.99.99" << 1;
        QTest::newRow("older") << "0.0.9"
                               << "0.1.0" << -1;
        QTest::newRow("fourth number") << "1.2.3.1"
                                       << "1.2.3" << 1;
    }

    void compareVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(velkin::compareVersions(a, b), order);
        // Swapping the arguments must negate the result, so every row checks both directions,
        // equal ones included.
        QCOMPARE(velkin::compareVersions(b, a), -order);
    }

    void versionNumbers_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("valid");
        QTest::newRow("three") << "0.1.0" << true;
        QTest::newRow("one") << "7" << true;
        // Four numbers is the most that is accepted; a fifth makes the string invalid.
        QTest::newRow("four") << "1.2.3.4" << true;
        QTest::newRow("five") << "1.2.3.4.5" << false;
        QTest::newRow("prefix") << "v1.2" << false;
        QTest::newRow("suffix") << "1.2-beta" << false;
        QTest::newRow("empty part") << "1..2" << false;
        QTest::newRow("empty") << "" << false;
        // The part 12345678901 is larger than the 32-bit int limit of 2147483647, and the string
        // must be reported invalid.
        QTest::newRow("huge number") << "1.12345678901" << false;
    }

    void versionNumbers()
    {
        QFETCH(QString, version);
        QFETCH(bool, valid);
        QCOMPARE(velkin::versionNumbers(version).has_value(), valid);
    }

    // An empty version column means the document must be rejected with a non-empty error text;
    // otherwise the version and notes are the parsed values to expect.
    void parseFeed_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("version"); // empty: rejected
        QTest::addColumn<QString>("notes");
        QTest::newRow("good") << QByteArray(
            "{\"version\":\"1.2.0\",\"url\":\"https://example.org/r/1.2.0\",\"notes\":\"Faster.\"}")
                              << "1.2.0"
                              << "Faster.";
        QTest::newRow("no notes") << QByteArray("{\"version\":\"1.2.0\",\"url\":\"https://example.org/\"}") << "1.2.0"
                                  << "";
        // Unknown keys do not make the document invalid.
        QTest::newRow("extra fields ignored")
            << QByteArray("{\"version\":\"2\",\"url\":\"https://example.org/\",\"notes\":\"x\",\"sha\":\"abc\"}") << "2"
            << "x";
        QTest::newRow("not json") << QByteArray("<html>") << ""
                                  << "";
        QTest::newRow("array") << QByteArray("[\"1.2.0\"]") << ""
                               << "";
        // The version must be a JSON string; the number 1.2 is refused rather than converted.
        QTest::newRow("number version") << QByteArray("{\"version\":1.2,\"url\":\"https://example.org/\"}") << ""
                                        << "";
        QTest::newRow("bad version") << QByteArray("{\"version\":\"latest\",\"url\":\"https://example.org/\"}") << ""
                                     << "";
        // Only https release pages are accepted; the http, file and javascript rows are each
        // refused.
        QTest::newRow("http page") << QByteArray("{\"version\":\"1.2.0\",\"url\":\"http://example.org/\"}") << ""
                                   << "";
        QTest::newRow("file page") << QByteArray("{\"version\":\"1.2.0\",\"url\":\"file:///etc/passwd\"}") << ""
                                   << "";
        QTest::newRow("script page") << QByteArray("{\"version\":\"1.2.0\",\"url\":\"javascript:alert(1)\"}") << ""
                                     << "";
        QTest::newRow("no page") << QByteArray("{\"version\":\"1.2.0\"}") << ""
                                 << "";
        // A notes value that is not a string rejects the whole document instead of being dropped.
        QTest::newRow("notes not text") << QByteArray(
            "{\"version\":\"1.2.0\",\"url\":\"https://e.org/\",\"notes\":[1]}")
                                        << ""
                                        << "";
    }

    void parseFeed()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, version);
        QFETCH(QString, notes);
        // The result is a variant holding either a ReleaseInfo or an error QString.
        const auto parsed = parseUpdateFeed(document);
        if (version.isEmpty()) {
            QVERIFY(std::holds_alternative<QString>(parsed));
            QVERIFY(!std::get<QString>(parsed).isEmpty());
            return;
        }
        QVERIFY(std::holds_alternative<ReleaseInfo>(parsed));
        QCOMPARE(std::get<ReleaseInfo>(parsed).version, version);
        QCOMPARE(std::get<ReleaseInfo>(parsed).notes, notes);
        // Every accepted release page must have the https scheme.
        QCOMPARE(std::get<ReleaseInfo>(parsed).pageUrl.scheme(), QStringLiteral("https"));
    }

    void longNotesAreCut()
    {
        // Notes of 5000 characters still parse, and the test only requires them to come back no
        // longer than 600.
        const QByteArray document
            = "{\"version\":\"1.2.0\",\"url\":\"https://example.org/\",\"notes\":\"" + QByteArray(5000, 'n') + "\"}";
        const auto parsed = parseUpdateFeed(document);
        QVERIFY(std::holds_alternative<ReleaseInfo>(parsed));
        QVERIFY(std::get<ReleaseInfo>(parsed).notes.size() <= 600);
    }

    void check_data()
    {
        // An empty response column makes FeedServer read the request and never reply.
        QTest::addColumn<QByteArray>("response"); // empty: the server never answers
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message"); // exact, or the start of a failure

        const QByteArray newer
            = "{\"version\":\"0.2.0\",\"url\":\"https://example.org/0.2.0\",\"notes\":\"New tools.\"}";
        const QByteArray same = "{\"version\":\"0.1.0\",\"url\":\"https://example.org/0.1.0\"}";
        const QString failure = QStringLiteral("Could not check for updates: ");
        // The message for a newer version names both the feed's version and the current 0.1.0 from
        // settingsFor.
        QTest::newRow("newer") << http("200 OK", newer) << true << int(Outcome::newVersion)
                               << "Velkin Snap 0.2.0 is available — you have 0.1.0.";
        QTest::newRow("same") << http("200 OK", same) << true << int(Outcome::upToDate) << "Velkin Snap is up to date.";
        // An older version in the feed also counts as up to date.
        QTest::newRow("older") << http("200 OK", "{\"version\":\"0.0.9\",\"url\":\"https://example.org/\"}") << true
                               << int(Outcome::upToDate) << "Velkin Snap is up to date.";
        QTest::newRow("malformed") << http("200 OK", "{\"version\":") << true << int(Outcome::failed)
                                   << failure + "the update feed is not a JSON object.";
        // The 100000 spaces in front of the document are far above the 4096-byte cap. Announced or
        // not, the size must give the same failure message.
        QTest::newRow("oversized, announced") << http("200 OK", QByteArray(100000, ' ') + same) << true
                                              << int(Outcome::failed) << failure + "the update feed is too large.";
        QTest::newRow("oversized, unannounced") << http("200 OK", QByteArray(100000, ' ') + same, false) << true
                                                << int(Outcome::failed) << failure + "the update feed is too large.";
        // The HTTP error and the certificate failure rows give only the common prefix, so the rest
        // of their text is not fixed.
        QTest::newRow("not found") << http("404 Not Found", "nothing") << true << int(Outcome::failed) << failure;
        // The server never replies, so only the 1500 ms timeout from settingsFor can end this
        // check.
        QTest::newRow("slow") << QByteArray() << true << int(Outcome::failed)
                              << failure + "the update server did not answer in time.";
        QTest::newRow("untrusted certificate") << http("200 OK", newer) << false << int(Outcome::failed) << failure;
    }

    void check()
    {
        QFETCH(QByteArray, response);
        QFETCH(bool, trusted);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        // The server stays alive for the whole check, and its port goes into the controller's
        // settings.
        FeedServer server(response);
        QVERIFY(server.listening());
        UpdaterController updater(settingsFor(server.url(), trusted));
        QSignalSpy finished(&updater, &UpdaterController::finished);
        updater.checkForUpdates();
        // isChecking is true straight after the call, before any network reply.
        QVERIFY(updater.isChecking());
        // A second request while one runs does not start another.
        updater.checkForUpdates();
        // Ten seconds is far above the 1.5-second timeout, so a hang fails the test instead of
        // blocking it.
        QVERIFY(finished.wait(10000));
        // The short extra wait gives a second finished signal time to arrive if the duplicate call
        // had started another check.
        QTest::qWait(100);
        QCOMPARE(finished.size(), 1);
        const auto result = finished.first().first().value<UpdateCheckResult>();
        QCOMPARE(int(result.outcome), outcome);
        // Failure rows give a prefix, so only the start of the message is compared.
        if (outcome == int(Outcome::failed))
            QVERIFY2(result.message.startsWith(message), qPrintable(result.message));
        else
            QCOMPARE(result.message, message);
        // The message must be a single line, whatever the failure text.
        QVERIFY(!result.message.contains(QLatin1Char('\n')));
        QVERIFY(!updater.isChecking());
        if (outcome == int(Outcome::newVersion)) {
            QCOMPARE(result.release.pageUrl, QUrl(QStringLiteral("https://example.org/0.2.0")));
            QCOMPARE(result.release.notes, QStringLiteral("New tools."));
        }
    }

    // An empty feed address and a plain http one both end before any network request.
    void withoutAFeedNothingIsFetched_data()
    {
        QTest::addColumn<QUrl>("feed");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        QTest::newRow("no feed") << QUrl() << int(Outcome::noFeed) << "This build has no update feed.";
        QTest::newRow("plain http feed") << QUrl("http://example.org/feed.json") << int(Outcome::failed)
                                         << "Could not check for updates: the update feed is not an https address.";
    }

    void withoutAFeedNothingIsFetched()
    {
        QFETCH(QUrl, feed);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        UpdaterController updater(settingsFor(feed));
        QSignalSpy finished(&updater, &UpdaterController::finished);
        updater.checkForUpdates();
        // The count is read without waiting, so both outcomes must be emitted inside
        // checkForUpdates itself.
        QCOMPARE(finished.size(), 1);
        QVERIFY(!updater.isChecking());
        const auto result = finished.first().first().value<UpdateCheckResult>();
        QCOMPARE(int(result.outcome), outcome);
        QCOMPARE(result.message, message);
    }

    void dialogOffersThePageOnlyForANewVersion()
    {
        // A new dialog shows the checking text and hides the page button until a result arrives.
        UpdateDialog dialog;
        QSignalSpy opened(&dialog, &UpdateDialog::openPageRequested);
        QCOMPARE(dialog.messageLabel()->text(), QStringLiteral("Checking for updates…"));
        QVERIFY(dialog.pageButton()->isHidden());

        // Built in the order outcome, release, message; the release holds version, page and notes.
        // The notes contain markup to prove it is shown literally.
        UpdateCheckResult newer {Outcome::newVersion,
            {QStringLiteral("0.2.0"), QUrl(QStringLiteral("https://example.org/0.2.0")), QStringLiteral("<b>bold</b>")},
            UpdaterController::newVersionText(QStringLiteral("0.2.0"), QStringLiteral("0.1.0"))};
        dialog.showResult(newer);
        QVERIFY(!dialog.pageButton()->isHidden());
        // Notes from the feed are never markup.
        QCOMPARE(dialog.notesLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(dialog.notesLabel()->text(), QStringLiteral("<b>bold</b>"));
        // Clicking the page button emits openPageRequested carrying the release page.
        QTest::mouseClick(dialog.pageButton(), Qt::LeftButton);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first().toUrl(), QUrl(QStringLiteral("https://example.org/0.2.0")));

        // A second result on the same dialog must hide the button and notes left from the first.
        dialog.showResult({Outcome::upToDate, {}, UpdaterController::upToDateText()});
        QCOMPARE(dialog.messageLabel()->text(), QStringLiteral("Velkin Snap is up to date."));
        QVERIFY(dialog.pageButton()->isHidden());
        QVERIFY(dialog.notesLabel()->isHidden());
    }
};

QTEST_MAIN(TestUpdater)
#include "test_updater.moc"
