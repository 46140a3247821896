// A long assistant reply streaming into the assistant window: a chat server on 127.0.0.1
// streams it as an OpenAI-compatible chat completion (server-sent events, one content delta of
// a few dozen bytes to 4 KB each), through the real run (the coordinator, its worker, libcurl)
// into the assistant sheet on screen. A 5 ms timer on the GUI thread measures how long the
// thread was held at most (the largest gap between two ticks, less the interval) from Send
// until the window shows the run's end, the GUI thread's CPU time between those two ticks
// (what the block cost in work, apart from waiting for a core), and how long the run took.
//
//   build/bench/ui_assistant_stream_bench     (QT_QPA_PLATFORM defaults to offscreen; set it
//                                              to xcb to watch it on a display)
//
// With NORV_TRACE_EVENTS=MS set, every event the GUI thread spends more than MS milliseconds
// delivering is written to standard error with its receiver and its CPU time, to find what a
// long block is.
//
// Cases: 32 MB of reply, whose body passes the transport's 32 MiB cap (the run ends there
// with an error); the same, with Cancel clicked 0.3 s after Send (how late the click came is
// printed); 28 MB, which ends normally and becomes a transcript row; then a short
// next prompt after it, whose request carries the long reply as context.
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "loopback_server.h"
#include "model/ai_coordinator.h"
#include "model/app_model.h"
#include "model/keychain.h"
#include "model/user_defaults.h"
#include "ui/assistant/ai_sheet.h"

#include "bench_report.h"
#include "silent_canvas.h"

using namespace norv;
using bench::fixed;
using bench::loadAverage;

namespace {

constexpr int kBeatMs = 5;

// CPU time the calling thread has used, in milliseconds: what a block cost in work, apart
// from the time the thread waited for a core.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

class MemoryKeychain final : public KeychainStore {
public:
    std::optional<QString> getString(const QString& account) override
    {
        return account == account_ ? std::optional<QString>(value_) : std::nullopt;
    }
    void setString(const QString& value, const QString& account) override
    {
        account_ = account;
        value_ = value;
    }
    bool deleteItem(const QString&) override { return true; }

private:
    QString account_;
    QString value_;
};

// Times each outermost event delivery when asked to.
class TracingApplication final : public QApplication {
public:
    TracingApplication(int& argc, char** argv)
        : QApplication(argc, argv), thresholdMs_(qEnvironmentVariableIntValue("NORV_TRACE_EVENTS"))
    {
        clock_.start();
    }

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (thresholdMs_ <= 0 || depth_ > 0)
            return QApplication::notify(receiver, event);
        ++depth_;
        const qint64 start = clock_.elapsed();
        const double cpuStart = threadCpuMs();
        const QEvent::Type type = event->type();
        const QByteArray what = QByteArray(receiver->metaObject()->className()) + " '" +
                                receiver->objectName().toUtf8() + "'";
        const bool result = QApplication::notify(receiver, event);
        --depth_;
        if (const qint64 took = clock_.elapsed() - start; took >= thresholdMs_)
            std::fprintf(stderr, "event %d to %s held %lld ms, %s ms CPU (at %lld ms)\n", static_cast<int>(type),
                         what.constData(), static_cast<long long>(took), fixed(threadCpuMs() - cpuStart, 1).c_str(),
                         static_cast<long long>(start));
        return result;
    }

private:
    int thresholdMs_ = 0;
    int depth_ = 0;
    QElapsedTimer clock_;
};

// One server-sent event carrying a content delta (the text needs no escape but line breaks).
std::string contentEvent(const std::string& text)
{
    std::string event = R"(data: {"id":"c1","object":"chat.completion.chunk","choices":[{"index":0,"delta":{"content":")";
    for (char c : text) {
        if (c == '\n')
            event += "\\n";
        else
            event += c;
    }
    return event + "\"},\"finish_reason\":null}]}\n\n";
}

// A reply of about `bytes` bytes of prose (a few non-ASCII words, a line break now and then)
// as the server's chunks: deltas of 24 bytes to 4 KB, log-uniform like a model's bursts,
// sent in network-sized chunks of about 64 KB.
std::vector<std::string> replyBody(std::size_t bytes)
{
    static const char* const words[] = {"the", "palette", "colour", "stroke", "gradient", "path", "icon", "fill",
                                        "a", "of", "and", "to", "warmer", "accent", "café", "naïve", "—", "✨",
                                        "shape", "outline", "layer", "opacity", "is", "with", "in", "view"};
    std::mt19937 random(34);
    std::uniform_real_distribution<double> logSize(std::log(24.0), std::log(4096.0));
    std::uniform_int_distribution<int> word(0, static_cast<int>(std::size(words)) - 1);
    std::uniform_int_distribution<int> lineEvery(12, 40);
    std::vector<std::string> chunks;
    std::string chunk;
    std::size_t made = 0;
    int untilBreak = lineEvery(random);
    while (made < bytes) {
        const std::size_t size = static_cast<std::size_t>(std::exp(logSize(random)));
        std::string delta;
        while (delta.size() < size) {
            delta += words[word(random)];
            delta += --untilBreak == 0 ? '\n' : ' ';
            if (untilBreak == 0)
                untilBreak = lineEvery(random);
        }
        made += delta.size();
        chunk += contentEvent(delta);
        if (chunk.size() >= 64 * 1024) {
            chunks.push_back(std::move(chunk));
            chunk.clear();
        }
    }
    chunk += R"(data: {"choices":[{"index":0,"delta":{},"finish_reason":"stop"}]})"
             "\n\ndata: [DONE]\n\n";
    chunks.push_back(std::move(chunk));
    return chunks;
}

struct Measure {
    qint64 cancelLateMs = -1; // how late the Cancel click came, when one was asked for
    qint64 longestBlockMs = 0;
    double longestBlockCpuMs = 0; // the GUI thread's CPU time between the two beats around it
    double mostCpuMs = 0;         // the most CPU time the GUI thread spent between two beats
    qint64 longestAtMs = 0;       // when it ended, from Send
    qint64 totalMs = 0;
    std::size_t shownChars = 0;
};

// Sends `prompt` and turns the event loop until the run has ended and the window has
// settled (half a second more), beating every kBeatMs; clicks Cancel `cancelAfterMs` after
// Send when that is positive.
Measure runOnce(QApplication& app, AICoordinator& ai, AISheet& sheet, const QString& prompt, int cancelAfterMs = 0)
{
    Measure measure;
    QElapsedTimer clock;
    QElapsedTimer sinceBeat;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(kBeatMs);
    double cpuAtBeat = threadCpuMs();
    QObject::connect(&beat, &QTimer::timeout, &app, [&] {
        const qint64 gap = sinceBeat.restart() - kBeatMs;
        const double cpuNow = threadCpuMs();
        const double cpu = cpuNow - std::exchange(cpuAtBeat, cpuNow);
        if (gap > 100)
            std::fprintf(stderr, "blocked %lld ms (%s ms CPU) until %lld ms after Send\n", static_cast<long long>(gap),
                         fixed(cpu, 1).c_str(), static_cast<long long>(clock.elapsed()));
        if (gap > measure.longestBlockMs) {
            measure.longestBlockMs = gap;
            measure.longestBlockCpuMs = cpu;
            measure.longestAtMs = clock.elapsed();
        }
        measure.mostCpuMs = std::max(measure.mostCpuMs, cpu);
    });
    QElapsedTimer endedAt;
    QObject::connect(&ai, &AICoordinator::isRunningChanged, &app, [&] {
        if (!ai.isRunning() && !endedAt.isValid()) {
            endedAt.start();
            measure.totalMs = clock.elapsed();
        }
    });
    ai.setPrompt(prompt);
    clock.start();
    sinceBeat.start();
    cpuAtBeat = threadCpuMs();
    beat.start();
    QTimer cancel; // gone with this call, should the run end first
    cancel.setSingleShot(true);
    cancel.setTimerType(Qt::PreciseTimer);
    QObject::connect(&cancel, &QTimer::timeout, &app, [&] {
        if (!sheet.cancelButton()->isVisible())
            return;
        measure.cancelLateMs = clock.elapsed() - cancelAfterMs;
        sheet.cancelButton()->click();
    });
    sheet.sendButton()->click();
    if (cancelAfterMs > 0)
        cancel.start(cancelAfterMs);
    while (!endedAt.isValid() || endedAt.elapsed() < 500)
        app.processEvents(QEventLoop::AllEvents, 50);
    beat.stop();
    QObject::disconnect(&ai, &AICoordinator::isRunningChanged, &app, nullptr);
    for (const QString& text : sheet.transcriptTexts())
        measure.shownChars = std::max<std::size_t>(measure.shownChars, text.size());
    return measure;
}

void report(const char* what, const Measure& m, double loadBefore)
{
    std::printf("%s: longest GUI block %lld ms (GUI CPU %s ms between its two beats; ended %s s after Send), "
                "most GUI CPU between beats %s ms, run %s s, longest row %zu chars, load %s -> %s\n",
                what, static_cast<long long>(m.longestBlockMs), fixed(m.longestBlockCpuMs, 1).c_str(),
                fixed(m.longestAtMs / 1000.0, 2).c_str(), fixed(m.mostCpuMs, 1).c_str(),
                fixed(m.totalMs / 1000.0, 2).c_str(), m.shownChars, fixed(loadBefore, 2).c_str(),
                fixed(loadAverage(), 2).c_str());
    if (m.cancelLateMs >= 0)
        std::printf("  Cancel clicked %lld ms after it was due\n", static_cast<long long>(m.cancelLateMs));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TracingApplication app(argc, argv);
    QTemporaryDir folder;
    auto defaults = UserDefaults::openFile(folder.filePath(QStringLiteral("prefs.json")));
    MemoryKeychain keychain;
    AppModelEnvironment environment;
    environment.makeCanvas = [](const QRect&) { return std::make_unique<bench::SilentCanvas>(); };
    environment.defaults = defaults.get();
    environment.supportFolder = folder.filePath(QStringLiteral("support"));
    environment.keychain = &keychain;
    AppModel model(environment);
    AICoordinator& ai = model.ai();

    std::printf("building the replies...\n");
    std::fflush(stdout);
    std::vector<std::vector<std::string>> replies;
    replies.push_back(replyBody(32'000'000));
    replies.push_back(replies.back());
    replies.push_back(replyBody(28'000'000));
    replies.push_back(replyBody(2'000));
    for (const auto& reply : replies) {
        std::size_t body = 0;
        for (const std::string& chunk : reply)
            body += chunk.size();
        std::printf("reply body %s MiB\n", fixed(body / 1048576.0, 1).c_str());
    }
    std::size_t next = 0;
    test::LoopbackServer server([&](const test::ReceivedRequest&, test::Connection& c) {
        if (next >= replies.size()) {
            c.respond(500, "unexpected request");
            return;
        }
        c.startChunked(200);
        for (const std::string& chunk : replies[next])
            c.chunk(chunk);
        c.endChunks();
        ++next;
    });

    AIProvider provider{AIProviderID::random(), "Loopback", AIProviderKind::openAICompat, server.url("/v1"),
                        "bench-model", AIProvider::makeKeychainAccount()};
    ai.addProvider(provider, QStringLiteral("sk-bench"));
    ai.setActiveProviderID(provider.id);
    ai.acknowledgePrivacy();

    AISheet sheet(model);
    sheet.resize(640, 600);
    sheet.show();
    for (int i = 0; i < 20; ++i)
        app.processEvents(QEventLoop::AllEvents, 10);

    double load = loadAverage();
    report("32 MB reply (over the 32 MiB body cap)", runOnce(app, ai, sheet, QStringLiteral("write a lot")), load);
    const QStringList afterCap = sheet.transcriptTexts();
    if (!afterCap.isEmpty())
        std::printf("  last row: %s\n", afterCap.back().left(120).toUtf8().constData());
    ai.clearConversation();
    load = loadAverage();
    report("32 MB reply, Cancel clicked 0.3 s after Send",
           runOnce(app, ai, sheet, QStringLiteral("write a lot"), 300), load);
    ai.clearConversation();
    load = loadAverage();
    report("28 MB reply (completes)", runOnce(app, ai, sheet, QStringLiteral("write a lot less")), load);
    load = loadAverage();
    report("next prompt after it", runOnce(app, ai, sheet, QStringLiteral("and now briefly")), load);
    return 0;
}
