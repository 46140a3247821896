/*
 * Checks, without running an export, the two steps that turn per-file error texts into the toast's
 * reasons: causeOf cuts a text down to its cause, so that failures differing only in their paths
 * can be counted together by toastPart.
 */
#include "model/export/not_done_summary.h"

#include <gtest/gtest.h>

namespace norv {
namespace {

TEST(NotDoneSummary, ToastPartGroupsCausesLargestFirst)
{
    const QString disk = QStringLiteral("No space left on device"), parse = QStringLiteral("SVG parse failed");
    struct Case {
        std::vector<QString> causes;
        const char* expected;
    };
    // Three distinct causes are each named; with four, only the first two are, and b and a merge
    // into "2 more not written". The part brings its own leading separator, so no causes must give
    // an empty text.
    const Case cases[] = {
        {{}, ""},
        {std::vector<QString>(37, disk), " · 37 not written: No space left on device"},
        // Largest group first; ties keep the order first met.
        {{parse, disk, disk, QStringLiteral("b"), QStringLiteral("a")},
         " · 2 not written: No space left on device · 1 not written: SVG parse failed · 2 more not written"},
        {{parse, disk, disk, QStringLiteral("a")},
         " · 2 not written: No space left on device · 1 not written: SVG parse failed · 1 not written: a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NotDoneSummary::toastPart(c.causes, QStringLiteral("not written")), QString::fromUtf8(c.expected))
            << c.expected;
}

TEST(NotDoneSummary, CauseLeavesOutThePaths)
{
    struct Case {
        const char* text;
        const char* cause;
    };
    // Paths go from either end, as does the trailing note on removed output. A colon or
    // parenthesis alone cuts nothing: "(64x64)" stays. A text that is only a path is kept whole,
    // so the reason is not blank.
    const Case cases[] = {
        {"could not write /out/a/a@1x.png: No space left on device: /out/a/.norv-1.tmp", "No space left on device"},
        {"No space left on device: /out/b.svg", "No space left on device"},
        {"A symbolic link leads outside the chosen folder: /out/b", "A symbolic link leads outside the chosen folder"},
        {"Renderer load failed: page said no", "Renderer load failed: page said no"},
        {"No supported formats in preset", "No supported formats in preset"},
        {"could not write /out/e/e@1x.png: disk full (its incomplete output was removed)", "disk full"},
        {"rendering a.png (64x64) failed: timed out", "rendering a.png (64x64) failed: timed out"},
        {"/only/a/path", "/only/a/path"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NotDoneSummary::causeOf(QString::fromUtf8(c.text)), QString::fromUtf8(c.cause)) << c.text;
}

} // namespace
} // namespace norv
