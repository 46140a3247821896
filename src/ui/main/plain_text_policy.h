#pragma once
// Names, paths, statuses and errors that come from outside are shown as the characters they
// are. Qt guesses rich text for a label or tooltip whose text looks like markup, so a file
// named "<img src=x.png>.svg" would show (and load) a picture. The policy settles every
// label on plain text unless it asked for rich text itself, and shows every tooltip escaped.
#include <QString>

class QCoreApplication;

namespace norv {

// Installs the policy on the application for every widget it has and will have.
void installPlainTextPolicy(QCoreApplication& app);

// A tooltip text that shows `text` character for character (escaped, white space kept).
QString plainToolTip(const QString& text);

} // namespace norv
