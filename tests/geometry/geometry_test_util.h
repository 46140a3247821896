#pragma once
// Shared helpers for geometry tests: command lists compared with a tolerance.
#include "geometry/path_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace norv::test {

inline std::string describeAll(const std::vector<PathCommand>& cmds)
{
    std::string out;
    for (const auto& c : cmds)
        out += describe(c) + "; ";
    return out;
}

// Same kinds in the same order and every value within eps.
inline ::testing::AssertionResult nearCommands(const std::vector<PathCommand>& actual,
                                               const std::vector<PathCommand>& expected,
                                               double eps = 1e-4)
{
    bool same = actual.size() == expected.size();
    for (std::size_t i = 0; same && i < actual.size(); ++i) {
        same = actual[i].kind == expected[i].kind;
        for (int k = 0; same && k < actual[i].valueCount(); ++k)
            same = std::fabs(actual[i].v[k] - expected[i].v[k]) <= eps;
    }
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "actual   " << describeAll(actual) << "\nexpected "
                                         << describeAll(expected);
}

} // namespace norv::test
