#include "app/command_line.h"

namespace velkin {

namespace {

Command invalid(const QString &error)
{
    return Command {Command::Kind::invalid, {}, error};
}

struct VerbTableEntry
{
    Command::Kind kind;
    const char *message;
};

constexpr VerbTableEntry instanceVerbs[] = {
    {Command::Kind::launch, "panel"},
    {Command::Kind::panel, "panel"},
    {Command::Kind::captureScreen, "capture screen"},
    {Command::Kind::captureArea, "capture area"},
    {Command::Kind::captureWindow, "capture window"},
    {Command::Kind::quit, "quit"},
};

} // namespace

QString usageText()
{
    return QStringLiteral("Usage: velkin-snap [COMMAND]\n"
                          "\n"
                          "Without a command, starts Velkin Snap in the system tray (or opens the\n"
                          "panel of the instance that is already running).\n"
                          "\n"
                          "Commands:\n"
                          "  capture screen|area|window   take a snap with the running instance\n"
                          "                               (started first if needed)\n"
                          "  panel                        open the panel of the running instance\n"
                          "  quit                         ask the running instance to quit\n"
                          "  beautify INPUT -o OUTPUT.png [--background NAME] [--padding N]\n"
                          "           [--corner-radius N] [--no-shadow] [--scale S]\n"
                          "                               render an image file with a background,\n"
                          "                               padding, rounded corners and a shadow\n"
                          "  ocr IMAGE...                 print the text recognised in each image\n"
                          "                               (no display or running instance needed)\n"
                          "\n"
                          "Options:\n"
                          "  -h, --help       show this help\n"
                          "  -v, --version    show the version\n");
}

Command parseCommandLine(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return Command {Command::Kind::launch, {}, {}};

    const QString &verb = arguments.first();
    const QStringList rest = arguments.mid(1);

    if (verb == QLatin1String("--help") || verb == QLatin1String("-h") || verb == QLatin1String("help"))
        return rest.isEmpty() ? Command {Command::Kind::help, {}, {}}
                              : invalid(QStringLiteral("--help takes no arguments"));
    if (verb == QLatin1String("--version") || verb == QLatin1String("-v"))
        return rest.isEmpty() ? Command {Command::Kind::version, {}, {}}
                              : invalid(QStringLiteral("--version takes no arguments"));
    // Not in the usage text: how a command-line call starts the instance it
    // then talks to.
    if (verb == QLatin1String("--instance"))
        return rest.isEmpty() ? Command {Command::Kind::instance, {}, {}}
                              : invalid(QStringLiteral("--instance takes no arguments"));
    if (verb == QLatin1String("beautify"))
        return Command {Command::Kind::beautify, rest, {}};
    if (verb == QLatin1String("ocr")) {
        if (rest.isEmpty())
            return invalid(QStringLiteral("'ocr' needs at least one image file"));
        return Command {Command::Kind::ocr, rest, {}};
    }
    if (verb == QLatin1String("panel") || verb == QLatin1String("quit")) {
        if (!rest.isEmpty())
            return invalid(QStringLiteral("'%1' takes no arguments").arg(verb));
        return Command {verb == QLatin1String("panel") ? Command::Kind::panel : Command::Kind::quit, {}, {}};
    }
    if (verb == QLatin1String("capture")) {
        if (rest.size() != 1)
            return invalid(QStringLiteral("'capture' needs exactly one of: screen, area, window"));
        const QString &what = rest.first();
        if (what == QLatin1String("screen"))
            return Command {Command::Kind::captureScreen, {}, {}};
        if (what == QLatin1String("area"))
            return Command {Command::Kind::captureArea, {}, {}};
        if (what == QLatin1String("window"))
            return Command {Command::Kind::captureWindow, {}, {}};
        return invalid(QStringLiteral("unknown capture mode '%1' (use screen, area or window)").arg(what));
    }
    if (verb.startsWith(QLatin1Char('-')))
        return invalid(QStringLiteral("unknown option '%1'").arg(verb));
    return invalid(QStringLiteral("unknown command '%1'").arg(verb));
}

std::optional<QString> instanceMessage(Command::Kind kind)
{
    for (const auto &entry : instanceVerbs) {
        if (entry.kind == kind)
            return QString::fromLatin1(entry.message);
    }
    return std::nullopt;
}

std::optional<Command::Kind> commandForInstanceMessage(const QString &message)
{
    // "panel" maps back to the panel command, never to launch.
    for (const auto &entry : instanceVerbs) {
        if (entry.kind != Command::Kind::launch && message == QLatin1String(entry.message))
            return entry.kind;
    }
    return std::nullopt;
}

} // namespace velkin
