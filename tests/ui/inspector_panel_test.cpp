// The palette inspector and its rows against a model over a fake canvas: what each control
// sends to the model and when (Return in the row fields, every change in the search field),
// the hover-only actions, the screen picker and the lazy row list.
#include <QAbstractButton>
#include <QCheckBox>
#include <QColorDialog>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "panel_fixture.h"
#include "ui/inspector/icon_action.h"
#include "ui/inspector/inspector_logic.h"
#include "ui/inspector/inspector_panel.h"
#include "ui/inspector/palette_list.h"
#include "ui/inspector/palette_row.h"
#include "ui/inspector/screen_color_picker.h"
#include "ui_contrast.h"

using namespace norv;
using namespace norv::test;

namespace {

// Four shapes with three colours in the order red, green, blue. Red fills two paths yet makes one
// entry, which is why the tests expect "3 colors". Green occurs as a stroke and the other two as
// fills.
const QString kIcon = QStringLiteral(
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path fill="#ff0000" d="M0 0h4v4z"/>)"
    R"(<path fill="#ff0000" d="M4 0h4v4z"/><circle stroke="#00ff00" r="4"/><rect fill="#0000ff" width="2" height="2"/></svg>)");

// Answers inside pickColor() itself, so a test can check the model straight after the click
// without waiting for events.
class FakePicker final : public ScreenColorPicker {
public:
    // Handed out on every request until a test replaces it. Its two parts are the picked colour,
    // empty when there is none, and whether the picker is unavailable.
    Result next;
    int asked = 0;
    void pickColor(Done done) override
    {
        ++asked;
        done(next);
    }
};

class InspectorPanelTest : public PanelFixture {
protected:
    // Shared with the panel, so that a test can change the next answer after the panel has been
    // built.
    std::shared_ptr<FakePicker> picker = std::make_shared<FakePicker>();
    std::optional<QColor> chooserAnswer;
    // Declared last, so it is destroyed first, before the picker and the chooser answer it uses
    // and before the members of the base fixture.
    std::unique_ptr<InspectorPanel> panel;

    // The model comes first, then the document, then the panel, so the panel is built over a
    // filled palette. Each test calls this before it touches a row.
    InspectorPanel& makePanel(const QString& svg = kIcon)
    {
        makePanelModel();
        showDocument(svg);
        // The callback reads chooserAnswer when it is called, not when the panel is made, so a
        // test can set a new answer before each click.
        panel = std::make_unique<InspectorPanel>(*model, picker,
                                                 [this](const QColor&, QWidget*) { return chooserAnswer; });
        // A fixed size, because the number of rows made by the lazy list and the layout checks
        // depend on it.
        panel->resize(320, 700);
        panel->show();
        drainEvents();
        return *panel;
    }
    // Rows exist only for entries in view, so this gives null for a colour that is scrolled away.
    // The tests often ask again after a model change instead of keeping the old pointer.
    PaletteRowView* row(const QString& source) { return panel->list()->rowFor(source); }
    // Finds the entry by its source colour. An unknown source yields a shared blank entry, so a
    // check that a target is unset also holds for a colour that the model does not list.
    const PaletteEntry& entry(const QString& source)
    {
        for (const PaletteEntry& e : model->entries())
            if (e.source == source)
                return e;
        static PaletteEntry none;
        return none;
    }
};

} // namespace

TEST_F(InspectorPanelTest, HeaderCountsEveryEntryWhileTheSearchNarrowsTheList)
{
    makePanel();
    EXPECT_EQ(panel->countLabel()->text(), QStringLiteral("3 colors \u00b7 0 remapped"));
    EXPECT_EQ(panel->list()->rowCount(), 3);
    // isVisibleTo() asks whether the button would show along with the panel, so the answer does
    // not depend on the panel being on the screen.
    EXPECT_FALSE(panel->clearSearchButton()->isVisibleTo(panel.get()));

    // Every keystroke in the search field goes to the model.
    QTest::keyClicks(panel->searchField(), QStringLiteral("ff"));
    EXPECT_EQ(model->search(), QStringLiteral("ff"));
    EXPECT_EQ(panel->list()->rowCount(), 3); // all three hold "ff"
    QTest::keyClicks(panel->searchField(), QStringLiteral("0000"));
    EXPECT_EQ(model->search(), QStringLiteral("ff0000"));
    // Only red contains "ff0000". The header below still counts the whole palette, not the
    // filtered list.
    EXPECT_EQ(panel->list()->rowCount(), 1);
    EXPECT_EQ(panel->countLabel()->text(), QStringLiteral("3 colors \u00b7 0 remapped"));
    EXPECT_TRUE(panel->clearSearchButton()->isVisibleTo(panel.get()));

    panel->clearSearchButton()->click();
    // One click must empty both the model's search and the field's text; if either kept the old
    // text, field and list would disagree.
    EXPECT_EQ(model->search(), QString());
    EXPECT_EQ(panel->searchField()->text(), QString());
    EXPECT_EQ(panel->list()->rowCount(), 3);

    // Blanks only: the clear button shows and every entry stays listed.
    QTest::keyClicks(panel->searchField(), QStringLiteral("  "));
    // The button goes by the raw text, while the filter ignores blanks, so two spaces show the
    // button and narrow nothing.
    EXPECT_TRUE(panel->clearSearchButton()->isVisibleTo(panel.get()));
    EXPECT_EQ(panel->list()->rowCount(), 3);
}

TEST_F(InspectorPanelTest, TargetFieldSendsOnlyOnReturnAndTheModelsValueComesBack)
{
    makePanel();
    QLineEdit* field = row(QStringLiteral("#ff0000"))->targetField();
    QTest::keyClicks(field, QStringLiteral("  #FF8800  "));
    EXPECT_FALSE(entry(QStringLiteral("#ff0000")).target); // typing sends nothing
    QTest::keyClick(field, Qt::Key_Return);
    // committedTarget() trims but keeps capitals, so the lower case is applied further on. The
    // field then shows the stored form, not what was typed.
    EXPECT_EQ(entry(QStringLiteral("#ff0000")).target, QStringLiteral("#ff8800"));
    EXPECT_EQ(row(QStringLiteral("#ff0000"))->targetField()->text(), QStringLiteral("#ff8800"));
    EXPECT_EQ(panel->countLabel()->text(), QStringLiteral("3 colors \u00b7 1 remapped"));

    // Spaces only clear the mapping.
    retype(row(QStringLiteral("#ff0000"))->targetField(), QStringLiteral("   "));
    QTest::keyClick(row(QStringLiteral("#ff0000"))->targetField(), Qt::Key_Return);
    // Trimming leaves nothing, which is sent as a cleared target rather than refused as a bad
    // colour.
    EXPECT_FALSE(entry(QStringLiteral("#ff0000")).target);
    EXPECT_EQ(row(QStringLiteral("#ff0000"))->targetField()->text(), QString());
}

TEST_F(InspectorPanelTest, ATypoKeepsTheMappingAndResetsTheField)
{
    makePanel();
    model->setTarget(QStringLiteral("#ff0000"), QStringLiteral("#00ff00"));
    drainEvents();
    QLineEdit* field = row(QStringLiteral("#ff0000"))->targetField();
    // Without the mapping in the field first, the reset checked below would prove nothing.
    ASSERT_EQ(field->text(), QStringLiteral("#00ff00"));
    retype(field, QStringLiteral("#00ff0g"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(entry(QStringLiteral("#ff0000")).target, QStringLiteral("#00ff00"));
    // The commit is refused because there is a mapping to keep, and the field returns to the
    // model's value.
    EXPECT_EQ(field->text(), QStringLiteral("#00ff00"));

    // Without a mapping a non-colour is sent and changes nothing; the field keeps the text.
    QLineEdit* blue = row(QStringLiteral("#0000ff"))->targetField();
    QTest::keyClicks(blue, QStringLiteral("teal"));
    QTest::keyClick(blue, Qt::Key_Return);
    EXPECT_FALSE(entry(QStringLiteral("#0000ff")).target);
    // With no mapping the commit is not refused, so the field is not reset and the user can go on
    // correcting the text.
    EXPECT_EQ(blue->text(), QStringLiteral("teal"));
}

TEST_F(InspectorPanelTest, TokenFieldSendsTheTypedNameOnReturn)
{
    makePanel();
    QLineEdit* token = row(QStringLiteral("#00ff00"))->tokenField();
    QTest::keyClicks(token, QStringLiteral("Primary Blue!"));
    EXPECT_FALSE(entry(QStringLiteral("#00ff00")).tokenName);
    QTest::keyClick(token, Qt::Key_Return);
    // The space and the exclamation mark are dropped and the letters lowered. Hyphens survive, as
    // the next test shows.
    EXPECT_EQ(entry(QStringLiteral("#00ff00")).tokenName, QStringLiteral("primaryblue"));
    EXPECT_EQ(row(QStringLiteral("#00ff00"))->tokenField()->text(), QStringLiteral("primaryblue"));
    // The name is also kept in codegen under the source colour, apart from the palette entry.
    EXPECT_EQ(model->codegen().persistedTokens.value(QStringLiteral("#00ff00")), QStringLiteral("primaryblue"));
}

// A name longer than its field shows from its first letter once nobody is typing in it.
TEST_F(InspectorPanelTest, ALongNameShowsFromItsStart)
{
    makePanel();
    // Set through codegen rather than by typing, so the field receives a long text without ever
    // having had the focus.
    model->codegen().setTokenName(QStringLiteral("#00ff00"), QStringLiteral("brand-body-secondary"));
    drainEvents();
    QLineEdit* named = row(QStringLiteral("#00ff00"))->tokenField();
    ASSERT_FALSE(named->hasFocus());
    EXPECT_EQ(named->cursorPosition(), 0);
    // The cursor rectangle is in the field's own coordinates. With the cursor at position 0, a
    // small left value means that the first letter stands at the field's edge.
    EXPECT_LT(named->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), 12);

    // Typed and sent with Return, then left: the start shows again.
    QLineEdit* token = row(QStringLiteral("#0000ff"))->tokenField();
    token->setFocus();
    QTest::keyClicks(token, QStringLiteral("accent-highlight-strong"));
    QTest::keyClick(token, Qt::Key_Return);
    // Return alone does not end the editing; moving the focus to another field does, and that is
    // when the text must go back to its start.
    row(QStringLiteral("#ff0000"))->targetField()->setFocus();
    drainEvents();
    token = row(QStringLiteral("#0000ff"))->tokenField();
    EXPECT_EQ(token->text(), QStringLiteral("accent-highlight-strong"));
    EXPECT_EQ(token->cursorPosition(), 0);
}

// A name the row has room for shows whole while it is edited: the cursor at its end does
// not scroll its first letter out of the field.
TEST_F(InspectorPanelTest, ANameThatFitsShowsWholeWithTheCursorAtItsEnd)
{
    makePanel();
    QLineEdit* token = row(QStringLiteral("#00ff00"))->tokenField();
    token->setFocus();
    for (const char* name : {"brand-body", "primary", "surface-muted", "x"}) {
        // setText() changes the text without key events; draining then lets the row settle its
        // layout for the new name before measuring.
        token->setText(QString::fromLatin1(name));
        drainEvents();
        // The cursor is measured at both ends of the text. If nothing scrolls, the distance equals
        // the text's full advance; with an 80 px text scrolled by 10 px it would be only 70, and
        // the message below would report 10.
        token->setCursorPosition(0);
        const int start = token->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
        token->end(false);
        const int end = token->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
        EXPECT_EQ(end - start, token->fontMetrics().horizontalAdvance(token->text()))
            << name << ": the text scrolled by " << start + token->fontMetrics().horizontalAdvance(token->text()) - end
            << " px in a field " << token->width() << " px wide";
        // The field may grow for a longer name but not shrink below its base width, even for "x".
        EXPECT_GE(token->width(), PaletteRowView::kTokenWidth) << name;
    }
}

TEST_F(InspectorPanelTest, HoverActionsShowOnlyUnderThePointerAndReportTheHoveredColour)
{
    makePanel();
    // A real mapping is needed, or the reset action would stay away under the pointer too.
    model->setTarget(QStringLiteral("#ff0000"), QStringLiteral("#00ffff"));
    drainEvents();
    PaletteRowView* red = row(QStringLiteral("#ff0000"));
    EXPECT_FALSE(red->action(0)->shown());
    EXPECT_FALSE(red->action(1)->shown());
    EXPECT_FALSE(red->action(2)->shown());
    // While an action is not shown, the mouse passes through it, so a click on that spot goes to
    // what lies beneath.
    EXPECT_TRUE(red->action(0)->testAttribute(Qt::WA_TransparentForMouseEvents));

    hover(red);
    EXPECT_TRUE(red->action(0)->shown());
    EXPECT_TRUE(red->action(1)->shown());
    EXPECT_TRUE(red->action(2)->shown()); // remapped
    EXPECT_EQ(model->hoverColor(), QStringLiteral("#ff0000"));
    // The hover goes from the row to the model and on to the canvas, which highlights the same
    // colour.
    EXPECT_TRUE(canvas->calls.contains(QStringLiteral("highlight #ff0000")));

    // Another row entered meanwhile keeps its colour when this one is left.
    hover(row(QStringLiteral("#0000ff")));
    // The new row is entered before the old one is left. Leaving may clear the hovered colour only
    // while it is still the row's own; otherwise the late leave event would wipe the blue one.
    unhover(red);
    EXPECT_EQ(model->hoverColor(), QStringLiteral("#0000ff"));
    EXPECT_FALSE(red->action(0)->shown());
    unhover(row(QStringLiteral("#0000ff")));
    EXPECT_EQ(model->hoverColor(), std::nullopt);

    // Reset row clears the target only.
    hover(red);
    red->action(2)->click();
    EXPECT_FALSE(entry(QStringLiteral("#ff0000")).target);
}

TEST_F(InspectorPanelTest, AHiddenEntryShowsItsEyeWithoutHoverAndShowsAgainOnClick)
{
    makePanel();
    model->setHidden(QStringLiteral("#00ff00"), true);
    drainEvents();
    PaletteRowView* green = row(QStringLiteral("#00ff00"));
    // Hidden rows keep the eye on view without the pointer, since it is the control that brings
    // them back; the picker still needs hover.
    EXPECT_TRUE(green->action(1)->shown());
    EXPECT_EQ(green->action(1)->symbol(), QStringLiteral("eye.slash"));
    EXPECT_FALSE(green->action(0)->shown());
    green->action(1)->click();
    EXPECT_FALSE(entry(QStringLiteral("#00ff00")).hidden);
}

TEST_F(InspectorPanelTest, ScreenPickerSetsTheTargetOrSaysItIsUnavailable)
{
    makePanel();
    PaletteRowView* blue = row(QStringLiteral("#0000ff"));
    hover(blue);
    // Channels are truncated: 0.999 becomes fe, 0.5 becomes 7f and 0 stays 00, hence #fe7f00. The
    // false says that the picker was available.
    picker->next = ScreenColorPicker::Result{QColor::fromRgbF(0.999f, 0.5f, 0.0f), false};
    blue->action(0)->click();
    EXPECT_EQ(entry(QStringLiteral("#0000ff")).target, QStringLiteral("#fe7f00"));

    picker->next = ScreenColorPicker::Result{std::nullopt, false}; // cancelled
    row(QStringLiteral("#0000ff"))->action(0)->click();
    // A cancelled pick is not a cleared target: the mapping stays and no toast appears.
    EXPECT_EQ(entry(QStringLiteral("#0000ff")).target, QStringLiteral("#fe7f00"));
    EXPECT_EQ(model->toast(), std::nullopt);

    picker->next = ScreenColorPicker::Result{std::nullopt, true};
    row(QStringLiteral("#0000ff"))->action(0)->click();
    // Only the unavailable flag raises the message; an empty colour without it is a plain cancel.
    EXPECT_EQ(model->toast(), screenPickerUnavailableMessage());
    // One request for each of the three clicks, so an earlier cancel does not stop the button from
    // asking again.
    EXPECT_EQ(picker->asked, 3);
}

TEST_F(InspectorPanelTest, PopoverSendsNothingUntilDone)
{
    makePanel();
    PaletteRowView* red = row(QStringLiteral("#ff0000"));
    static_cast<QAbstractButton*>(red->targetSwatch())->click();
    ASSERT_TRUE(red->popover() && red->popover()->isVisible());
    // An entry without a target opens on its source colour.
    EXPECT_EQ(red->popoverWell()->currentColor(), QColor(255, 0, 0));
    red->popoverWell()->setCurrentColor(QColor(127, 0, 255));
    // The well holds the choice until popoverDone(), so trying out colours leaves the palette
    // untouched.
    EXPECT_FALSE(entry(QStringLiteral("#ff0000")).target);
    red->popoverDone();
    EXPECT_EQ(entry(QStringLiteral("#ff0000")).target, QStringLiteral("#7f00ff"));
    EXPECT_FALSE(red->popover()->isVisible());
}

TEST_F(InspectorPanelTest, PopoverOpensWhollyOnTheScreenOfItsWindow)
{
    makePanel();
    // The available geometry leaves out taskbars and docks, so the popover must avoid those as
    // well.
    const QRect screen = panel->screen()->availableGeometry();
    // The panel against the screen's right edge: right of the swatch there is no room for
    // the colour picker.
    panel->move(screen.right() - panel->width() + 1, screen.top());
    drainEvents();
    for (const QString& hex : {QStringLiteral("#ff0000"), QStringLiteral("#0000ff")}) {
        PaletteRowView* swatchRow = row(hex);
        static_cast<QAbstractButton*>(swatchRow->targetSwatch())->click();
        ASSERT_TRUE(swatchRow->popover() && swatchRow->popover()->isVisible());
        // The frame geometry includes any window frame, so a title bar must not stick out either.
        const QRect placed = swatchRow->popover()->frameGeometry();
        EXPECT_TRUE(screen.contains(placed)) << hex.toStdString() << ": " << placed.x() << "," << placed.y() << " "
                                             << placed.width() << "x" << placed.height();
        // Closed before the next row opens its own.
        swatchRow->popoverDone();
    }
}

TEST_F(InspectorPanelTest, BulkChipsReachTheirModelActions)
{
    makePanel();
    panel->bulkChip(1)->click(); // Invert
    // Inverting takes each channel from 255, so ff0000 becomes 00ffff.
    EXPECT_EQ(entry(QStringLiteral("#ff0000")).target, QStringLiteral("#00ffff"));
    panel->bulkChip(2)->click(); // Desaturate
    // Only the presence of a target is checked, so the exact grey is left open here.
    EXPECT_TRUE(entry(QStringLiteral("#0000ff")).target);
    panel->bulkChip(0)->click(); // Reset all
    for (const PaletteEntry& e : model->entries())
        EXPECT_FALSE(e.target);
    panel->bulkChip(3)->click(); // Apply theme
    // The chip opens the sheet through the model; no theme is applied by the click alone.
    EXPECT_TRUE(model->showThemeSheet());
}

TEST_F(InspectorPanelTest, ContrastReferenceFromChipsAndTheWell)
{
    makePanel();
    // Set explicitly, so the ratios below do not depend on the model's starting reference.
    model->setContrastReferenceHex(QStringLiteral("#FFFFFF"));
    drainEvents();
    PaletteRowView* red = row(QStringLiteral("#ff0000"));
    // Red on white is just under 4.0, between the limits 3.0 and 4.5, hence "AA Large".
    EXPECT_EQ(red->ratioLabel()->text(), QStringLiteral("4.0:1"));
    EXPECT_EQ(red->levelLabel()->text(), QStringLiteral("AA Large"));
    // Drawn in the level's colour, whatever role the list gives its labels' text.
    const QColor drawn = red->ratioLabel()->palette().color(red->ratioLabel()->foregroundRole());
    EXPECT_EQ(drawn, InspectorLogic::contrastBadge(QStringLiteral("#ff0000"), QStringLiteral("#ffffff"),
                                                   InspectorLogic::isLightPanel(red->palette()))
                         ->color);
    // The tooltip sits on the parent of the ratio label.
    EXPECT_EQ(red->ratioLabel()->parentWidget()->toolTip(), QStringLiteral("Contrast vs #FFFFFF"));

    panel->contrastChip(2)->click();
    // The same chip whose hex the logic test pins at index 2.
    EXPECT_EQ(model->contrastReferenceHex(), QStringLiteral("#1d1d1f"));
    // No events are drained here: the row that already exists must take up the new reference at
    // once.
    EXPECT_EQ(red->ratioLabel()->parentWidget()->toolTip(), QStringLiteral("Contrast vs #1D1D1F"));

    chooserAnswer = QColor::fromRgbF(0.5f, 0.0f, 0.0f);
    panel->referenceWell()->click();
    // The chooser's colour is truncated like a picked one, so 0.5 gives 7f and not 80.
    EXPECT_EQ(model->contrastReferenceHex(), QStringLiteral("#7f0000"));
    chooserAnswer.reset();
    panel->referenceWell()->click(); // cancelled
    // An empty answer must leave the reference as it was, not reset it to a default.
    EXPECT_EQ(model->contrastReferenceHex(), QStringLiteral("#7f0000"));
}

TEST_F(InspectorPanelTest, SortGroupingAndThreshold)
{
    makePanel();
    panel->sortButton(2)->click();
    // Buttons are addressed by position, and the model's sort value proves which one is which: 2
    // is order and 1 is hue.
    EXPECT_EQ(model->sort(), PaletteSort::order);
    panel->sortButton(1)->click();
    EXPECT_EQ(model->sort(), PaletteSort::hue);

    // The threshold matters only for grouping, so its row shows just while the switch is on,
    // though its label already holds the value 6.
    EXPECT_FALSE(panel->deltaERow()->isVisibleTo(panel.get()));
    EXPECT_EQ(panel->deltaELabel()->text(), QStringLiteral("6"));
    panel->groupToggle()->click();
    EXPECT_TRUE(model->groupSimilar());
    EXPECT_TRUE(panel->deltaERow()->isVisibleTo(panel.get()));
    // Each value the slider reports goes to the model, and the label follows it.
    panel->deltaESlider()->setValue(7);
    panel->deltaESlider()->setValue(9);
    EXPECT_EQ(model->clusterDeltaE(), 9);
    EXPECT_EQ(panel->deltaELabel()->text(), QStringLiteral("9"));
    panel->groupToggle()->click();
    EXPECT_FALSE(model->groupSimilar());
    EXPECT_FALSE(panel->deltaERow()->isVisibleTo(panel.get()));
}

TEST_F(InspectorPanelTest, EachSearchFocusRequestFocusesTheField)
{
    makePanel();
    panel->activateWindow();
    // hasFocus() is true only in the active window, so the panel has to be made active before the
    // focus checks.
    QApplication::setActiveWindow(panel.get());
    panel->list()->setFocus();
    // The flag's value carries no meaning; the change is the request. Flipping it twice covers
    // both directions, and a handler that reacted only to true would miss one of them.
    model->setSearchFocus(!model->searchFocus());
    EXPECT_TRUE(panel->searchField()->hasFocus());
    // Takes the focus away again; otherwise the last check would pass on the first request's
    // result.
    panel->list()->setFocus();
    model->setSearchFocus(!model->searchFocus());
    EXPECT_TRUE(panel->searchField()->hasFocus());
}

TEST_F(InspectorPanelTest, ThousandsOfColoursMakeOnlyTheRowsInView)
{
    QString svg = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg">)");
    for (int i = 0; i < 2000; ++i)
        svg += QStringLiteral(R"(<rect fill="#%1" width="1" height="1"/>)").arg(i * 4099 % 0xffffff, 6, 16, QLatin1Char('0'));
    svg += QStringLiteral("</svg>");
    makePanel(svg);
    ASSERT_EQ(model->entries().size(), 2000u);
    // Row widgets are made for the visible part only, so their number follows the panel's height
    // and not the palette's size.
    EXPECT_LT(panel->list()->rowCount(), 20);
    // A canvas pick far down the list scrolls its row into the middle.
    const QString far = panel->list()->listed()[1500].id;
    panelModel().setHighlightedSourceID(far);
    drainEvents();
    ASSERT_NE(row(far), nullptr);
    const QRect r = row(far)->geometry();
    // The row should sit in the middle of the viewport, give or take one row height.
    EXPECT_NEAR(r.center().y(), panel->list()->viewport()->height() / 2, PaletteRowView::kHeight);
    // After the jump the count is still small: rows left behind must not pile up.
    EXPECT_LT(panel->list()->rowCount(), 20);

    // A row scrolled away and back drops the text that was never sent.
    QTest::keyClicks(row(far)->targetField(), QStringLiteral("#123"));
    panel->list()->verticalScrollBar()->setValue(0);
    // Scrolled out of view, the row is gone, and its unsent text with it. Coming back, the field
    // shows the model's target, which is still unset.
    EXPECT_EQ(row(far), nullptr);
    panel->list()->scrollToEntry(far);
    EXPECT_EQ(row(far)->targetField()->text(), QString());
}

TEST_F(InspectorPanelTest, BulkChipCaptionsFitTheirChips)
{
    makePanel();
    for (int i = 0; i < 4; ++i) {
        QAbstractButton* chip = panel->bulkChip(i);
        // The size hint includes the caption, so a chip narrower than its hint would cut it.
        EXPECT_GE(chip->width(), chip->sizeHint().width()) << chip->text().toStdString();
    }
}

TEST_F(InspectorPanelTest, SortRowKeepsTheSwitchWholeBesideTheSegmentsAndShowsTheChosenSort)
{
    makePanel();
    QCheckBox* group = panel->groupToggle();
    QAbstractButton* last = panel->sortButton(2);
    // Both rectangles are mapped into the panel's coordinates, because rectangles in different
    // parents cannot be compared.
    const QRect groupRect(group->mapTo(panel.get(), QPoint(0, 0)), group->size());
    const QRect lastRect(last->mapTo(panel.get(), QPoint(0, 0)), last->size());
    EXPECT_GE(group->width(), group->sizeHint().width()); // caption not cut
    EXPECT_FALSE(groupRect.intersects(lastRect));
    // Keeps the panel's 12 px margin on the right.
    EXPECT_LE(groupRect.right(), panel->width() - 12);

    // The chosen segment is drawn in another colour than the others.
    panel->sortButton(1)->click();
    drainEvents();
    auto centre = [](QAbstractButton* b) {
        const QImage image = b->grab().toImage();
        // The sample point is taken from the image's own size, as a grab on a high-density screen
        // has more pixels than the widget has units.
        return image.pixelColor(image.width() / 10, image.height() / 2);
    };
    const QColor chosen = centre(panel->sortButton(1));
    const QColor other = centre(panel->sortButton(0));
    // Sum of the differences of the three channels, from 0 to 765, so a change in hue counts as
    // well as one in brightness.
    const int difference = std::abs(chosen.red() - other.red()) + std::abs(chosen.green() - other.green())
                           + std::abs(chosen.blue() - other.blue());
    EXPECT_GT(difference, 90);
}

TEST_F(InspectorPanelTest, BadgesAndTheGroupSwitchReadOnLightAndDarkPanels)
{
    using test::contrast;
    makePanel();
    // One light and one dark panel, since a badge colour fixed for one of them could fade into the
    // other.
    for (const QColor window : {QColor(0xF2, 0xF2, 0xF4), QColor(0x1E, 0x1E, 0x20)}) {
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, window);
        // The text role is switched with the window, so the palette stays a plausible light or
        // dark one.
        palette.setColor(QPalette::WindowText, window.lightness() > 128 ? Qt::black : Qt::white);
        panel->setPalette(palette);
        drainEvents();
        // Red, green and blue against white: "AA Large", "Fail" and "AAA".
        for (const QString& source : {QStringLiteral("#ff0000"), QStringLiteral("#00ff00"), QStringLiteral("#0000ff")}) {
            ASSERT_NE(row(source), nullptr);
            // The badge's own colour must reach 3.0 on both backgrounds, so it has to change with
            // the panel and not with the level alone.
            EXPECT_GE(contrast(row(source)->ratioLabel()->palette().color(QPalette::WindowText), window), 3.0)
                << source.toStdString() << " on " << window.name().toStdString();
        }
        // The switch's track, off, stands out from the panel.
        const QImage drawn = panel->groupToggle()->grab().toImage();
        const QColor track = drawn.pixelColor(20, drawn.height() / 2); // right of the off knob
        // Compares lightness, 0 to 255, so the track may be lighter or darker than the panel as
        // long as it is more than 20 away.
        EXPECT_GT(std::abs(track.lightness() - window.lightness()), 20)
            << window.name().toStdString() << " " << track.name().toStdString();
    }
}

// A hidden colour's swatch fades, but the hex tag under it still reads on either panel.
TEST_F(InspectorPanelTest, AHiddenColoursHexTagReadsOnLightAndDarkPanels)
{
    using test::contrast;
    makePanel();
    model->setHidden(QStringLiteral("#00ff00"), true);
    // The row of the shown red entry is measured beside the hidden green one, so both the full and
    // the faded swatch are covered on each panel.
    for (const QColor window : {QColor(0xF2, 0xF2, 0xF4), QColor(0x1E, 0x1E, 0x20)}) {
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, window);
        panel->setPalette(palette);
        drainEvents();
        for (const QString& source : {QStringLiteral("#ff0000"), QStringLiteral("#00ff00")}) {
            ASSERT_NE(row(source), nullptr);
            const QWidget* swatch = row(source)->sourceSwatch();
            // The tag's middle band: its text and its backing, as the panel shows them.
            const QImage drawn = panel->grab(QRect(swatch->mapTo(panel.get(), QPoint(8, 26)), QSize(28, 8))).toImage();
            // Started at the opposite ends, so that the pixels scanned below replace both.
            QColor lightest = Qt::black, darkest = Qt::white;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x) {
                    const QColor c = drawn.pixelColor(x, y);
                    if (c.lightness() > lightest.lightness())
                        lightest = c;
                    if (c.lightness() < darkest.lightness())
                        darkest = c;
                }
            // The strip holds the tag's text and backing, so its lightest and darkest pixels stand
            // for the two. Either may be the lighter one, and the check works for both.
            EXPECT_GE(contrast(lightest, darkest), 4.5) << source.toStdString() << " on " << window.name().toStdString();
        }
    }
}
