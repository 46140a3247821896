#include "model/export/not_done_summary.h"

#include <QStringList>

#include "model/file_text.h"

#include <algorithm>

namespace norv::NotDoneSummary {

namespace {

constexpr std::size_t kShownGroups = 3;

} // namespace

std::vector<Group> group(const std::vector<QString>& causes)
{
    std::vector<Group> groups;
    for (const QString& cause : causes) {
        const auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.cause == cause; });
        if (it == groups.end())
            groups.push_back({1, cause});
        else
            ++it->count;
    }
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.count > b.count; });
    return groups;
}

QString toastPart(const std::vector<QString>& causes, const QString& what)
{
    const std::vector<Group> groups = group(causes);
    QString part;
    int rest = 0;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        // The last slot names a group only when it is the last group.
        if (i + 1 < kShownGroups || groups.size() == kShownGroups)
            part += QStringLiteral(" \u00B7 ") + QString::number(groups[i].count) + u' ' + what + QStringLiteral(": ") +
                    groups[i].cause;
        else
            rest += groups[i].count;
    }
    if (rest > 0)
        part += QStringLiteral(" \u00B7 ") + QString::number(rest) + QStringLiteral(" more ") + what;
    return part;
}

QString causeOf(const QString& errorText)
{
    // Where a text failed to parse is the file's own detail; the cause is the failure.
    const QString parseFailed = QString::fromUtf8(kParseFailedReason);
    if (errorText == parseFailed || errorText.startsWith(parseFailed + QStringLiteral(": ")))
        return parseFailed;
    QStringList kept;
    for (const QString& part : errorText.split(QStringLiteral(": "))) {
        if (!part.startsWith(u'/') && !part.contains(QStringLiteral(" /")))
            kept << part;
    }
    if (kept.isEmpty())
        return errorText;
    // A closing remark on what was done about it is said once, elsewhere in the summary.
    QString& last = kept.last();
    if (last.endsWith(u')')) {
        const qsizetype open = last.lastIndexOf(QStringLiteral(" ("));
        if (open > 0)
            last.truncate(open);
    }
    return kept.join(QStringLiteral(": "));
}

} // namespace norv::NotDoneSummary
