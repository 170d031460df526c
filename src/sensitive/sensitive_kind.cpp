#include "sensitive/sensitive_kind.h"

namespace velkin {

namespace {

struct KindText
{
    SensitiveKind kind;
    const char *name;
    const char *label;
};

constexpr KindText kindTexts[] = {
    {SensitiveKind::email, "email", "E-mail address"},
    {SensitiveKind::phone, "phone", "Phone number"},
    {SensitiveKind::card, "card", "Card number"},
    {SensitiveKind::iban, "iban", "IBAN"},
    {SensitiveKind::ip, "ip", "IP address"},
    {SensitiveKind::token, "token", "Token or key"},
    {SensitiveKind::key, "key", "Private key"},
    {SensitiveKind::password, "password", "Password"},
};

const KindText &textOf(SensitiveKind kind)
{
    for (const KindText &text : kindTexts) {
        if (text.kind == kind)
            return text;
    }
    return kindTexts[0];
}

} // namespace

QList<SensitiveKind> allSensitiveKinds()
{
    QList<SensitiveKind> kinds;
    for (const KindText &text : kindTexts)
        kinds.append(text.kind);
    return kinds;
}

QString sensitiveKindName(SensitiveKind kind)
{
    return QString::fromLatin1(textOf(kind).name);
}

std::optional<SensitiveKind> sensitiveKindFromName(const QString &name)
{
    for (const KindText &text : kindTexts) {
        if (name == QLatin1String(text.name))
            return text.kind;
    }
    return std::nullopt;
}

QString sensitiveKindLabel(SensitiveKind kind)
{
    return QString::fromLatin1(textOf(kind).label);
}

} // namespace velkin
