// Cutting a printed page to the exact size asked, in place.
#include "export/pdf_page_box.h"

#include "pdf_content_reader.h"

#include <gtest/gtest.h>
#include <zlib.h>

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

// A page as the engine prints a 200 × 200 drawing: a pixel grid of 1/300 inch, flipped,
// whose drawing's viewport is a quarter point larger than asked; the content compressed or
// not, the boxes already cut.
std::string printedPage(bool compressed)
{
    const std::string ops = ".23999999 0 0 -.23999999 0 200.87999 cm\nq\n0 3.125 834.375 834.375 re\nW* n\n"
                            "q\n34.765625 0 0 34.765625 0 3.125 cm\n1 0 0 rg\n0 0 24 24 re\nf\nQ\nQ\n";
    std::string stream = ops;
    if (compressed) {
        uLongf size = compressBound(static_cast<uLong>(ops.size()));
        stream.assign(size, '\0');
        compress(reinterpret_cast<Bytef*>(stream.data()), &size, reinterpret_cast<const Bytef*>(ops.data()),
                 static_cast<uLong>(ops.size()));
        stream.resize(size);
    }
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    const auto add = [&](const std::string& body) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    add("<</Creator (Chromium)>>");
    add("<</Type /Page\n/MediaBox [0 0 200 200            ]\n/Contents 3 0 R\n/Parent 4 0 R>>");
    add(std::string("<<") + (compressed ? "/Filter /FlateDecode\n" : "") + "/Length " + std::to_string(stream.size()) +
        ">> stream\n" + stream + "\nendstream");
    add("<</Type /Pages\n/Count 1\n/Kids [2 0 R]>>");
    add("<</Type /Catalog\n/Pages 4 0 R>>");
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 6\n0000000000 65535 f \n";
    for (std::size_t offset : offsets) {
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<</Size 6\n/Root 5 0 R\n/Info 1 0 R>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF";
    return pdf;
}

TEST(PDFPageBox, TheDrawingIsMappedExactlyOntoThePage)
{
    for (const bool compressed : {false, true}) {
        std::string pdf = printedPage(compressed);
        const std::optional<test::PDFBox> printed = test::largestClipOnPage(pdf);
        ASSERT_TRUE(printed);
        EXPECT_NEAR(printed->right, 200.25, 0.01) << "the engine's quarter point";
        const std::string before = pdf;
        ASSERT_TRUE(fitPDFDrawingToPage(pdf, 200, 200));
        EXPECT_EQ(pdf.substr(0, before.size()), before) << "no byte of the printed file moves";
        const std::optional<test::PDFBox> fitted = test::largestClipOnPage(pdf);
        ASSERT_TRUE(fitted);
        EXPECT_NEAR(fitted->left, 0, 1e-4);
        EXPECT_NEAR(fitted->bottom, 0, 1e-4);
        EXPECT_NEAR(fitted->right, 200, 1e-4);
        EXPECT_NEAR(fitted->top, 200, 1e-4);
        // The update is a well-formed increment: its table points at its objects.
        const std::size_t xref = std::stoul(pdf.substr(pdf.rfind("startxref") + 10));
        EXPECT_EQ(pdf.compare(xref, 4, "xref"), 0);
        EXPECT_NE(pdf.find("/Prev " + std::to_string(before.find("\nxref\n") + 1) + ">>"), std::string::npos);
        const std::size_t pageAt = std::stoul(pdf.substr(xref + 9, 10));
        EXPECT_EQ(pdf.compare(pageAt, 7, "2 0 obj"), 0);
    }
}

TEST(PDFPageBox, ContentOfAnotherShapeIsLeftAlone)
{
    std::string noClip = printedPage(false);
    noClip.replace(noClip.find("re\nW* n"), 7, "re\nf    ");
    // A first clip that is not the drawing's viewport (a picture's, 20 of 200 points).
    std::string smallClip = printedPage(false);
    smallClip.replace(smallClip.find("834.375 834.375"), 15, "83.4375 83.4375");
    std::string twoPages = printedPage(false);
    twoPages.replace(twoPages.find("/Type /Pages"), 12, "/Type /Page ");
    for (const std::string& pdf : {noClip, smallClip, twoPages, std::string("%PDF-1.4\n%%EOF\n")}) {
        std::string copy = pdf;
        EXPECT_FALSE(fitPDFDrawingToPage(copy, 200, 200));
        EXPECT_EQ(copy, pdf);
    }
}

} // namespace
} // namespace norv
