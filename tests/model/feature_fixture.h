#pragma once
// A model over the fakes, plus what the document features need: files on disk, prompts that
// answer as told, off-screen thumbnail pages that rasterise (or fail) as told, and helpers
// to let the fake canvas finish its work.
#include <QFile>
#include <QImage>
#include <QTimer>

#include <deque>
#include <functional>

#include "event_wait.h"
#include "model/document_prompts.h"
#include "fake_raster_canvas.h"
#include "model_fakes.h"

#include "qstring_print.h"

namespace norv::test {

class FakePrompts final : public DocumentPrompts {
public:
    UnsavedChoice unsavedAnswer = UnsavedChoice::cancel;
    bool restoreAnswer = true;
    QStringList unsavedAsked;   // document names
    QStringList restoreAsked;   // "title|informative text"

    // Runs while the question is on screen (as events arriving during a modal dialog do).
    std::function<void()> whileAsking;

    UnsavedChoice askToSaveChanges(const QString& documentName) override
    {
        unsavedAsked << documentName;
        if (whileAsking)
            whileAsking();
        return unsavedAnswer;
    }
    bool askToRestoreSession(const QString& message, const QString& informativeText) override
    {
        restoreAsked << message + u'|' + informativeText;
        return restoreAnswer;
    }
    std::optional<QUrl> folderAnswer;   // nullopt: the panel is cancelled
    QStringList folderAsked;            // "title|confirm label"
    std::optional<QUrl> chooseFolder(const QString& title, const QString& confirmLabel) override
    {
        folderAsked << title + u'|' + confirmLabel;
        return folderAnswer;
    }
    bool saveUnparsableAnswer = false; // "Keep Editing"
    QStringList unparsableAsked;       // "name|reason"
    bool askToSaveUnparsable(const QString& documentName, const QString& reason) override
    {
        unparsableAsked << documentName + u'|' + reason;
        return saveUnparsableAnswer;
    }
};

class FeatureFixture : public ModelFixture {
protected:
    std::shared_ptr<FakePrompts> prompts = std::make_shared<FakePrompts>();
    FakeRasterCanvas::Config thumbnails;

    TestModel& makeFeatureModel()
    {
        AppModelEnvironment environment = fakeEnvironment();
        environment.makeThumbnailCanvas = [this](const QRect&) { return std::make_unique<FakeRasterCanvas>(thumbnails); };
        model = std::make_unique<TestModel>(std::move(environment));
        model->setPrompts(prompts);
        return *model;
    }

    // A feature model that has ingested doc as a clean "doc.svg", with the page calls of
    // getting there forgotten.
    TestModel& loadedWith(const QString& doc)
    {
        TestModel& m = makeFeatureModel();
        m.ingest(doc, QStringLiteral("doc.svg"));
        m.markCleanAndClearRecovery();
        settle();
        canvas->calls.clear();
        return m;
    }

    // Lets queued model work run and the fake page answer everything, repeatedly, so chains
    // of page calls finish.
    void settle()
    {
        for (int i = 0; i < 5; ++i) {
            drainEvents();
            canvas->finishAll();
        }
    }

    // Writes a file in the test folder; returns its URL.
    QUrl writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = qpath(dir.path()) + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return QUrl::fromLocalFile(path);
    }

    // The page loads the fake canvas saw, latest last.
    QStringList pageLoads() const
    {
        QStringList loads;
        for (const QString& call : canvas->calls)
            if (call.startsWith(QStringLiteral("load ")))
                loads << call.mid(5);
        return loads;
    }

    bool recoveryFileExists() const { return QFile::exists(recoveryFile()); }
};

} // namespace norv::test
