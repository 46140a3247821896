// Cutting a printed page to the exact size asked, in place.
#include "export/pdf_page_box.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace norv {
namespace {

// The shape of a page the engine prints: a media box on the grid of 1/300 inch, the
// cross-reference table counting bytes from the start.
std::string printed(const std::string& box)
{
    return "%PDF-1.4\n1 0 obj\n<</Type /Page\n/Parent 2 0 R\n/MediaBox " + box +
           "\n/Contents 3 0 R>>\nendobj\nxref\n0 1\n0000000009 00000 n\ntrailer\n<</Size 4>>\n%%EOF\n";
}

TEST(PDFPageBox, BoxesBecomeTheAskedSizeWithoutMovingAnyByte)
{
    struct Case {
        const char* box;
        int width, height;
        const char* expected;
    };
    const Case cases[] = {
        {"[0 0 257.04 257.04]", 256, 256, "0 0 256 256"},
        {"[0 0 18.24 9.84]", 17, 9, "0 0 17 9"},
        {"[0 0 1025.04 1024.8]", 1024, 1024, "0 0 1024 1024"},
        {"[0 0 100 50]", 100, 50, "0 0 100 50"},
    };
    for (const Case& c : cases) {
        std::string pdf = printed(c.box) + "/CropBox " + c.box + "\n";
        const std::size_t size = pdf.size();
        ASSERT_TRUE(cutPDFPageTo(pdf, c.width, c.height)) << c.box;
        EXPECT_EQ(pdf.size(), size);
        // The numbers, then blanks up to the old closing bracket.
        const std::string box = "[" + std::string(c.expected) +
                                std::string(std::string_view(c.box).size() - 2 - std::string_view(c.expected).size(), ' ') + "]";
        EXPECT_EQ(pdf, printed(box) + "/CropBox " + box + "\n") << c.box;
    }
}

TEST(PDFPageBox, PagesThatCannotHoldTheSizeAreLeftAlone)
{
    for (const std::string& pdf : {printed("[0 0 255.84 256.08]"), printed("[1 0 257 257]"), printed("[0 0 257]"),
                                   printed("3 0 R"), std::string("%PDF-1.4\n%%EOF\n"),
                                   printed("[0 0 257 257") /* never closed */}) {
        std::string copy = pdf;
        EXPECT_FALSE(cutPDFPageTo(copy, 256, 256)) << pdf;
        EXPECT_EQ(copy, pdf);
    }
}

} // namespace
} // namespace norv
