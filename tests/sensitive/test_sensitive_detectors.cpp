#include "sensitive/sensitive_detectors.h"

#include <QTest>

using namespace velkin;

Q_DECLARE_METATYPE(velkin::SensitiveKind)

namespace {

// Text laid out as a terminal shows it: 8 × 16 pixel cells, a line every 20
// pixels, words where their characters stand.
QList<RecognizedLine> monospaced(const QString &text)
{
    QList<RecognizedLine> lines;
    const QStringList rows = text.split(QLatin1Char('\n'));
    for (qsizetype row = 0; row < rows.size(); ++row) {
        RecognizedLine line;
        const QString &content = rows[row];
        for (qsizetype column = 0; column < content.size();) {
            if (content[column] == QLatin1Char(' ')) {
                ++column;
                continue;
            }
            const qsizetype start = column;
            while (column < content.size() && content[column] != QLatin1Char(' '))
                ++column;
            line.append(RecognizedWord {content.mid(start, column - start),
                QRect(int(start * 8), int(row * 20), int((column - start) * 8), 16), 90});
        }
        lines.append(line);
    }
    return lines;
}

// What the detectors of one kind find in the text as read, overlapping
// matches taken together; a line break inside a match reads as a space.
QStringList matchesOf(SensitiveKind kind, const QString &text)
{
    const PageText page = PageText::fromLines(monospaced(text));
    QList<TextSpan> spans;
    for (const SensitiveDetectorEntry &detector : sensitiveDetectors()) {
        if (detector.kind == kind)
            spans += detector.find(page);
    }
    std::sort(spans.begin(), spans.end(), [](TextSpan a, TextSpan b) { return a.start < b.start; });
    QList<TextSpan> merged;
    for (const TextSpan &span : spans) {
        if (!merged.isEmpty() && span.start < merged.last().end)
            merged.last().end = std::max(merged.last().end, span.end);
        else
            merged.append(span);
    }
    QStringList found;
    for (const TextSpan &span : merged)
        found.append(page.text.mid(span.start, span.end - span.start).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    return found;
}

void addRow(const char *name, SensitiveKind kind, const char *text, QStringList expected)
{
    QTest::newRow(name) << kind << QString::fromUtf8(text) << expected;
}

} // namespace

// Each detector on matches, near misses, failed checksums and the decoys a
// screen is full of (versions, dates, hashes, order numbers, words).
class TestSensitiveDetectors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void detectors_data()
    {
        QTest::addColumn<SensitiveKind>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        using K = SensitiveKind;

        addRow("email in a sentence", K::email, "Write to jane.doe+billing@mail.example.co.uk today.",
            {"jane.doe+billing@mail.example.co.uk"});
        addRow("email in angle brackets", K::email, "From: Bob Stone <bob_stone@corp-mail.io>",
            {"bob_stone@corp-mail.io"});
        addRow("two emails on a line", K::email, "cc a@b.org, x.y@z.dev", {"a@b.org", "x.y@z.dev"});
        addRow("prompt user@host is no email", K::email, "alice@laptop:~/src$ make", {});
        addRow("mention and domain alone are not", K::email, "@channel see example.com", {});
        addRow("address without a top-level part", K::email, "root@localhost", {});

        addRow("international, spaced", K::phone, "Call +44 20 7946 0958 now", {"+44 20 7946 0958"});
        addRow("international with area in brackets", K::phone, "Tel: +1 (415) 555-0132", {"+1 (415) 555-0132"});
        addRow("international with dashes", K::phone, "+49-30-901820-33", {"+49-30-901820-33"});
        addRow(
            "north american", K::phone, "Support (415) 555-0132 or 212.555.0199", {"(415) 555-0132", "212.555.0199"});
        addRow("national with trunk zero", K::phone, "Office 020 7946 0958, mobile 07700 900123",
            {"020 7946 0958", "07700 900123"});
        addRow("french pairs", K::phone, "Tél 01 23 45 67 89", {"01 23 45 67 89"});
        addRow("dates are not phones", K::phone, "Due 2026-12-13, sent 13.12.2026 and 03-12-2026", {});
        addRow("too few digits after plus", K::phone, "Score +12 34", {});
        addRow("order and version numbers", K::phone, "Order 100234567 v2.14.3 build 0815", {});
        addRow("times", K::phone, "10:30 - 11:45", {});

        addRow("visa in groups", K::card, "Card 4111 1111 1111 1111 exp 12/28", {"4111 1111 1111 1111"});
        addRow("amex four-six-five", K::card, "AMEX 3782 822463 10005", {"3782 822463 10005"});
        addRow("mastercard with dashes", K::card, "5555-5555-5555-4444", {"5555-5555-5555-4444"});
        addRow("two groups read as one", K::card, "Card: 4111 1111 11111111", {"4111 1111 11111111"});
        addRow("every pair of groups read as one", K::card, "41111111 11111111", {"41111111 11111111"});
        addRow("amex with its last groups run together", K::card, "3782 82246310005", {"3782 82246310005"});
        addRow("one word", K::card, "pan=6011111111111117;", {"6011111111111117"});
        addRow("thirteen digits", K::card, "old visa 4222222222222", {"4222222222222"});
        addRow("a year after the number is left out", K::card, "4539 1488 0343 6467 2026", {"4539 1488 0343 6467"});
        addRow("luhn failure", K::card, "4111 1111 1111 1112", {});
        addRow("order number passing luhn without an issuer", K::card, "Order 1234 5678 1234 5670", {});
        addRow("luhn passes but no issuer starts so", K::card, "9999999999999995 1234567812345670", {});
        addRow("too short", K::card, "4111 1111 1111", {});
        addRow("amounts and dates", K::card, "Total 1,234.56 on 2026-12-13 ref 4411", {});

        addRow("german iban in groups", K::iban, "IBAN: DE89 3704 0044 0532 0130 00", {"DE89 3704 0044 0532 0130 00"});
        addRow("british iban", K::iban, "GB82 WEST 1234 5698 7654 32 (sort code)", {"GB82 WEST 1234 5698 7654 32"});
        addRow("iban with two groups read as one", K::iban, "IBAN: DE89 3704 00440532 0130 00",
            {"DE89 3704 00440532 0130 00"});
        addRow("iban as one word", K::iban, "to NL91ABNA0417164300.", {"NL91ABNA0417164300"});
        addRow("iban followed by more groups", K::iban, "CH93 0076 2011 6238 5295 7 1000 EUR",
            {"CH93 0076 2011 6238 5295 7"});
        addRow("checksum failure", K::iban, "DE89 3704 0044 0532 0130 01", {});
        addRow("short of its country's length", K::iban, "DE89 3704 0044 0532 0130", {});
        addRow("unknown country", K::iban, "ZZ89 3704 0044 0532 0130 00", {});
        addRow("product codes", K::iban, "Model AB12 CD34 and SKU XY99", {});

        addRow("ipv4", K::ip, "ssh root@192.168.1.20 -p 22", {"192.168.1.20"});
        addRow(
            "ipv4 with prefix and port", K::ip, "route 10.0.0.0/8 via 172.16.4.1:8080", {"10.0.0.0/8", "172.16.4.1"});
        addRow("ipv6 full", K::ip, "addr 2001:0db8:85a3:0000:0000:8a2e:0370:7334",
            {"2001:0db8:85a3:0000:0000:8a2e:0370:7334"});
        addRow("ipv6 shortened", K::ip, "inet6 fe80::1ff:fe23:4567:890a/64 and 2001:db8::1",
            {"fe80::1ff:fe23:4567:890a", "2001:db8::1"});
        addRow("octet above 255", K::ip, "999.1.1.1 and 10.0.0.256", {});
        addRow("version numbers", K::ip, "Version 1.2.3.4, v10.0.0.1, release 2.14.0", {});
        addRow("times, mac addresses and code", K::ip, "12:30:45 00:1a:2b:3c:4d:5e std::vector a::b", {});

        addRow("github token", K::token, "export GH=ghp_A1b2C3d4E5f6G7h8I9j0K1l2M3n4O5p6Q7r8",
            {"ghp_A1b2C3d4E5f6G7h8I9j0K1l2M3n4O5p6Q7r8"});
        addRow("github fine-grained token", K::token, "github_pat_11ABCDEFG0123456789_abcdefghijKLMNOPQRSTuvwxyz012345",
            {"github_pat_11ABCDEFG0123456789_abcdefghijKLMNOPQRSTuvwxyz012345"});
        addRow("gitlab token", K::token, "token: glpat-Ab3De6Gh9Jk2Mn5Pq8St", {"glpat-Ab3De6Gh9Jk2Mn5Pq8St"});
        addRow("slack token", K::token, "SLACK=xoxb-2041234567-1234567890123-AbCdEfGhIj",
            {"xoxb-2041234567-1234567890123-AbCdEfGhIj"});
        addRow("secret key with sk- prefix", K::token, "key sk-proj-4fT9qLm2Xv8RkP3sZw7Nb1Yc",
            {"sk-proj-4fT9qLm2Xv8RkP3sZw7Nb1Yc"});
        addRow("aws access key id", K::token, "aws_access_key_id = AKIAIOSFODNN7EXAMPLE", {"AKIAIOSFODNN7EXAMPLE"});
        addRow("json web token", K::token,
            "Bearer eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NSJ9.dBjftJeZ4CVPmB92K27uhbUJU1p1r_wW1gFWFOEjXk",
            {"eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NSJ9.dBjftJeZ4CVPmB92K27uhbUJU1p1r_wW1gFWFOEjXk"});
        addRow("random string by entropy", K::token, "client_secret: Xk9Qm2Lp7Rt4Vw8Zb3Nc6Hd",
            {"Xk9Qm2Lp7Rt4Vw8Zb3Nc6Hd"});
        addRow("token wrapped at the right edge", K::token, "token ghp_A1b2C3d4E5f6G7h8I9j0\nK1l2M3n4O5p6Q7r8 more",
            {"ghp_A1b2C3d4E5f6G7h8I9j0 K1l2M3n4O5p6Q7r8"});
        addRow("token split where the recogniser saw gaps", K::token,
            "export API_TOKEN=xoxb- 1085111380 - 050072020264 -QmLafj", {"xoxb- 1085111380 - 050072020264 -QmLafj"});
        addRow("split pieces far apart are not joined", K::token, "glpat-jrmMuH          ABP2pTTyzbDQHj", {});
        addRow("random key split into pieces after its label", K::token,
            "export API_TOKEN=rqLaDH3dMkRCd3XLMr r 8UBzh6bpbr TCE", {"rqLaDH3dMkRCd3XLMr r 8UBzh6bpbr TCE"});
        addRow("words after a label are not a key", K::token, "Bearer token is set in the Header2 config", {});
        addRow("AKIA read with a 1", K::token, "id AK1AIOSFODNN7EXAMPLE", {"AK1AIOSFODNN7EXAMPLE"});
        addRow(
            "prefixes too short or inside words", K::token, "ghp_short task-1234567890abcdefghijk AKIA123 sk-12", {});
        addRow("hashes in prose", K::token,
            "commit 3f2a9c1e7b4d5a6f8e9d0c1b2a3f4e5d6c7b8a9f sha256 "
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
            {});
        addRow("uuid", K::token, "id 123e4567-e89b-12d3-a456-426614174000", {});
        addRow("identifiers and paths", K::token,
            "getUserAccountSettings2 AbstractSingletonProxyFactoryBean2 /home/user/Projects2026/VelkinSnap/src", {});
        addRow("dotted parts that are no token", K::token, "eyJ.a.b version.2026.final", {});

        addRow("pem block", K::key,
            "-----BEGIN RSA PRIVATE KEY-----\nMIIEowIBAAKCAQEA7xQ2mZ9f\n-----END RSA PRIVATE KEY-----\n$ ls",
            {"-----BEGIN RSA PRIVATE KEY----- MIIEowIBAAKCAQEA7xQ2mZ9f -----END RSA PRIVATE KEY-----"});
        addRow("pem block cut off by the screen", K::key,
            "-----BEGIN PRIVATE KEY-----\nMIIEvQIBADANBgkqhkiG9w0BAQEF\nAASCBKcwggSjAgEAAoIBAQC7\nThat was the key",
            {"-----BEGIN PRIVATE KEY----- MIIEvQIBADANBgkqhkiG9w0BAQEF AASCBKcwggSjAgEAAoIBAQC7"});
        addRow("public keys are not secret", K::key, "-----BEGIN PUBLIC KEY-----\nMIIBIjANBgkqhkiG9w0BAQEFAAOC", {});

        addRow("password after a colon", K::password, "user: admin password: hunter2!", {"hunter2!"});
        addRow("password assignment", K::password, "DB_PASSWORD=s3cr3t-Pa55 PGPASSWORD=\"x9y8z7\"",
            {"s3cr3t-Pa55", "x9y8z7"});
        addRow("password in json", K::password, R"({"password": "Tr0ub4dor&3"})", {"Tr0ub4dor&3"});
        addRow("quoted password with a space read into it", K::password, "DB_PASSWORD = \"zCvG! kaUheu76\"",
            {"zCvG! kaUheu76"});
        addRow("password field beside its label", K::password, "Password          correct-horse", {"correct-horse"});
        addRow("password field below its label", K::password, "Password\nletmein2026", {"letmein2026"});
        addRow("masked field", K::password, "Password: ••••••••", {});
        addRow("prose about passwords", K::password, "Forgot your password? Enter your password below.", {});
        addRow("form words after the label", K::password, "Password: required\nPassword\nForgot", {});
    }

    void detectors()
    {
        QFETCH(SensitiveKind, kind);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(matchesOf(kind, text), expected);
    }

    // Ordinary screen text flags nothing of any kind.
    void prose_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("release notes") << QStringLiteral("Version 2.14.3 was released on 2026-12-13 with 42 "
                                                         "fixes.\nSee commit 9fceb02d0ae598e95dc970b74767f19372d61af8 "
                                                         "for details.");
        QTest::newRow("invoice") << QStringLiteral(
            "Order #100234567 shipped 12/13/2026\nSubtotal 1,299.00 EUR, VAT 19 %\nInvoice INV-2026-004512");
        QTest::newRow("build log") << QStringLiteral(
            "[ 45%] Building CXX object src/CMakeFiles/velkin_ui.dir/editor/widgets/composition_layer.cpp.o\n"
            "Linking CXX executable velkin-snap took 12.5 s at 10:42:07");
        QTest::newRow("chat") << QStringLiteral(
            "Maria 10:42 Can you send me the slides before the meeting?\nTom 10:43 Sure, uploading them now");
    }

    void prose()
    {
        QFETCH(QString, text);
        for (SensitiveKind kind : allSensitiveKinds())
            QVERIFY2(matchesOf(kind, text).isEmpty(), qPrintable(sensitiveKindName(kind)));
    }

    // The names are typed after --kinds; the labels are what the user reads.
    void kindNames_data()
    {
        QTest::addColumn<SensitiveKind>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::newRow("email") << SensitiveKind::email << "email"
                               << "E-mail address";
        QTest::newRow("phone") << SensitiveKind::phone << "phone"
                               << "Phone number";
        QTest::newRow("card") << SensitiveKind::card << "card"
                              << "Card number";
        QTest::newRow("iban") << SensitiveKind::iban << "iban"
                              << "IBAN";
        QTest::newRow("ip") << SensitiveKind::ip << "ip"
                            << "IP address";
        QTest::newRow("token") << SensitiveKind::token << "token"
                               << "Token or key";
        QTest::newRow("key") << SensitiveKind::key << "key"
                             << "Private key";
        QTest::newRow("password") << SensitiveKind::password << "password"
                                  << "Password";
    }

    void kindNames()
    {
        QFETCH(SensitiveKind, kind);
        QFETCH(QString, name);
        QFETCH(QString, label);
        QCOMPARE(sensitiveKindName(kind), name);
        QCOMPARE(sensitiveKindFromName(name), std::optional<SensitiveKind>(kind));
        QCOMPARE(sensitiveKindLabel(kind), label);
        QCOMPARE(sensitiveKindFromName(name.toUpper()), std::nullopt);
        QVERIFY(allSensitiveKinds().contains(kind));
    }

    void checks_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("luhn");
        QTest::addColumn<bool>("iban");
        QTest::newRow("visa test number") << "4111111111111111" << true << false;
        QTest::newRow("one digit changed") << "4111111111111121" << false << false;
        QTest::newRow("two digits swapped") << "4539148803436476" << false << false;
        QTest::newRow("not digits") << "4111a11111111111" << false << false;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("german iban") << "DE89370400440532013000" << false << true;
        QTest::newRow("french iban with a letter inside") << "FR1420041010050500013M02606" << false << true;
        QTest::newRow("norwegian, the shortest") << "NO9386011117947" << false << true;
        QTest::newRow("check digits wrong") << "DE88370400440532013000" << false << false;
        QTest::newRow("length of another country") << "DE8937040044053201300" << false << false;
        QTest::newRow("lower case") << "de89370400440532013000" << false << false;
    }

    void checks()
    {
        QFETCH(QString, value);
        QFETCH(bool, luhn);
        QFETCH(bool, iban);
        QCOMPARE(passesLuhn(value), luhn);
        QCOMPARE(isValidIban(value), iban);
    }
};

QTEST_GUILESS_MAIN(TestSensitiveDetectors)
#include "test_sensitive_detectors.moc"
