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
#include "model_fakes.h"

// Readable failure messages for Qt texts.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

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
};

// An off-screen page for thumbnails: loads and rasterises on a later turn of the event
// loop, succeeding or failing as configured.
class FakeRasterCanvas final : public CanvasService {
public:
    struct Config {
        bool loadFails = false;
        bool rasterFails = false;
        QColor color = QColor(10, 132, 255);
        int made = 0;
        int alive = 0;
        QStringList loaded;
        QList<QSize> rasterSizes;
    };

    explicit FakeRasterCanvas(Config& config) : config_(config) { ++config_.made, ++config_.alive; }
    ~FakeRasterCanvas() override { --config_.alive; }

    void setShowsCheckerboard(bool) override {}
    bool showsCheckerboard() const override { return false; }
    void load(const QString& svg, Done done) override
    {
        config_.loaded << svg;
        const bool fails = config_.loadFails;
        QTimer::singleShot(0, [done, fails] { done(fails ? std::optional<QString>("no page") : std::nullopt); });
    }
    void rasterPNG(int width, int height, ImageDone done) override
    {
        config_.rasterSizes << QSize(width, height);
        if (config_.rasterFails) {
            QTimer::singleShot(0, [done] { done(std::nullopt); });
            return;
        }
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(config_.color);
        QTimer::singleShot(0, [done, image] { done(image); });
    }
    void setColorBlindMode(ColorBlindMode, Done done) override { done(std::nullopt); }
    void setTransform(double, QSizeF, Done done) override { done(std::nullopt); }
    void setHiddenColors(const QStringList&, CountDone done) override { done(0); }
    void highlight(const std::optional<QString>&, CountDone done) override { done(0); }
    void selectOccurrence(const std::optional<QString>&, qint64, Done done) override { done(std::nullopt); }
    void setAttributeByOccurrence(const QString&, qint64, const QString&, const std::optional<QString>&,
                                  FlagDone done) override
    {
        done(true);
    }

private:
    Config& config_;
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
