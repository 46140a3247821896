// The element tree's row rules: inset, hidden elements and the two hover buttons.
#include <gtest/gtest.h>

#include "ui/tree/tree_logic.h"

using namespace norv::TreeLogic;

// Checks the element tree's row rules as plain functions, without a widget or model: each test
// walks a table of inputs and expected results, and the tests share no state.
TEST(TreeLogic, RowsAreInsetTwelvePerLevel)
{
    // The inset is 4 + 12 * depth, so depth 3 gives 4 + 36 = 40.
    const std::pair<int, int> cases[] = {{0, 4}, {1, 16}, {3, 40}, {10, 124}};
    for (auto [depth, inset] : cases)
        EXPECT_EQ(leadingInset(depth), inset) << depth;
}

TEST(TreeLogic, HiddenByVisibilityOrDisplayComparedWhole)
{
    struct Case {
        std::map<std::string, std::string> attributes;
        bool hidden;
    };
    // Either attribute alone hides, but only on an exact match: a capital letter, a leading space
    // or "collapse" leaves the element shown.
    const Case cases[] = {
        {{}, false},
        {{{"visibility", "hidden"}}, true},
        {{{"visibility", "Hidden"}}, false},
        {{{"visibility", " hidden"}}, false},
        {{{"visibility", "collapse"}}, false},
        {{{"display", "none"}}, true},
        {{{"display", "None"}}, false},
        {{{"display", "inline"}, {"visibility", "visible"}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hiddenAttr(c.attributes), c.hidden);
}

TEST(TreeLogic, ButtonsShowOnHoverAndTheHiddenEyeAlways)
{
    struct Case {
        bool hidden, hovered;
        bool eye, trash;
        const char* symbol;
        const char* help;
    };
    // The eye is visible when hidden or hovered, the trash only when hovered; symbol and help
    // follow hidden alone.
    const Case cases[] = {
        {false, false, false, false, "eye", "Hide element"},
        {false, true, true, true, "eye", "Hide element"},
        {true, false, true, false, "eye.slash", "Show element"},
        {true, true, true, true, "eye.slash", "Show element"},
    };
    for (const Case& c : cases) {
        const auto buttons = rowButtons(c.hidden, c.hovered);
        EXPECT_EQ(buttons[0].visible, c.eye);
        EXPECT_EQ(buttons[1].visible, c.trash);
        EXPECT_EQ(buttons[0].symbol, QString::fromLatin1(c.symbol));
        EXPECT_EQ(buttons[0].help, QString::fromLatin1(c.help));
        // Yellow marks a hidden element, hovered or not.
        EXPECT_EQ(buttons[0].yellow, c.hidden);
        EXPECT_EQ(buttons[1].help, QStringLiteral("Remove element (Ctrl+Z to undo)"));
    }
    // ASSERT stops here on a wrong size, before index 3 is read.
    ASSERT_EQ(snippetKinds().size(), 4u);
    EXPECT_EQ(snippetKinds()[0].label, QStringLiteral("SwiftUI (path-based)"));
    EXPECT_EQ(snippetKinds()[3].raw, QStringLiteral("cssVarSVG"));
}
