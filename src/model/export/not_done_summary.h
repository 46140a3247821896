#pragma once
// The files a run did not finish, grouped by why, for the run's summary toast: one part per
// cause, so a full disk reads "37 not written: No space left on device" instead of a bare
// count.
#include <QString>

#include <vector>

namespace norv::NotDoneSummary {

struct Group {
    int count = 0;
    QString cause;
    bool operator==(const Group&) const = default;
};

// The causes counted, the largest group first, ties in the order they were first met.
std::vector<Group> group(const std::vector<QString>& causes);

// " · 37 not written: No space left on device · 2 not written: SVG parse failed", `what`
// saying what befell the files ("not written", "failed"); at most three groups, the rest
// as one part (" · 4 more not written"); empty for no causes.
QString toastPart(const std::vector<QString>& causes, const QString& what);

// The cause in a failure's one-line text (parts separated by ": "), without the parts that
// are or hold an absolute path and without a closing remark in parentheses: "could not write
// /o/a.png: No space left on device: /o/.t (its incomplete output was removed)" gives "No
// space left on device"; a parse failure ("SVG parse failed: [1:11] …") gives "SVG parse
// failed"; the whole text when no part is left.
QString causeOf(const QString& errorText);

} // namespace norv::NotDoneSummary
