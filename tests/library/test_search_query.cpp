/*
 * Pins the behaviour of SearchQuery and historyDateText through data-driven cases. The matching
 * cases fold the text with foldForSearch and check SearchQuery::matches. They cover folding of
 * case and accents, matches only at word starts, every whitespace-separated query word being
 * required in any order, and symbols taken literally. typingOnNarrows checks includesEverythingOf.
 * excerpts checks the shortened text and where the marks land in it. The date cases fix the shown
 * text against a fixed "now" and locale.
 */
#include "library/history_date_text.h"
#include "library/search_query.h"

#include <QTest>
#include <QTimeZone>

using namespace velkin;

class TestSearchQuery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matching_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");

        // Case.
        QTest::newRow("lower finds capitals") << "invoice"
                                              << "INVOICE 2026" << true;
        // Case folding works in both directions: the query is folded the same way as the text.
        QTest::newRow("capitals find lower") << "INVOICE"
                                             << "the invoice" << true;
        // Folding turns the sharp s into two letters, so the plain spelling matches.
        QTest::newRow("sharp s is ss") << "strasse"
                                       << "Straße" << true;
        // Each ß folds to two letters, so the folded text is six characters longer than the
        // original. The word near the end must still be found.
        QTest::newRow("text longer once folded") << "end"
                                                 << "ßßßßßß and at the end" << true;
        QTest::newRow("capital sharp s") << "straße"
                                         << QString::fromUtf8("STRA\xe1\xba\x9e"
                                                              "E")
                                         << true;
        // Greek sigma has two lower-case forms, and folding has to bring the query and the
        // upper-case text to the same letters.
        QTest::newRow("Greek final sigma") << "σοφος"
                                           << "ΣΟΦΟΣ" << true;
        // Accents, both ways.
        QTest::newRow("plain finds accented") << "cafe"
                                              << "Le Café noir" << true;
        QTest::newRow("accented finds plain") << "café"
                                              << "CAFE" << true;
        // Accents written as separate combining marks are dropped too, so the word still matches.
        QTest::newRow("decomposed text") << "resume" << QString::fromUtf8("re\xcc\x81sume\xcc\x81") << true;
        // Stroked letters do not decompose into a base letter and a mark, so folding has to map
        // them on its own.
        QTest::newRow("stroked letters") << "lodz"
                                         << "Łódź" << true;
        // Compatibility forms such as ligatures and full-width letters fold to the plain letters
        // they stand for.
        QTest::newRow("ligature") << "file" << QString::fromUtf8("\xef\xac\x81le menu") << true;
        QTest::newRow("full-width letters")
            << "abc" << QString::fromUtf8("\xef\xbc\xa1\xef\xbc\xa2\xef\xbc\xa3") << true;
        // Word starts.
        QTest::newRow("prefix of a word") << "inv"
                                          << "see invoice" << true;
        QTest::newRow("inside a word") << "voice"
                                       << "see invoice" << false;
        QTest::newRow("after punctuation") << "mail"
                                           << "e-mail me" << true;
        // A digit before the match makes it part of the word, so "12px" has no word starting at
        // "px".
        QTest::newRow("after a digit is inside") << "px"
                                                 << "12px" << false;
        // A slash ends a word, so the digits after it start a new one.
        QTest::newRow("digits start words") << "2026"
                                            << "Dec/2026" << true;
        QTest::newRow("word at the very start") << "dec"
                                                << "December" << true;
        // "an" first appears inside "plan". Matching has to look past that hit to the one at the
        // start of "and".
        QTest::newRow("second occurrence is the word start") << "an"
                                                             << "plan and" << true;
        // A line break ends a word like any other separator.
        QTest::newRow("across a line break") << "total"
                                             << "Sum\nTotal: 12" << true;
        // Several words, any order, each must match.
        QTest::newRow("both words") << "total invoice"
                                    << "Invoice … total 12 €" << true;
        QTest::newRow("any order") << "invoice total"
                                   << "total of the invoice" << true;
        QTest::newRow("one word missing") << "invoice paid"
                                          << "invoice total" << false;
        // A repeated query word is satisfied by a single occurrence.
        QTest::newRow("same word twice needs it once") << "inv inv"
                                                       << "invoice" << true;
        // Runs of spaces and tabs only separate words; they add no empty words.
        QTest::newRow("extra spaces and tabs") << "  total \t invoice  "
                                               << "invoice total" << true;
        // "voice" would start inside "invoice", so splitting the query makes it fail.
        QTest::newRow("words are not joined") << "in voice"
                                              << "invoice" << false;
        // No text.
        QTest::newRow("empty query matches no text") << ""
                                                     << "" << true;
        QTest::newRow("empty query matches text") << "   "
                                                  << "anything" << true;
        // Any word fails against empty text.
        QTest::newRow("word against no text") << "a"
                                              << "" << false;
        // Odd characters.
        QTest::newRow("symbol anywhere") << "€"
                                         << "12€" << true;
        QTest::newRow("symbol missing") << "€"
                                        << "12 $" << false;
        QTest::newRow("hash and number") << "#42"
                                         << "issue #42 fixed" << true;
        QTest::newRow("hash needs its number at a word start") << "#4"
                                                               << "x#42" << true;
        QTest::newRow("leading symbol must be there") << "#42"
                                                      << "issue 42" << false;
        // Punctuation inside a query word is kept and must appear in the text; it is not treated
        // as a separator.
        QTest::newRow("inner punctuation kept") << "e-mail"
                                                << "E-Mail: a@b" << true;
        QTest::newRow("inner punctuation differs") << "e-mail"
                                                   << "email" << false;
        QTest::newRow("trailing symbols") << "c++"
                                          << "C++ code" << true;
        // Characters that take two UTF-16 code units have to be matched as whole characters.
        QTest::newRow("emoji") << QString::fromUtf8("\xf0\x9f\x98\x80") << QString::fromUtf8("ok \xf0\x9f\x98\x80!")
                               << true;
        QTest::newRow("letter beyond the basic plane")
            << QString::fromUtf8("\xf0\x9d\x90\x80") << QString::fromUtf8("\xf0\x9d\x90\x80x") << true;
        // Query characters are compared literally; "." matches only a dot.
        QTest::newRow("regex characters are plain") << "a.c"
                                                    << "abc" << false;
        // An unpaired high surrogate in front of the word must not stop the word from being found.
        QTest::newRow("lone surrogate in the text") << "ok" << QString(QChar(0xd800)) + "ok" << true;
    }

    void matching()
    {
        QFETCH(QString, query);
        QFETCH(QString, text);
        QFETCH(bool, matches);
        // matches takes text that has already been folded; only the query is folded inside
        // SearchQuery.
        QCOMPARE(SearchQuery(query).matches(foldForSearch(text)), matches);
    }

    // Filtering as the user types looks only at what the shorter query
    // matched; it must never lose a match that way.
    void typingOnNarrows_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("narrows");

        // An empty query matches everything, so any query narrows it.
        QTest::newRow("from nothing") << ""
                                      << "in" << true;
        QTest::newRow("longer last word") << "in"
                                          << "inv" << true;
        QTest::newRow("another word") << "inv"
                                      << "inv to" << true;
        // A trailing space adds no word, so the query is unchanged.
        QTest::newRow("space typed") << "inv"
                                     << "inv " << true;
        // "#4" matches only texts that also contain "#".
        QTest::newRow("symbol then letters") << "#"
                                             << "#4" << true;
        // Deleting a letter widens the search, so the earlier results may miss matches.
        QTest::newRow("letter deleted") << "inv"
                                        << "in" << false;
        QTest::newRow("first word changed") << "inv to"
                                            << "in to" << false;
        // "in v" matches a text such as "in vat", which "inv" does not, so joining the words is
        // not narrowing.
        QTest::newRow("space then joined") << "in v"
                                           << "inv" << false;
        // Case is folded before comparing, so this counts only as a longer last word.
        QTest::newRow("case changes nothing") << "In"
                                              << "inV" << true;
    }

    void typingOnNarrows()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, narrows);
        // True when `before` matches every text that `after` matches. The results already found
        // for `before` can then be filtered again instead of searching everything.
        QCOMPARE(SearchQuery(before).includesEverythingOf(SearchQuery(after)), narrows);
    }

    void excerpts_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maximumLength");
        QTest::addColumn<QString>("excerpt");
        QTest::addColumn<QStringList>("marked");

        // A short text is shown whole, and marks keep the original spelling and case of the text.
        QTest::newRow("whole short text") << "inv"
                                          << "Invoice 42" << 80 << "Invoice 42" << QStringList {"Inv"};
        // The line break is shown as a space. "to" is marked twice, in "total" and "today", and
        // all marks come in text order.
        QTest::newRow("every match marked, in text order")
            << "to inv"
            << "Invoice total\ntoday" << 80 << "Invoice total today" << QStringList {"Inv", "to", "to"};
        QTest::newRow("accents kept in what is shown")
            << "cafe"
            << "Le Café noir" << 80 << "Le Café noir" << QStringList {"Café"};
        // The combining accent after the matched letters is inside the mark, not left dangling
        // after it.
        QTest::newRow("decomposed accent is part of the mark")
            << "cafe" << QString::fromUtf8("Cafe\xcc\x81!") << 80 << QString::fromUtf8("Cafe\xcc\x81!")
            << QStringList {QString::fromUtf8("Cafe\xcc\x81")};
        // "in" and "inv" overlap at the same position, so they become one mark.
        QTest::newRow("overlapping matches join") << "in inv"
                                                  << "invoice" << 80 << "invoice" << QStringList {"inv"};
        // The excerpt is cut at word boundaries with an ellipsis on each side. Counting each
        // ellipsis as one character, it is 22 characters long, within the 24 allowed.
        QTest::newRow("cut on both sides at words") << "target"
                                                    << "alpha beta gamma delta target epsilon zeta eta theta iota" << 24
                                                    << "…delta target epsilon…" << QStringList {"target"};
        // Two distant matches are shown as separate pieces joined by an ellipsis. The result is 39
        // characters against a limit of 40. The marks use the text's capitals, not the query's.
        QTest::newRow("every word named, far apart")
            << "total invoice"
            << "Invoice 2026\nBill to: Someone Far Away From Here, Long Street 12, Town\nTotal 12 €" << 40
            << "Invoice 2026 Bill to: … Town Total 12 €" << QStringList {"Invoice", "Total"};
        // When nothing in the text matches, the excerpt is empty and has no marks.
        QTest::newRow("match in the kind only") << "window"
                                                << "nothing else" << 80 << "" << QStringList {};
    }

    void excerpts()
    {
        QFETCH(QString, query);
        QFETCH(QString, text);
        QFETCH(int, maximumLength);
        QFETCH(QString, excerpt);
        QFETCH(QStringList, marked);
        const SearchExcerpt made = SearchQuery(query).excerpt(text, maximumLength);
        QCOMPARE(made.text, excerpt);
        QStringList markedTexts;
        for (const TextMark &mark : made.marks) {
            // Every mark has to lie inside the excerpt it indexes.
            QVERIFY(mark.start >= 0 && mark.start + mark.length <= made.text.size());
            markedTexts.append(made.text.mid(mark.start, mark.length));
        }
        QCOMPARE(markedTexts, marked);
    }

    void dateTexts_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("text");

        const QTimeZone berlin("Europe/Berlin");
        // Now: 13 December 2026, 00:30 in Berlin (23:30 UTC the day before).
        QTest::newRow("today") << QDateTime(QDate(2026, 12, 13), QTime(0, 5), berlin) << "Today 00:05";
        // 23:10 UTC is 00:10 in Berlin during winter time, which is after local midnight, so the
        // moment counts as today.
        QTest::newRow("today, given in UTC")
            << QDateTime(QDate(2026, 12, 12), QTime(23, 10), QTimeZone::utc()) << "Today 00:10";
        // 22:50 UTC is 23:50 in Berlin on the previous day, so the local calendar day decides.
        QTest::newRow("yesterday in Berlin, today in UTC")
            << QDateTime(QDate(2026, 12, 12), QTime(22, 50), QTimeZone::utc()) << "Yesterday";
        // Anything before yesterday is shown as a short numeric date in the German locale.
        QTest::newRow("earlier") << QDateTime(QDate(2026, 12, 11), QTime(9, 18), berlin) << "11.12.26";
        QTest::newRow("last year") << QDateTime(QDate(2025, 12, 13), QTime(9, 18), berlin) << "13.12.25";
        // A moment after "now" still gets a date, never "Today".
        QTest::newRow("later than now") << QDateTime(QDate(2026, 12, 14), QTime(9, 18), berlin) << "14.12.26";
        // An invalid moment gives an empty text.
        QTest::newRow("unknown") << QDateTime() << "";
    }

    void dateTexts()
    {
        QFETCH(QDateTime, moment);
        QFETCH(QString, text);
        const QDateTime now(QDate(2026, 12, 13), QTime(0, 30), QTimeZone("Europe/Berlin"));
        // The locale is fixed so that the expected texts do not depend on the machine running the
        // test.
        QCOMPARE(historyDateText(moment, now, QLocale(QLocale::German, QLocale::Germany)), text);
    }

    void dateFollowsTheLocale()
    {
        const QDateTime now(QDate(2026, 12, 13), QTime(12, 0), QTimeZone::utc());
        const QDateTime earlier(QDate(2026, 3, 4), QTime(9, 18), QTimeZone::utc());
        // The same moment gives a different order of day and month, and a different year width, in
        // each locale.
        QCOMPARE(historyDateText(earlier, now, QLocale(QLocale::English, QLocale::UnitedStates)), "3/4/26");
        QCOMPARE(historyDateText(earlier, now, QLocale(QLocale::English, QLocale::UnitedKingdom)), "04/03/2026");
    }
};

QTEST_GUILESS_MAIN(TestSearchQuery)
#include "test_search_query.moc"
