#pragma once
// The command line of a launch: the options it knows (--help, --version, and "--", after
// which every argument is a file) and the files it names. Plain C++: the `norv` launcher
// answers --help and --version with it before any library of the application is loaded.
#include <string>
#include <vector>

namespace norv {

// What the arguments after the program name ask for.
struct CommandLine {
    enum class Action {
        open,          // open `files` (none: an empty window)
        help,          // print the usage and exit
        version,       // print the version and exit
        unknownOption, // `unknown` is no option of ours: say so and exit
    };
    Action action = Action::open;
    std::vector<std::string> files;
    std::string unknown;
};

// Reads the arguments: the first of "--help" ("-h") and "--version" decides; Qt's own options
// (-platform NAME, -style=NAME, -reverse, ...) and their values are skipped; any other
// argument that starts with "-" is an unknown option ("-" alone too, and a Qt option that
// lacks its value) unless it comes after a lone "--", which ends the options; every other
// argument is a file, in order.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);
// The same for a program's argv (its name, argv[0], left out).
CommandLine parseCommandLine(int argc, const char* const* argv);

// What `norv --help` and `norv --version` print (each ending in a line feed), and the two
// lines an unknown option gets on the error stream.
std::string usageText();
std::string versionText();
std::string unknownOptionText(const std::string& option);

} // namespace norv
