// The real unsaved-changes dialog over the model and the document commands: Save over a
// batch saves the batch, and a request that arrives while the dialog is open (a hand-off
// from a second launch, Open Recent, a drop) never stacks a second dialog or is acted on.
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "ui/main/document_commands.h"
#include "ui/main/prompt_dialogs.h"
#include "ui_fakes.h"

using namespace norv;
using namespace norv::test;

namespace {

const QString kRedFlag = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8">)"
                                        R"(<rect fill="#DD2E44" width="8" height="4"/></svg>)");
const QString kRedDot = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8">)"
                                       R"(<circle fill="#dd2e44" r="3"/></svg>)");
const QString kGrey = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8"><rect fill="#888888"/></svg>)");

QList<QMessageBox*> openBoxes()
{
    QList<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            boxes << box;
    return boxes;
}

class UnsavedPromptTest : public UIFixture {
protected:
    // Drives the dialogs from a timer while they run their own event loops: `step` sees the
    // open boxes, oldest first, on every tick until the test ends.
    std::function<void(const QList<QMessageBox*>&)> step;
    int mostOpenAtOnce = 0;
    QTimer driver;

    void SetUp() override
    {
        makeModelAndCommands();
        model->setPrompts(std::make_shared<DialogDocumentPrompts>());
        driver.setInterval(20);
        QObject::connect(&driver, &QTimer::timeout, [this] {
            const QList<QMessageBox*> boxes = openBoxes();
            mostOpenAtOnce = std::max(mostOpenAtOnce, int(boxes.size()));
            if (!boxes.isEmpty() && step)
                step(boxes);
        });
        driver.start();
    }
    void TearDown() override { driver.stop(); }
};

TEST_F(UnsavedPromptTest, SaveInTheDialogOverABatchWritesEveryFileTheRemapChanges)
{
    const QUrl a = writeFile(QStringLiteral("set/a.svg"), kRedFlag);
    const QUrl b = writeFile(QStringLiteral("set/b.svg"), kRedDot);
    const QUrl c = writeFile(QStringLiteral("set/c.svg"), kGrey);
    commands->openExternal({QUrl::fromLocalFile(QFileInfo(a.toLocalFile()).absolutePath())});
    settle();
    ASSERT_TRUE(model->batchMode());
    model->setTarget(QStringLiteral("#dd2e44"), QStringLiteral("#00aa00"));
    QString asked;
    step = [&](const QList<QMessageBox*>& boxes) {
        asked = boxes.first()->text();
        boxes.first()->button(QMessageBox::Save)->click();
    };
    model->closeBatch(); // File ▸ Close Batch
    settle();
    EXPECT_EQ(asked, QStringLiteral("Save the changes to \u201Cset\u201D?"));
    EXPECT_FALSE(model->batchMode());
    for (const QUrl& red : {a, b})
        EXPECT_TRUE(readFile(red).contains(QStringLiteral("#00aa00"))) << red.fileName().toStdString();
    EXPECT_EQ(readFile(c), kGrey);
    EXPECT_EQ(model->toast(), QStringLiteral("Saved 2 files \u00b7 1 unchanged"));
}

TEST_F(UnsavedPromptTest, ARequestWhileTheDialogIsOpenIsRefusedAndTheAnswerActsOnTheDocumentAsked)
{
    const QUrl first = writeFile(QStringLiteral("first.svg"), kRedFlag);
    commands->openExternal({first});
    settle();
    model->setTarget(QStringLiteral("#dd2e44"), QStringLiteral("#00aa00"));
    const QUrl next = writeFile(QStringLiteral("next.svg"), kGrey);
    const QUrl untouched = writeFile(QStringLiteral("ai-palette.svg"), kRedDot);
    bool handedOff = false;
    QStringList toasts;
    QObject::connect(model.get(), &AppModel::toastChanged, [&] { toasts << model->toast().value_or(QString()); });
    step = [&](const QList<QMessageBox*>& boxes) {
        if (boxes.size() > 1) {
            // A second dialog over the first: answer it so the test can go on, and fail.
            boxes.last()->button(QMessageBox::Save)->click();
            return;
        }
        if (!handedOff) {
            handedOff = true;
            // As a second launch hands its file over, while the dialog is up.
            QTimer::singleShot(0, [&] { commands->openExternal({untouched}); });
            return;
        }
        boxes.first()->button(QMessageBox::Save)->click();
    };
    commands->openExternal({next}); // asks about first.svg
    settle();
    step = nullptr;
    EXPECT_EQ(mostOpenAtOnce, 1) << "a second question was stacked on the first";
    EXPECT_TRUE(toasts.contains(QStringLiteral(
        "\u201Cai-palette.svg\u201D was not opened: answer the open question about unsaved changes first")))
        << toasts.join(u'|').toStdString();
    EXPECT_TRUE(readFile(first).contains(QStringLiteral("#00aa00"))) << "Save wrote the document it asked about";
    EXPECT_EQ(readFile(untouched), kRedDot) << "the file handed over meanwhile was not written";
    EXPECT_EQ(model->sourceURL(), next);
}

} // namespace

namespace {

// The real question before text that does not parse replaces a file: Return and Escape keep
// editing (nothing is written), only "Save Anyway" writes; the question names the file and
// the parse error.
TEST_F(UnsavedPromptTest, TheQuestionBeforeSavingTextThatDoesNotParseKeepsEditingByDefault)
{
    const QString typed = QStringLiteral("<<oops ") + kRedFlag;
    struct Case {
        const char* answer;
        std::function<void(QMessageBox*)> give;
        bool written;
    };
    const Case cases[] = {
        {"Return", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }, false},
        {"Escape", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, false},
        {"Save Anyway",
         [](QMessageBox* box) {
             for (QAbstractButton* button : box->buttons())
                 if (button->text() == QStringLiteral("Save Anyway"))
                     button->click();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const QUrl url = writeFile(QStringLiteral("flag.svg"), kRedFlag);
        commands->openExternal({url});
        settle();
        model->ingest(typed, QStringLiteral("flag.svg"));
        settle();
        QString asked, detail;
        step = [&](const QList<QMessageBox*>& boxes) {
            asked = boxes.first()->text();
            detail = boxes.first()->informativeText();
            c.give(boxes.first());
        };
        EXPECT_EQ(commands->save(), c.written);
        step = nullptr;
        EXPECT_EQ(asked, QString::fromUtf8("\u201Cflag.svg\u201D does not parse as SVG. Save it anyway?"));
        EXPECT_TRUE(detail.startsWith(QStringLiteral("SVG parse failed: [1:"))) << detail.toStdString();
        EXPECT_EQ(readFile(url), c.written ? typed : kRedFlag);
        // The next case opens the file again over this document without a question.
        model->markCleanAndClearRecovery();
    }
}

} // namespace
