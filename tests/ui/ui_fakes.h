#pragma once
#include <QCoreApplication>
// Fakes for the views' neighbours: file panels and a clipboard that answer from scripts, and
// a fixture with a model over a fake canvas plus the document commands on top.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QUrl>

#include <deque>
#include <memory>
#include <optional>

#include "event_wait.h"
#include "model/document_prompts.h"
#include "model_fakes.h"
#include "ui/main/document_commands.h"
#include "ui/main/file_panels.h"

namespace norv::test {

class FakePanels final : public FilePanels {
public:
    std::deque<std::optional<QUrl>> openAnswers; // next answers of pickFile (empty: cancel)
    std::deque<std::optional<QUrl>> saveAnswers; // next answers of chooseSaveLocation
    QStringList asked;                           // "open svg", "save <suggested name>"

    std::optional<QUrl> pickFile(Kind kind, const std::optional<QString>& title) override
    {
        asked << (kind == Kind::svg ? QStringLiteral("open svg") : QStringLiteral("open json"))
                     + (title ? QStringLiteral(" ") + *title : QString());
        if (openAnswers.empty())
            return std::nullopt;
        auto answer = openAnswers.front();
        openAnswers.pop_front();
        return answer;
    }
    std::optional<QUrl> chooseSaveLocation(const QString& suggestedName) override
    {
        asked << QStringLiteral("save ") + suggestedName;
        if (saveAnswers.empty())
            return std::nullopt;
        auto answer = saveAnswers.front();
        saveAnswers.pop_front();
        return answer;
    }
};

class FakeClipboard final : public ClipboardSource {
public:
    std::optional<QString> textValue;
    QList<QUrl> urlValues;
    std::optional<QString> text() const override { return textValue; }
    QList<QUrl> urls() const override { return urlValues; }
};

// Answers the model's questions from a script and records them.
class FakePrompts final : public DocumentPrompts {
public:
    UnsavedChoice unsavedAnswer = UnsavedChoice::discard;
    bool restoreAnswer = false;
    QStringList asked;

    UnsavedChoice askToSaveChanges(const QString& documentName) override
    {
        asked << QStringLiteral("save changes to ") + documentName;
        return unsavedAnswer;
    }
    QString restoreText; // the informative text of the last recovery offer
    bool askToRestoreSession(const QString& message, const QString& informativeText) override
    {
        asked << message;
        restoreText = informativeText;
        return restoreAnswer;
    }
    std::optional<QUrl> folderAnswer; // nullopt: the folder panel is cancelled
    std::optional<QUrl> chooseFolder(const QString& title, const QString& confirmLabel) override
    {
        asked << title + QStringLiteral(" / ") + confirmLabel;
        return folderAnswer;
    }
    bool saveUnparsableAnswer = false; // "Keep Editing"
    bool askToSaveUnparsable(const QString& documentName, const QString& reason) override
    {
        asked << QStringLiteral("save unparsable ") + documentName + QStringLiteral(": ") + reason;
        return saveUnparsableAnswer;
    }
};

// A model over a fake canvas with the document commands, fake panels and a fake clipboard.
class UIFixture : public ModelFixture {
protected:
    FakePanels panels;
    FakeClipboard clipboard;
    std::shared_ptr<FakePrompts> prompts = std::make_shared<FakePrompts>();
    std::unique_ptr<DocumentCommands> commands;

    TestModel& makeModelAndCommands()
    {
        TestModel& m = makeModel();
        m.setPrompts(prompts);
        commands = std::make_unique<DocumentCommands>(m, panels, clipboard,
                                                      [&m](const std::optional<QUrl>& url) { m.setSourceURL(url); });
        m.setSaveHandler([this] { return commands->save(); });
        return m;
    }

    // Runs the canvas's answers and queued GUI-thread work until both are quiet.
    void settle()
    {
        for (int i = 0; i < 5; ++i) {
            canvas->finishAll();
            drainEvents();
        }
    }

    // A file in the test folder holding `text`.
    QUrl writeFile(const QString& name, const QString& text)
    {
        const QString path = qpath(dir.path() / name.toStdString());
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return QUrl::fromLocalFile(path);
    }

    static QString readFile(const QUrl& url)
    {
        QFile file(url.toLocalFile());
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("<unreadable>");
        return QString::fromUtf8(file.readAll());
    }

    // A document as a load leaves it, without going through the file system.
    void showDocument(const QString& svg, std::optional<QUrl> url = std::nullopt)
    {
        if (url)
            model->setSourceURL(url);
        model->ingest(svg, url ? url->fileName() : QStringLiteral("Pasted SVG"));
        // A large text is prepared on a worker: wait for its tree before the canvas answers.
        waitUntil([&] { return model->treeRoot() || svg.size() <= 64 * 1024; }, 60000);
        canvas->finishAll();
        drainEvents();
    }
};

} // namespace norv::test
