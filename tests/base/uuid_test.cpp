/*
 * Checks that UUID text is read in either case, printed in upper case and refused when malformed,
 * and that random UUIDs differ and survive a round trip.
 */
#include "base/uuid.h"

#include <gtest/gtest.h>

namespace norv {
namespace {

TEST(Uuid, ParsesEitherCaseAndPrintsUpperCase)
{
    auto u = Uuid::parse("0f8fad5b-d9cb-469f-a165-70867728950e");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->string(), "0F8FAD5B-D9CB-469F-A165-70867728950E");
    EXPECT_EQ(Uuid::parse("0F8FAD5B-D9CB-469F-A165-70867728950E"), u);
    for (const char* bad : {"", "0f8fad5b-d9cb-469f-a165-70867728950", "0f8fad5b-d9cb-469f-a165-70867728950e0",
                            "0f8fad5bd9cb-469f-a165-70867728950e-", "0f8fad5b-d9cb-469f-a165-70867728950g",
                            "{0f8fad5b-d9cb-469f-a165-70867728950e}", "0f8fad5b d9cb 469f a165 70867728950e"})
        EXPECT_FALSE(Uuid::parse(bad)) << bad;

    const Uuid r1 = Uuid::random(), r2 = Uuid::random();
    EXPECT_NE(r1, r2);
    EXPECT_EQ(Uuid::parse(r1.string()), r1);
    // Index 14 follows eight digits, a hyphen, four digits and a hyphen; it holds the version, 4
    // for random UUIDs.
    EXPECT_EQ(r1.string()[14], '4');
}

} // namespace
} // namespace norv
