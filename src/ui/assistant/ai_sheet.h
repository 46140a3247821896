#pragma once
// The content of the "AI Assistant" window: header with the active provider, then the set-up
// card, the data notice or the transcript (rows, the streaming reply, the running row and the
// statistics line), and the prompt with Send and Cancel. It keeps no assistant state: all of it
// is the coordinator's, and each control makes one coordinator call.
#include <QDateTime>
#include <QElapsedTimer>
#include <QUuid>
#include <QWidget>

#include <vector>

class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace norv {

class AICoordinator;
class AIInlineConfigCard;
class AIPrivacyCard;
class AppModel;
class ElidedLabel;
struct AITranscriptEntry;

class AISheet : public QWidget {
    Q_OBJECT
public:
    enum class Content { setupCard, dataNotice, transcript };

    explicit AISheet(AppModel& model, QWidget* parent = nullptr);

    // Most characters a row's text lays out at a time: a longer row is shown in pieces, one
    // more each turn of the event loop. Its text can be selected, which costs a text
    // document laid out several times over for each piece.
    static constexpr qsizetype kRowPieceChars = 1000;
    // Most characters of its end the streaming reply shows: plain text, laid out again on
    // every publication.
    static constexpr qsizetype kLiveShownChars = 4000;

    // Which of the three contents shows.
    Content content() const;
    // The running row's text: the tool status, "Streaming…" or "Thinking…".
    QString runningStatusText() const;
    // Whether Send may be pressed now.
    bool sendEnabled() const;
    // The example prompts, in order.
    static QStringList examples();

    // For tests and the window's shortcut: what the controls do.
    QPlainTextEdit* promptField() const { return prompt_; }
    QPushButton* sendButton() const { return send_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* clearButton() const { return clear_; }
    QLabel* statisticsLabel() const { return stats_; }
    QWidget* runningRow() const { return runningRow_; }
    QWidget* liveRow() const { return liveRow_; }
    QWidget* examplesBlock() const { return examples_; }
    QWidget* footer() const { return footer_; }
    AIInlineConfigCard* setupCard() const { return setupCard_; }
    AIPrivacyCard* dataNotice() const { return privacyCard_; }
    ElidedLabel* providerLabel() const { return providerLabel_; }
    QLabel* secretStoreLabel() const { return secretStore_; }
    // The texts of the transcript rows on screen, in order.
    QStringList transcriptTexts() const;
    // What the row of the reply still streaming shows.
    QString liveRowText() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static bool isSendKey(const QKeyEvent* key);
    QWidget* buildHeader();
    QWidget* buildTranscript();
    QWidget* buildFooter();
    void refreshContent();
    void refreshHeader();
    void refreshTranscript();
    void refreshLive();
    void refreshFooter();
    void scrollToBottom(bool animated);

    AppModel& model_;
    AICoordinator& ai_;

    ElidedLabel* providerLabel_ = nullptr;
    QPushButton* clear_ = nullptr;
    QLabel* onDeviceHint_ = nullptr;
    QLabel* secretStore_ = nullptr;
    QStackedLayout* stack_ = nullptr;
    AIInlineConfigCard* setupCard_ = nullptr;
    AIPrivacyCard* privacyCard_ = nullptr;
    QWidget* setupPage_ = nullptr;
    QWidget* privacyPage_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* examples_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    std::vector<QUuid> rowIDs_;
    std::vector<QWidget*> rows_;
    QWidget* liveRow_ = nullptr;
    QWidget* liveText_ = nullptr;
    QWidget* runningRow_ = nullptr;
    QLabel* runningText_ = nullptr;
    QLabel* stats_ = nullptr;
    QWidget* footer_ = nullptr;
    QPlainTextEdit* prompt_ = nullptr;
    QPushButton* send_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QElapsedTimer lastLiveScroll_;
    bool syncingPrompt_ = false;
};

} // namespace norv
