/*
 * Tests displaySocketListens, which decides from a display name and a socket folder whether an X
 * server accepts connections for that display. initTestCase creates, in a temporary folder, a
 * listening Unix socket named X7 and a bound socket X8 whose descriptor it closes at once, leaving
 * only the file. Rows then ask about display names in several spellings. The folder and the
 * listening descriptor last for the whole case; cleanupTestCase closes the descriptor.
 */
#include "platform/x11/display_socket.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace velkin;

// Telling, without xcb, whether an X server listens for a display.
class TestDisplaySocket : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        // A server for display 7 listens; a server for display 8 has gone and
        // left its socket file behind.
        m_listening = listenAt(7);
        QVERIFY(m_listening >= 0);
        const int gone = listenAt(8);
        QVERIFY(gone >= 0);
        // Closing after bind leaves the socket file on disk with nobody listening, so the mere
        // existence of a file must not count.
        close(gone);
    }

    void listens_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<bool>("listens");
        QTest::newRow("local") << ":7" << true;
        QTest::newRow("local with a screen") << ":7.0" << true;
        QTest::newRow("unix host") << "unix:7" << true;
        QTest::newRow("nothing there") << ":9" << false;
        QTest::newRow("socket of a server that has gone") << ":8" << false;
        // A host other than unix cannot be checked through local socket files, so the answer is
        // true, not a refusal.
        QTest::newRow("another host: not told") << "example.org:0" << true;
        // Names that are not ':' followed by a number, with or without a host, never listen.
        QTest::newRow("not a display name") << "seven" << false;
        QTest::newRow("number missing") << ":" << false;
        QTest::newRow("empty") << "" << false;
    }

    void cleanupTestCase() { close(m_listening); }

    void listens()
    {
        QFETCH(QString, display);
        QFETCH(bool, listens);
        QCOMPARE(displaySocketListens(display, m_folder.path()), listens);
    }

private:
    // Returns a descriptor bound to X<number> in the temporary folder and listening with a backlog
    // of 4, or -1 if bind or listen fails.
    int listenAt(int number)
    {
        const QByteArray path = QFile::encodeName(m_folder.path()) + "/X" + QByteArray::number(number);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        // Zero-initialising leaves sun_path NUL-terminated after the copied bytes, since only
        // path.size() bytes are written.
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(fd, 4) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

    QTemporaryDir m_folder;
    int m_listening = -1;
};

QTEST_GUILESS_MAIN(TestDisplaySocket)
#include "test_display_socket.moc"
