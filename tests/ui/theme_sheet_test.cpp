// The theme sheet against a model over a fake canvas: listing, saving under a trimmed name
// only with mapped colours, Apply closing the sheet, delete on hover keeping it open, and
// the main window presenting a fresh sheet each time.
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

#include "panel_fixture.h"
#include "ui/main/content_view.h"
#include "ui/main/main_window.h"
#include "ui/themes/theme_sheet.h"

using namespace norv;
using namespace norv::test;

namespace {

// Drives a real ThemeSheet with simulated typing, hovering and clicks, and checks the result both
// in its widgets and in the model behind it. Most tests go through makeSheet, which prepares the
// model, a document and the themes before it builds the sheet. Such a sheet stands alone, so a
// request to close it is seen as a signal and the sheet stays usable. One test opens it through
// the main window instead, where a flag in the model presents and dismisses the dialog.
const QString kIcon = QStringLiteral(
    R"(<svg xmlns="http://www.w3.org/2000/svg"><path fill="#ff0000" d="M0 0h4v4z"/><circle fill="#0000ff" r="2"/></svg>)");

AppTheme theme(const QString& name, int colors)
{
    AppTheme t;
    t.id = QUuid::createUuid();
    t.name = name;
    // The index times 20 becomes a two-digit hex grey level: 1 gives #141414 and 11 gives #dcdcdc,
    // so the colours of one theme differ for up to 13 entries.
    for (int i = 0; i < colors; ++i)
        t.colors << QStringLiteral("#%1%1%1").arg(i * 20, 2, 16, QLatin1Char('0'));
    return t;
}

class ThemeSheetTest : public PanelFixture {
protected:
    std::unique_ptr<ThemeSheet> sheet;

    // The document is shown before the sheet exists because saving and applying work on its
    // colours. The sheet is really shown, since a child of a hidden window never reports itself
    // visible and the hover checks depend on that.
    ThemeSheet& makeSheet(std::vector<AppTheme> themes)
    {
        makePanelModel();
        showDocument(kIcon);
        panelModel().setThemes(std::move(themes));
        sheet = std::make_unique<ThemeSheet>(*model);
        sheet->show();
        drainEvents();
        return *sheet;
    }
};

} // namespace

TEST_F(ThemeSheetTest, ListsEveryThemeWithEightSwatchesAndItsCount)
{
    // Two themes share a name on purpose: rows must not be merged or looked up by name.
    makeSheet({theme(QStringLiteral("Twelve"), 12), theme(QStringLiteral("Same"), 1), theme(QStringLiteral("Same"), 2)});
    ASSERT_EQ(sheet->rows().size(), 3);
    EXPECT_EQ(sheet->rows()[0]->swatchCount(), 8);
    EXPECT_EQ(sheet->rows()[0]->countLabel()->text(), QStringLiteral("12 colors"));
    EXPECT_EQ(sheet->rows()[2]->theme().name, QStringLiteral("Same"));
    EXPECT_EQ(sheet->size(), QSize(480, 460));
}

TEST_F(ThemeSheetTest, SavingNeedsATrimmedNameAndAMappedColour)
{
    makeSheet({});
    EXPECT_TRUE(sheet->rows().isEmpty());
    QTest::keyClicks(sheet->nameField(), QStringLiteral("   "));
    EXPECT_FALSE(sheet->saveButton()->isEnabled());
    sheet->nameField()->clear();
    QTest::keyClicks(sheet->nameField(), QStringLiteral("  Night\t"));
    EXPECT_FALSE(sheet->saveButton()->isEnabled()); // nothing mapped yet
    // No key is pressed between this and the next check, so the button has to follow the model's
    // mappings as well as the text.
    model->setTarget(model->entries()[0].id, QStringLiteral("#00ff00"));
    EXPECT_TRUE(sheet->saveButton()->isEnabled());
    QTest::keyClick(sheet->nameField(), Qt::Key_Return); // Return does not save
    EXPECT_TRUE(model->themes().empty());
    sheet->saveButton()->click();
    ASSERT_EQ(model->themes().size(), 1u);
    EXPECT_EQ(model->themes()[0].name, QStringLiteral("Night"));
    EXPECT_EQ(sheet->nameField()->text(), QString());
    EXPECT_EQ(sheet->rows().size(), 1);
    // The mapping is still there after the save; the emptied name field is what disables the
    // button again.
    EXPECT_FALSE(sheet->saveButton()->isEnabled());
}

TEST_F(ThemeSheetTest, ApplyClosesTheSheetDeleteShowsOnHoverAndKeepsItOpen)
{
    makeSheet({theme(QStringLiteral("Mono"), 2), theme(QStringLiteral("Empty"), 0)});
    // Counts the requests to close. Nothing here acts on them, which is why the test can go on
    // clicking in the same sheet.
    QSignalSpy dismissed(sheet.get(), &ThemeSheet::dismissRequested);
    ThemeRow* mono = sheet->rows()[0];
    EXPECT_FALSE(mono->deleteButton()->isVisible());
    hover(mono);
    EXPECT_TRUE(mono->deleteButton()->isVisible());
    unhover(mono);
    EXPECT_FALSE(mono->deleteButton()->isVisible());

    mono->applyButton()->click();
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_EQ(model->toast(), QStringLiteral("Applied theme: Mono"));
    // The icon has two colours and the theme has two, so both become mapped.
    EXPECT_EQ(model->mappedCount(), 2);

    sheet->rows()[1]->applyButton()->click(); // no colours: nothing changes, still closes
    EXPECT_EQ(dismissed.count(), 2);

    hover(sheet->rows()[0]);
    sheet->rows()[0]->deleteButton()->click();
    drainEvents();
    // Still the two requests from the Apply clicks: deleting must not add a third.
    EXPECT_EQ(dismissed.count(), 2);
    ASSERT_EQ(model->themes().size(), 1u);
    EXPECT_EQ(model->themes()[0].name, QStringLiteral("Empty"));
    EXPECT_EQ(sheet->rows().size(), 1);
}

TEST_F(ThemeSheetTest, TheWindowPresentsAFreshSheetAndEscapeClosesIt)
{
    makePanelModel();
    // The window needs the commands, so they are made first and kept in the fixture, which
    // outlives the local window.
    commands = std::make_unique<DocumentCommands>(*model, panels, clipboard,
                                                  [this](const std::optional<QUrl>& url) { panelModel().setSourceURL(url); });
    MainWindow window(*model, *commands);
    window.show();
    showDocument(kIcon);
    model->setShowThemeSheet(true);
    drainEvents();
    QDialog* dialog = window.content()->themeSheet();
    ASSERT_TRUE(dialog);
    auto* content = dialog->findChild<ThemeSheet*>();
    ASSERT_TRUE(content);
    // This text is left unsaved so that a reused sheet would give itself away when the field is
    // read again below.
    QTest::keyClicks(content->nameField(), QStringLiteral("draft"));
    // The key goes to the focused field, not the dialog, so the field must let Escape through for
    // the flag to be cleared.
    QTest::keyClick(content->nameField(), Qt::Key_Escape);
    drainEvents();
    EXPECT_FALSE(model->showThemeSheet());
    model->setShowThemeSheet(true);
    drainEvents();
    // The dialog is asked for again instead of using the earlier pointer, which belongs to the
    // sheet that was closed.
    ASSERT_TRUE(window.content()->themeSheet());
    EXPECT_EQ(window.content()->themeSheet()->findChild<ThemeSheet*>()->nameField()->text(), QString());
    window.content()->themeSheet()->findChild<ThemeSheet*>()->closeButton()->click();
    drainEvents();
    EXPECT_FALSE(model->showThemeSheet());
}

TEST_F(ThemeSheetTest, TheNameFieldAndSaveButtonStandApart)
{
    makeSheet({});
    // Both rectangles are mapped to the sheet's coordinates, so they can be compared whatever
    // parents the widgets have.
    const QRect field(sheet->nameField()->mapTo(sheet.get(), QPoint(0, 0)), sheet->nameField()->size());
    const QRect save(sheet->saveButton()->mapTo(sheet.get(), QPoint(0, 0)), sheet->saveButton()->size());
    // QRect's right() is the last pixel inside, hence the extra 1: a field ending at 99 and a
    // button starting at 106 leave 6 free pixels.
    EXPECT_GE(save.left() - field.right() - 1, 6);
    EXPECT_TRUE(sheet->rect().contains(save));
}

TEST_F(ThemeSheetTest, ALongNameNeverPushesApplyPastTheSheetsEdge)
{
    makeSheet({theme(QStringLiteral("A theme with a rather long name to see how it fits in the sheet"), 12),
               theme(QStringLiteral("Short"), 3)});
    for (ThemeRow* row : sheet->rows()) {
        QPushButton* apply = row->applyButton();
        const QRect onSheet(apply->mapTo(sheet.get(), QPoint(0, 0)), apply->size());
        EXPECT_TRUE(sheet->rect().contains(onSheet)) << row->theme().name.toStdString();
        // The geometry can lie within the sheet while a parent still clips the button; the visible
        // region shows whether it is uncovered to its full size.
        EXPECT_TRUE(apply->visibleRegion().boundingRect() == apply->rect()) << row->theme().name.toStdString();
        auto* name = row->findChild<QLabel*>(QStringLiteral("ThemeName"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->toolTip(), row->theme().name); // the whole name, when cut short
        if (row->theme().name == QStringLiteral("Short")) {
            // A name that fits must get its full width, so the long row cannot be handled by
            // squeezing every label.
            EXPECT_GE(name->contentsRect().width(), name->fontMetrics().horizontalAdvance(name->text()));
        }
    }
}
