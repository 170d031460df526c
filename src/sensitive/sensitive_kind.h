#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace velkin {

// What a piece of sensitive text is.
enum class SensitiveKind
{
    email,
    phone,
    card, // payment card number
    iban,
    ip, // IPv4 or IPv6 address
    token, // access token, API key, or a long random-looking string
    key, // a PEM private key block
    password, // shown in clear next to the word "password"
};

QList<SensitiveKind> allSensitiveKinds();

// The name used on the command line: "email", "phone", "card", ...
QString sensitiveKindName(SensitiveKind kind);
std::optional<SensitiveKind> sensitiveKindFromName(const QString &name);

// What the user reads on a finding: "E-mail address", "Card number", ...
QString sensitiveKindLabel(SensitiveKind kind);

} // namespace velkin
