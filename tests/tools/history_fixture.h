/*
 * Builds a made-up history folder from a generator with a fixed seed, so each run yields the same
 * text, kinds and pictures, though the entry ids are new UUIDs each time. write() drives
 * everything: for each entry it takes text from screenText, which builds its lines from sentence,
 * pick and madeUpWord over commonWords. It then draws a PNG of that text with screenImage for the
 * first distinctImages entries and hard-links or copies one of those pictures for each later
 * entry. Finally it encodes every entry into index.json.
 */
#pragma once

// A history folder as a long-time user has one: index.json with entries of
// recognised text like real screens (invoices, code, chats, errors, mail),
// and a PNG for each entry.

#include "library/snap_index.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>

#include <unistd.h>

namespace historyfixture {

// Built once on first call by splitting on single spaces, so "São Paulo" becomes two words; the
// accented words mix non-ASCII text into the generated screens.
inline const QStringList &commonWords()
{
    static const QStringList words = QStringLiteral(
        "the of and to in is you that it he was for on are as with his they at be this have from or one had by "
        "word but not what all were we when your can said there use an each which she do how their if will up "
        "other about out many then them these so some her would make like him into time has look two more write "
        "go see number no way could people my than first water been call who oil its now find long down day did "
        "get come made may part over new sound take only little work know place year live me back give most "
        "very after thing our just name good sentence man think say great where help through much before line "
        "right too mean old any same tell boy follow came want show also around form three small set put end "
        "does another well large must big even such because turn here why ask went men read need land different "
        "home us move try kind hand picture again change off play spell air away animal house point page letter "
        "mother answer found study still learn should America world high every near add food between own below "
        "country plant last school father keep tree never start city earth eye light thought head under story "
        "saw left don't few while along might close something seem next hard open example begin life always "
        "those both paper together got group often run important until children side feet car mile night walk "
        "white sea began grow took river four carry state once book hear stop without second later miss idea "
        "enough eat face watch far Indian really almost let above girl sometimes mountain cut young talk soon "
        "list song being leave family it's Café résumé naïve Zürich Straße Łódź São Paulo Ærøskøbing")
                                         .split(QLatin1Char(' '));
    return words;
}

inline QString pick(QRandomGenerator &random, const QStringList &list)
{
    // bounded(n) returns 0 to n - 1, so every entry of the list can be drawn.
    return list.at(random.bounded(int(list.size())));
}

// A made-up word, as names, identifiers and misread words are.
inline QString madeUpWord(QRandomGenerator &random)
{
    // bounded(3) yields 0 to 2, giving 2 to 4 syllables, and bounded(20) matches the table's 20
    // entries; "ka" followed by "ven", for example, gives "kaven".
    static const char *syllables[] = {"ka", "lo", "ven", "tri", "mar", "zu", "pel", "dor", "sin", "qua", "rex", "bi",
        "ton", "gal", "mi", "sto", "ne", "var", "hel", "cor"};
    QString word;
    const int count = 2 + random.bounded(3);
    for (int i = 0; i < count; ++i)
        word += QLatin1String(syllables[random.bounded(20)]);
    return word;
}

inline QString sentence(QRandomGenerator &random, int words)
{
    QStringList out;
    for (int i = 0; i < words; ++i)
        out.append(random.bounded(5) == 0 ? madeUpWord(random) : pick(random, commonWords()));
    QString text = out.join(QLatin1Char(' '));
    text[0] = text[0].toUpper();
    return text + QLatin1Char('.');
}

// Recognised text of one screen, about 200 to 1,200 characters.
inline QString screenText(QRandomGenerator &random, int n)
{
    QStringList lines;
    // n % 5 picks the kind, so consecutive entries cycle through the five; entry 7, for example,
    // is a chat.
    switch (n % 5) {
    case 0: // an invoice
        lines << QStringLiteral("Invoice No. %1").arg(10000 + n)
              << QStringLiteral("Date: %1.%2.2026").arg(1 + random.bounded(28)).arg(1 + random.bounded(12))
              << QStringLiteral("Bill to: %1 %2").arg(madeUpWord(random), madeUpWord(random));
        for (int i = 0; i < 3 + random.bounded(6); ++i)
            lines << QStringLiteral("%1 %2 x %3.%4 €")
                         .arg(pick(random, commonWords()))
                         .arg(1 + random.bounded(9))
                         .arg(random.bounded(500))
                         .arg(random.bounded(100), 2, 10, QLatin1Char('0'));
        lines << QStringLiteral("Total %1.00 €").arg(random.bounded(5000));
        break;
    case 1: // code
        for (int i = 0; i < 6 + random.bounded(10); ++i)
            lines << QStringLiteral("    %1 = %2(%3, %4)  # %5")
                         .arg(madeUpWord(random), madeUpWord(random), pick(random, commonWords()))
                         .arg(random.bounded(1000))
                         .arg(sentence(random, 4));
        break;
    case 2: // a chat
        for (int i = 0; i < 4 + random.bounded(8); ++i)
            lines << QStringLiteral("%1 %2:%3  %4")
                         .arg(madeUpWord(random))
                         .arg(random.bounded(24))
                         .arg(random.bounded(60), 2, 10, QLatin1Char('0'))
                         .arg(sentence(random, 4 + random.bounded(12)));
        break;
    case 3: // an error
        lines << QStringLiteral("Error: %1 failed to %2 (code %3)")
                     .arg(madeUpWord(random), pick(random, commonWords()))
                     .arg(random.bounded(600))
              << QStringLiteral("at /usr/lib/%1/%2.so line %3")
                     .arg(madeUpWord(random), madeUpWord(random))
                     .arg(random.bounded(9999));
        for (int i = 0; i < 3 + random.bounded(5); ++i)
            lines << sentence(random, 6 + random.bounded(10));
        break;
    default: // mail or a document
        // The sender's address uses a made-up user at a made-up domain under ".example".
        lines << QStringLiteral("From: %1@%2.example").arg(madeUpWord(random), madeUpWord(random))
              << QStringLiteral("Subject: %1").arg(sentence(random, 5));
        for (int i = 0; i < 3 + random.bounded(8); ++i)
            lines << sentence(random, 8 + random.bounded(14));
        break;
    }
    return lines.join(QLatin1Char('\n'));
}

// A screen showing `text`, as a snap of it looks.
inline QImage screenImage(const QString &text, QSize size, int n)
{
    QImage image(size, QImage::Format_RGB32);
    // The hue steps 37 degrees per entry, modulo 360, so neighbouring screens differ in colour;
    // saturation 40 and value 235 keep the backgrounds pale.
    image.fill(QColor::fromHsv((n * 37) % 360, 40, 235));
    QPainter painter(&image);
    // The window is inset by a twelfth of the width at the sides, a tenth of the height at the top
    // and a twelfth at the bottom; at 1440 x 900 it spans 120..1320 by 90..825.
    const QRect window
        = image.rect().adjusted(size.width() / 12, size.height() / 10, -size.width() / 12, -size.height() / 12);
    painter.fillRect(window, QColor(250, 250, 250));
    // Shrinking the bottom by all but 40 pixels leaves a 40-pixel title strip along the window's
    // top.
    painter.fillRect(window.adjusted(0, 0, 0, -(window.height() - 40)), QColor(220, 222, 226));
    QFont font(QStringLiteral("DejaVu Sans"));
    // Text height scales with the image, with a floor of 12 pixels: 900 / 40 gives 22 pixels.
    font.setPixelSize(std::max(12, size.height() / 40));
    painter.setFont(font);
    painter.setPen(QColor(30, 30, 30));
    // The text starts 60 pixels below the window's top, clear of the title strip, and wraps within
    // a 30-pixel margin.
    painter.drawText(window.adjusted(30, 60, -30, -30), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    return image;
}

// Writes `count` entries (`secondsApart`, the newest `newest`) into
// `folder`, with `distinctImages` different pictures shared by hard links.
// Returns the entries.
inline QList<velkin::IndexEntry> write(const QString &folder, int count, int distinctImages, QSize imageSize,
    const QDateTime &newest = QDateTime::currentDateTimeUtc(), int secondsApart = 60)
{
    QDir().mkpath(folder);
    // The fixed seed makes the text, the dates relative to newest and the pictures repeat from run
    // to run.
    QRandomGenerator random(2026);
    QList<velkin::IndexEntry> entries;
    QStringList pictures;
    for (int n = 0; n < count; ++n) {
        velkin::IndexEntry entry;
        entry.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        entry.file = entry.id + QStringLiteral(".png");
        // Entry n lies (count - 1 - n) * secondsApart before newest, so the last entry is the
        // newest and times rise with n; with 40 entries 60 seconds apart, entry 0 is 39 minutes
        // before newest.
        entry.createdAt = velkin::indexDateString(newest.addSecs(-qint64(secondsApart) * (count - 1 - n)));
        static const char *kinds[] = {"area", "window", "fullScreen"};
        // Kinds cycle through area, window and fullScreen in that order.
        entry.kind = QLatin1String(kinds[n % 3]);
        if (n % 10 != 9) // some screens hold no text
            entry.ocrText = screenText(random, n);
        entries.append(entry);
        const QString path = folder + QLatin1Char('/') + entry.file;
        // With no distinct images, only the index is written and no PNG files exist.
        if (distinctImages <= 0)
            continue;
        // Each of the first distinctImages entries gets its own picture; each later entry n reuses
        // picture n % distinctImages. With 10 distinct images, entry 13 shares picture 3.
        if (pictures.size() < distinctImages) {
            screenImage(entry.ocrText.value_or(QString()), imageSize, n).save(path, "PNG", 90);
            pictures.append(path);
        } else {
            const QString shared = pictures.at(n % distinctImages);
            // A hard link saves disk space for large counts; where linking fails, the file is
            // copied instead.
            if (::link(QFile::encodeName(shared).constData(), QFile::encodeName(path).constData()) != 0)
                QFile::copy(shared, path);
        }
    }
    // The index is written after all the pictures and lists every entry, including those without a
    // picture file.
    QFile index(folder + QStringLiteral("/index.json"));
    if (index.open(QIODevice::WriteOnly))
        index.write(velkin::encodeIndex(entries));
    return entries;
}

} // namespace historyfixture
