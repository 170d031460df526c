// velkin-snap-ocr-worker: recognises the text of the images the app sends it.
//
// The app keeps one worker for all its snaps, so that whatever happens inside
// the recogniser (a crash, a runaway, its memory) stays out of the app while
// the model is loaded only once. Each request on standard input is a line with
// a byte count, then that many bytes of an image in any format Qt reads. Each
// answer on standard output is "ok N" and N lines of UTF-8 text, or "failed".
// A byte count after "words " asks for the words with their boxes instead:
// N lines as encodeWordLines writes them.
// The worker ends when its input ends, or after a while without work so that
// an idle app does not hold the model's memory.
//
// Started as "velkin-snap-ocr-worker --shared SOCKET IDLE_SECONDS" with a
// listening socket as descriptor 3 (WorkerProcess::joinShared), it serves the
// callers that connect there one after another, in the same protocol after a
// line "ready" when their turn comes, so that a command run many times loads
// the model once; it ends once nobody has called for IDLE_SECONDS.

#include "recognition/tesseract/tesseract_text_recognizer.h"
#include "recognition/word_box_lines.h"
#include "support/descriptor_io.h"
#include "support/shared_worker_listener.h"
#include "support/thread_limit.h"

#include <QByteArray>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <unistd.h>

using namespace velkin;

namespace {

constexpr int idleMilliseconds = 120000;
// A shared worker serves one caller at a time: a caller that sends nothing
// for this long is hung up on rather than keeping the others waiting.
constexpr int callerSilenceMilliseconds = 10000;
constexpr qsizetype largestImageBytes = qsizetype(1) << 30;

// Where requests come from and answers go.
struct Channel
{
    int input = standardInput;
    int output = standardOutput;
    int waitMilliseconds = idleMilliseconds;
};

// Reads exactly `size` bytes, or fewer when the input ends.
QByteArray readExactly(const Channel &channel, qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    bytes.truncate(readAll(channel.input, bytes.data(), size, channel.waitMilliseconds));
    return bytes;
}

struct Request
{
    qsizetype size = 0;
    bool words = false;
};

// The next request; none when the input ended, was garbled or stayed idle
// too long.
std::optional<Request> readRequest(const Channel &channel)
{
    if (!waitForInput(channel.input, channel.waitMilliseconds))
        return std::nullopt;
    QByteArray header;
    char c = 0;
    while (header.size() < 32) {
        if (readAll(channel.input, &c, 1, channel.waitMilliseconds) != 1)
            return std::nullopt;
        if (c == '\n')
            break;
        header.append(c);
    }
    Request request;
    if (header.startsWith("words ")) {
        request.words = true;
        header.remove(0, 6);
    }
    bool ok = false;
    request.size = header.toLongLong(&ok);
    if (!ok || request.size <= 0 || request.size > largestImageBytes)
        return std::nullopt;
    return request;
}

QByteArray answer(const std::optional<QByteArrayList> &lines)
{
    if (!lines)
        return "failed\n";
    QByteArray answer = "ok " + QByteArray::number(lines->size()) + '\n';
    for (const QByteArray &line : *lines)
        answer += QByteArray(line).replace('\n', ' ') + '\n';
    return answer;
}

// Answers requests until the input ends; the exit status.
int serve(const TesseractTextRecognizer &recognizer, const Channel &channel = {})
{
    while (const std::optional<Request> request = readRequest(channel)) {
        const QByteArray bytes = readExactly(channel, request->size);
        if (bytes.size() != request->size)
            return 1;
        const QImage image = QImage::fromData(bytes);
        std::optional<QByteArrayList> lines;
        if (!image.isNull() && request->words) {
            if (const auto words = recognizer.readLines(image))
                lines = encodeWordLines(*words);
        } else if (!image.isNull()) {
            if (const auto text = recognizer.recognizeLines(image)) {
                lines.emplace();
                for (const QString &line : *text)
                    lines->append(line.toUtf8());
            }
        }
        if (!writeAll(channel.output, answer(lines), channel.waitMilliseconds))
            return 1;
    }
    return 0;
}

// Serves the callers of a shared worker until it has been idle long enough;
// the exit status.
int serveShared(TesseractTextRecognizer &recognizer, const char *socketPath, const char *idleSeconds)
{
    constexpr int listeningDescriptor = 3;
    const int idle = std::atoi(idleSeconds);
    SharedWorkerListener listener(listeningDescriptor, QFile::decodeName(socketPath), 1000 * std::max(idle, 1));
    if (!listener.isListening())
        return 2;
    for (int caller; (caller = listener.nextCaller()) >= 0;) {
        // A caller that goes away (it gave up waiting, or was interrupted)
        // ends its page at once, so that the next one is not kept waiting.
        recognizer.setStopCheck([caller] {
            pollfd peer {caller, POLLRDHUP, 0};
            return poll(&peer, 1, 0) > 0 && (peer.revents & (POLLRDHUP | POLLHUP | POLLERR));
        });
        // A caller that goes away, or garbles a request, ends only its own turn.
        if (writeAll(caller, "ready\n", callerSilenceMilliseconds))
            serve(recognizer, Channel {caller, caller, callerSilenceMilliseconds});
        close(caller);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    ensureThreadLimitEnvironment(argv);

    TesseractTextRecognizer recognizer;
    // The model loads while the first image comes in and is prepared.
    recognizer.startLoading();
    if (argc == 4 && std::strcmp(argv[1], "--shared") == 0)
        std::_Exit(serveShared(recognizer, argv[2], argv[3]));
    // Every answer is written already. Ending here does not wait for a model
    // still loading that no image needed (a page without text).
    std::_Exit(serve(recognizer));
}
