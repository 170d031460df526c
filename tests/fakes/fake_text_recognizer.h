#pragma once

#include "recognition/text_recognizer.h"

// Answers every image with the same canned text.
class FakeTextRecognizer : public velkin::TextRecognizer
{
public:
    explicit FakeTextRecognizer(std::optional<QString> answer)
        : m_answer(std::move(answer))
    {
    }
    std::optional<QString> recognizeText(const QImage &) const override { return m_answer; }

private:
    std::optional<QString> m_answer;
};
