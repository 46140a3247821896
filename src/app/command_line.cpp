#include "app/command_line.h"

#include <array>
#include <string_view>

namespace norv {

namespace {

// The options Qt's application object takes out of the arguments (its own, the X11 platform's
// and the widgets'), with one dash or two. They are known here so that an unknown option is
// refused before anything needs a display; the list is a superset, since what the
// application object leaves is read again once it is made.
struct QtOption {
    std::string_view name;
    bool takesValue;
};
constexpr std::array kQtOptions{
    QtOption{"platform", true},      QtOption{"platformpluginpath", true}, QtOption{"platformtheme", true},
    QtOption{"plugin", true},        QtOption{"qwindowgeometry", true},    QtOption{"geometry", true},
    QtOption{"qwindowtitle", true},  QtOption{"title", true},              QtOption{"qwindowicon", true},
    QtOption{"icon", true},          QtOption{"style", true},              QtOption{"stylesheet", true},
    QtOption{"session", true},       QtOption{"display", true},            QtOption{"name", true},
    QtOption{"visual", true},        QtOption{"reverse", false},           QtOption{"testability", false},
    QtOption{"widgetcount", false},  QtOption{"nograb", false},            QtOption{"dograb", false},
    QtOption{"sync", false},
};
// Options Qt takes only in the form "-name=value".
constexpr std::array<std::string_view, 3> kQtJoinedOptions{"style=", "stylesheet=", "qmljsdebugger="};

// How many arguments Qt's option at `argument` takes (itself and its value); 0 when it is
// none of Qt's, or lacks the value it needs (Qt leaves it then).
std::size_t qtOptionLength(std::string_view argument, bool valueFollows)
{
    if (argument.starts_with("--"))
        argument.remove_prefix(2);
    else if (argument.starts_with('-'))
        argument.remove_prefix(1);
    else
        return 0;
    for (std::string_view joined : kQtJoinedOptions) {
        if (argument.starts_with(joined))
            return 1;
    }
    for (const QtOption& option : kQtOptions) {
        if (argument == option.name)
            return option.takesValue ? (valueFollows ? 2 : 0) : 1;
    }
    return 0;
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    bool options = true;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (options && argument != "--") {
            if (const std::size_t qt = qtOptionLength(argument, i + 1 < arguments.size()); qt > 0) {
                i += qt - 1;
                continue;
            }
        }
        if (options && argument == "--") {
            options = false;
        } else if (options && (argument == "--help" || argument == "-h")) {
            return CommandLine{CommandLine::Action::help, {}, {}};
        } else if (options && argument == "--version") {
            return CommandLine{CommandLine::Action::version, {}, {}};
        } else if (options && argument.starts_with('-')) {
            // The first unknown option is the one reported; --help or --version later still win.
            if (line.action == CommandLine::Action::open) {
                line.action = CommandLine::Action::unknownOption;
                line.unknown = argument;
            }
        } else {
            line.files.push_back(argument);
        }
    }
    return line;
}

CommandLine parseCommandLine(int argc, const char* const* argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return parseCommandLine(arguments);
}

std::string usageText()
{
    return "Usage: norv [OPTION]... [FILE|FOLDER]\n"
           "Opens an SVG document in Norv, or a folder of them as a batch. While Norv is\n"
           "running, a launch hands its file to the running window.\n"
           "\n"
           "  -h, --help     print this help and exit\n"
           "      --version  print the version and exit\n"
           "  --             end of the options: what follows is a file, even when it\n"
           "                 starts with \"-\"\n"
           "\n"
           "Qt's own options (-platform, -style, ...) are accepted as well.\n";
}

std::string versionText()
{
    return std::string("Norv ") + NORV_VERSION + "\n";
}

std::string unknownOptionText(const std::string& option)
{
    return "norv: unknown option '" + option + "'\nTry 'norv --help'; a file of that name opens with 'norv -- " + option +
           "' or 'norv ./" + option + "'.\n";
}

} // namespace norv
