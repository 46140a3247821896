/*
 * Parses one small document and writes it back, expecting attributes in stored order and an empty
 * element closed short.
 */
#include "document/svg_parser.h"
#include "document/svg_serializer.h"

#include <gtest/gtest.h>

using namespace norv;

TEST(SVGRoundTripSmoke, ParsesAndWritesBack)
{
    auto doc = SVGParser().parse(R"(<svg width="2" xmlns="http://www.w3.org/2000/svg"><g></g></svg>)");
    EXPECT_EQ(SVGSerializer::serialize(doc), R"(<svg xmlns="http://www.w3.org/2000/svg" width="2"><g/></svg>)");
}
