/*
 * Turns main()'s arguments into a Command and converts the instance-bound commands to and from the
 * one-line messages sent to the running instance. parseCommandLine picks the verb, checks its
 * arguments, and returns an invalid Command that carries a one-line error on any problem. A
 * capture's options are resolved in the calling process, so the message holds an absolute output
 * path. instanceMessage and commandForInstanceMessage share the verb table and the JSON option
 * keys, so a message built by one parses back through the other. The instance side is stricter: it
 * rejects unknown keys and out-of-range values outright. printablePath escapes a written file's
 * path so that it always prints as one line.
 */
#include "app/command_line.h"

#include "app/search_command.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace velkin {

namespace {

// Every parse failure goes through here: the kind is invalid and the error text is what gets
// printed.
Command invalid(const QString &error)
{
    return Command {Command::Kind::invalid, {}, error, {}};
}

// Pairs a command kind with the verb that opens its instance message.
struct VerbTableEntry
{
    Command::Kind kind;
    const char *message;
};

// The verbs of the running instance's messages. A capture's message goes on
// with its mode's name and, when an option differs from the default, the
// options as a JSON object.
constexpr VerbTableEntry instanceVerbs[] = {
    {Command::Kind::launch, "panel"},
    {Command::Kind::panel, "panel"},
    {Command::Kind::capture, "capture"},
    {Command::Kind::quit, "quit"},
    {Command::Kind::history, "history"},
};

// The keys of a capture message's option object.
const QString outputKey = QStringLiteral("output");
const QString clipboardKey = QStringLiteral("clipboard");
const QString editorKey = QStringLiteral("editor");
const QString delayKey = QStringLiteral("delay"); // milliseconds

// Checks the name only, never the file system. "a.png" and "A.PNG" pass; ".png" is too short, and
// "dir/.png" is rejected because nothing precedes the extension.
bool isPngPath(const QString &path)
{
    return path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) && path.size() > 4
        && !path.endsWith(QLatin1String("/.png"));
}

// Seconds from 0 to 60, fractions allowed; nothing for anything else.
std::optional<int> parseDelay(const QString &text)
{
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds < 0 || seconds > CaptureOptions::maximumDelayMs / 1000.0)
        return std::nullopt;
    // Rounds to whole milliseconds: "2.5" gives 2500, and "0.0004" gives 0.
    return static_cast<int>(std::lround(seconds * 1000));
}

// Walks the words after "capture" once. Options may appear in any order around the single mode
// word. The first unusable word ends parsing with an invalid Command.
Command parseCapture(const QStringList &rest, const QString &workingDirectory)
{
    const QString needsMode = QStringLiteral("'capture' needs exactly one of: screen, area, window");
    std::optional<CaptureMode> mode;
    CaptureOptions options;
    bool sawOutput = false, sawDelay = false;
    for (int i = 0; i < rest.size(); ++i) {
        const QString &word = rest.at(i);
        // --name VALUE or --name=VALUE
        auto value = [&](const QString &name) -> std::optional<QString> {
            if (word.startsWith(name + QLatin1Char('=')))
                return word.mid(name.size() + 1);
            // The separate form takes the next word as the value and advances i, so that word is
            // not read again as a mode. "--output" as the last word yields nothing, which reports
            // a missing file name.
            if (word == name && i + 1 < rest.size())
                return rest.at(++i);
            return std::nullopt;
        };
        // Exact name or "name=" prefix only: "--outputx" falls through to the unknown-option
        // branch.
        if (word == QLatin1String("--output") || word.startsWith(QLatin1String("--output="))) {
            const auto path = value(QStringLiteral("--output"));
            if (!path || path->isEmpty())
                return invalid(QStringLiteral("--output needs a file name"));
            // The value is checked before the repeat, so "--output a.png --output" reports the
            // missing name rather than the repetition.
            if (sawOutput)
                return invalid(QStringLiteral("--output given twice"));
            if (!isPngPath(*path))
                return invalid(QStringLiteral("--output needs a file name ending in .png"));
            // Relative paths resolve against the caller's working directory. The instance writes
            // the file from its own directory, and it only accepts absolute paths.
            const QDir base(workingDirectory.isEmpty() ? QDir::currentPath() : workingDirectory);
            // cleanPath folds "." and "..": in /home/u, "shots/../a.png" becomes "/home/u/a.png".
            options.outputPath = QDir::cleanPath(base.absoluteFilePath(*path));
            sawOutput = true;
        } else if (word == QLatin1String("--delay") || word.startsWith(QLatin1String("--delay="))) {
            const auto text = value(QStringLiteral("--delay"));
            const auto delay = text ? parseDelay(*text) : std::nullopt;
            if (!delay)
                return invalid(QStringLiteral("--delay needs a number of seconds from 0 to 60"));
            if (sawDelay)
                return invalid(QStringLiteral("--delay given twice"));
            options.delayMs = *delay;
            sawDelay = true;
        } else if (word == QLatin1String("--clipboard")) {
            options.clipboard = true;
        } else if (word == QLatin1String("--no-editor")) {
            options.openEditor = false;
        } else if (word.startsWith(QLatin1Char('-'))) {
            return invalid(QStringLiteral("unknown capture option '%1'").arg(word));
        } else {
            // A second bare word is reported with the same message as a missing mode: exactly one
            // is needed.
            if (mode)
                return invalid(needsMode);
            mode = captureModeFromName(word);
            if (!mode)
                return invalid(QStringLiteral("unknown capture mode '%1' (use screen, area or window)").arg(word));
        }
    }
    // Options without a mode, for example "capture --clipboard", are rejected here.
    if (!mode)
        return invalid(needsMode);
    return Command {Command::Kind::capture, {}, {}, options, *mode};
}

// The option object of a capture message; nothing when any key is unknown or
// any value out of range, so a mistyped request never runs half-understood.
std::optional<CaptureOptions> captureOptionsFromJson(const QByteArray &json)
{
    // Anything that is not a JSON object, including an array or bad syntax, is refused before any
    // key is read.
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    CaptureOptions options;
    // Each branch checks the key and the value's type together. A known key with the wrong type,
    // such as "clipboard":"yes", reaches the final else and refuses the whole message.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QJsonValue value = it.value();
        if (it.key() == outputKey) {
            const QString path = value.toString();
            // The instance writes only what the client resolved: an absolute .png path without an
            // embedded NUL.
            if (!value.isString() || !QDir::isAbsolutePath(path) || !isPngPath(path) || path.contains(QChar(0)))
                return std::nullopt;
            options.outputPath = path;
        } else if (it.key() == clipboardKey && value.isBool()) {
            options.clipboard = value.toBool();
        } else if (it.key() == editorKey && value.isBool()) {
            options.openEditor = value.toBool();
        } else if (it.key() == delayKey && value.isDouble()) {
            // JSON numbers arrive as doubles; 2500 passes, while 2500.5 or a negative number
            // refuses the message.
            const double ms = value.toDouble();
            if (ms < 0 || ms > CaptureOptions::maximumDelayMs || ms != std::floor(ms))
                return std::nullopt;
            options.delayMs = static_cast<int>(ms);
        } else {
            return std::nullopt;
        }
    }
    // "{}" yields default options, the same as a message without an object.
    return options;
}

// "MODE" or "MODE {options}": what follows a capture message's verb.
std::optional<Command> captureForInstanceMessage(QStringView modeAndOptions)
{
    // Only the first space splits the mode from the options, so spaces inside the JSON object are
    // kept.
    const qsizetype space = modeAndOptions.indexOf(QLatin1Char(' '));
    const std::optional<CaptureMode> mode
        = captureModeFromName(space < 0 ? modeAndOptions : modeAndOptions.first(space));
    if (!mode)
        return std::nullopt;
    // "area" alone means default options. "area " with a trailing space fails below because the
    // remainder does not start with '{'.
    if (space < 0)
        return Command {Command::Kind::capture, {}, {}, {}, *mode};
    const QStringView json = modeAndOptions.mid(space + 1);
    if (!json.startsWith(QLatin1Char('{')))
        return std::nullopt;
    const auto options = captureOptionsFromJson(json.toUtf8());
    if (!options)
        return std::nullopt;
    return Command {Command::Kind::capture, {}, {}, *options, *mode};
}

} // namespace

// Written with fputs by the help verb, so nothing in it is read as a format.
QString usageText()
{
    return QStringLiteral("Usage: velkin-snap [COMMAND]\n"
                          "\n"
                          "Without a command, starts Velkin Snap in the system tray (or opens the\n"
                          "panel of the instance that is already running).\n"
                          "\n"
                          "Commands:\n"
                          "  capture screen|area|window [--output FILE.png] [--clipboard]\n"
                          "          [--no-editor] [--delay SECONDS]\n"
                          "                               take a snap with the running instance\n"
                          "                               (started first if needed) and wait for it;\n"
                          "                               exit status 0 taken, 1 cancelled or failed,\n"
                          "                               2 bad arguments\n"
                          "    --output FILE.png          also write the image to FILE.png and print\n"
                          "                               its path\n"
                          "    --clipboard                also put the image on the clipboard\n"
                          "    --no-editor                do not open the editor for this snap\n"
                          "    --delay SECONDS            wait 0 to 60 seconds before capturing\n"
                          "  panel                        open the panel of the running instance\n"
                          "  history                      open the window of every snap\n"
                          "  search [--json] WORDS...     print the kept snaps whose text has words\n"
                          "                               starting with each of WORDS, newest first:\n"
                          "                               path, date and kind (--json: with the\n"
                          "                               text); exit status 0 found, 1 none\n"
                          "  quit                         ask the running instance to quit\n"
                          "  autostart on|off|status      start Velkin Snap at login, or not\n"
                          "  beautify INPUT -o OUTPUT.png [--background NAME] [--padding N]\n"
                          "           [--corner-radius N] [--no-shadow] [--scale S]\n"
                          "                               render an image file with a background,\n"
                          "                               padding, rounded corners and a shadow\n"
                          "  ocr IMAGE...                 print the text recognised in each image\n"
                          "                               (no display or running instance needed)\n"
                          "  redact INPUT -o OUTPUT.png [--kinds email,card,...] [--list]\n"
                          "                               pixelate the sensitive text of an image\n"
                          "                               (e-mail addresses, phone and card numbers,\n"
                          "                               IBANs, IP addresses, tokens, keys,\n"
                          "                               passwords), or list it masked; exit status\n"
                          "                               0 written, 1 recognition failed, 2 bad\n"
                          "                               arguments\n"
                          "\n"
                          "Options:\n"
                          "  -h, --help       show this help\n"
                          "  -v, --version    show the version\n");
}

// Only the first word selects the verb. beautify and redact pass their remaining words through
// unchecked, for their own commands to parse. search and autostart are checked here but still keep
// the raw words.
Command parseCommandLine(const QStringList &arguments, const QString &workingDirectory)
{
    // No arguments starts or opens the tray instance.
    if (arguments.isEmpty())
        return Command {Command::Kind::launch, {}, {}, {}};

    const QString &verb = arguments.first();
    const QStringList rest = arguments.mid(1);

    // "help" is accepted as a word as well as -h and --help.
    if (verb == QLatin1String("--help") || verb == QLatin1String("-h") || verb == QLatin1String("help"))
        return rest.isEmpty() ? Command {Command::Kind::help, {}, {}, {}}
                              : invalid(QStringLiteral("--help takes no arguments"));
    if (verb == QLatin1String("--version") || verb == QLatin1String("-v"))
        return rest.isEmpty() ? Command {Command::Kind::version, {}, {}, {}}
                              : invalid(QStringLiteral("--version takes no arguments"));
    // Not in the usage text: how a command-line call starts the instance it
    // then talks to.
    if (verb == QLatin1String("--instance"))
        return rest.isEmpty() ? Command {Command::Kind::instance, {}, {}, {}}
                              : invalid(QStringLiteral("--instance takes no arguments"));
    if (verb == QLatin1String("beautify"))
        return Command {Command::Kind::beautify, rest, {}, {}};
    // ocr is the only pass-through verb that needs at least one word here.
    if (verb == QLatin1String("ocr")) {
        if (rest.isEmpty())
            return invalid(QStringLiteral("'ocr' needs at least one image file"));
        return Command {Command::Kind::ocr, rest, {}, {}};
    }
    if (verb == QLatin1String("redact"))
        return Command {Command::Kind::redact, rest, {}, {}};
    if (verb == QLatin1String("search")) {
        QString error;
        // Arguments are only validated here; the search verb parses them again from the raw words.
        if (!parseSearchArguments(rest, &error))
            return invalid(error);
        return Command {Command::Kind::search, rest, {}, {}};
    }
    // panel, quit and history share one rule: any extra word is an error naming the verb.
    for (const auto &[kind, name] : {std::pair {Command::Kind::panel, "panel"}, std::pair {Command::Kind::quit, "quit"},
             std::pair {Command::Kind::history, "history"}}) {
        if (verb != QLatin1String(name))
            continue;
        if (!rest.isEmpty())
            return invalid(QStringLiteral("'%1' takes no arguments").arg(verb));
        return Command {kind, {}, {}, {}};
    }
    if (verb == QLatin1String("autostart")) {
        static const QStringList actions {QStringLiteral("on"), QStringLiteral("off"), QStringLiteral("status")};
        // Exactly one word from the list: "autostart" alone or "autostart on off" are both
        // rejected.
        if (rest.size() != 1 || !actions.contains(rest.first()))
            return invalid(QStringLiteral("'autostart' needs exactly one of: on, off, status"));
        return Command {Command::Kind::autostart, rest, {}, {}};
    }
    if (verb == QLatin1String("capture"))
        return parseCapture(rest, workingDirectory);
    // Anything unmatched is reported as an option when it starts with '-', otherwise as a command.
    if (verb.startsWith(QLatin1Char('-')))
        return invalid(QStringLiteral("unknown option '%1'").arg(verb));
    return invalid(QStringLiteral("unknown command '%1'").arg(verb));
}

// Returns nothing for kinds absent from the verb table, such as help, version or ocr, which never
// go to an instance.
std::optional<QString> instanceMessage(const Command &command)
{
    // Launch and panel share "panel", so both open the panel of a running instance.
    for (const auto &entry : instanceVerbs) {
        if (entry.kind != command.kind)
            continue;
        QString message = QString::fromLatin1(entry.message);
        if (command.kind != Command::Kind::capture)
            return message;
        message += QLatin1Char(' ') + captureModeName(command.captureMode);
        // The object appears only when an option differs from the defaults, and only differing
        // keys are written. A capture with clipboard on and a 2.5 s delay becomes: capture area
        // {"clipboard":true,"delay":2500}.
        if (command.capture != CaptureOptions {}) {
            QJsonObject options;
            if (!command.capture.outputPath.isEmpty())
                options.insert(outputKey, command.capture.outputPath);
            if (command.capture.clipboard)
                options.insert(clipboardKey, true);
            if (!command.capture.openEditor)
                options.insert(editorKey, false);
            if (command.capture.delayMs > 0)
                options.insert(delayKey, command.capture.delayMs);
            // Compact JSON keeps the message on one line with no spaces or newlines inside the
            // object.
            message += QLatin1Char(' ') + QString::fromUtf8(QJsonDocument(options).toJson(QJsonDocument::Compact));
        }
        return message;
    }
    return std::nullopt;
}

std::optional<Command> commandForInstanceMessage(const QString &message)
{
    // "panel" maps back to the panel command, never to launch.
    for (const auto &entry : instanceVerbs) {
        // Skipping launch lets "panel" reach the panel entry below instead of the launch entry
        // listed before it.
        if (entry.kind == Command::Kind::launch)
            continue;
        const QString verb = QString::fromLatin1(entry.message);
        if (entry.kind != Command::Kind::capture) {
            // Plain verbs must match exactly; "quit " with a trailing space is not a command.
            if (message == verb)
                return Command {entry.kind, {}, {}, {}};
        } else if (message.startsWith(verb + QLatin1Char(' '))) {
            // Only the part after "capture " is passed on, so a bare "capture" without a mode is
            // refused.
            return captureForInstanceMessage(QStringView(message).mid(verb.size() + 1));
        }
    }
    return std::nullopt;
}

// Control bytes, C1 controls and backslashes are escaped so that a path prints as one line with no
// terminal effects. Octal escapes carry a leading 0 for printf %b.
QByteArray printablePath(const QString &path)
{
    // Works on the local 8-bit encoding, the same bytes the file system uses, so the escaping
    // follows what the terminal would receive.
    const QByteArray bytes = path.toLocal8Bit();
    QByteArray printed;
    printed.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // In UTF-8 a C1 control (U+0080 to U+009F) is 0xc2 and one byte of
        // 0x80 to 0x9f; a terminal acts on it as on the others.
        const bool c1
            = byte == 0xc2 && i + 1 < bytes.size() && (static_cast<unsigned char>(bytes[i + 1]) & 0xe0) == 0x80;
        // The backslash is doubled first, so an escape in the output can never be confused with
        // one in the name.
        if (byte == '\\') {
            printed += "\\\\";
        } else if (byte == '\n') {
            printed += "\\n";
        } else if (byte == '\t') {
            printed += "\\t";
        } else if (byte == '\r') {
            printed += "\\r";
        } else if (byte < 0x20 || byte == 0x7f || c1) {
            // Octal with a leading 0: the form every shell's printf %b reads.
            printed += "\\0" + QByteArray::number(byte, 8).rightJustified(3, '0');
            // Both bytes of a C1 control are escaped. U+0085 (bytes 0xc2 0x85) prints as
            // \0302\0205, and the second byte is skipped by advancing i. Its octal form always has
            // three digits, so it needs no padding.
            if (c1)
                printed += "\\0" + QByteArray::number(static_cast<unsigned char>(bytes[++i]), 8);
        } else {
            // Other bytes, including the rest of UTF-8 sequences, are copied unchanged.
            printed += char(byte);
        }
    }
    return printed;
}

} // namespace velkin
