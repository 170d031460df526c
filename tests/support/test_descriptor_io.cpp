/*
 * Tests velkin::writeAll and velkin::readAll on pipes and on AF_UNIX stream socket pairs. Each
 * writeAll row sends a megabyte through a fresh channel while the read end drains slowly on its
 * own thread, is closed beforehand, or is never read. The write end may be non-blocking, and a
 * second thread may signal the writer over and over. The row then checks the returned flag and,
 * for a draining reader, every byte received. The readAll tests look at short inputs, writers that
 * stay open, and pieces that arrive late on a non-blocking descriptor.
 */
#include "support/descriptor_io.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace velkin;

namespace {

// Picks whether makeChannel calls pipe2 or socketpair; both give ends with close-on-exec set.
enum class Channel
{
    pipe,
    socket,
};

// How the read end behaves while writeAll runs.
enum class Reader
{
    drains, // reads everything, in small pieces
    closed, // gone before the first byte
    stalls, // never reads
};

// Two connected descriptors: [0] to read from, [1] to write to.
bool makeChannel(Channel channel, int ends[2])
{
    if (channel == Channel::pipe)
        return ::pipe2(ends, O_CLOEXEC) == 0;
    return ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0;
}

// ORs O_NONBLOCK into the flags already set, so the descriptor's other status flags stay as they
// were.
void setNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Bytes that show any piece lost, doubled or out of place.
QByteArray pattern(qsizetype size)
{
    // The i/251 term shifts the repeat of i*7, so a piece moved by 256 bytes still differs: byte 0
    // is 0 but byte 256 is (1792 + 1) & 0xff = 1.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xff);
    return bytes;
}

QByteArray readToEnd(int fd)
{
    QByteArray all;
    char chunk[3000]; // smaller than any write, so writes end part-way
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        // A read cut short by a signal is retried rather than taken as the end of input.
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means every write end is closed; any other error also ends the read, and what
        // arrived so far is returned.
        if (n <= 0)
            return all;
        all.append(chunk, n);
        // Slower than the writer: it finds the channel full again and again.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

// Does nothing: only its being installed matters.
void onSignal(int) { }

} // namespace

Q_DECLARE_METATYPE(Channel)
Q_DECLARE_METATYPE(Reader)

class TestDescriptorIo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A handler without SA_RESTART: a signal cuts a blocked write short.
        struct sigaction action
        {
        };
        // The value-initialised struct leaves sa_flags at zero, which is what keeps SA_RESTART
        // off.
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        QCOMPARE(::sigaction(SIGUSR1, &action, nullptr), 0);
    }

    void writeAll_data()
    {
        QTest::addColumn<Channel>("channel");
        QTest::addColumn<bool>("nonBlocking");
        QTest::addColumn<bool>("interrupted");
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<int>("waitMs");
        QTest::addColumn<bool>("written");

        // waitMs goes to writeAll as its third argument; the stalling rows give it 50 and expect
        // false, since nothing ever empties the channel.
        QTest::newRow("pipe, blocking") << Channel::pipe << false << false << Reader::drains << -1 << true;
        QTest::newRow("pipe, full and non-blocking") << Channel::pipe << true << false << Reader::drains << -1 << true;
        QTest::newRow("pipe, interrupted by signals") << Channel::pipe << false << true << Reader::drains << -1 << true;
        QTest::newRow("socket, blocking") << Channel::socket << false << false << Reader::drains << -1 << true;
        QTest::newRow("socket, full and non-blocking")
            << Channel::socket << true << false << Reader::drains << 1000 << true;
        QTest::newRow("socket, interrupted by signals")
            << Channel::socket << false << true << Reader::drains << -1 << true;
        QTest::newRow("pipe, reader gone") << Channel::pipe << false << false << Reader::closed << -1 << false;
        QTest::newRow("socket, reader gone") << Channel::socket << false << false << Reader::closed << -1 << false;
        QTest::newRow("pipe, reader never reads") << Channel::pipe << true << false << Reader::stalls << 50 << false;
        QTest::newRow("socket, reader never reads")
            << Channel::socket << true << false << Reader::stalls << 50 << false;
    }

    void writeAll()
    {
        QFETCH(Channel, channel);
        QFETCH(bool, nonBlocking);
        QFETCH(bool, interrupted);
        QFETCH(Reader, reader);
        QFETCH(int, waitMs);
        QFETCH(bool, written);

        int ends[2];
        QVERIFY(makeChannel(channel, ends));
        if (nonBlocking)
            setNonBlocking(ends[1]);
        // With the only read end closed before the first write, writeAll is expected to report
        // failure.
        if (reader == Reader::closed)
            ::close(ends[0]);

        QByteArray received;
        std::thread reading;
        if (reader == Reader::drains)
            reading = std::thread([&] { received = readToEnd(ends[0]); });

        std::atomic<bool> done = false;
        std::thread signalling;
        if (interrupted) {
            // Taken on the thread that calls writeAll, so every SIGUSR1 lands on the blocked
            // writer.
            const pthread_t writer = pthread_self();
            signalling = std::thread([&done, writer] {
                while (!done) {
                    pthread_kill(writer, SIGUSR1);
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
            });
        }

        const QByteArray bytes = pattern(1 << 20); // many times what a pipe or socket holds
        // A SIGPIPE here would end the test program.
        const bool result = velkin::writeAll(ends[1], bytes, waitMs);
        // The write end is closed before the reader is joined: readToEnd returns only once read
        // sees the end of input, so joining first would hang.
        done = true;
        if (signalling.joinable())
            signalling.join();
        ::close(ends[1]);
        if (reading.joinable())
            reading.join();
        // In the closed case ends[0] is already shut.
        if (reader != Reader::closed)
            ::close(ends[0]);

        QCOMPARE(result, written);
        if (reader == Reader::drains)
            QVERIFY(received == bytes); // not QCOMPARE: a megabyte in the message
    }

    // asked is the buffer length handed to readAll; expected is the count it must return.
    void readAll_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("writerStaysOpen");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("expected");

        QTest::newRow("exactly what was asked") << QByteArray("0123456789") << false << 10 << 10;
        QTest::newRow("more there than asked") << QByteArray("0123456789") << false << 4 << 4;
        QTest::newRow("input ends early") << QByteArray("01234") << false << 10 << 5;
        // The writer stays open, so no end of input comes; readAll must give back the 5 bytes when
        // its 100 ms wait runs out.
        QTest::newRow("nothing more comes in time") << QByteArray("01234") << true << 10 << 5;
        QTest::newRow("empty input") << QByteArray() << false << 3 << 0;
    }

    void readAll()
    {
        QFETCH(QByteArray, sent);
        QFETCH(bool, writerStaysOpen);
        QFETCH(int, asked);
        QFETCH(int, expected);

        int ends[2];
        QVERIFY(makeChannel(Channel::pipe, ends));
        // Non-blocking, so the waiting has to come from readAll rather than from read.
        setNonBlocking(ends[0]);
        // These inputs fit in a pipe's buffer, so writeAll returns before anything reads; the
        // empty row must also succeed.
        QVERIFY(velkin::writeAll(ends[1], sent));
        if (!writerStaysOpen)
            ::close(ends[1]);
        QByteArray into(asked, '\0');
        QCOMPARE(velkin::readAll(ends[0], into.data(), asked, 100), qsizetype(expected));
        // Only the first expected bytes are compared; the rest of the buffer is never checked.
        QCOMPARE(into.left(expected), sent.left(expected));
        ::close(ends[0]);
        if (writerStaysOpen)
            ::close(ends[1]);
    }

    // Sends 15 slices 2 ms apart (14 of 7000 bytes and one of 2000), so readAll meets an empty
    // socket many times within its 5000 ms wait.
    void readAllWaitsForPiecesOnANonBlockingDescriptor()
    {
        int ends[2];
        QVERIFY(makeChannel(Channel::socket, ends));
        setNonBlocking(ends[0]);
        const QByteArray bytes = pattern(100000);
        std::thread writing([&] {
            for (qsizetype at = 0; at < bytes.size(); at += 7000) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                // qMin trims the last slice: at 98000 only 2000 bytes remain.
                velkin::writeAll(ends[1], QByteArrayView(bytes).sliced(at, qMin<qsizetype>(7000, bytes.size() - at)));
            }
        });
        QByteArray into(bytes.size(), '\0');
        const qsizetype got = velkin::readAll(ends[0], into.data(), into.size(), 5000);
        writing.join();
        ::close(ends[0]);
        ::close(ends[1]);
        QCOMPARE(got, bytes.size());
        QVERIFY(into == bytes);
    }
};

QTEST_GUILESS_MAIN(TestDescriptorIo)
#include "test_descriptor_io.moc"
