// The batch rules on their own: which names count as SVG, the path order, the merged
// palette and the report texts.
#include <gtest/gtest.h>

#include "model/batch_logic.h"

namespace norv {

// Readable failure messages for palette items.
inline void PrintTo(const PaletteRaw& item, std::ostream* out)
{
    *out << item.color << " count " << item.count << " fill " << item.fill << " stroke " << item.stroke << " stop "
         << item.stop << " other " << item.other << " first " << item.firstOrder;
}

namespace {

TEST(BatchLogicTest, SvgExtensionIsTheLastOneInAnyCase)
{
    const std::vector<std::pair<const char*, bool>> cases{
        {"a.svg", true},   {"A.SVG", true},       {"b.Svg", true},  {"a.svgz", false}, {"a.svg.txt", false},
        {"svg", false},    {"a.tar.svg", true},   {".svg", true},   {"a.", false},     {"", false},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(BatchLogic::hasSvgExtension(QString::fromUtf8(name)), expected) << name;
}

TEST(BatchLogicTest, PathOrderIsByScalarValuesOfComposedTextAndStable)
{
    auto file = [](const QString& id, const char* text) { return BatchFile{id, QUrl::fromLocalFile(id), text, {}, {}}; };
    const QString decomposed = QStringLiteral("/d/e\u0301.svg"); // é as e + combining accent
    std::vector<BatchFile> files{file("/d/a.svg", "1"),      file("/d/Z.svg", "2"),  file("/d/sub/c.svg", "3"),
                                 file(decomposed, "4"),      file("/d/f.svg", "5"),  file("/d/\U0001F600.svg", "6"),
                                 file("/d/\uFF21.svg", "7"), file("/d/a.svg", "8")};
    BatchLogic::sortByPath(files);
    QStringList order;
    for (const BatchFile& f : files)
        order << f.sourceSVG;
    // Z before a (case-sensitive); é (U+00E9 once composed) after f; the fullwidth Ａ
    // (U+FF21) before the emoji (U+1F600) although its UTF-16 code unit is larger; the two
    // a.svg keep their order.
    EXPECT_EQ(order, (QStringList{"2", "1", "8", "5", "3", "4", "7", "6"}));
}

TEST(BatchLogicTest, MergeSumsCountsKeepsEarliestPositionAndOrdersByIt)
{
    BatchFile a;
    a.paletteRaw = {{"#ff0000", 3, 3, 0, 0, 0, 2}, {"#0000ff", 1, 0, 1, 0, 0, 5}};
    BatchFile b;
    b.paletteRaw = {{"#0000ff", 4, 1, 1, 2, 0, 0}, {"#ff0000", 4, 1, 2, 1, 0, 1}, {"#00ff00", 2, 0, 0, 2, 0, 2}};
    BatchFile empty;
    const std::vector<PaletteRaw> merged = BatchLogic::mergePalettes({a, empty, b});
    const std::vector<PaletteRaw> expected{{"#0000ff", 5, 1, 2, 2, 0, 0},
                                           {"#ff0000", 7, 4, 2, 1, 0, 1},
                                           {"#00ff00", 2, 0, 0, 2, 0, 2}};
    EXPECT_EQ(merged, expected);
    EXPECT_EQ(BatchLogic::elementCount(merged), 14);
    EXPECT_TRUE(BatchLogic::mergePalettes({}).empty());
}

TEST(BatchLogicTest, ReportTexts)
{
    EXPECT_EQ(BatchLogic::statusLine(12, 0), QString::fromUtf8("Batch \u00B7 12 files \u00B7 0 colors"));
    EXPECT_EQ(BatchLogic::loadedToast(3, QStringLiteral("icons %1"), {}), QStringLiteral("Loaded 3 SVGs from icons %1"));
    // What was left out is told by reason, in the words every run uses for it.
    EXPECT_EQ(BatchLogic::loadedToast(1000, QStringLiteral("x"), {QStringLiteral("not UTF-8 text")}),
              QString::fromUtf8("Loaded 1000 SVGs from x \u00B7 1 left out: not UTF-8 text"));
    EXPECT_EQ(BatchLogic::noFilesToast({}), QStringLiteral("No SVG files found in folder"));
    const QString loop = QStringLiteral("unreadable (Too many levels of symbolic links)");
    EXPECT_EQ(BatchLogic::noFilesToast({QStringLiteral("not UTF-8 text"), loop, QStringLiteral("not UTF-8 text")}),
              QString::fromUtf8("No SVG files found in folder \u00B7 2 left out: not UTF-8 text \u00B7 1 left out: ") + loop);
}

} // namespace
} // namespace norv
