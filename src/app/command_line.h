#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace velkin {

// What one invocation of velkin-snap asks for.
struct Command
{
    enum class Kind
    {
        launch, // no arguments: start, or open the running instance's panel
        instance, // "--instance": become the running instance without opening anything (started by the CLI)
        panel,
        captureScreen,
        captureArea,
        captureWindow,
        quit,
        help,
        version,
        beautify, // arguments: what follows the verb
        ocr, // arguments: the image files
        invalid, // error says why
    };

    Kind kind = Kind::invalid;
    QStringList arguments;
    QString error;
};

// `arguments` without the program name.
Command parseCommandLine(const QStringList &arguments);

QString usageText();

// The one-line message the running instance accepts for a command, and back.
// Only these verbs cross the socket.
std::optional<QString> instanceMessage(Command::Kind kind);
std::optional<Command::Kind> commandForInstanceMessage(const QString &message);

} // namespace velkin
