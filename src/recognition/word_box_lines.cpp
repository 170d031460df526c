/*
 * Converts recognised lines to and from the tab-separated text lines the worker writes: one word
 * per line, with its line number, box and confidence. decodeWordLines rebuilds the lines by
 * starting a new one whenever the number changes, so a number skipped by the encoder, for a line
 * whose words all had no text, leaves no empty line behind.
 */
#include "recognition/word_box_lines.h"

namespace velkin {

QByteArrayList encodeWordLines(const QList<RecognizedLine> &lines)
{
    QByteArrayList encoded;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        for (const RecognizedWord &word : lines[index]) {
            QByteArray text = word.text.toUtf8();
            // Tabs would split the fields and line breaks would split the answer, so both become
            // spaces. Confidence is written with one decimal, for example 91.47 as 91.5.
            text.replace('\t', ' ').replace('\n', ' ').replace('\r', ' ');
            if (text.trimmed().isEmpty())
                continue;
            encoded.append(QByteArray::number(index) + '\t' + QByteArray::number(word.box.x()) + '\t'
                + QByteArray::number(word.box.y()) + '\t' + QByteArray::number(word.box.width()) + '\t'
                + QByteArray::number(word.box.height()) + '\t' + QByteArray::number(word.confidence, 'f', 1) + '\t'
                + text);
        }
    }
    return encoded;
}

std::optional<QList<RecognizedLine>> decodeWordLines(const QByteArrayList &encoded)
{
    QList<RecognizedLine> lines;
    int lastIndex = -1;
    for (const QByteArray &line : encoded) {
        const QByteArrayList fields = line.split('\t');
        // At least seven fields are needed. Anything from the seventh field on is joined back with
        // tabs, so a word still holding a tab is not cut short.
        if (fields.size() < 7)
            return std::nullopt;
        bool ok[6] = {};
        const int index = fields[0].toInt(&ok[0]);
        const int left = fields[1].toInt(&ok[1]);
        const int top = fields[2].toInt(&ok[2]);
        const int width = fields[3].toInt(&ok[3]);
        const int height = fields[4].toInt(&ok[4]);
        const float confidence = fields[5].toFloat(&ok[5]);
        for (bool each : ok) {
            if (!each)
                return std::nullopt;
        }
        // Far more lines than any page holds would be a garbled answer.
        if (index < lastIndex || index > lastIndex + 100000 || width < 0 || height < 0)
            return std::nullopt;
        // Example: line numbers 0, 0 and 2 give two lines, the second holding the word numbered 2;
        // the numbers themselves are not kept.
        const QByteArray text = fields.mid(6).join('\t');
        if (index != lastIndex) {
            lines.append(RecognizedLine());
            lastIndex = index;
        }
        lines.last().append(RecognizedWord {QString::fromUtf8(text), QRect(left, top, width, height), confidence});
    }
    return lines;
}

} // namespace velkin
