/*
 * Runs assistant turns on worker threads and brings their results back to the GUI thread, which
 * owns the transcript, the providers and the run state. submit checks the active provider, copies
 * what the run needs and starts a thread; that thread reaches the coordinator only through the
 * mailbox, whose queued calls show live text, close rounds and at last apply the outcome. Calls
 * from a run carry its id and change nothing visible once currentRunID_ differs, which lets cancel
 * return without waiting. Provider edits go to the settings and the keychain, and conversation
 * file work goes to one separate thread in order.
 */
#include "model/ai_coordinator.h"

#include <QByteArray>
#include <QMetaObject>
#include <QtDebug>

#include <charconv>
#include <condition_variable>
#include <deque>
#include <utility>

#include "assistant/engine/chat_client.h"
#include "assistant/engine/client_factory.h"
#include "assistant/engine/conversation_store.h"
#include "assistant/engine/http_transport.h"
#include "assistant/engine/on_device_session.h"
#include "assistant/engine/session.h"
#include "document/svg_parser.h"
#include "model/app_model.h"
#include "model/keychain.h"
#include "model/user_defaults.h"

namespace norv {

namespace {

constexpr AISessionLimits kLimits{6, 60000};

// QChar::isSpace is true for these characters as well, so trimmedBlanks needs this test to tell a
// line break from a blank.
bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028 || u == 0x2029;
}

std::string decimal(std::int64_t value)
{
    // The longest value, the smallest 64-bit integer, takes a sign and 19 digits, so 24 characters
    // suffice and the error code needs no check.
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

std::optional<QString> toQString(const std::optional<std::string>& text)
{
    return text ? std::optional<QString>(QString::fromStdString(*text)) : std::nullopt;
}

std::optional<std::string> toStd(const std::optional<QString>& text)
{
    return text ? std::optional<std::string>(text->toStdString()) : std::nullopt;
}

// Each call draws a new random id. A caller must keep the one value it got and take the id from
// that, as autoSelectFoundationModelsIfAvailable does.
AIProvider onDeviceProvider()
{
    return AIProvider{AIProviderID::random(), AITexts::kOnDeviceName.toStdString(), AIProviderKind::foundationModels, "",
                      AITexts::kOnDeviceName.toStdString(), AITexts::kOnDeviceAccount.toStdString()};
}

} // namespace

// Trimming stops at the first line break from either end: two blanks, then a, then a newline keep
// the newline. Text of blanks alone gives an empty string, as start runs up to end.
QString trimmedBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start].isSpace() && !isLineBreak(text[start]))
        ++start;
    while (end > start && text[end - 1].isSpace() && !isLineBreak(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}


// ---- Transcript entries ----------------------------------------------------------------

AITranscriptEntry AITranscriptEntry::user(const QString& text)
{
    return {QUuid::createUuid(), Role::user, text};
}

AITranscriptEntry AITranscriptEntry::assistant(const QString& text)
{
    return {QUuid::createUuid(), Role::assistant, text};
}

QString AITranscriptEntry::rawValue(Role role)
{
    return role == Role::user ? QStringLiteral("user") : QStringLiteral("assistant");
}

// The inverse of rawValue. An unknown word gives nullopt, so the caller decides what to do with
// it.
std::optional<AITranscriptEntry::Role> AITranscriptEntry::roleFromRaw(const QString& raw)
{
    if (raw == QStringLiteral("user"))
        return Role::user;
    if (raw == QStringLiteral("assistant"))
        return Role::assistant;
    return std::nullopt;
}

// ---- Persistence -----------------------------------------------------------------------

std::vector<AIProvider> AIProviderPersistence::loadProviders(UserDefaults& defaults)
{
    // Bytes come first because that is the form save writes. Bytes that do not decode fall through
    // to the text form, and if neither decodes the list is empty.
    if (const auto bytes = defaults.data(kProvidersKey)) {
        if (auto list = decodeProviderList(std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size()))))
            return *list;
    }
    if (const auto text = defaults.string(kProvidersKey)) {
        if (auto list = decodeProviderList(text->toStdString()))
            return *list;
    }
    return {};
}

std::optional<AIProviderID> AIProviderPersistence::loadActiveID(UserDefaults& defaults)
{
    const auto text = defaults.string(kActiveIDKey);
    return text ? AIProviderID::parse(text->toStdString()) : std::nullopt;
}

// The active id is stored or removed even when the list could not be encoded, so the two can
// disagree afterwards; load settles that by falling back to the first provider when the id names
// none.
void AIProviderPersistence::save(UserDefaults& defaults, const std::vector<AIProvider>& providers,
                                 const std::optional<AIProviderID>& activeID)
{
    try {
        const std::string json = encodeProviderList(providers);
        defaults.set(kProvidersKey, QByteArray(json.data(), static_cast<qsizetype>(json.size())));
    } catch (const std::exception&) {
        // Unwritable list: the stored one stays.
    }
    if (activeID)
        defaults.set(kActiveIDKey, QString::fromStdString(activeID->string()));
    else
        defaults.remove(kActiveIDKey);
}

std::optional<QString> endpointProblem(AIProviderKind kind, const QString& endpoint)
{
    if (providerKindIsLocal(kind))
        return std::nullopt;
    // Trimmed first, so a blank typed before the scheme does not hide it from the test below.
    const std::string url = trimmedBlanks(endpoint).toStdString();
    if (url.size() < 7 || QString::fromStdString(url.substr(0, 7)).toLower() != QStringLiteral("http://"))
        return std::nullopt;
    if (isLoopbackURL(url))
        return std::nullopt;
    return QStringLiteral("Plain http:// endpoints are refused: the API key and your document would travel "
                          "unencrypted. Use https://, or http:// only to this computer (localhost, 127.0.0.1).");
}

QString statisticsLine(const AISessionStats& stats)
{
    return QString::fromStdString("rounds " + decimal(stats.rounds) + " \u00B7 tool calls " + decimal(stats.toolCalls) +
                                  " \u00B7 tokens " + decimal(stats.totalTokens()));
}

// ---- Threads ---------------------------------------------------------------------------

// Where worker threads post GUI-thread work. Closed before the coordinator goes, so no post
// can race its destruction; posts still queued then are dropped with the object.
struct AICoordinator::Mailbox {
    std::mutex mutex;
    AICoordinator* target = nullptr;

    // The lock is held from the test of target until the call is queued, so close cannot return
    // between the two. The work itself runs later from the GUI thread's event loop, outside this
    // lock, and is dropped silently once the mailbox is closed.
    void post(std::function<void(AICoordinator&)> work)
    {
        std::lock_guard lock(mutex);
        if (!target)
            return;
        AICoordinator* self = target;
        QMetaObject::invokeMethod(self, [self, work = std::move(work)] { work(*self); }, Qt::QueuedConnection);
    }
    // When this returns, no post is still using the old target, and later ones find nullptr. Call
    // it while the coordinator is still whole.
    void close()
    {
        std::lock_guard lock(mutex);
        target = nullptr;
    }
};

// A streaming reply between the run's thread and the GUI thread. The run's thread gathers the
// whole round's text and the pieces not yet handed over (only their tail: the GUI thread keeps
// no more); at most one hand-over waits in the GUI thread's queue however fast pieces arrive,
// so a reply of tens of megabytes costs that thread a few small appends.
struct AICoordinator::LivePieces {
    QString round; // the run's thread's own

    // Guards pending and handOverQueued, the two fields both threads touch; round needs no lock
    // because the GUI thread does not read it.
    std::mutex mutex;
    QString pending;
    bool handOverQueued = false;

    // Adds a piece (on the run's thread); true when the caller must queue a hand-over.
    bool add(const QString& piece)
    {
        round.append(piece);
        std::lock_guard lock(mutex);
        pending.append(piece);
        // Cutting only beyond twice the limit means a long reply is not shifted for each small
        // piece: after a cut, about a whole tail's length must arrive before the next one.
        if (pending.size() > 2 * kLiveTextTailChars)
            keepTail(pending);
        // exchange returns the old flag, so the first piece since the last take gives true and
        // those after it give false. That is what keeps one hand-over in the queue at a time.
        return !std::exchange(handOverQueued, true);
    }
    // Everything handed over since the last take (on the GUI thread), or nothing while the
    // run's thread holds the lock: a thread that was put aside holding it must not hold the
    // window too. The hand-over stays queued until a take succeeds.
    std::optional<QString> tryTake()
    {
        std::unique_lock lock(mutex, std::try_to_lock);
        if (!lock.owns_lock())
            return std::nullopt;
        // The flag is cleared and the text taken under the same lock. A piece added right after
        // therefore finds the flag false and queues a new hand-over, so no text is left waiting
        // for one.
        handOverQueued = false;
        return std::exchange(pending, QString());
    }
    // The round's whole text, trimmed in place, and a fresh start for the next round.
    QString endRound() { return std::exchange(round, QString()).trimmed(); }

    // Drops all but the last kLiveTextTailChars characters, never half a surrogate pair.
    static void keepTail(QString& text)
    {
        if (text.size() <= kLiveTextTailChars)
            return;
        qsizetype from = text.size() - kLiveTextTailChars;
        // Were the limit 4 and the text 10 units long, from would be 6. If unit 6 is a low
        // surrogate, its partner at 5 is being cut, so from moves to 7 and 3 units remain.
        if (text.at(from).isLowSurrogate())
            ++from;
        text.remove(0, from);
    }
};

// Destroying one requests a stop and joins its thread, which blocks until the run returns. id ties
// the thread to the calls it posts, and finished is set on the GUI thread in finishRun.
struct AICoordinator::RunThread {
    std::uint64_t id = 0;
    std::jthread thread;
    bool finished = false; // its last work is posted: joining cannot wait long
};

// One background thread for the conversation file: its operations must not overlap, and
// run in the order they were asked for. Started on first use; drained and joined at the end.
class AICoordinator::StoreWorker {
public:
    ~StoreWorker()
    {
        {
            std::lock_guard lock(mutex_);
            // Set under the mutex so that the loop cannot miss it between testing its condition
            // and going to sleep. The loop takes no stop token, so this flag is what ends it.
            closing_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

    void enqueue(std::function<void()> job)
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        // Started while the mutex is held: the new thread waits for it in loop and then finds the
        // job already queued.
        if (!thread_.joinable())
            thread_ = std::jthread([this] { loop(); });
        // The worker and waitIdle wait on the same condition variable, so all are woken; waking
        // just one could reach the wrong waiter.
        changed_.notify_all();
    }

    // Returns at once when nothing was ever queued. It must not be called from within a job, where
    // busy_ stays true and the wait would never end. Work a job posted to the GUI thread may still
    // be pending on return.
    void waitIdle()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return jobs_.empty() && !busy_; });
    }

private:
    void loop()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return !jobs_.empty() || closing_; });
            if (jobs_.empty())
                return; // closing, and every job done: writes are never lost
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            // Set before the lock is released: with the last job taken the queue is already empty,
            // and without this flag waitIdle would return in the middle of that job.
            busy_ = true;
            // The job runs unlocked, so the GUI thread can queue more without waiting for the
            // file. A job must not throw, since an exception leaving the thread's function ends
            // the process.
            lock.unlock();
            job();
            lock.lock();
            busy_ = false;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    bool closing_ = false;
    std::jthread thread_;
};

// ---- Start and end ---------------------------------------------------------------------

AICoordinator::AICoordinator(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)), mailbox_(std::make_shared<Mailbox>()),
      store_(std::make_unique<StoreWorker>())
{
    // Services not passed in get the system's own, so the rest of the class can use these three
    // pointers without testing them.
    if (!services_.defaults)
        services_.defaults = &UserDefaults::standard();
    if (!services_.keychain)
        services_.keychain = &Keychain::standard();
    if (!services_.onDeviceModel)
        services_.onDeviceModel = systemOnDeviceModel();
    // Set before the first job is queued below, otherwise the load's result could be dropped for
    // lack of a target.
    mailbox_->target = this;
    liveTextTimer_.setSingleShot(true);
    connect(&liveTextTimer_, &QTimer::timeout, this, &AICoordinator::publishLiveAssistantText);
    load();
    privacyAcknowledged_ = services_.defaults->boolean(AIProviderPersistence::kPrivacyKey).value_or(false);
    refreshIsConfigured();

    // An empty folder means the conversation is not kept on disk; clearConversation and apply make
    // the same test before queuing file work.
    const std::string folder = conversationFolder();
    if (folder.empty())
        return;
    // Reading the file happens off the GUI thread. The job holds the mailbox rather than this, so
    // its result is dropped if the coordinator is already closing.
    store_->enqueue([folder, mailbox = mailbox_] {
        const std::vector<PersistedMessage> stored = ConversationStore::load(folder);
        if (stored.empty())
            return;
        std::vector<AITranscriptEntry> entries;
        entries.reserve(stored.size());
        for (const PersistedMessage& message : stored) {
            const QString text = QString::fromStdString(message.text);
            entries.push_back(message.role == PersistedMessage::Role::user ? AITranscriptEntry::user(text)
                                                                           : AITranscriptEntry::assistant(text));
        }
        mailbox->post([entries = std::move(entries)](AICoordinator& self) {
            self.transcript_ = entries;
            emit self.transcriptChanged();
        });
    });
}

AICoordinator::~AICoordinator()
{
    // Comes first, so that runs and store jobs ending below can no longer queue work on an object
    // being destroyed.
    mailbox_->close();
    // All runs are asked to stop before any is joined, so they wind down side by side and the wait
    // is not the sum of their endings.
    for (auto& run : runs_)
        run->thread.request_stop();
    runs_.clear(); // joins
    store_.reset(); // finishes pending writes, then joins
}

std::string AICoordinator::conversationFolder() const
{
    return services_.supportFolder.toStdString();
}

// The stored id is kept only if a loaded provider has it; otherwise the first provider becomes
// active. The id ends up empty only when there are no providers.
void AICoordinator::load()
{
    providers_ = AIProviderPersistence::loadProviders(*services_.defaults);
    const auto stored = AIProviderPersistence::loadActiveID(*services_.defaults);
    activeProviderID_.reset();
    if (stored) {
        for (const AIProvider& p : providers_)
            if (p.id == *stored)
                activeProviderID_ = *stored;
    }
    if (!activeProviderID_ && !providers_.empty())
        activeProviderID_ = providers_.front().id;
}

// ---- Providers -------------------------------------------------------------------------

std::optional<AIProvider> AICoordinator::activeProvider() const
{
    // Returns a copy, so later edits of the list do not reach the caller. An id that names no
    // provider falls back to the first one, the same rule load follows.
    if (activeProviderID_) {
        for (const AIProvider& p : providers_)
            if (p.id == *activeProviderID_)
                return p;
    }
    if (providers_.empty())
        return std::nullopt;
    return providers_.front();
}

// Changes memory only. The methods here that call it follow with persist, which writes the id
// together with the list.
void AICoordinator::setActiveProviderID(const std::optional<AIProviderID>& id)
{
    activeProviderID_ = id;
    emit activeProviderIDChanged();
    refreshIsConfigured();
}

// Judges by the model name alone, so it does not touch the secret store; verifyKeychain applies
// the stricter test that also wants a key.
void AICoordinator::refreshIsConfigured()
{
    const auto active = activeProvider();
    isConfigured_ = active && !trimmedBlanks(QString::fromStdString(active->model)).isEmpty();
    emit isConfiguredChanged();
}

void AICoordinator::setSecretStoreProblem(const std::optional<QString>& problem)
{
    if (secretStoreProblem_ == problem)
        return;
    secretStoreProblem_ = problem;
    emit secretStoreProblemChanged();
}

void AICoordinator::verifyKeychain()
{
    // Done before the active provider is read, because a successful auto-selection creates the
    // very provider the rest of this method looks at.
    if (providers_.empty())
        autoSelectFoundationModelsIfAvailable();
    const auto active = activeProvider();
    // The store is asked only when a key is needed: the on-device model needs none.
    if (!active || providerKindIsLocal(active->kind)) {
        if (providers_.empty() || (active && providerKindIsLocal(active->kind)))
            setSecretStoreProblem(std::nullopt);
        return;
    }
    const auto reason = services_.keychain->unavailableReason();
    setSecretStoreProblem(reason ? std::optional<QString>(QStringLiteral("No secret store is available (") + *reason +
                                                          QStringLiteral("). API keys are kept only in the desktop's "
                                                                         "secret store, never in plain text: start your "
                                                                         "desktop's keyring and open this window again."))
                                 : std::nullopt);
    const QString key = apiKey(*active);
    // Both are needed: a provider with a key but a blank model name is not usable, nor is one with
    // a model and no key.
    const bool usable = !trimmedBlanks(QString::fromStdString(active->model)).isEmpty() && !key.isEmpty();
    if (usable != isConfigured_) {
        isConfigured_ = usable;
        emit isConfiguredChanged();
    }
}

void AICoordinator::autoSelectFoundationModelsIfAvailable()
{
    if (!services_.onDeviceModel->availability().available)
        return;
    const AIProvider provider = onDeviceProvider();
    // Replaces the whole list, so this must be called only when there are no providers, as
    // verifyKeychain ensures.
    providers_ = {provider};
    emit providersChanged();
    setActiveProviderID(provider.id);
    onDeviceFMAutoSelected_ = true;
    emit onDeviceFMAutoSelectedChanged();
    persist();
    refreshIsConfigured();
}

void AICoordinator::persist()
{
    AIProviderPersistence::save(*services_.defaults, providers_, activeProviderID_);
}

void AICoordinator::addProvider(const AIProvider& provider, const QString& apiKey)
{
    providers_.push_back(provider);
    emit providersChanged();
    // Only the first provider, or one added while none is active, becomes active by being added;
    // otherwise the user's choice stays.
    if (!activeProviderID_)
        setActiveProviderID(provider.id);
    if (!apiKey.isEmpty()) {
        try {
            services_.keychain->setString(apiKey, QString::fromStdString(provider.keychainAccount));
        } catch (const KeychainError& error) {
            // The provider is kept without a key; the run refuses until one is stored.
            setSecretStoreProblem(QStringLiteral("The API key could not be stored in the desktop's secret store (") +
                                  error.description() + QStringLiteral("); it was not kept anywhere else."));
        }
    }
    persist();
    refreshIsConfigured();
}

// apiKey has three meanings: nullopt leaves the stored key alone, an empty string deletes it and
// other text replaces it. The key is filed under the account of the new record, not the replaced
// one.
void AICoordinator::updateProvider(const AIProvider& provider, const std::optional<QString>& apiKey)
{
    for (AIProvider& p : providers_) {
        if (p.id == provider.id) {
            p = provider;
            emit providersChanged();
            break;
        }
    }
    const QString account = QString::fromStdString(provider.keychainAccount);
    if (apiKey && !apiKey->isEmpty()) {
        try {
            services_.keychain->setString(*apiKey, account);
        } catch (const KeychainError& error) {
            setSecretStoreProblem(QStringLiteral("The API key could not be stored in the desktop's secret store (") +
                                  error.description() + QStringLiteral("); it was not kept anywhere else."));
        }
    } else if (apiKey) {
        if (!services_.keychain->deleteItem(account))
            qWarning("[Norv] Keychain.delete failed for account %s", qUtf8Printable(account));
    }
    persist();
    refreshIsConfigured();
}

void AICoordinator::deleteProvider(const AIProviderID& id)
{
    for (const AIProvider& p : providers_) {
        if (p.id == id) {
            const QString account = QString::fromStdString(p.keychainAccount);
            // The key goes first because its account name is known only from the entry erased
            // below. A failed deletion is logged and does not keep the provider in the list.
            if (!services_.keychain->deleteItem(account))
                qWarning("[Norv] Keychain.delete failed for account %s", qUtf8Printable(account));
            break;
        }
    }
    const auto before = providers_.size();
    std::erase_if(providers_, [&](const AIProvider& p) { return p.id == id; });
    if (providers_.size() != before)
        emit providersChanged();
    // Must follow the erase, so that front is a remaining provider. With A and B listed and A
    // active, deleting A makes B active; deleting B then leaves no active id.
    if (activeProviderID_ == id)
        setActiveProviderID(providers_.empty() ? std::nullopt : std::optional<AIProviderID>(providers_.front().id));
    persist();
    refreshIsConfigured();
}

// A missing key and an empty one both come back as an empty string, which submit and hasStoredKey
// treat as no key.
QString AICoordinator::apiKey(const AIProvider& provider)
{
    return services_.keychain->getString(QString::fromStdString(provider.keychainAccount)).value_or(QString());
}

bool AICoordinator::hasStoredKey(const AIProvider& provider)
{
    return !apiKey(provider).isEmpty();
}

void AICoordinator::acknowledgePrivacy()
{
    setPrivacyAcknowledged(true);
}

void AICoordinator::setPrivacyAcknowledged(bool value)
{
    privacyAcknowledged_ = value;
    services_.defaults->set(AIProviderPersistence::kPrivacyKey, value);
    emit privacyAcknowledgedChanged();
}

void AICoordinator::clearConversation()
{
    transcript_.clear();
    emit transcriptChanged();
    const std::string folder = conversationFolder();
    // Queued behind the appends already asked for, so an earlier turn still waiting to be written
    // cannot reappear after the clear.
    if (!folder.empty())
        store_->enqueue([folder] { ConversationStore::clear(folder); });
}

// Blocks the calling thread until the file work is done. What the jobs posted to the GUI thread
// still needs its event loop to run.
void AICoordinator::waitForStoreIdle()
{
    store_->waitIdle();
}

// ---- Run state -------------------------------------------------------------------------

void AICoordinator::setPrompt(const QString& prompt)
{
    if (prompt_ == prompt)
        return;
    prompt_ = prompt;
    emit promptChanged();
}

void AICoordinator::appendEntry(AITranscriptEntry entry)
{
    transcript_.push_back(std::move(entry));
    emit transcriptChanged();
}

void AICoordinator::setLiveAssistantText(const QString& text)
{
    if (liveAssistantText_ == text)
        return;
    liveAssistantText_ = text;
    // Replacing the text is published at once, past the interval that holds back appended pieces,
    // so a reset is seen without delay.
    publishLiveAssistantText();
}

void AICoordinator::appendLiveAssistantText(const QString& text)
{
    if (text.isEmpty())
        return;
    liveAssistantText_.append(text);
    LivePieces::keepTail(liveAssistantText_);
    // The first piece after a quiet spell shows at once; the rest wait for the timer.
    if (liveTextTimer_.isActive())
        return;
    // Before the first publish the clock is invalid and counts as a full interval, so that piece
    // shows at once. With an interval of 100 ms and a publish 30 ms ago, the timer would be set to
    // 70 ms and carry every piece arriving meanwhile.
    const qint64 since = lastLivePublish_.isValid() ? lastLivePublish_.elapsed() : kLiveTextIntervalMs;
    if (since >= kLiveTextIntervalMs)
        publishLiveAssistantText();
    else
        liveTextTimer_.start(static_cast<int>(kLiveTextIntervalMs - since));
}

void AICoordinator::publishLiveAssistantText()
{
    // This signal covers whatever the timer was waiting to announce; left running, it would send a
    // second one for the same text.
    liveTextTimer_.stop();
    lastLivePublish_.start();
    emit liveAssistantTextChanged();
}

void AICoordinator::setLiveToolStatus(const std::optional<QString>& status)
{
    if (liveToolStatus_ == status)
        return;
    liveToolStatus_ = status;
    emit liveToolStatusChanged();
}

void AICoordinator::setRunning(bool running)
{
    if (isRunning_ == running)
        return;
    isRunning_ = running;
    emit isRunningChanged();
}

// ---- Submit, run, cancel ---------------------------------------------------------------

void AICoordinator::submit()
{
    const QString text = prompt_.trimmed();
    // Each refusal from here on returns before the prompt is cleared, so the typed text stays in
    // place for another try.
    if (text.isEmpty() || isRunning_ || !app)
        return;
    const auto provider = activeProvider();
    if (!provider) {
        appendEntry(AITranscriptEntry::assistant(AITexts::kNoProvider));
        return;
    }
    const bool local = providerKindIsLocal(provider->kind);
    const QString key = local ? QString() : apiKey(*provider);
    if (!local && key.isEmpty()) {
        appendEntry(AITranscriptEntry::assistant(AITexts::kNoKey));
        return;
    }
    // A provider stored before endpoints were checked: never send its key in clear.
    if (const auto problem = endpointProblem(provider->kind, QString::fromStdString(provider->endpoint))) {
        appendEntry(AITranscriptEntry::assistant(AITexts::kErrorPrefix + *problem));
        return;
    }

    // The prior context: everything before this prompt's own entry (shared texts, converted
    // on the run's thread: a long reply would cost the GUI thread its length).
    std::vector<AITranscriptEntry> priorEntries = transcript_;
    // Comes after the copy above: the run gets this prompt separately as promptText, and an entry
    // in the prior context too would send it twice.
    appendEntry(AITranscriptEntry::user(text));
    setPrompt(QString());
    setLiveAssistantText(QString());
    setRunning(true);
    setLiveToolStatus(std::nullopt);
    // Ids are not reused, so a call still queued from an earlier run cannot be taken for one of
    // this run.
    const std::uint64_t runID = nextRunID_++;
    currentRunID_ = runID;

    // The snapshot, taken once, as values: later edits do not reach the run.
    const std::optional<QString> originalSVG = app->loadedSVG();
    // Copied into plain strings on the GUI thread, because the model's entries belong to it and
    // may change while the run reads its palette.
    std::vector<AIPaletteEntry> palette;
    for (const PaletteEntry& entry : app->entries())
        palette.push_back({entry.source.toStdString(), toStd(entry.target), toStd(entry.tokenName), entry.count});
    const bool batchMode = app->batchMode();

    // Joins threads that have already posted their end, so finished runs do not pile up from one
    // submit to the next.
    reapRuns();
    auto run = std::make_unique<RunThread>();
    run->id = runID;
    // Everything is captured by value and this is not among it; the thread must reach the
    // coordinator through the mailbox alone.
    run->thread = std::jthread([mailbox = mailbox_, runID, provider = *provider, key = key.toStdString(),
                                originalSVG, palette = std::move(palette), batchMode,
                                promptText = text, priorEntries = std::move(priorEntries),
                                onDevice = services_.onDeviceModel](std::stop_token stop) {
        // Declared outside the block so that it outlives it: the session, the document and the
        // prior messages are freed on this thread before the final call is posted.
        AISessionOutcome outcome;
        {
            std::vector<AIMessage> prior;
            prior.reserve(priorEntries.size());
            for (const AITranscriptEntry& entry : priorEntries)
                prior.push_back({entry.role == AITranscriptEntry::Role::user ? AIRole::user : AIRole::assistant,
                                 entry.text.toStdString()});
            // Converted here: a large text costs the GUI thread nothing.
            const std::optional<std::string> svg = toStd(originalSVG);
            std::optional<SVGDocument> document;
            if (svg) {
                try {
                    document = SVGParser().parse(*svg);
                } catch (const std::exception&) {
                    // The run goes on without a document.
                }
            }
            // Posted calls share ownership of the pieces, so a hand-over still queued when the run
            // ends finds them alive.
            auto onProgress = [mailbox, runID, live = std::make_shared<LivePieces>()](const AISessionProgress& event) {
                // Text is gathered here; every other event follows the hand-over queued before it.
                if (const auto* delta = std::get_if<AISessionProgressEvents::ContentDelta>(&event)) {
                    // Posts only when add asks for it; pieces that arrive while a hand-over waits
                    // are picked up by that one.
                    if (live->add(QString::fromUtf8(delta->text)))
                        mailbox->post([runID, live](AICoordinator& self) { self.takeLivePieces(runID, live); });
                } else if (std::holds_alternative<AISessionProgressEvents::RoundFinished>(event)) {
                    // Takes the whole round from the run's own buffer, since the live text on the
                    // GUI thread may have lost its beginning.
                    mailbox->post([runID, reply = live->endRound()](AICoordinator& self) mutable {
                        self.finishRound(runID, std::move(reply));
                    });
                } else {
                    mailbox->post([runID, event](AICoordinator& self) { self.handleProgress(runID, event); });
                }
            };
            const std::string prompt = promptText.toStdString();
            if (providerKindIsLocal(provider.kind)) {
                FoundationModelsSession session(onDevice, std::move(document), palette, batchMode, kLimits);
                outcome = session.run(prompt, prior, onProgress, stop);
            } else {
                auto client = AIClientFactory::make(provider, key, std::make_shared<CurlHTTPTransport>());
                AISession session(std::move(client), std::move(document), palette, batchMode, kLimits);
                outcome = session.run(prompt, prior, onProgress, stop);
            }
        }
        // Converted on this thread for the same reason as the input: a large drawing should not
        // hold up the GUI thread.
        std::optional<QString> finalSVG = toQString(outcome.finalSVG);
        mailbox->post([runID, outcome = std::move(outcome), finalSVG = std::move(finalSVG), originalSVG,
                       promptText](AICoordinator& self) { self.finishRun(runID, outcome, finalSVG, originalSVG, promptText); });
    });
    // The thread may already be done by now, but its calls are queued to this same GUI thread and
    // run only after submit returns, so finishRun does find the entry.
    runs_.push_back(std::move(run));
}

void AICoordinator::reapRuns()
{
    // Erasing destroys the thread object and so joins it. Runs not marked finished are left alone,
    // as joining them could freeze the window for as long as they work.
    std::erase_if(runs_, [](const std::unique_ptr<RunThread>& run) { return run->finished; });
}

// Asks for a stop and does not wait. The run stays in runs_ until its final call marks it
// finished, and clearing currentRunID_ makes what it still posts go unheeded. Replies already in
// the transcript stay there.
void AICoordinator::cancel()
{
    if (currentRunID_) {
        for (auto& run : runs_)
            if (run->id == *currentRunID_)
                run->thread.request_stop();
    }
    currentRunID_.reset();
    setRunning(false);
    setLiveAssistantText(QString());
    setLiveToolStatus(std::nullopt);
}

void AICoordinator::takeLivePieces(std::uint64_t runID, const std::shared_ptr<LivePieces>& pieces)
{
    const std::optional<QString> text = pieces->tryTake();
    if (!text) {
        // The run's thread held the lock, so the take is tried again a millisecond later. The
        // queued flag is still set, so no second hand-over starts meanwhile, and the timer is
        // bound to this and goes with it.
        QTimer::singleShot(1, this, [this, runID, pieces] { takeLivePieces(runID, pieces); });
        return;
    }
    // Tested after the take, so a cancelled run's text is removed from its buffer and discarded.
    if (currentRunID_ == runID)
        appendLiveAssistantText(*text);
}

void AICoordinator::finishRound(std::uint64_t runID, QString reply)
{
    if (currentRunID_ != runID)
        return;
    // A round that produced only tool calls has no text once trimmed and adds no entry. The full
    // reply enters the transcript before the live copy is cleared.
    if (!reply.isEmpty())
        appendEntry(AITranscriptEntry::assistant(reply));
    setLiveAssistantText(QString());
}

void AICoordinator::handleProgress(std::uint64_t runID, const AISessionProgress& event)
{
    // A cancelled or superseded run's events never reach the live text or the transcript.
    if (currentRunID_ != runID)
        return;
    // Content arrives through takeLivePieces, the end of a round through finishRound.
    if (const auto* start = std::get_if<AISessionProgressEvents::ToolCallStart>(&event)) {
        setLiveToolStatus(QStringLiteral("calling ") + QString::fromUtf8(toolWireName(start->name)) + QStringLiteral("\u2026"));
    } else if (std::holds_alternative<AISessionProgressEvents::Dispatched>(event)) {
        setLiveToolStatus(std::nullopt);
    }
}

void AICoordinator::finishRun(std::uint64_t runID, const AISessionOutcome& outcome,
                              const std::optional<QString>& finalSVG, const std::optional<QString>& originalSVG,
                              const QString& userPrompt)
{
    // The thread has posted its last work but may still be ending (freeing what it held, on a
    // busy machine waiting for a core): it is joined with the next run's start, not now.
    for (auto& run : runs_)
        if (run->id == runID)
            run->finished = true;
    if (currentRunID_ != runID)
        return; // cancelled or superseded: nothing applied, recorded or reset
    apply(outcome, finalSVG, originalSVG, userPrompt);
    setLiveAssistantText(QString());
    setLiveToolStatus(std::nullopt);
    // Cleared before setRunning sends its signal: a directly connected slot may submit again at
    // once, and a reset after that would wipe the new run's id.
    currentRunID_.reset();
    setRunning(false);
}

// Reached only for the current run, so a cancelled turn is not written to the conversation file,
// not even its prompt.
void AICoordinator::apply(const AISessionOutcome& outcome, const std::optional<QString>& finalSVG,
                          const std::optional<QString>& originalSVG, const QString& userPrompt)
{
    if (!app)
        return;
    lastStats_ = outcome.stats;
    emit lastStatsChanged();
    app->applyAITurn(outcome.paletteMutations, finalSVG, originalSVG);

    std::vector<PersistedMessage> record;
    // Goes into the record alone: submit has already put the prompt in the transcript, while
    // replies below are added to both.
    record.emplace_back(PersistedMessage::Role::user, userPrompt.toStdString());
    for (const std::string& narrative : outcome.narratives) {
        appendEntry(AITranscriptEntry::assistant(QString::fromStdString(narrative)));
        record.emplace_back(PersistedMessage::Role::assistant, narrative);
    }
    if (outcome.lastError) {
        // One line: a body's trailing line break is no part of the message.
        const QString line = AITexts::kErrorPrefix + QString::fromStdString(*outcome.lastError).trimmed();
        appendEntry(AITranscriptEntry::assistant(line));
        record.emplace_back(PersistedMessage::Role::assistant, line.toStdString());
    }
    // Holds only when all four are absent, so a turn that merely failed shows its error and not
    // this message as well.
    if (!outcome.finalSVG && outcome.paletteMutations.empty() && outcome.narratives.empty() && !outcome.lastError) {
        appendEntry(AITranscriptEntry::assistant(AITexts::kNoChanges));
        record.emplace_back(PersistedMessage::Role::assistant, AITexts::kNoChanges.toStdString());
    }
    const std::string folder = conversationFolder();
    // The turn is stored as one append of prompt and replies together, so jobs queued by other
    // turns cannot come between them.
    if (!folder.empty())
        store_->enqueue([folder, record = std::move(record)] { ConversationStore::append(folder, record); });
}

} // namespace norv
