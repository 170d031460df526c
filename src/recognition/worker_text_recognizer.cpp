/*
 * Recognises text by sending each image to a separate worker process and reading its answer. run
 * converts the image to grey and encodes it, then, under the mutex, makes sure a worker exists: a
 * shared one when configured and not yet failed, otherwise one of its own. exchange writes the
 * request and reads a status line and the counted lines before a deadline. A lost worker is
 * dropped and one more is started until a fresh worker of its own is lost too; a stopped worker is
 * dropped and reported as timed out, or as failed after a cancel. recognize and recognizeWords
 * turn the lines into joined text or decoded words.
 */
#include "recognition/worker_text_recognizer.h"

#include "recognition/recognized_text.h"
#include "recognition/word_box_lines.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace velkin {

namespace {

// Uncompressed, so that neither side spends time on encoding; a grey image
// as one byte per pixel.
QByteArray imageBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // PGM for grey and PPM for every other format; a failed save gives empty bytes, which run
    // treats as failure.
    if (!image.save(&buffer, image.format() == QImage::Format_Grayscale8 ? "PGM" : "PPM"))
        return {};
    return bytes;
}

} // namespace

WorkerTextRecognizer::WorkerTextRecognizer(Settings settings)
    : m_settings(std::move(settings))
{
}

WorkerTextRecognizer::~WorkerTextRecognizer() = default;

QString WorkerTextRecognizer::installedWorkerPath()
{
    const QString executableDir = QCoreApplication::applicationDirPath();
    const QString beside = executableDir + QStringLiteral("/velkin-snap-ocr-worker");
    // A worker beside the executable is preferred. Otherwise the path is built from
    // VELKIN_LIBEXEC_FROM_BIN relative to the binary's directory, without checking that it exists.
    if (QFileInfo(beside).isExecutable())
        return beside; // a build tree
    return QDir::cleanPath(executableDir + QStringLiteral("/" VELKIN_LIBEXEC_FROM_BIN "/velkin-snap-ocr-worker"));
}

WorkerTextRecognizer::Outcome WorkerTextRecognizer::exchange(
    const QByteArray &request, std::optional<QDeadlineTimer> *deadline, QByteArrayList *lines) const
{
    // A shared worker busy with another caller counts as lost: this caller
    // then starts its own rather than queue.
    if (!m_worker->waitForTurn(QDeadlineTimer(m_settings.sharedTurnMilliseconds), m_cancelled))
        return m_cancelled ? Outcome::stopped : Outcome::lost;
    // The deadline is made on the first exchange only and kept across retries, so a restart after
    // a lost worker does not give the image a fresh timeout.
    if (!*deadline)
        deadline->emplace(m_settings.timeoutMilliseconds);
    if (!m_worker->writeAll(request))
        return Outcome::lost;
    QByteArray line;
    const auto next = [&] {
        // A complete line is an answer, an ended stream means the worker is gone, and any other
        // read result counts as stopped.
        const WorkerProcess::Read read = m_worker->readLine(&line, **deadline, m_cancelled);
        if (read == WorkerProcess::Read::line)
            return Outcome::answered;
        return read == WorkerProcess::Read::ended ? Outcome::lost : Outcome::stopped;
    };
    if (const Outcome status = next(); status != Outcome::answered)
        return status;
    if (line == "failed")
        return Outcome::failed;
    bool ok = false;
    // Example: "ok 3" gives a count of 3, and three more lines are read. "ok x" or any other
    // status line leaves ok false.
    const int count = line.startsWith("ok ") ? line.mid(3).toInt(&ok) : 0;
    if (!ok || count < 0)
        return Outcome::lost; // not our worker, or it lost track: start afresh
    // If a line is missing before the count is reached, that read's outcome is returned with the
    // lines read so far still in the list; run clears the list before a retry.
    for (int i = 0; i < count; ++i) {
        if (const Outcome status = next(); status != Outcome::answered)
            return status;
        lines->append(line);
    }
    return Outcome::answered;
}

std::unique_ptr<WorkerProcess> WorkerTextRecognizer::startWorker() const
{
    // A shared worker is tried while one is configured and not yet known to fail; once joining it
    // or talking to it has failed, every later start is a private worker.
    if (!m_settings.sharedSocketPath.isEmpty() && m_settings.sharedIdleSeconds > 0 && !m_sharedFailed) {
        const QStringList arguments = m_settings.arguments
            + QStringList {
                QStringLiteral("--shared"), m_settings.sharedSocketPath, QString::number(m_settings.sharedIdleSeconds)};
        if (auto shared
            = WorkerProcess::joinShared(m_settings.sharedSocketPath, m_settings.program, arguments, m_settings.limits))
            return shared;
        m_sharedFailed = true;
    }
    return WorkerProcess::start(m_settings.program, m_settings.arguments, m_settings.limits);
}

void WorkerTextRecognizer::expectImage() const
{
    const std::lock_guard<std::mutex> turn(m_mutex);
    // Starting ahead lets the worker load its model before the image comes; a cancelled recogniser
    // starts none.
    if (!m_worker && !m_cancelled)
        m_worker = startWorker();
}

std::optional<QString> WorkerTextRecognizer::recognizeText(const QImage &image) const
{
    // Only the text is kept, so timed out and failed both read as none.
    return recognize(image).text;
}

TextRecognizer::Result WorkerTextRecognizer::recognize(const QImage &image) const
{
    QByteArrayList lines;
    const Result::Outcome outcome = run(image, QByteArray(), &lines);
    if (outcome != Result::Outcome::finished)
        return Result {outcome, std::nullopt};
    QStringList text;
    text.reserve(lines.size());
    for (const QByteArray &line : lines)
        text.append(QString::fromUtf8(line));
    // Each answer line is UTF-8 text; joining drops blank lines and gives none for a page without
    // text.
    return Result {outcome, joinRecognizedLines(text)};
}

TextRecognizer::WordsResult WorkerTextRecognizer::recognizeWords(const QImage &image) const
{
    QByteArrayList lines;
    const Result::Outcome outcome = run(image, QByteArrayLiteral("words "), &lines);
    if (outcome != Result::Outcome::finished)
        return WordsResult {outcome, {}};
    std::optional<QList<RecognizedLine>> words = decodeWordLines(lines);
    // An answer that does not decode counts as failed, not as a page without words.
    if (!words)
        return WordsResult {Result::Outcome::failed, {}};
    return WordsResult {outcome, std::move(*words)};
}

TextRecognizer::Result::Outcome WorkerTextRecognizer::run(
    const QImage &image, const QByteArray &header, QByteArrayList *lines) const
{
    using Outcome = Result::Outcome;
    if (image.isNull() || m_cancelled)
        return Outcome::failed;
    // The page is made of the grey of each pixel only: a third of the bytes
    // of colour to encode, send and decode.
    const QByteArray bytes = imageBytes(
        image.format() == QImage::Format_Grayscale8 ? image : image.convertToFormat(QImage::Format_Grayscale8));
    if (bytes.isEmpty())
        return Outcome::failed;
    // Example: an encoded image of 1000 bytes asked for words is sent as "words 1000", a line feed
    // and those 1000 bytes.
    const QByteArray request = header + QByteArray::number(bytes.size()) + '\n' + bytes;

    // One request at a time per recogniser, since answers are read in order from a single stream.
    const std::lock_guard<std::mutex> turn(m_mutex);
    std::optional<QDeadlineTimer> deadline;
    // A worker that was idle may have ended itself just now: then one fresh
    // start. A fresh worker of our own that is lost crashed on this image:
    // give up. A shared one that is lost is not asked again.
    for (bool fresh = false; !fresh;) {
        // Checked on every pass, so a cancel that arrives while the mutex is awaited or between
        // retries stops the request.
        if (m_cancelled)
            return Outcome::failed;
        if (!m_worker) {
            m_worker = startWorker();
            if (!m_worker)
                return Outcome::failed;
            // fresh stays false for a shared worker, so losing it leads to one more pass, where
            // m_sharedFailed makes startWorker start a private one.
            fresh = !m_worker->isShared();
        }
        lines->clear();
        switch (exchange(request, &deadline, lines)) {
        case WorkerTextRecognizer::Outcome::answered:
            return Outcome::finished;
        case WorkerTextRecognizer::Outcome::failed:
            return Outcome::failed;
        case WorkerTextRecognizer::Outcome::stopped:
            m_worker.reset();
            // A stop leaves the worker partway through an answer, so it is dropped rather than
            // reused.
            return m_cancelled ? Outcome::failed : Outcome::timedOut;
        case WorkerTextRecognizer::Outcome::lost:
            // Once a shared worker is lost, later starts skip joining it.
            m_sharedFailed = m_sharedFailed || m_worker->isShared();
            m_worker.reset();
            break;
        }
    }
    return Outcome::failed;
}

} // namespace velkin
