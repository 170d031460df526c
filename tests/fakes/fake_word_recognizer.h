#pragma once

#include "recognition/text_recognizer.h"

#include <atomic>

// Answers every request for words with the same canned lines (or outcome),
// and counts the requests.
class FakeWordRecognizer : public velkin::TextRecognizer
{
public:
    explicit FakeWordRecognizer(WordsResult answer)
        : m_answer(std::move(answer))
    {
    }
    std::optional<QString> recognizeText(const QImage &) const override { return std::nullopt; }
    WordsResult recognizeWords(const QImage &) const override
    {
        ++m_requests;
        return m_answer;
    }
    int requests() const { return m_requests; }

private:
    WordsResult m_answer;
    mutable std::atomic<int> m_requests = 0;
};
