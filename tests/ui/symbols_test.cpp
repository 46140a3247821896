// Every symbol the window asks for is drawn (no blank gaps), and a translucent tint makes
// the whole symbol translucent, fills included.
#include <QImage>

#include <gtest/gtest.h>

#include "export/export_types.h"
#include "ui/batch_grid/batch_grid_logic.h"
#include "ui/empty_state/empty_state_logic.h"
#include "ui/inspector/inspector_logic.h"
#include "ui/inspector/panel_symbols.h"
#include "ui/main/symbols.h"
#include "ui/toolbar/toolbar_logic.h"
#include "ui/tree/tree_logic.h"

using namespace norv;

namespace {

// Pixels with any coverage, and the most opaque pixel's alpha.
struct Ink {
    int pixels = 0;
    int maxAlpha = 0;
};

Ink inkOf(const QPixmap& pixmap)
{
    Ink ink;
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            ink.pixels += alpha > 0 ? 1 : 0;
            ink.maxAlpha = qMax(ink.maxAlpha, alpha);
        }
    }
    return ink;
}

// The names the views take from tables rather than from literals at the call.
QStringList tabledNames()
{
    QStringList names;
    for (const PanelToggle& toggle : panelToggles())
        names << toggle.symbol << toggle.symbol + QStringLiteral(".fill");
    for (const ToolbarActionButton& button : toolbarActionButtons())
        names << button.symbol;
    for (const EmptyStateButton& button : emptyStateButtons())
        names << button.symbol;
    for (const InspectorLogic::BulkChipSpec& chip : InspectorLogic::bulkChips())
        names << chip.symbol;
    for (const bool hidden : {false, true}) {
        PaletteEntry entry;
        entry.hidden = hidden;
        for (const auto& action : InspectorLogic::rowActions(entry, true))
            names << action.symbol;
        for (const auto& button : TreeLogic::rowButtons(hidden, true))
            names << button.symbol;
    }
    for (const auto outcome :
         {BatchFileStatus::Outcome::ok, BatchFileStatus::Outcome::failed, BatchFileStatus::Outcome::skipped})
        names << statusBadge(BatchFileStatus(QStringLiteral("a"), outcome, QStringLiteral("why"))).symbol;
    return names;
}

} // namespace

TEST(Symbols, EverySymbolTheWindowAsksForDrawsSomething)
{
    // Literal names at the widgets' calls, with the ones the export window shows.
    QStringList names = {
        "folder", "doc", "scissors", "chevron.down", "chevron.right", "xmark", "xmark.circle", "xmark.circle.fill",
        "checkmark.circle.fill", "minus.circle.fill", "doc.richtext.fill", "arrow.down.doc", "bolt.fill",
        "square.and.arrow.down", "cursorarrow.and.square.on.square.dashed", "minus.magnifyingglass",
        "plus.magnifyingglass", "arrow.up.left.and.arrow.down.right.magnifyingglass", "1.magnifyingglass",
        "magnifyingglass", "tag", "tag.fill", "trash", "arrow.right", "square.grid.2x2", "doc.on.clipboard",
        "doc.on.doc", "pencil", "doc.zipper", "sparkles", "plus", "minus",
    };
    names << tabledNames();
    for (const PresetCategory category : kAllPresetCategories) {
        const QString name = QString::fromUtf8(symbol(category));
        // The preset picker and the Quick Export section draw from the window's own set.
        EXPECT_TRUE(hasSymbol(name)) << name.toStdString();
        names << name;
    }
    for (const char* name : {"pencil", "doc.on.doc", "doc.zipper", "tag.fill", "applelogo"})
        EXPECT_TRUE(hasSymbol(QString::fromLatin1(name))) << name;

    names.removeDuplicates();
    for (const QString& name : std::as_const(names)) {
        ASSERT_TRUE(hasPanelSymbol(name)) << name.toStdString();
        const Ink ink = inkOf(panelSymbol(name, Qt::black, 16, 1));
        // A 16-pixel line symbol covers at least a few dozen pixels.
        EXPECT_GE(ink.pixels, 20) << name.toStdString();
        EXPECT_GE(ink.maxAlpha, 120) << name.toStdString();
    }
}

TEST(Symbols, ATranslucentTintFadesStrokesAndFillsAlike)
{
    QColor dim(Qt::white);
    dim.setAlphaF(0.38);
    for (const char* name : {"bolt.fill", "xmark.circle.fill", "sidebar.left.fill", "doc.richtext.fill", "folder"}) {
        const Ink ink = inkOf(symbolPixmap(QString::fromLatin1(name), dim, 24, 1));
        EXPECT_GE(ink.pixels, 20) << name;
        EXPECT_LE(ink.maxAlpha, qRound(0.38 * 255) + 2) << name;
        EXPECT_GE(ink.maxAlpha, qRound(0.38 * 255) - 8) << name;
    }
}

// An icon shows its symbol in each mode's colour at the asked size, never larger than the
// size it was made for at that density, and its pixels are the symbol's own.
TEST(Symbols, AnIconDrawsEachModeInItsColourAtTheSizeAsked)
{
    const QColor normal(0x20, 0x60, 0xd0), disabled(0x80, 0x80, 0x80, 110);
    const QIcon icon = symbolIcon(QStringLiteral("xmark.circle.fill"), normal, disabled, 16);
    ASSERT_FALSE(icon.isNull());
    struct Case {
        int asked;
        qreal dpr;
        int devicePixels;
    };
    for (const Case c : {Case{16, 1, 16}, Case{12, 1, 12}, Case{24, 1, 16}, Case{16, 2, 32}, Case{24, 2, 32}, Case{10, 2, 20}}) {
        EXPECT_EQ(icon.actualSize(QSize(c.asked, c.asked)), QSize(qMin(c.asked, 16), qMin(c.asked, 16))) << c.asked;
        for (const auto& [mode, color] : {std::pair{QIcon::Normal, normal}, std::pair{QIcon::Disabled, disabled}}) {
            const QPixmap shown = icon.pixmap(QSize(c.asked, c.asked), c.dpr, mode);
            ASSERT_EQ(shown.size(), QSize(c.devicePixels, c.devicePixels)) << c.asked << "@" << c.dpr;
            const QImage expected = symbolPixmap(QStringLiteral("xmark.circle.fill"), color, c.devicePixels, 1)
                                        .toImage()
                                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            const QImage image = shown.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            int differing = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    differing += image.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
            EXPECT_LE(differing, image.width() * image.height() / 20) << c.asked << "@" << c.dpr << " mode " << mode;
            EXPECT_EQ(inkOf(shown).maxAlpha, color.alpha()) << c.asked << "@" << c.dpr << " mode " << mode;
        }
    }
}
