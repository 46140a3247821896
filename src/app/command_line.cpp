#include "app/command_line.h"

namespace norv {

CommandLine parseCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    bool options = true;
    for (const std::string& argument : arguments) {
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
