// The AI settings tab: the picker, rows that never show a stored key, the add form and the
// data-notice toggle.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>

#include <gmock/gmock.h>

#include "ui/assistant/ai_settings_view.h"
#include "ui/assistant/provider_editor.h"
#include "assistant_fixture.h"
#include "../ui_contrast.h"

namespace norv {
namespace {

class SettingsViewTest : public test::AssistantFixture {};

TEST_F(SettingsViewTest, AddingFromAnEmptyListMakesTheFirstRowAndThePickersSelection)
{
    makeAssistantModel();
    AISettingsView view(*model);
    view.show();
    EXPECT_TRUE(view.emptyLabel()->isVisible());
    EXPECT_FALSE(view.activePicker()->isVisible());
    EXPECT_TRUE(view.rows().empty());
    EXPECT_FALSE(view.addButton()->isEnabled());

    AIProviderEditorState& form = view.addEditor();
    form.setSelectedPresetID(QStringLiteral("openai"));
    form.applyPresetToEmptyFields();
    form.setModelID(QStringLiteral("gpt-4.1"));
    form.setApiKey(QStringLiteral("  sk-typed\t"));
    ASSERT_TRUE(view.addButton()->isEnabled());
    QTest::mouseClick(view.addButton(), Qt::LeftButton);

    ASSERT_EQ(ai().providers().size(), 1u);
    EXPECT_EQ(keychain.items.value(QString::fromStdString(ai().providers()[0].keychainAccount)), QStringLiteral("sk-typed"));
    ASSERT_EQ(view.rows().size(), 1u);
    EXPECT_EQ(view.activePicker()->currentText(), QStringLiteral("OpenAI \u00B7 gpt-4.1"));
    EXPECT_FALSE(view.emptyLabel()->isVisible());
    // The form is ready for the next provider.
    EXPECT_EQ(form.name(), QStringLiteral("OpenAI-compatible"));
    EXPECT_TRUE(form.apiKey().isEmpty());
}

TEST_F(SettingsViewTest, ARowNeverShowsTheStoredKeyAndABlankKeyKeepsIt)
{
    makeAssistantModel();
    AIProvider p{AIProviderID::random(), "Hosted", AIProviderKind::openAICompat, "https://api.example.com/v1", "m",
                 AIProvider::makeKeychainAccount()};
    const QString account = QString::fromStdString(p.keychainAccount);
    ai().addProvider(p, QStringLiteral("sk-stored-secret"));
    AISettingsView view(*model);
    view.show();
    ASSERT_EQ(view.rows().size(), 1u);
    AIProviderRow* row = view.rows()[0];
    row->setExpanded(true);
    EXPECT_TRUE(row->apiKeyField()->text().isEmpty());
    EXPECT_EQ(row->apiKeyField()->placeholderText(), QStringLiteral("Leave blank to keep existing"));
    EXPECT_EQ(row->apiKeyField()->echoMode(), QLineEdit::Password);
    for (QLineEdit* field : view.findChildren<QLineEdit*>())
        EXPECT_NE(field->text(), QStringLiteral("sk-stored-secret"));

    row->nameField()->setText(QStringLiteral("  Renamed "));
    row->apiKeyField()->setText(QStringLiteral("   "));
    QTest::mouseClick(row->saveButton(), Qt::LeftButton);
    EXPECT_EQ(ai().providers()[0].name, "Renamed");
    EXPECT_EQ(keychain.items.value(account), QStringLiteral("sk-stored-secret"));
    EXPECT_EQ(view.rows()[0]->header()->text(), QStringLiteral("Renamed"));
    EXPECT_EQ(row->nameField()->text(), QStringLiteral("  Renamed ")); // the row keeps what was typed

    row->apiKeyField()->setText(QStringLiteral(" sk-new "));
    QTest::mouseClick(row->saveButton(), Qt::LeftButton);
    EXPECT_EQ(keychain.items.value(account), QStringLiteral("sk-new"));
    EXPECT_TRUE(row->apiKeyField()->text().isEmpty());

    // A cleartext endpoint of another computer is refused with the reason; nothing is saved.
    row->endpointField()->setText(QStringLiteral("http://api.example.com/v1"));
    QTest::mouseClick(row->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(row->problemLabel()->isHidden());
    EXPECT_THAT(row->problemLabel()->text().toStdString(), ::testing::HasSubstr("unencrypted"));
    EXPECT_EQ(ai().providers()[0].endpoint, "https://api.example.com/v1");

    QTest::mouseClick(row->deleteButton(), Qt::LeftButton);
    EXPECT_TRUE(ai().providers().empty());
    EXPECT_FALSE(keychain.items.contains(account));
    EXPECT_TRUE(view.rows().empty());
}

TEST_F(SettingsViewTest, ThePickerChoosesAndStoresTheActiveProvider)
{
    makeAssistantModel();
    for (const char* model : {"same-a", "same-b"})
        ai().addProvider({AIProviderID::random(), "Twin", AIProviderKind::openAICompat, "https://x.example/v1", model,
                          AIProvider::makeKeychainAccount()},
                         QStringLiteral("k"));
    AISettingsView view(*model);
    view.show();
    ASSERT_EQ(view.activePicker()->count(), 2);
    EXPECT_EQ(view.activePicker()->itemText(1), QStringLiteral("Twin \u00B7 same-b"));
    view.activePicker()->setCurrentIndex(1);
    emit view.activePicker()->activated(1);
    EXPECT_EQ(ai().activeProviderID(), ai().providers()[1].id);
    EXPECT_EQ(reopenDefaults()->string(AIProviderPersistence::kActiveIDKey),
              QString::fromStdString(ai().providers()[1].id.string()));
}

TEST_F(SettingsViewTest, ThePrivacyToggleFollowsAndSetsTheFlag)
{
    makeAssistantModel();
    AISettingsView view(*model);
    EXPECT_FALSE(view.privacyToggle()->isChecked());
    ai().acknowledgePrivacy();
    EXPECT_TRUE(view.privacyToggle()->isChecked());
    view.privacyToggle()->setChecked(false);
    EXPECT_FALSE(ai().privacyAcknowledged());
    EXPECT_EQ(reopenDefaults()->boolean(AIProviderPersistence::kPrivacyKey), false);
}

using test::contrast;

TEST_F(SettingsViewTest, DeleteIsAnOrdinaryButtonWithARedCaptionThatReadsInLightAndDarkWindows)
{
    makeAssistantModel();
    ai().addProvider({AIProviderID::random(), "Hosted", AIProviderKind::openAICompat, "https://api.example.com/v1",
                      "m", AIProvider::makeKeychainAccount()},
                     QStringLiteral("sk"));
    AISettingsView view(*model);
    for (const QColor window : {QColor(0xEC, 0xEC, 0xEC), QColor(0x26, 0x26, 0x28)}) {
        QPalette palette = view.palette();
        const bool light = window.lightness() > 128;
        palette.setColor(QPalette::Window, window);
        palette.setColor(QPalette::Button, light ? QColor(0xF6, 0xF6, 0xF6) : QColor(0x3A, 0x3A, 0x3C));
        view.setPalette(palette);
        view.show();
        ASSERT_EQ(view.rows().size(), 1u);
        AIProviderRow* row = view.rows()[0];
        row->setExpanded(true);
        QApplication::processEvents();
        QPushButton* remove = row->deleteButton();
        // Drawn like any plain button, not as a styled box of its own.
        EXPECT_TRUE(remove->styleSheet().isEmpty());
        const QImage drawn = remove->grab().toImage();
        QPushButton plain(QStringLiteral("Plain"), remove->parentWidget());
        plain.resize(remove->size());
        const QImage neighbour = plain.grab().toImage();
        EXPECT_EQ(drawn.pixelColor(6, drawn.height() / 2), neighbour.pixelColor(6, neighbour.height() / 2));
        const QColor caption = remove->palette().color(QPalette::ButtonText);
        EXPECT_GT(caption.red(), caption.green() + 80);
        EXPECT_GE(contrast(caption, remove->palette().color(QPalette::Button)), 4.5) << light;
        EXPECT_GE(contrast(row->problemLabel()->palette().color(QPalette::WindowText), window), 4.5) << light;
    }
}

} // namespace
} // namespace norv
