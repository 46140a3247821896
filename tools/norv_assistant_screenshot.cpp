// Runs the real application with private preferences, opens the assistant window and captures
// the whole X screen (`import -window root`) once it has settled:
//
//   norv_assistant_screenshot setup OUTPUT.png        the provider set-up card
//   norv_assistant_screenshot settings OUTPUT.png     the AI page of the settings window
//   norv_assistant_screenshot privacy OUTPUT.png      the data notice of a configured provider
//   norv_assistant_screenshot examples OUTPUT.png     an empty conversation with its examples
//   norv_assistant_screenshot run FILE OUTPUT.png     a finished run against a scripted chat
//                                                      server on 127.0.0.1 that recolours FILE
//   norv_assistant_screenshot long FILE OUTPUT.png    a reply of some 20,000 characters: OUTPUT
//                                                      once it is in, OUTPUT with "-streaming"
//                                                      before ".png" while it streams
//
// NORV_APPEARANCE=light pictures the light appearance (dark by default).
//
// The run's provider key goes to the desktop's Secret Service like any other, so run it inside
// a D-Bus session with an unlocked keyring (tools/assistant-screenshot does).
#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/norv_app.h"
#include "app/windows.h"
#include "ui/assistant/ai_settings_view.h"
#include "ui/settings/settings_view.h"
#include "loopback_server.h"
#include "model/ai_coordinator.h"
#include "model/app_model.h"
#include "model/preferences.h"
#include "model/user_defaults.h"
#include "ui/main/main_window.h"

namespace {

// dump() without an indent writes the JSON on one line and escapes newlines inside strings, so the
// blank line added here is the only one and marks the end of the event.
std::string sse(const nlohmann::json& chunk) { return "data: " + chunk.dump() + "\n\n"; }

// The arguments are dumped to a string of their own and then escaped again as part of the chunk,
// since the chat format carries them as text and not as a nested object. The id comes from the
// index, so index 1 gives "call1"; indexes must differ within one reply.
std::string toolCall(int index, const std::string& name, const nlohmann::json& arguments)
{
    return sse({{"choices",
                 {{{"delta",
                    {{"tool_calls",
                      {{{"index", index}, {"id", "call" + std::to_string(index)}, {"type", "function"},
                        {"function", {{"name", name}, {"arguments", arguments.dump()}}}}}}}}}}}});
}

std::string content(const std::string& text) { return sse({{"choices", {{{"delta", {{"content", text}}}}}}}); }

// The token counts travel in a chunk of their own. The explicit json::array() keeps "choices" an
// empty list, where bare braces would make it null.
std::string usage(int prompt, int completion)
{
    return sse({{"choices", nlohmann::json::array()}, {"usage", {{"prompt_tokens", prompt}, {"completion_tokens", completion}}}});
}

// Sends each piece as its own HTTP chunk with 60 ms between them, so the reply arrives as a
// stream, then the [DONE] event that ends a chat stream.
void stream(norv::test::Connection& c, const std::vector<std::string>& pieces)
{
    c.startChunked(200);
    for (const std::string& piece : pieces) {
        c.chunk(piece);
        norv::test::Connection::pause(60);
    }
    c.chunk("data: [DONE]\n\n");
    c.endChunks();
}

int usageText()
{
    std::fprintf(stderr, "usage: norv_assistant_screenshot setup|settings|privacy|examples OUTPUT.png\n"
                         "       norv_assistant_screenshot run|long FILE OUTPUT.png\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // This check covers argv[2]; the run modes read argv[3] as well and are checked again once the
    // mode is known.
    if (argc < 3)
        return usageText();
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const bool longReply = mode == QLatin1String("long");
    const bool run = mode == QLatin1String("run") || longReply;
    const bool settings = mode == QLatin1String("settings");
    if (run && argc < 4)
        return usageText();
    const QString file = run ? QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath() : QString();
    const QString output = QFileInfo(QString::fromLocal8Bit(run ? argv[3] : argv[2])).absoluteFilePath();

    // Round 1: two element edits and a reply; round 2: a closing line. A long reply: numbered
    // paragraphs, half of them, a wait until the window is pictured, then the rest.
    int request = 0;
    // Set from a timer on the GUI side and polled by the server's handler, which holds back the
    // second half of the long reply until then.
    std::atomic<bool> streamingPictured{false};
    norv::test::LoopbackServer server([&](const norv::test::ReceivedRequest&, norv::test::Connection& c) {
        if (longReply) {
            c.startChunked(200);
            // A paragraph comes to about 420 characters: 45 times " palette", 5 times " gradient",
            // the heading and the ending. Sixty make roughly 25,000, and the thirty before the
            // wait about 12,600, well above the 9,000 at which the streaming picture is set off.
            for (int paragraph = 1; paragraph <= 60; ++paragraph) {
                std::string text = "Paragraph " + std::to_string(paragraph) + ":";
                for (int word = 0; word < 50; ++word)
                    text += word % 9 == 8 ? " gradient" : " palette";
                c.chunk(content(text + ".\n\n"));
                norv::test::Connection::pause(20);
                // Holds only after paragraph 30. The 20 s limit lets the reply finish even if the
                // streaming picture is never taken.
                for (int waited = 0; paragraph == 30 && !streamingPictured && waited < 20000; waited += 20)
                    norv::test::Connection::pause(20);
            }
            c.chunk("data: [DONE]\n\n");
            c.endChunks();
            return;
        }
        // Replies are chosen by request count alone, whatever the request says: the first gets the
        // edits, each later one the closing line.
        if (request++ == 0) {
            stream(c, {content("Recolouring the flag: "), content("blue field, white band."),
                       toolCall(0, "set_attributes", {{"node_id", "n1"}, {"attributes", {{"fill", "#1d4ed8"}}}}),
                       toolCall(1, "set_attributes", {{"node_id", "n2"}, {"attributes", {{"fill", "#f8fafc"}}}}),
                       toolCall(2, "respond_text", {{"text", "Made the flag blue and white; the emblem keeps its colours."}}),
                       usage(1200, 100)});
        } else {
            stream(c, {content("Done."), usage(0, 200)});
        }
    });

    // Declared before the defaults, so the folder is removed only after the defaults stored in it
    // are destroyed.
    auto scratch = std::make_shared<QTemporaryDir>();
    std::unique_ptr<norv::UserDefaults> defaults;
    // Stays 1 until a capture succeeds, so the time-out, or any other end without a picture, makes
    // the program fail.
    int status = 1;
    norv::LaunchOptions options;
    options.singleInstance = false;
    options.files = run ? QList<QUrl>{QUrl::fromLocalFile(file)} : QList<QUrl>{};
    // The services get a raw pointer to the defaults; main keeps the ownership, so they last until
    // the application has returned.
    options.services = [&] {
        defaults = norv::UserDefaults::openFile(scratch->filePath(QStringLiteral("prefs.json")));
        defaults->set(norv::PrefKey::appearance, qEnvironmentVariable("NORV_APPEARANCE", QStringLiteral("dark")));
        norv::NorvAppServices services;
        services.defaults = defaults.get();
        services.supportFolder = scratch->filePath(QStringLiteral("support"));
        return services;
    };
    auto capture = [&] {
        // Handles waiting paint events first, because execute() blocks this thread until import
        // has ended and nothing is redrawn meanwhile.
        QApplication::processEvents();
        // execute() returns the exit code of import, -2 if it cannot be started and -1 if it
        // crashes, so zero alone means success.
        status = QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), output});
        if (status != 0)
            std::fprintf(stderr, "norv_assistant_screenshot: import to %s failed (%d)\n", qPrintable(output), status);
        QApplication::exit(status == 0 ? 0 : 1);
    };
    options.started = [&](norv::NorvApp& app) {
        // The main window spans x 20 to 840 and the assistant window 860 to 1420, so both show
        // side by side on a display at least 1420 by 760.
        app.mainWindow().setGeometry(20, 40, 820, 720);
        norv::AICoordinator& ai = app.model().ai();
        if (settings) {
            app.setAISettingsPageFactory([&app] { return norv::makeAISettingsTab(app.model()); });
            ai.addProvider({norv::AIProviderID::random(), "OpenAI", norv::AIProviderKind::openAICompat,
                            "https://api.openai.com/v1", "gpt-4.1", norv::AIProvider::makeKeychainAccount()},
                           QStringLiteral("sk-settings-screenshot"));
            ai.acknowledgePrivacy();
            QTimer::singleShot(2500, &app, [&app, capture] {
                auto* window = static_cast<norv::AuxiliaryWindow*>(app.openWindow(norv::kSettingsWindowID));
                window->setGeometry(300, 40, 860, 720);
                if (auto* view = qobject_cast<norv::SettingsView*>(window->content()))
                    view->select(norv::SettingsCategory::ai);
                if (auto* tab = window->findChild<norv::AISettingsView*>(); tab && !tab->rows().empty())
                    tab->rows().front()->setExpanded(true);
                QTimer::singleShot(1500, &app, capture);
            });
            return;
        }
        // Both modes add a provider but submit no prompt. Only "examples" acknowledges the notice,
        // which leaves it up for "privacy"; "setup" adds no provider at all.
        if (mode == QLatin1String("privacy") || mode == QLatin1String("examples")) {
            ai.addProvider({norv::AIProviderID::random(), "OpenAI", norv::AIProviderKind::openAICompat,
                            "https://api.openai.com/v1", "gpt-4.1", norv::AIProvider::makeKeychainAccount()},
                           QStringLiteral("sk-screenshot"));
            if (mode == QLatin1String("examples"))
                ai.acknowledgePrivacy();
        }
        if (run) {
            // The base address is that of the loopback server above, so the scripted replies
            // answer this provider.
            norv::AIProvider provider{norv::AIProviderID::random(), "Local test server",
                                      norv::AIProviderKind::openAICompat, server.url("/v1"), "scripted-model",
                                      norv::AIProvider::makeKeychainAccount()};
            ai.addProvider(provider, QStringLiteral("sk-local-screenshot"));
            ai.acknowledgePrivacy();
        }
        QTimer::singleShot(2500, &app, [&app, &ai, run, longReply, &streamingPictured, output, capture] {
            QWidget* window = app.openWindow(norv::kAssistantWindowID);
            window->setGeometry(860, 40, 560, 720);
            if (!run) {
                QTimer::singleShot(1500, &app, capture);
                return;
            }
            ai.setPrompt(longReply ? QStringLiteral("Describe the palette at length")
                                   : QStringLiteral("Make the flag blue and white"));
            // Submitted before the poll below starts, as an idle coordinator is taken there for a
            // finished run.
            ai.submit();
            if (longReply) {
                // Pictured once the reply has streamed for a while; the rest follows.
                auto* streaming = new QTimer(&app);
                streaming->setInterval(50);
                QObject::connect(streaming, &QTimer::timeout, &app, [streaming, &ai, &streamingPictured, output] {
                    if (ai.liveAssistantText().size() < 9000)
                        return;
                    // Stopped before the delayed capture is queued, so the picture is taken once.
                    // In the second that follows, the server reaches its hold at paragraph 30.
                    streaming->stop();
                    QTimer::singleShot(1000, streaming, [&streamingPictured, output] {
                        QApplication::processEvents();
                        QString during = output;
                        // Inserts before the last four characters, so the name must end in a
                        // suffix such as ".png": "/tmp/out.png" has 12 characters and becomes
                        // "/tmp/out-streaming.png".
                        during.insert(during.size() - 4, QStringLiteral("-streaming"));
                        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), during});
                        // Set only after import has returned, so the rest of the reply cannot
                        // start while the screen is being read.
                        streamingPictured = true;
                    });
                });
                streaming->start();
            }
            auto* poll = new QTimer(&app);
            poll->setInterval(50);
            QObject::connect(poll, &QTimer::timeout, &app, [poll, &ai, &app, capture] {
                if (ai.isRunning())
                    return;
                poll->stop();
                QTimer::singleShot(2000, &app, capture);
            });
            poll->start();
        });
        // Ends a run that never settles; status is then still 1.
        QTimer::singleShot(60000, &app, [] {
            std::fprintf(stderr, "norv_assistant_screenshot: timed out\n");
            QApplication::exit(1);
        });
    };
    // Passes an argument count of 1, so the application sees just the program name and not the
    // mode and paths meant for this tool.
    norv::runNorvApp(1, argv, options);
    return status;
}
