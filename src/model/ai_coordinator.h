#pragma once
// The assistant controller that AppModel owns as ai(): the configured providers and the
// active one (stored in the preferences, their API keys only in the desktop's Secret
// Service), the data-notice flag, the prompt, the transcript and the live state of a run.
//
// One run at a time runs on a worker thread the coordinator owns; its progress and outcome
// are posted back to the GUI thread. Every event carries its run's id: after cancel() or
// when a newer run started, a late event or outcome is dropped.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "assistant/engine/dispatcher.h"
#include "assistant/engine/messages.h"
#include "assistant/engine/providers.h"

namespace norv {

class AppModel;
class KeychainStore;
class OnDeviceLanguageModel;
class UserDefaults;

// One row of the assistant transcript.
struct AITranscriptEntry {
    enum class Role { user, assistant };

    QUuid id;
    Role role = Role::assistant;
    QString text;

    // A row with a fresh id.
    static AITranscriptEntry user(const QString& text);
    static AITranscriptEntry assistant(const QString& text);
    // "user" or "assistant".
    static QString rawValue(Role role);
    // The role with exactly that raw text, else none.
    static std::optional<Role> roleFromRaw(const QString& raw);

    bool operator==(const AITranscriptEntry&) const = default;
};

// The provider list and the active id in the preferences.
namespace AIProviderPersistence {
inline const QString kProvidersKey = QStringLiteral("norv.aiProviders");
inline const QString kActiveIDKey = QStringLiteral("norv.aiActiveProviderID");
inline const QString kPrivacyKey = QStringLiteral("norv.aiPrivacyAcknowledged");
// The stored list (bytes, or a string of the same JSON); empty when missing or unreadable.
std::vector<AIProvider> loadProviders(UserDefaults& defaults);
// The stored active id; none when missing or not a UUID.
std::optional<AIProviderID> loadActiveID(UserDefaults& defaults);
// Writes the list as compact JSON bytes and the active id (removed when none).
void save(UserDefaults& defaults, const std::vector<AIProvider>& providers, const std::optional<AIProviderID>& activeID);
} // namespace AIProviderPersistence

// Why a provider's endpoint must not be used: a plain http:// address of another computer
// would carry the API key unencrypted. None for https, for loopback and for the on-device kind.
std::optional<QString> endpointProblem(AIProviderKind kind, const QString& endpoint);

// "rounds 2 · tool calls 3 · tokens 1500".
QString statisticsLine(const AISessionStats& stats);

// The fixed texts the coordinator writes into the transcript.
namespace AITexts {
inline const QString kNoProvider = QStringLiteral("No AI provider configured. Open Settings \u2192 AI to add one.");
inline const QString kNoKey = QStringLiteral("Active provider has no API key set. Open Settings \u2192 AI.");
inline const QString kNoChanges = QStringLiteral("(no changes)");
inline const QString kErrorPrefix = QStringLiteral("\u26A0\uFE0F ");
inline const QString kOnDeviceName = QStringLiteral("Apple Intelligence (on-device)");
inline const QString kOnDeviceAccount = QStringLiteral("ai.foundationmodels.ondevice");
} // namespace AITexts

class AICoordinator : public QObject {
    Q_OBJECT

public:
    // What the coordinator works with; `supportFolder` holds the conversation file ("" for none).
    struct Services {
        UserDefaults* defaults = nullptr;
        KeychainStore* keychain = nullptr;
        QString supportFolder;
        std::shared_ptr<OnDeviceLanguageModel> onDeviceModel; // null: the system's
    };

    // Loads the providers, the active id and the data-notice flag, and starts loading the
    // stored conversation in the background.
    explicit AICoordinator(Services services, QObject* parent = nullptr);
    // Stops every run and store job and waits for them.
    ~AICoordinator() override;

    // Weak link back to the model; a run is refused and an outcome dropped without it.
    QPointer<AppModel> app;

    // ---- Providers -----------------------------------------------------------------------
    const std::vector<AIProvider>& providers() const { return providers_; }
    const std::optional<AIProviderID>& activeProviderID() const { return activeProviderID_; }
    // Publishes the id, then re-evaluates isConfigured.
    void setActiveProviderID(const std::optional<AIProviderID>& id);
    // The provider with the active id, else the first one; none without providers.
    std::optional<AIProvider> activeProvider() const;
    bool isConfigured() const { return isConfigured_; }
    bool privacyAcknowledged() const { return privacyAcknowledged_; }
    bool onDeviceFMAutoSelected() const { return onDeviceFMAutoSelected_; }
    // Why API keys cannot be kept (no Secret Service, a failed write); none while they can.
    const std::optional<QString>& secretStoreProblem() const { return secretStoreProblem_; }

    // Re-checks the active provider against its stored key (and the secret store itself);
    // with no providers, selects the on-device model when the system offers one.
    void verifyKeychain();
    // Saves the list and the active id.
    void persist();
    // Appends the provider (active when none is), stores a non-empty key, saves.
    void addProvider(const AIProvider& provider, const QString& apiKey);
    // Replaces the provider with the same id; a key: non-empty stores it, empty deletes it,
    // none leaves it.
    void updateProvider(const AIProvider& provider, const std::optional<QString>& apiKey);
    // Removes the provider and its stored key; the first remaining one becomes active.
    void deleteProvider(const AIProviderID& id);
    // The stored key, or "" when there is none. Only for a request; never shown.
    QString apiKey(const AIProvider& provider);
    // True when a non-empty key is stored for the provider (the settings form's hint).
    bool hasStoredKey(const AIProvider& provider);
    void acknowledgePrivacy();
    void setPrivacyAcknowledged(bool value);
    // Empties the transcript at once and the conversation file in the background.
    void clearConversation();

    // ---- Run -----------------------------------------------------------------------------
    const QString& prompt() const { return prompt_; }
    void setPrompt(const QString& prompt);
    bool isRunning() const { return isRunning_; }
    const std::vector<AITranscriptEntry>& transcript() const { return transcript_; }
    const std::optional<AISessionStats>& lastStats() const { return lastStats_; }
    // The reply streaming in: its last kLiveTextTailChars characters (all of it while shorter).
    // The whole reply is gathered on the run's thread and becomes its transcript entry.
    const QString& liveAssistantText() const { return liveAssistantText_; }
    static constexpr qsizetype kLiveTextTailChars = 32 * 1024;
    // A streaming reply's pieces are published (liveAssistantTextChanged) at most once per
    // this many milliseconds: a long reply arrives in thousands of pieces and every
    // publication costs the view a layout.
    static constexpr int kLiveTextIntervalMs = 150;
    const std::optional<QString>& liveToolStatus() const { return liveToolStatus_; }

    // Starts a run for the trimmed prompt, or refuses with a transcript entry; returns at once.
    void submit();
    // Stops the current run; its late events and outcome are dropped.
    void cancel();
    // Waits until background conversation-file work queued so far is done (tests, shutdown).
    void waitForStoreIdle();

signals:
    void providersChanged();
    void activeProviderIDChanged();
    void isConfiguredChanged();
    void privacyAcknowledgedChanged();
    void onDeviceFMAutoSelectedChanged();
    void secretStoreProblemChanged();
    void promptChanged();
    void isRunningChanged();
    void transcriptChanged();
    void lastStatsChanged();
    void liveAssistantTextChanged();
    void liveToolStatusChanged();

private:
    struct Mailbox;
    struct LivePieces;
    struct RunThread;
    class StoreWorker;

    void load();
    void refreshIsConfigured();
    void autoSelectFoundationModelsIfAvailable();
    void setSecretStoreProblem(const std::optional<QString>& problem);
    void appendEntry(AITranscriptEntry entry);
    // Replaces the live text and publishes it at once.
    void setLiveAssistantText(const QString& text);
    // Appends streamed text, keeping the tail; publication is coalesced (kLiveTextIntervalMs).
    void appendLiveAssistantText(const QString& text);
    // Takes the text the run's thread has gathered since the last hand-over (later, when the
    // run's thread holds it just then).
    void takeLivePieces(std::uint64_t runID, const std::shared_ptr<LivePieces>& pieces);
    // Ends a round: its whole reply (trimmed on the run's thread) becomes a transcript entry.
    void finishRound(std::uint64_t runID, QString reply);
    void publishLiveAssistantText();
    void setLiveToolStatus(const std::optional<QString>& status);
    void setRunning(bool running);
    void handleProgress(std::uint64_t runID, const AISessionProgress& event);
    // finalSVG is the outcome's final text, converted on the run's thread.
    void finishRun(std::uint64_t runID, const AISessionOutcome& outcome, const std::optional<QString>& finalSVG,
                   const std::optional<QString>& originalSVG, const QString& userPrompt);
    void apply(const AISessionOutcome& outcome, const std::optional<QString>& finalSVG,
               const std::optional<QString>& originalSVG, const QString& userPrompt);
    // Joins the threads of runs whose outcome has arrived.
    void reapRuns();
    std::string conversationFolder() const;

    Services services_;
    std::vector<AIProvider> providers_;
    std::optional<AIProviderID> activeProviderID_;
    bool isConfigured_ = false;
    bool privacyAcknowledged_ = false;
    QString prompt_;
    bool isRunning_ = false;
    std::vector<AITranscriptEntry> transcript_;
    std::optional<AISessionStats> lastStats_;
    QString liveAssistantText_;
    QTimer liveTextTimer_;
    QElapsedTimer lastLivePublish_;
    std::optional<QString> liveToolStatus_;
    bool onDeviceFMAutoSelected_ = false;
    std::optional<QString> secretStoreProblem_;

    std::optional<std::uint64_t> currentRunID_;
    std::uint64_t nextRunID_ = 1;
    std::shared_ptr<Mailbox> mailbox_;
    std::vector<std::unique_ptr<RunThread>> runs_;
    std::unique_ptr<StoreWorker> store_;
};

// White space other than line breaks removed at both ends.
QString trimmedBlanks(const QString& text);

} // namespace norv
