// Renders screenshot-like samples with planted secrets and decoys, for
// measuring how well sensitive text is found: terminals, browser pages, chats,
// forms, code editors and e-mail, light and dark, at scale 1 and 2, in DejaVu,
// Liberation and Noto; plus pictures without text and plain prose.
//
//   make_sensitive_samples TUNING_FOLDER VALIDATION_FOLDER
//   make_sensitive_samples --dense FOLDER     (one 1920x1080 desktop)
//
// Each NAME.png comes with NAME.tsv: one planted secret a line, its kind and
// the rectangles its characters cover in image pixels ("x,y,w,h", several
// separated by ";" when it is wrapped over lines). Decoys (versions, dates,
// hashes, order numbers, ordinary words) are drawn but not listed: any
// finding on them is a false one. Variants alternate between the two folders
// by position, so both hold every kind. Secrets are made up here: valid
// checksums, random digits and letters.
//
// Run with QT_QPA_PLATFORM=offscreen.

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <cstdio>
#include <functional>

namespace {

struct Theme
{
    QColor window, text, dim, panel, accent, field;
};

Theme themeOf(bool dark)
{
    if (dark)
        return {QColor(30, 31, 34), QColor(222, 224, 228), QColor(150, 153, 160), QColor(45, 47, 52),
            QColor(110, 170, 255), QColor(20, 21, 24)};
    return {QColor(255, 255, 255), QColor(30, 32, 36), QColor(100, 104, 112), QColor(242, 243, 245),
        QColor(26, 110, 220), QColor(250, 250, 250)};
}

const char *const families[][2] = {
    {"DejaVu Sans", "DejaVu Sans Mono"},
    {"Liberation Sans", "Liberation Mono"},
    {"Noto Sans", "Noto Mono"},
};

// --- made-up secrets --------------------------------------------------------

class Maker
{
public:
    explicit Maker(quint32 seed)
        : m_random(seed)
    {
    }

    int number(int low, int high) { return int(m_random.bounded(low, high + 1)); }
    template <typename T> const T &pick(const QList<T> &list) { return list[number(0, int(list.size()) - 1)]; }

    QString digits(int count)
    {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QChar('0' + number(0, 9));
        return text;
    }

    QString characters(int count, const QString &alphabet)
    {
        QString text;
        for (int i = 0; i < count; ++i)
            text += alphabet[number(0, int(alphabet.size()) - 1)];
        return text;
    }

    QString alnum(int count)
    {
        return characters(count, QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789"));
    }

    QString email()
    {
        static const QStringList first {"jane", "omar", "li", "maria", "tom", "priya", "lukas", "sara"};
        static const QStringList last {"doe", "haddad", "wei", "garcia", "berg", "nair", "novak", "lind"};
        static const QStringList domains {"example.com", "mail.example.org", "corp-mail.io", "uni-hamburg.de"};
        return pick(first) + pick(QStringList {".", "_", ""}) + pick(last) + '@' + pick(domains);
    }

    QString phone()
    {
        switch (number(0, 3)) {
        case 0:
            return QStringLiteral("+44 20 7946 %1").arg(digits(4));
        case 1:
            return QStringLiteral("+1 (415) 555-%1").arg(digits(4));
        case 2:
            return QStringLiteral("+49 30 %1 %2").arg(digits(4), digits(4));
        default:
            return QStringLiteral("(212) 555-%1").arg(digits(4));
        }
    }

    static QChar luhnDigit(const QString &body)
    {
        int sum = 0;
        bool doubled = true;
        for (qsizetype i = body.size() - 1; i >= 0; --i) {
            int d = body[i].digitValue();
            if (doubled) {
                d *= 2;
                if (d > 9)
                    d -= 9;
            }
            sum += d;
            doubled = !doubled;
        }
        return QChar('0' + (10 - sum % 10) % 10);
    }

    QString card()
    {
        if (number(0, 3) == 0) {
            QString body = pick(QStringList {"34", "37"}) + digits(12);
            body += luhnDigit(body);
            return body.left(4) + ' ' + body.mid(4, 6) + ' ' + body.mid(10);
        }
        QString body = pick(QStringList {"4", "51", "55", "6011"});
        body += digits(15 - int(body.size()));
        body += luhnDigit(body);
        const QString separator = number(0, 2) == 0 ? QStringLiteral("-") : QStringLiteral(" ");
        return body.left(4) + separator + body.mid(4, 4) + separator + body.mid(8, 4) + separator + body.mid(12);
    }

    static int mod97(const QString &text)
    {
        int remainder = 0;
        for (QChar c : text) {
            if (c.isDigit())
                remainder = (remainder * 10 + c.digitValue()) % 97;
            else
                remainder = (remainder * 100 + (c.unicode() - 'A' + 10)) % 97;
        }
        return remainder;
    }

    QString iban()
    {
        const int kind = number(0, 2);
        const QString country = kind == 0 ? QStringLiteral("DE")
            : kind == 1                   ? QStringLiteral("GB")
                                          : QStringLiteral("NL");
        const QString bban = kind == 0 ? digits(18)
            : kind == 1                ? QStringLiteral("WEST") + digits(14)
                                       : QStringLiteral("ABNA") + digits(10);
        const int check = 98 - mod97(bban + country + QStringLiteral("00"));
        const QString compact = country + QStringLiteral("%1").arg(check, 2, 10, QChar('0')) + bban;
        QStringList groups;
        for (qsizetype i = 0; i < compact.size(); i += 4)
            groups.append(compact.mid(i, 4));
        return groups.join(' ');
    }

    QString ip()
    {
        if (number(0, 2) == 0)
            return QStringLiteral("2001:db8:%1:%2::%3")
                .arg(number(0x100, 0xfff), 0, 16)
                .arg(number(0x100, 0xfff), 0, 16)
                .arg(number(1, 0xff), 0, 16);
        return QStringLiteral("%1.%2.%3.%4")
            .arg(pick(QList<int> {10, 172, 192, 203, 81}))
            .arg(number(0, 255))
            .arg(number(0, 255))
            .arg(number(1, 254));
    }

    QString token()
    {
        switch (number(0, 6)) {
        case 0:
            return QStringLiteral("ghp_") + alnum(36);
        case 1:
            return QStringLiteral("glpat-") + alnum(20);
        case 2:
            return QStringLiteral("xoxb-") + digits(10) + '-' + digits(12) + '-' + alnum(24);
        case 3:
            return QStringLiteral("sk-proj-") + alnum(32);
        case 4:
            return QStringLiteral("AKIA") + characters(16, QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ234567"));
        case 5:
            return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiI") + alnum(14) + '.' + alnum(30);
        default:
            return alnum(32);
        }
    }

    QStringList privateKey()
    {
        return {QStringLiteral("-----BEGIN OPENSSH PRIVATE KEY-----"), alnum(44), alnum(44), alnum(30),
            QStringLiteral("-----END OPENSSH PRIVATE KEY-----")};
    }

    QString password() { return alnum(4) + pick(QStringList {"!", "#", "-", "_"}) + alnum(6) + digits(2); }

    QString decoy()
    {
        switch (number(0, 6)) {
        case 0:
            return QStringLiteral("Updated to version %1.%2.%3").arg(number(1, 9)).arg(number(0, 20)).arg(number(0, 9));
        case 1:
            return QStringLiteral("Due 2026-%1-%2, sent 14.%3.2026")
                .arg(number(1, 12), 2, 10, QChar('0'))
                .arg(number(1, 28), 2, 10, QChar('0'))
                .arg(number(1, 12), 2, 10, QChar('0'));
        case 2:
            return QStringLiteral("Merged commit %1 into main").arg(characters(40, QStringLiteral("0123456789abcdef")));
        case 3:
            return QStringLiteral("Order #%1 shipped, invoice INV-2026-%2").arg(digits(9), digits(6));
        case 4:
            return QStringLiteral("Build %1 took 12.%2 s at 10:%3:%4")
                .arg(digits(4))
                .arg(number(0, 9))
                .arg(number(10, 59))
                .arg(number(10, 59));
        case 5:
            return QStringLiteral("sha256 %1").arg(characters(64, QStringLiteral("0123456789abcdef")));
        default:
            return pick(QStringList {"Thanks, that works for me.", "See you at the standup tomorrow.",
                "The report is attached below.", "Please review the latest draft."});
        }
    }

    QString prose()
    {
        static const QStringList words {"the", "meeting", "moved", "to", "thursday", "please", "review", "draft",
            "before", "lunch", "team", "agreed", "on", "new", "layout", "for", "settings", "page", "and", "release",
            "notes", "were", "shared", "with", "everyone", "yesterday", "afternoon"};
        QStringList sentence;
        const int count = number(6, 11);
        for (int i = 0; i < count; ++i)
            sentence.append(pick(words));
        sentence.first()[0] = sentence.first()[0].toUpper();
        return sentence.join(' ') + '.';
    }

private:
    QRandomGenerator m_random;
};

// --- drawing ----------------------------------------------------------------

// A sample being drawn in points at a scale; planted secrets remember the
// pixels their characters cover.
class Canvas
{
public:
    Canvas(QSize points, double scale, QColor background)
        : m_scale(scale)
        , m_image(qRound(points.width() * scale), qRound(points.height() * scale), QImage::Format_RGB32)
    {
        m_image.fill(background);
        m_painter.begin(&m_image);
        m_painter.setRenderHint(QPainter::Antialiasing);
        m_painter.scale(scale, scale);
    }

    // Draws `text` at a baseline; returns its advance. A secret kind records
    // its tight pixel box.
    qreal text(qreal x, qreal baseline, const QString &text, const QFont &font, QColor colour,
        const QString &secretKind = {}, int secretId = -1)
    {
        const QFontMetricsF metrics(font);
        m_painter.setFont(font);
        m_painter.setPen(colour);
        m_painter.drawText(QPointF(x, baseline), text);
        if (!secretKind.isEmpty()) {
            const QRectF ink = metrics.tightBoundingRect(text).translated(x, baseline);
            // What the image shows of it: text running past the edge is cut.
            const QRect pixels = QRectF(ink.topLeft() * m_scale, ink.bottomRight() * m_scale)
                                     .toAlignedRect()
                                     .intersected(m_image.rect());
            if (secretId >= 0 && secretId < m_secrets.size())
                m_secrets[secretId].second.append(pixels);
            else
                m_secrets.append({secretKind, {pixels}});
        }
        return metrics.horizontalAdvance(text);
    }

    int lastSecret() const { return int(m_secrets.size()) - 1; }

    void fill(const QRectF &rect, QColor colour) { m_painter.fillRect(rect, colour); }
    void rounded(const QRectF &rect, qreal radius, QColor colour)
    {
        QPainterPath path;
        path.addRoundedRect(rect, radius, radius);
        m_painter.fillPath(path, colour);
    }
    void frame(const QRectF &rect, QColor colour)
    {
        m_painter.setPen(QPen(colour, 1));
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRoundedRect(rect, 3, 3);
    }

    bool save(const QString &folder, const QString &name)
    {
        m_painter.end();
        QFile truth(folder + '/' + name + QStringLiteral(".tsv"));
        if (!m_image.save(folder + '/' + name + QStringLiteral(".png")) || !truth.open(QIODevice::WriteOnly))
            return false;
        for (const auto &[kind, rects] : std::as_const(m_secrets)) {
            QStringList boxes;
            for (const QRect &r : rects)
                boxes.append(QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()));
            truth.write((kind + '\t' + boxes.join(';') + '\n').toUtf8());
        }
        return true;
    }

private:
    double m_scale;
    QImage m_image;
    QPainter m_painter;
    QList<std::pair<QString, QList<QRect>>> m_secrets;
};

struct Look
{
    bool dark;
    int family;
    double scale;
    int size; // text size in points
};

QFont fontOf(const char *family, int size, bool bold = false)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(size);
    font.setBold(bold);
    return font;
}

// Secrets in turn, so that every kind comes up in every scene.
struct Secret
{
    QString kind;
    QString label; // what a person would write before it
    QString value;
};

Secret nextSecret(Maker &make, int index)
{
    switch (index % 8) {
    case 0:
        return {"email", "Contact:", make.email()};
    case 1:
        return {"phone", "Call me on", make.phone()};
    case 2:
        return {"card", "Card number", make.card()};
    case 3:
        return {"iban", "Pay to IBAN", make.iban()};
    case 4:
        return {"ip", "Server at", make.ip()};
    case 5:
        return {"token", make.pick(QStringList {"export API_TOKEN=", "token:", "Authorization: Bearer"}), make.token()};
    case 6:
        return {"password", "password:", make.password()};
    default:
        return {"email", "Reply to", make.email()};
    }
}

// A line "label value" with the value recorded as a secret.
void secretLine(Canvas &canvas, qreal x, qreal baseline, const Secret &secret, const QFont &font, const Theme &theme)
{
    const bool glued = secret.label.endsWith('=');
    const qreal advance
        = canvas.text(x, baseline, secret.label + (glued ? QString() : QStringLiteral(" ")), font, theme.dim);
    canvas.text(x + advance, baseline, secret.value, font, theme.text, secret.kind);
}

using Scene = std::function<void(Canvas &, Maker &, const Look &, int)>;

void terminal(Canvas &canvas, Maker &make, const Look &look, int seed)
{
    const Theme theme = themeOf(look.dark);
    const QFont mono = fontOf(families[look.family][1], look.size);
    const qreal line = look.size * 1.5;
    canvas.fill(QRectF(0, 0, 760, 24), theme.panel);
    canvas.text(12, 17, QStringLiteral("alice@devbox: ~/deploy"), fontOf(families[look.family][0], 12), theme.dim);
    qreal y = 24 + line;
    const auto prompt = [&](const QString &command) {
        canvas.text(10, y, QStringLiteral("$ ") + command, mono, theme.text);
        y += line;
    };
    prompt(QStringLiteral("git log --oneline -1"));
    canvas.text(10, y, make.decoy(), mono, theme.dim);
    y += line;
    for (int i = 0; i < 3; ++i) {
        const Secret secret = nextSecret(make, seed + i * 3);
        secretLine(canvas, 10, y, secret, mono, theme);
        y += line;
    }
    // Both halves get both: the choice follows every other pair of variants.
    if ((seed / 2) % 2 == 0) {
        prompt(QStringLiteral("cat ~/.ssh/id_deploy"));
        const QStringList key = make.privateKey();
        int id = -1;
        for (const QString &row : key) {
            canvas.text(10, y, row, mono, theme.text, QStringLiteral("key"), id);
            id = canvas.lastSecret();
            y += line;
        }
    } else {
        // A token too long for the window wraps at its right edge.
        prompt(QStringLiteral("env | grep TOKEN"));
        const QString shown
            = QStringLiteral("GITHUB_TOKEN=ghp_") + make.alnum(36) + QStringLiteral(" ") + make.alnum(40);
        const int columns = int((760 - 20) / QFontMetricsF(mono).horizontalAdvance(QLatin1Char('M')));
        const QString token = shown.mid(13, 40);
        const qreal labelAdvance = canvas.text(10, y, shown.left(13), mono, theme.dim);
        canvas.text(10 + labelAdvance, y, token.left(columns - 13), mono, theme.text, QStringLiteral("token"));
        const int id = canvas.lastSecret();
        y += line;
        canvas.text(10, y, token.mid(columns - 13), mono, theme.text, QStringLiteral("token"), id);
        y += line;
    }
    canvas.text(10, y, make.decoy(), mono, theme.dim);
}

void browser(Canvas &canvas, Maker &make, const Look &look, int seed)
{
    const Theme theme = themeOf(look.dark);
    const QFont sans = fontOf(families[look.family][0], look.size);
    canvas.fill(QRectF(0, 0, 760, 40), theme.panel);
    canvas.rounded(QRectF(80, 8, 560, 24), 12, theme.field);
    canvas.text(96, 25, QStringLiteral("https://account.example.com/settings"), fontOf(families[look.family][0], 12),
        theme.dim);
    canvas.text(
        40, 80, QStringLiteral("Account settings"), fontOf(families[look.family][0], look.size + 8, true), theme.text);
    qreal y = 115;
    canvas.text(40, y, make.prose(), sans, theme.text);
    y += look.size * 2.2;
    for (int i = 0; i < 3; ++i) {
        secretLine(canvas, 40, y, nextSecret(make, seed + i * 2 + 1), sans, theme);
        y += look.size * 2.2;
    }
    canvas.text(40, y, make.decoy(), sans, theme.dim);
    y += look.size * 2.2;
    canvas.text(40, y, make.decoy(), sans, theme.dim);
}

void chat(Canvas &canvas, Maker &make, const Look &look, int seed)
{
    const Theme theme = themeOf(look.dark);
    const QFont sans = fontOf(families[look.family][0], look.size);
    const QFont name = fontOf(families[look.family][0], look.size, true);
    qreal y = 20;
    const QStringList people {"Maria", "Tom", "Priya"};
    for (int i = 0; i < 5; ++i) {
        const bool mine = i % 2 == 1;
        const qreal x = mine ? 330 : 20;
        canvas.rounded(
            QRectF(x, y, 550, look.size * 3.6), 10, mine ? theme.accent.darker(look.dark ? 180 : 110) : theme.panel);
        canvas.text(x + 12, y + look.size * 1.3, people[i % 3] + QStringLiteral("  10:4") + QString::number(i), name,
            theme.text);
        const qreal baseline = y + look.size * 2.8;
        if (i == 1 || i == 3 || (i == 4 && seed % 2 == 0))
            secretLine(canvas, x + 12, baseline, nextSecret(make, seed + i), sans, themeOf(look.dark));
        else
            canvas.text(x + 12, baseline, i == 2 ? make.decoy() : make.prose().left(48), sans, theme.text);
        y += look.size * 4.4;
    }
}

void form(Canvas &canvas, Maker &make, const Look &look, int seed)
{
    const Theme theme = themeOf(look.dark);
    const QFont sans = fontOf(families[look.family][0], look.size);
    canvas.text(40, 40, QStringLiteral("Checkout"), fontOf(families[look.family][0], look.size + 6, true), theme.text);
    qreal y = 70;
    const QList<Secret> fields {{"email", "Email", make.email()}, {"phone", "Phone", make.phone()},
        {"card", "Card number", make.card()}, {"password", "Password", make.password()}};
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const Secret &field = fields[(i + seed) % fields.size()];
        const bool above = seed % 2 == 0;
        canvas.text(40, y + look.size, field.label, sans, theme.dim);
        const qreal fieldX = above ? 40 : 200;
        const qreal fieldY = above ? y + look.size * 1.6 : y - look.size * 0.4;
        canvas.frame(QRectF(fieldX, fieldY, 360, look.size * 2), theme.dim);
        canvas.text(fieldX + 8, fieldY + look.size * 1.4, field.value, sans, theme.text, field.kind);
        y += above ? look.size * 4.4 : look.size * 3;
    }
    canvas.text(40, y + look.size, make.decoy(), sans, theme.dim);
}

void code(Canvas &canvas, Maker &make, const Look &look, int seed)
{
    const Theme theme = themeOf(look.dark);
    const QFont mono = fontOf(families[look.family][1], look.size);
    const qreal line = look.size * 1.45;
    canvas.fill(QRectF(0, 0, 44, 460), theme.panel);
    QStringList before {"import os", "", "# " + make.decoy(), "DEBUG = False", "VERSION = \"2.14.3\""};
    qreal y = 20;
    int number = 1;
    const auto plain = [&](const QString &text) {
        canvas.text(8, y, QString::number(number++), mono, theme.dim);
        canvas.text(56, y, text, mono, theme.text);
        y += line;
    };
    for (const QString &text : before)
        plain(text);
    const QList<Secret> assignments {{"token", "API_KEY = ", '"' + make.token() + '"'},
        {"password", "DB_PASSWORD = ", '"' + make.password() + '"'}, {"ip", "HOST = ", '"' + make.ip() + '"'},
        {"email", "ADMIN = ", '"' + make.email() + '"'}, {"iban", "PAYOUT_IBAN = ", '"' + make.iban() + '"'}};
    for (int i = 0; i < 3; ++i) {
        const Secret &secret = assignments[(seed + i) % assignments.size()];
        canvas.text(8, y, QString::number(number++), mono, theme.dim);
        const qreal advance = canvas.text(56, y, secret.label, mono, theme.accent);
        canvas.text(56 + advance, y, secret.value, mono, theme.text, secret.kind);
        y += line;
    }
    plain(QStringLiteral("def main():"));
    plain(QStringLiteral("    print(\"") + make.prose().left(30) + QStringLiteral("\")"));
}

void email(Canvas &canvas, Maker &make, const Look &look, int seed)
{
    const Theme theme = themeOf(look.dark);
    const QFont sans = fontOf(families[look.family][0], look.size);
    canvas.fill(QRectF(0, 0, 760, 96), theme.panel);
    const Secret from {"email", "From:", make.email()};
    secretLine(canvas, 20, 26, from, sans, theme);
    canvas.text(20, 50, QStringLiteral("Subject: ") + make.decoy(), sans, theme.text);
    canvas.text(20, 74, QStringLiteral("Date: 13 December 2026, 10:42"), sans, theme.dim);
    qreal y = 130;
    canvas.text(20, y, QStringLiteral("Hi team,"), sans, theme.text);
    y += look.size * 2;
    canvas.text(20, y, make.prose(), sans, theme.text);
    y += look.size * 2;
    for (int i = 0; i < 2; ++i) {
        secretLine(canvas, 20, y, nextSecret(make, seed + 2 + i * 3), sans, theme);
        y += look.size * 2;
    }
    canvas.text(20, y, make.decoy(), sans, theme.text);
    y += look.size * 2;
    canvas.text(20, y, QStringLiteral("Best regards, Omar"), sans, theme.text);
}

void prose(Canvas &canvas, Maker &make, const Look &look, int)
{
    const Theme theme = themeOf(look.dark);
    const QFont sans = fontOf(families[look.family][0], look.size);
    canvas.text(
        30, 40, QStringLiteral("Weekly notes"), fontOf(families[look.family][0], look.size + 6, true), theme.text);
    for (int i = 0; i < 8; ++i)
        canvas.text(30, 80 + i * look.size * 2, make.prose(), sans, theme.text);
}

void textFree(Canvas &canvas, Maker &make, const Look &look, int)
{
    const Theme theme = themeOf(look.dark);
    for (int i = 0; i < 12; ++i) {
        const QColor colour = QColor::fromHsv(make.number(0, 359), make.number(40, 200), make.number(80, 240));
        canvas.rounded(
            QRectF(make.number(0, 600), make.number(0, 300), make.number(40, 200), make.number(20, 120)), 8, colour);
    }
    canvas.frame(QRectF(20, 20, 700, 400), theme.dim);
}

struct Kind
{
    const char *name;
    Scene draw;
    QSize points;
};

const Kind kinds[] = {
    {"terminal", terminal, {760, 380}},
    {"browser", browser, {760, 360}},
    {"chat", chat, {900, 400}},
    {"form", form, {620, 400}},
    {"code", code, {760, 300}},
    {"email", email, {760, 380}},
    {"prose", prose, {760, 360}},
    {"textfree", textFree, {760, 440}},
};

int drawDense(const QString &folder)
{
    // A 1920x1080 desktop: six windows of the kinds above, three by two.
    Maker make(4242);
    const QList<int> order {0, 1, 5, 2, 4, 3};
    QDir().mkpath(folder + QStringLiteral("/parts"));
    for (int i = 0; i < order.size(); ++i) {
        const Kind &kind = kinds[order[i]];
        const Look look {i % 2 == 1, i % 3, 1, 13};
        Canvas window(kind.points.boundedTo(QSize(632, 532)), 1, themeOf(look.dark).window);
        kind.draw(window, make, look, i);
        if (!window.save(folder + QStringLiteral("/parts"), QString::number(i)))
            return 1;
    }
    // The parts are composed with their truth moved into place.
    QImage desktop(1920, 1080, QImage::Format_RGB32);
    desktop.fill(QColor(58, 74, 96));
    QPainter painter(&desktop);
    QFile truth(folder + QStringLiteral("/desktop-1920x1080.tsv"));
    if (!truth.open(QIODevice::WriteOnly))
        return 1;
    for (int i = 0; i < order.size(); ++i) {
        const QPoint origin((i % 3) * 640 + 4, (i / 3) * 540 + 4);
        const QString part = folder + QStringLiteral("/parts/") + QString::number(i);
        const QImage image(part + QStringLiteral(".png"));
        painter.drawImage(origin, image);
        QFile partTruth(part + QStringLiteral(".tsv"));
        if (!partTruth.open(QIODevice::ReadOnly))
            return 1;
        for (const QByteArray &line : partTruth.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            const QList<QByteArray> fields = line.split('\t');
            QStringList boxes;
            for (const QByteArray &box : fields[1].split(';')) {
                const QList<QByteArray> n = box.split(',');
                const QRect r = QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt()).translated(origin);
                if (QRect(origin, image.size()).contains(r))
                    boxes.append(QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()));
            }
            if (!boxes.isEmpty())
                truth.write(fields[0] + '\t' + boxes.join(';').toUtf8() + '\n');
        }
    }
    painter.end();
    QDir(folder + QStringLiteral("/parts")).removeRecursively();
    return desktop.save(folder + QStringLiteral("/desktop-1920x1080.png")) ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() == 2 && arguments[0] == QLatin1String("--dense")) {
        QDir().mkpath(arguments[1]);
        return drawDense(arguments[1]);
    }
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: make_sensitive_samples TUNING_FOLDER VALIDATION_FOLDER | --dense FOLDER\n");
        return 2;
    }
    for (const QString &folder : arguments)
        QDir().mkpath(folder);
    int written = 0;
    for (const Kind &kind : kinds) {
        // Light and dark, scale 1 and 2, each font family: alternate halves.
        int variant = 0;
        for (const bool dark : {false, true}) {
            for (const double scale : {1.0, 2.0}) {
                for (int family = 0; family < 3; ++family, ++variant) {
                    if ((QByteArray(kind.name) == "prose" || QByteArray(kind.name) == "textfree") && family > 0)
                        continue;
                    const int size = scale > 1 ? 12 : 12 + (variant % 3);
                    const Look look {dark, family, scale, size};
                    int seed = variant * 7;
                    for (const char *c = kind.name; *c; ++c)
                        seed += *c;
                    Maker make {quint32(seed)};
                    Canvas canvas(kind.points, scale, themeOf(dark).window);
                    kind.draw(canvas, make, look, variant);
                    const QString name = QStringLiteral("%1-%2-%3-%4%5")
                                             .arg(QString::fromLatin1(kind.name), dark ? "dark" : "light")
                                             .arg(QString::fromLatin1(families[family][0]).section(' ', 0, 0).toLower())
                                             .arg(size)
                                             .arg(scale > 1 ? QStringLiteral("-scale2") : QString());
                    const QString &folder = arguments[variant % 2];
                    if (!canvas.save(folder, name)) {
                        std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
                        return 1;
                    }
                    ++written;
                }
            }
        }
    }
    std::printf("%d samples\n", written);
    return 0;
}
