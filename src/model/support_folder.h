#pragma once
#include <QString>

namespace norv {

// The application's support folder, "<user data folder>/Norv" (~/.local/share/Norv), which
// is the AppDataLocation of the application "Norv"; empty when the data folder is unknown.
QString defaultSupportFolder();

} // namespace norv
