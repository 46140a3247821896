// The assistant window over the coordinator: which content shows, the controls' rules, and a
// whole run from the prompt field to the edited document and back with one undo.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <filesystem>

#include "ui/assistant/ai_cards.h"
#include "ui/assistant/ai_sheet.h"
#include "ui/assistant/provider_editor.h"
#include "assistant_fixture.h"
#include "ui/main/elided_label.h"
#include "ui/main/glass.h"
#include "../ui_contrast.h"

namespace norv {
namespace {

using test::ScriptedChatServer;
namespace SSE = test::SSE;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class AssistantWindowTest : public test::AssistantFixture {
protected:
    // A model with a provider and its key, the data notice acknowledged: ready to send.
    void makeReadyModel()
    {
        makeAssistantModel();
        ai().addProvider({AIProviderID::random(), "P", AIProviderKind::openAICompat, "https://api.example.com/v1", "m",
                          AIProvider::makeKeychainAccount()},
                         QStringLiteral("k"));
        ai().acknowledgePrivacy();
    }
};

TEST_F(AssistantWindowTest, SetUpCardThenDataNoticeThenTheConversation)
{
    makeAssistantModel();
    AISheet sheet(*model);
    sheet.show();
    EXPECT_EQ(sheet.content(), AISheet::Content::setupCard);
    EXPECT_FALSE(sheet.footer()->isVisible());
    // What the card says is sent, and where the key goes.
    const QString explanation = AIInlineConfigCard::explanationText();
    EXPECT_THAT(explanation.toStdString(), HasSubstr("secret store"));
    EXPECT_THAT(explanation.toStdString(), HasSubstr("earlier conversation"));
    EXPECT_THAT(explanation.toStdString(), HasSubstr("palette table"));
    EXPECT_THAT(explanation.toStdString(), HasSubstr("full SVG source"));
    EXPECT_THAT(explanation.toStdString(), ::testing::Not(HasSubstr("Keychain")));

    // The card's form: Return saves only once the form is complete.
    AIInlineConfigCard* card = sheet.setupCard();
    AIProviderEditorState& form = card->editor();
    EXPECT_EQ(form.name(), QStringLiteral("OpenAI-compatible")); // reset when the card came on screen
    EXPECT_FALSE(card->saveButton()->isEnabled());
    form.setSelectedPresetID(QStringLiteral("anthropic-native"));
    EXPECT_TRUE(card->anthropicWarning()->isVisibleTo(card));
    form.setSelectedPresetID(QStringLiteral("openai-compatible"));
    EXPECT_FALSE(card->anthropicWarning()->isVisibleTo(card));
    form.setEndpoint(QStringLiteral("https://api.example.com/v1"));
    form.setModelID(QStringLiteral("m"));
    QTest::keyClick(card->fields()->nameField(), Qt::Key_Return);
    EXPECT_TRUE(ai().providers().empty());
    form.setApiKey(QStringLiteral(" \tsk-card \t"));
    QTest::keyClick(card->fields()->nameField(), Qt::Key_Return);
    ASSERT_EQ(ai().providers().size(), 1u);
    EXPECT_EQ(keychain.items.value(QString::fromStdString(ai().providers()[0].keychainAccount)), QStringLiteral("sk-card"));

    EXPECT_EQ(sheet.content(), AISheet::Content::dataNotice);
    EXPECT_THAT(AIPrivacyCard::bulletTexts().join(u'\n').toStdString(), HasSubstr("secret store"));
    QTest::keyClick(sheet.dataNotice(), Qt::Key_Return); // Return acknowledges
    EXPECT_TRUE(ai().privacyAcknowledged());
    EXPECT_EQ(sheet.content(), AISheet::Content::transcript);
    EXPECT_TRUE(sheet.footer()->isVisible());
    EXPECT_TRUE(sheet.examplesBlock()->isVisible());
    EXPECT_FALSE(sheet.clearButton()->isVisible());
    EXPECT_EQ(sheet.providerLabel()->text(), QStringLiteral("OpenAI-compatible \u00B7 m"));

    ai().setPrivacyAcknowledged(false);
    EXPECT_EQ(sheet.content(), AISheet::Content::dataNotice);
}

TEST_F(AssistantWindowTest, SendFollowsThePromptAndExamplesOnlyFillIt)
{
    makeReadyModel();
    AISheet sheet(*model);
    sheet.show();
    EXPECT_FALSE(sheet.sendButton()->isEnabled());
    QTest::keyClicks(sheet.promptField(), QStringLiteral("  "));
    QTest::keyClick(sheet.promptField(), Qt::Key_Return);
    QTest::keyClicks(sheet.promptField(), QStringLiteral(" "));
    EXPECT_FALSE(sheet.sendButton()->isEnabled());
    QTest::keyClicks(sheet.promptField(), QStringLiteral("x"));
    EXPECT_TRUE(sheet.sendButton()->isEnabled());

    auto examples = sheet.examplesBlock()->findChildren<QPushButton*>();
    ASSERT_EQ(examples.size(), 4);
    QTest::mouseClick(examples[1], Qt::LeftButton);
    EXPECT_EQ(sheet.promptField()->toPlainText(), QStringLiteral("Replace the orange accent with #22aa66"));
    EXPECT_EQ(ai().prompt(), QStringLiteral("Replace the orange accent with #22aa66"));
    EXPECT_TRUE(ai().transcript().empty());
    EXPECT_EQ(sheet.runningStatusText(), QStringLiteral("Thinking\u2026"));
}

// Send's paper plane stays visible on the button in both appearances, while there is nothing
// to send too (a dimmed control need not reach the text's contrast, but must not vanish).
TEST_F(AssistantWindowTest, TheSendSymbolShowsOnItsButtonEnabledOrNot)
{
    makeReadyModel();
    AISheet sheet(*model);
    sheet.show();
    // The strongest contrast of the symbol's pixels laid over `background`.
    const auto strongest = [&](const QImage& symbol, const QColor& background) {
        double best = 1;
        for (int y = 0; y < symbol.height(); ++y)
            for (int x = 0; x < symbol.width(); ++x) {
                const QColor p = symbol.pixelColor(x, y);
                const double a = p.alphaF();
                const QColor over = QColor::fromRgbF(p.redF() * a + background.redF() * (1 - a),
                                                     p.greenF() * a + background.greenF() * (1 - a),
                                                     p.blueF() * a + background.blueF() * (1 - a));
                best = std::max(best, test::contrast(over, background));
            }
        return best;
    };
    for (const test::Look& look : test::kLooks) {
        // As an appearance switch does it.
        QApplication::setPalette(look.palette);
        restyleForPalette();
        QPushButton* send = sheet.sendButton();
        for (const bool enabled : {false, true}) {
            sheet.promptField()->setPlainText(enabled ? QStringLiteral("x") : QString());
            ASSERT_EQ(send->isEnabled(), enabled);
            const QColor background = enabled ? QColor(0x0a, 0x84, 0xff) : look.palette.color(QPalette::Button);
            const QImage symbol =
                send->icon().pixmap(send->iconSize(), enabled ? QIcon::Normal : QIcon::Disabled).toImage();
            EXPECT_GE(strongest(symbol, background), 2.0) << look.name << (enabled ? ", enabled" : ", disabled");
        }
    }
    QApplication::setPalette(QPalette());
}

TEST_F(AssistantWindowTest, AScriptedRunRecoloursASharedIconAndOneUndoRestoresItsText)
{
    const auto icon = test::sharedDir() / "data" / "icons" / "twemoji" / "1f1ea-1f1f8.svg";
    if (!std::filesystem::exists(icon))
        GTEST_SKIP() << "no shared icons at " << icon;
    const QString original = QString::fromStdString(test::readFile(icon));
    assistantModelWith(original);
    ASSERT_EQ(model->loadedSVG(), original);

    ScriptedChatServer server({
        ScriptedChatServer::stream({
            SSE::content("Recolouring the flag"),
            SSE::toolCall(0, "c1", "set_attributes", {{"node_id", "n1"}, {"attributes", {{"fill", "#1d4ed8"}}}}),
            SSE::toolCall(1, "c2", "set_attributes", {{"node_id", "n2"}, {"attributes", {{"fill", "#f8fafc"}}}}),
            SSE::toolCall(2, "c3", "respond_text", {{"text", "Made the flag blue and white."}}),
            SSE::usage(1200, 100),
            SSE::done,
        }),
        ScriptedChatServer::stream({SSE::content("Done."), SSE::usage(0, 200), SSE::done}),
    });
    AIProvider provider{AIProviderID::random(), "Loopback", AIProviderKind::openAICompat, server.baseURL(), "test-model",
                        AIProvider::makeKeychainAccount()};
    ai().addProvider(provider, QStringLiteral("sk-loopback"));
    ai().acknowledgePrivacy();

    AISheet sheet(*model);
    sheet.resize(640, 600);
    sheet.show();
    ASSERT_EQ(sheet.content(), AISheet::Content::transcript);
    QTest::keyClicks(sheet.promptField(), QStringLiteral("make the flag blue and white"));
    QTest::keyClick(sheet.promptField(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(ai().isRunning());
    EXPECT_TRUE(sheet.cancelButton()->isVisible());
    EXPECT_FALSE(sheet.sendButton()->isEnabled());
    ASSERT_TRUE(test::waitUntil([this] { return !ai().isRunning(); }, test::kLastResortMs));
    settle();

    EXPECT_THAT(sheet.transcriptTexts(),
                ElementsAre(QStringLiteral("make the flag blue and white"), QStringLiteral("Recolouring the flag"),
                            QStringLiteral("Done."), QStringLiteral("Made the flag blue and white.")));
    EXPECT_TRUE(sheet.statisticsLabel()->isVisible());
    EXPECT_EQ(sheet.statisticsLabel()->text(), QStringLiteral("rounds 2 \u00B7 tool calls 3 \u00B7 tokens 1500"));
    EXPECT_FALSE(sheet.runningRow()->isVisible());
    EXPECT_FALSE(sheet.cancelButton()->isVisible());
    EXPECT_TRUE(sheet.promptField()->toPlainText().isEmpty());

    ASSERT_TRUE(model->loadedSVG());
    EXPECT_NE(model->loadedSVG(), original);
    EXPECT_THAT(model->loadedSVG()->toStdString(), HasSubstr("#1d4ed8"));
    EXPECT_THAT(model->loadedSVG()->toStdString(), HasSubstr("#f8fafc"));
    EXPECT_TRUE(model->isDirty());

    ASSERT_EQ(model->undoManager().count(), 1);
    model->undoManager().undo();
    settle();
    EXPECT_EQ(model->loadedSVG(), original);
}

// A reply far longer than a row shows: while it streams the live row shows its end, once it is
// in, its row shows its first 16,000 characters with an ellipsis (the cut never halves the
// surrogate pair that straddles it), laid out a piece at a time; the conversation keeps the
// whole reply.
TEST_F(AssistantWindowTest, AVeryLongStreamedReplyShowsCutAtTheRowCap)
{
    assistantModelWith(QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="4" height="4"/></svg>)"));
    constexpr int kRowCap = 16000;
    QString reply;
    for (int line = 0; reply.size() < kRowCap - 1; ++line)
        reply += QStringLiteral("line %1 of a reply far longer than a row and wider than a narrow window\n").arg(line);
    reply.truncate(kRowCap - 1);
    reply += QStringLiteral("\U0001F3A8"); // a surrogate pair across the cap
    for (int line = 0; line < 2000; ++line)
        reply += QStringLiteral(" tail %1").arg(line);
    std::vector<std::string> pieces;
    const std::string bytes = reply.toStdString();
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t end = std::min(bytes.size(), at + 700);
        while (end < bytes.size() && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
            ++end; // whole characters in each piece, as a server sends them
        pieces.push_back(SSE::content(bytes.substr(at, end - at)));
        at = end;
    }
    std::atomic<bool> released{false};
    ScriptedChatServer server({[&](test::Connection& c) {
        c.startChunked(200);
        for (const std::string& piece : pieces)
            c.chunk(piece);
        for (int waited = 0; !released && waited < 60000; waited += 10)
            test::Connection::pause(10);
        c.chunk(SSE::done);
        c.endChunks();
    }});
    struct Release {
        std::atomic<bool>& flag;
        ~Release() { flag = true; }
    } const release{released};
    addProvider(server.baseURL());
    ai().acknowledgePrivacy();
    AISheet sheet(*model);
    sheet.resize(640, 600);
    sheet.show();
    ai().setPrompt(QStringLiteral("write at length"));
    ai().submit();

    // Streaming: the live row shows the reply's end, cut, however long the reply has grown.
    ASSERT_TRUE(test::waitUntil([&] { return sheet.liveRowText().endsWith(QStringLiteral(" tail 1999")); }, test::kLastResortMs));
    EXPECT_TRUE(sheet.liveRow()->isVisible());
    EXPECT_LE(sheet.liveRowText().size(), AISheet::kLiveShownChars + 1);
    EXPECT_TRUE(sheet.liveRowText().startsWith(QStringLiteral("\u2026")));
    EXPECT_TRUE(reply.endsWith(sheet.liveRowText().mid(1)));
    // The window holds no more of it than its tail; the run's thread gathers the whole.
    EXPECT_LE(ai().liveAssistantText().size(), AICoordinator::kLiveTextTailChars);
    EXPECT_TRUE(reply.endsWith(ai().liveAssistantText()));
    EXPECT_TRUE(sheet.cancelButton()->isVisible());

    // No label of the window lays out more than a bounded text at a time: the live row no
    // more than its share on any publication, the rows a piece each, and the finished row
    // only its first piece when the run's end shows (the rest come one a turn later each).
    const auto longestLabel = [&sheet] {
        qsizetype longest = 0;
        for (const QLabel* label : sheet.findChildren<QLabel*>())
            longest = std::max(longest, label->text().size());
        return longest;
    };
    qsizetype longestLive = sheet.liveRowText().size();
    qsizetype longestWhileStreaming = longestLabel();
    qsizetype longestAtTheEnd = -1;
    QObject::connect(&ai(), &AICoordinator::liveAssistantTextChanged, &sheet, [&] {
        longestWhileStreaming = std::max(longestWhileStreaming, longestLabel());
        longestLive = std::max(longestLive, sheet.liveRowText().size());
    });
    QObject::connect(&ai(), &AICoordinator::isRunningChanged, &sheet, [&] {
        if (!ai().isRunning())
            longestAtTheEnd = longestLabel();
    });
    released = true;
    ASSERT_TRUE(test::waitUntil([this] { return !ai().isRunning(); }, test::kLastResortMs));
    EXPECT_LE(longestLive, AISheet::kLiveShownChars + 1);
    EXPECT_LE(longestWhileStreaming, AISheet::kRowPieceChars);
    EXPECT_GT(longestAtTheEnd, 0);
    EXPECT_LE(longestAtTheEnd, AISheet::kRowPieceChars);
    settle();
    EXPECT_LE(longestLabel(), AISheet::kRowPieceChars);
    // Every piece comes on screen with the height its text needs at its width, in a narrow
    // window too: nothing of it is cut off.
    const auto shownPieces = [&sheet] { return sheet.findChildren<QLabel*>(QStringLiteral("textPiece")); };
    ASSERT_TRUE(test::waitUntil([&] {
        const auto now = shownPieces();
        return now.size() >= 16 && std::all_of(now.begin(), now.end(), [](const QLabel* piece) {
                   return piece->isVisible();
               });
    }, 20000));
    for (const int width : {640, 360}) {
        sheet.resize(width, 600);
        settle();
        for (const QLabel* piece : shownPieces())
            EXPECT_GE(piece->height(), piece->heightForWidth(piece->width()))
                << width << ": " << piece->text().left(40).toStdString();
    }
    const QStringList rows = sheet.transcriptTexts();
    ASSERT_GE(rows.size(), 2);
    EXPECT_EQ(rows[1].size(), kRowCap);
    EXPECT_EQ(rows[1], reply.left(kRowCap - 1) + QStringLiteral("\u2026"));
    EXPECT_EQ(ai().transcript()[1].text, reply);
    EXPECT_FALSE(sheet.liveRow()->isVisible());
}

} // namespace
} // namespace norv
