/*
 * Pins the exact wording, rounding and thresholds of the lines that ModelTexts builds for the
 * user, mostly through tables of inputs and expected text. The two tests whose lines depend on
 * rounded fractions first switch the process to a locale with a decimal comma, through a guard
 * that puts the old locale back when the test ends.
 */
#include "model/model_texts.h"

#include <clocale>

#include <gtest/gtest.h>

using namespace norv;

namespace {

// Numbers in user-facing lines never follow the process locale.
class CommaLocale {
public:
    // Passing nullptr only queries the locale. The answer is copied into a string because the next
    // setlocale call may overwrite the returned buffer. If the German locale is not installed, the
    // second call fails and leaves the current one in force.
    CommaLocale() : previous_(std::setlocale(LC_ALL, nullptr)) { std::setlocale(LC_ALL, "de_DE.UTF-8"); }
    ~CommaLocale() { std::setlocale(LC_ALL, previous_.c_str()); }

private:
    std::string previous_;
};

} // namespace

TEST(ModelTexts, LoadedStatusLine)
{
    CommaLocale comma;
    // Milliseconds become whole numbers (37.4 gives 37, 1999.6 gives 2000), byte counts get no
    // thousands separators, and "colors" stays plural even for 1.
    struct Case {
        const char* origin;
        std::int64_t bytes, colors;
        double ms;
        const char* expected;
    } cases[] = {
        {"logo.svg", 950, 5, 37.4, "Loaded logo.svg \u00B7 950B \u00B7 5 colors \u00B7 37ms"},
        {"Pasted SVG", 0, 0, 0.2, "Loaded Pasted SVG \u00B7 0B \u00B7 0 colors \u00B7 0ms"},
        {"big.svg", 5242880, 1234, 1999.6, "Loaded big.svg \u00B7 5242880B \u00B7 1234 colors \u00B7 2000ms"},
        {"a.svg", 1, 1, 2.5, "Loaded a.svg \u00B7 1B \u00B7 1 colors \u00B7 2ms"}, // printf rounds halves to even
    };
    for (const auto& c : cases)
        EXPECT_EQ(ModelTexts::loadedStatus(c.origin, c.bytes, c.colors, c.ms), QString::fromUtf8(c.expected));
}

TEST(ModelTexts, FailureLines)
{
    EXPECT_EQ(ModelTexts::readFailedStatus("No such file or directory"), "Read failed: No such file or directory");
    EXPECT_EQ(ModelTexts::loadFailedStatus("boom"), "Load failed: boom");
    EXPECT_EQ(ModelTexts::initialStatus(), QString::fromUtf8("Drop an SVG here or use File \u2192 Open."));
}

TEST(ModelTexts, SavingsLabel)
{
    CommaLocale comma;
    // The percentage is the saved share of the original size: 500 to 402 saves 98, which is 19.6
    // %. There is no label when the result is larger or equal, when the saving rounds to 0 %, or
    // when the original is empty and there is nothing to divide by.
    struct Case {
        std::int64_t bytes, optimized;
        std::optional<QString> expected;
    } cases[] = {
        {500, 402, QString::fromUtf8("-20% on export (500B \u2192 402B)")}, // 19.6 rounds up
        {500, 498, std::nullopt},                                           // 0.4 %
        {600, 597, QString::fromUtf8("-1% on export (600B \u2192 597B)")},   // 0.5 % rounds away from zero
        {500, 600, std::nullopt},
        {500, 500, std::nullopt},
        {0, 0, std::nullopt},
        {1000, 0, QString::fromUtf8("-100% on export (1000B \u2192 0B)")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ModelTexts::savingsLabel(c.bytes, c.optimized), c.expected) << c.bytes << " " << c.optimized;
}

TEST(ModelTexts, RelativeTime)
{
    // Units are cut down, not rounded: 119 seconds is still 1 minute and 86399 still 23 hours.
    // Negative ages, as after a clock change, read as "just now", and days are the largest unit.
    struct Case {
        double seconds;
        const char* expected;
    } cases[] = {
        {0, "just now"},          {59, "just now"},         {59.9, "just now"},        {-3600, "just now"},
        {60, "1 minute ago"},     {119, "1 minute ago"},    {120, "2 minutes ago"},    {3599, "59 minutes ago"},
        {3600, "1 hour ago"},     {7200, "2 hours ago"},    {86399, "23 hours ago"},   {86400, "1 day ago"},
        {86400 * 400.0, "400 days ago"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ModelTexts::relativeTime(c.seconds), c.expected) << c.seconds;
}

TEST(ModelTexts, RecoveryTexts)
{
    EXPECT_EQ(ModelTexts::recoveryOfferText("5 minutes ago", "logo.svg"),
              "Norv found unsaved work from 5 minutes ago (logo.svg). Would you like to restore it?");
    EXPECT_EQ(ModelTexts::sessionRestoredToast("5 minutes ago"), "Session restored from 5 minutes ago");
}
