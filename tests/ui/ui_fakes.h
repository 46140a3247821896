#pragma once
// Fakes for the views' neighbours: file panels and a clipboard that answer from scripts, and
// a fixture with a model over a fake canvas plus the document commands on top.
#include <QList>
#include <QUrl>

#include <deque>
#include <memory>
#include <optional>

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

// A model over a fake canvas with the document commands, fake panels and a fake clipboard.
class UIFixture : public ModelFixture {
protected:
    FakePanels panels;
    FakeClipboard clipboard;
    std::unique_ptr<DocumentCommands> commands;

    TestModel& makeModelAndCommands()
    {
        TestModel& m = makeModel();
        commands = std::make_unique<DocumentCommands>(m, panels, clipboard,
                                                      [&m](const std::optional<QUrl>& url) { m.setSourceURL(url); });
        return m;
    }

    // A document as a load leaves it, without going through the file system.
    void showDocument(const QString& svg, std::optional<QUrl> url = std::nullopt)
    {
        if (url)
            model->setSourceURL(url);
        model->ingest(svg, url ? url->fileName() : QStringLiteral("Pasted SVG"));
        canvas->finishAll();
        drainEvents();
    }
};

} // namespace norv::test
