#include "platform/qt/command_line.h"

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>
#include <QtGlobal>

#include "platform/text_quote.h"

namespace {

// The arguments as Latin-1, one character for each byte: the options are ASCII whatever the
// encoding, and a file name that is not UTF-8 comes back byte for byte.
QString FromBytes(const char* bytes) { return QString::fromLatin1(bytes != nullptr ? bytes : ""); }

std::string ToBytes(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// Qt 6.4's own options on X11 and Wayland, as QGuiApplication, QApplication and the xcb plugin
// read them and qt6options(7) lists them, but for -platform and -display (CommandLine).
const char* const kQtOptionsWithValue[] = {"platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry",
                                           "qwindowicon",        "qwindowtitle",  "session", "geometry",
                                           "style",              "stylesheet"};
const char* const kQtFlags[] = {"reverse", "widgetcount"};

const char kSeeHelp[] = " (see --help)";

// The argument that named an unknown option, as it was written ("-x", "--colour=red" as
// "--colour"), from the option's name the parser gives.
std::string WrittenOption(const QStringList& arguments, const QString& name) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--")) break;
        if (!argument.startsWith(QLatin1Char('-'))) continue;
        QString written = argument.section(QLatin1Char('='), 0, 0);
        QString bare = written;
        while (bare.startsWith(QLatin1Char('-'))) bare.remove(0, 1);
        if (bare == name) return ToBytes(written);
    }
    return "-" + ToBytes(name);
}

}  // namespace

CommandLine ReadCommandLine(int argc, const char* const* argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << FromBytes(argv[i]);
    if (arguments.isEmpty()) arguments << QStringLiteral("life");

    QCommandLineParser parser;
    // Qt's options are words behind one dash (-platform), as Qt itself reads them.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    const QCommandLineOption platform(QStringLiteral("platform"), QString(), QStringLiteral("name"));
    const QCommandLineOption display(QStringLiteral("display"), QString(), QStringLiteral("display"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(platform);
    parser.addOption(display);
    QList<QCommandLineOption> with_value;
    for (const char* name : kQtOptionsWithValue) with_value.append(QCommandLineOption(QLatin1String(name), QString(), QStringLiteral("value")));
    QList<QCommandLineOption> flags;
    for (const char* name : kQtFlags) flags.append(QCommandLineOption(QLatin1String(name), QString()));
    parser.addOptions(with_value);
    parser.addOptions(flags);
    parser.addPositionalArgument(QStringLiteral("FILE"), QString(), QStringLiteral("[FILE]"));

    CommandLine line;
    if (!parser.parse(arguments)) {
        line.What = CommandLine::Action::Refuse;
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            line.Fault = "unknown option " + QuotedText(WrittenOption(arguments, unknown.first()), 40) + kSeeHelp;
        } else {
            // Qt's own words, about one of the options above: "Missing value after '-platform'."
            std::string said = ToBytes(parser.errorText());
            if (!said.empty() && said.back() == '.') said.pop_back();
            if (!said.empty() && said.front() >= 'A' && said.front() <= 'Z') said.front() = static_cast<char>(said.front() - 'A' + 'a');
            const std::string quoted = QuotedText(said, 200);
            line.Fault = quoted.substr(1, quoted.size() - 2) + kSeeHelp;
        }
        return line;
    }
    if (parser.isSet(help)) {
        line.What = CommandLine::Action::Help;
        return line;
    }
    if (parser.isSet(version)) {
        line.What = CommandLine::Action::Version;
        return line;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        line.What = CommandLine::Action::Refuse;
        line.Fault = "one FILE at most, not " + std::to_string(files.size()) + kSeeHelp;
        return line;
    }
    if (files.size() == 1) line.PatternFile = ToBytes(files.first());
    if (parser.isSet(platform)) line.Platform = ToBytes(parser.value(platform));
    if (parser.isSet(display)) line.Display = ToBytes(parser.value(display));
    for (const QCommandLineOption& option : with_value) {
        for (const QString& value : parser.values(option)) {
            line.QtArguments.push_back("-" + ToBytes(option.names().first()));
            line.QtArguments.push_back(ToBytes(value));
        }
    }
    for (const QCommandLineOption& option : flags) {
        if (parser.isSet(option)) line.QtArguments.push_back("-" + ToBytes(option.names().first()));
    }
    return line;
}

void ApplyToEnvironment(const CommandLine& command_line) {
    if (command_line.Platform) qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(*command_line.Platform));
    if (command_line.Display) qputenv("DISPLAY", QByteArray::fromStdString(*command_line.Display));
}
