#include "app/cli/instance_recognizer.h"

#include "app/instance_channel.h"
#include "app/recognition_request.h"
#include "support/log.h"

namespace velkin {

namespace {

// A connection that does not open, or bytes that do not move, within this
// mean no instance to ask.
constexpr int transferWaitMs = 3000;
// Longer than a recognition may take (its worker is stopped at two minutes),
// with room for the one under way before it.
constexpr int answerWaitMs = 300000;

} // namespace

InstanceTextRecognizer::InstanceTextRecognizer(QString socketPath, FallbackFactory fallback)
    : m_socketPath(std::move(socketPath))
    , m_makeFallback(std::move(fallback))
{
}

InstanceTextRecognizer::~InstanceTextRecognizer() = default;

bool InstanceTextRecognizer::instanceAnswers() const
{
    if (!m_instanceGone)
        m_instanceGone = sendToRunningInstance(m_socketPath, QStringLiteral("ping"), 500, 500) != QLatin1String("ok");
    return !m_instanceGone;
}

const TextRecognizer &InstanceTextRecognizer::fallback() const
{
    m_instanceGone = true;
    if (!m_fallback)
        m_fallback = m_makeFallback();
    return *m_fallback;
}

void InstanceTextRecognizer::expectImage() const
{
    if (m_instanceGone)
        fallback().expectImage();
}

std::optional<QString> InstanceTextRecognizer::ask(const QString &message, const QImage &image) const
{
    if (m_instanceGone)
        return std::nullopt;
    const QByteArray bytes = recognitionRequestImage(image);
    if (bytes.isEmpty() || bytes.size() > InstanceServer::maximumPayloadBytes)
        return std::nullopt;
    return sendToRunningInstance(m_socketPath, message, bytes, transferWaitMs, answerWaitMs);
}

std::optional<QString> InstanceTextRecognizer::recognizeText(const QImage &image) const
{
    return recognize(image).text;
}

TextRecognizer::Result InstanceTextRecognizer::recognize(const QImage &image) const
{
    if (const auto answer = ask(recognitionRequestMessage(RecognitionRequest::text), image)) {
        // A failure there (the instance quitting, say) is tried here once more.
        if (const auto result = resultFromTextAnswer(*answer); result && result->outcome != Result::Outcome::failed)
            return *result;
        logLine(QStringLiteral("velkin-snap: the running instance did not recognise the image; recognising here"));
    }
    return fallback().recognize(image);
}

TextRecognizer::WordsResult InstanceTextRecognizer::recognizeWords(const QImage &image) const
{
    if (const auto answer = ask(recognitionRequestMessage(RecognitionRequest::words), image)) {
        if (const auto result = resultFromWordsAnswer(*answer); result && result->outcome != Result::Outcome::failed)
            return *result;
        logLine(QStringLiteral("velkin-snap: the running instance did not recognise the image; recognising here"));
    }
    return fallback().recognizeWords(image);
}

} // namespace velkin
