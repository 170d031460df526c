#pragma once

#include "capture/capture_mode.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace velkin {

// What a capture asked for on the command line does with its image, besides
// becoming a snap.
struct CaptureOptions
{
    static constexpr int maximumDelayMs = 60000;

    QString outputPath; // absolute path of a .png file to write; empty: none
    bool clipboard = false; // put the PNG on the clipboard
    bool openEditor = true;
    int delayMs = 0; // 0 to maximumDelayMs

    bool operator==(const CaptureOptions &) const = default;
};

// What one invocation of velkin-snap asks for.
struct Command
{
    enum class Kind
    {
        launch, // no arguments: start, or open the running instance's panel
        instance, // "--instance": become the running instance without opening anything (started by the CLI)
        panel,
        capture, // captureMode, and capture: the options
        quit,
        help,
        version,
        beautify, // arguments: what follows the verb
        ocr, // arguments: the image files
        redact, // arguments: what follows the verb
        autostart, // arguments: "on", "off" or "status"
        history, // the window of every snap
        search, // arguments: what follows the verb
        invalid, // error says why
    };

    Kind kind = Kind::invalid;
    QStringList arguments;
    QString error;
    CaptureOptions capture;
    CaptureMode captureMode = CaptureMode::screen; // of a capture
};

// `arguments` without the program name. A relative --output path is made
// absolute against `workingDirectory`, since the running instance that writes
// the file has a working folder of its own.
Command parseCommandLine(const QStringList &arguments, const QString &workingDirectory = {});

QString usageText();

// The one-line message the running instance accepts for a command, and back.
// Only the instance's verbs cross the socket; anything else, including a
// capture message with unknown or mistyped options, is refused.
std::optional<QString> instanceMessage(const Command &command);
std::optional<Command> commandForInstanceMessage(const QString &message);

// A path as printed for scripts: always one line. Control characters and the
// backslash are written as escapes ("\n", "\t", "\\", "\0033" for Esc, each
// byte of a C1 control the same way), so that `printf '%b'` gives the path
// back exactly.
QByteArray printablePath(const QString &path);

} // namespace velkin
