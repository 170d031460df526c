/*
 * Maps each sensitive kind to two strings: a short name for the command line and a label the user
 * reads on a finding. Both tables are built at compile time by enumNames, and the four functions
 * only look values up in them.
 */
#include "sensitive/sensitive_kind.h"

#include "support/enum_names.h"

namespace velkin {

namespace {

// allSensitiveKinds takes its list from this table, not from the enum itself, so a new kind needs
// a row here as well as in kindLabels.
constexpr auto kindNames = enumNames<SensitiveKind>({
    {SensitiveKind::email, "email"},
    {SensitiveKind::phone, "phone"},
    {SensitiveKind::card, "card"},
    {SensitiveKind::iban, "iban"},
    {SensitiveKind::ip, "ip"},
    {SensitiveKind::token, "token"},
    {SensitiveKind::key, "key"},
    {SensitiveKind::password, "password"},
});

constexpr auto kindLabels = enumNames<SensitiveKind>({
    {SensitiveKind::email, "E-mail address"},
    {SensitiveKind::phone, "Phone number"},
    {SensitiveKind::card, "Card number"},
    {SensitiveKind::iban, "IBAN"},
    {SensitiveKind::ip, "IP address"},
    {SensitiveKind::token, "Token or key"},
    {SensitiveKind::key, "Private key"},
    {SensitiveKind::password, "Password"},
});

} // namespace

QList<SensitiveKind> allSensitiveKinds()
{
    return kindNames.values();
}

QString sensitiveKindName(SensitiveKind kind)
{
    return kindNames.name(kind);
}

std::optional<SensitiveKind> sensitiveKindFromName(const QString &name)
{
    return kindNames.parse(name);
}

QString sensitiveKindLabel(SensitiveKind kind)
{
    return kindLabels.name(kind);
}

} // namespace velkin
