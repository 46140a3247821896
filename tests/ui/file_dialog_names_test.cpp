// Every name a file system allows goes through the file dialogs as itself: the name a save
// dialog proposes is the name it shows, and the name typed (or accepted as proposed) is the
// file that comes back, for saving, opening and choosing a folder.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "ui/main/dialog_folders.h"
#include "ui/main/export_prompt_dialogs.h"
#include "ui/main/file_panels.h"
#include "ui/main/prompt_dialogs.h"

using namespace norv;

namespace {

// Names the dialog's own parsing would take apart: quotes read as a list of names, a
// leading "~" or "$" read as a home folder or a variable, spaces at either end, letters
// outside Latin, a leading "-".
const QStringList kNames = {
    QStringLiteral("my \"icon\" 'ікона' 图标 ü"),
    QStringLiteral("\"quoted\""),
    QStringLiteral("it's"),
    QStringLiteral("  leading spaces"),
    QStringLiteral("trailing spaces  "),
    QStringLiteral("-starts-with-dash"),
    QStringLiteral("~tilde"),
    QStringLiteral("$HOME"),
    QStringLiteral("アイコン"),
};

struct Answer {
    QString shown;                // the file name field as the dialog showed it
    QStringList questions;        // any message boxes it raised, by their text
};

// Runs `open`, which shows a modal file dialog; when it is up, `type` (if any) replaces its
// file name field, then Return is pressed. A replace question is answered Yes.
Answer answerDialog(const std::function<void()>& open, const std::optional<QString>& type)
{
    Answer answer;
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [&answer, type] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            answer.questions << box->text();
            box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes)->click() : box->accept();
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog || dialog->property("answered").toBool())
            return;
        dialog->setProperty("answered", true);
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!field) {
            dialog->reject();
            return;
        }
        answer.shown = field->text();
        if (type)
            field->setText(*type);
        field->setFocus();
        // Pressed after this poll returns, so the poll can answer what Return raises.
        QTimer::singleShot(0, field, [field] { QTest::keyClick(field, Qt::Key_Return); });
        // Still up after Return (it refused the name): give up rather than hang.
        QTimer::singleShot(500, dialog, [dialog] {
            if (dialog->isVisible())
                dialog->reject();
        });
    });
    poll->start();
    open();
    delete poll;
    return answer;
}

class FileDialogNames : public ::testing::Test {
protected:
    QTemporaryDir folder;
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        DialogFolders::setDocumentSource(
            [this] { return std::optional<QUrl>(QUrl::fromLocalFile(folder.filePath(QStringLiteral("doc.svg")))); });
        DialogFolders::remember(QUrl::fromLocalFile(folder.path()), true);
    }
    void TearDown() override { DialogFolders::setDocumentSource({}); }

    QString path(const QString& name) const { return QDir(folder.path()).absoluteFilePath(name); }
    std::string expected(const QString& name) const { return path(name).toStdString(); }
    static std::string got(const std::optional<QUrl>& url)
    {
        return url ? url->toLocalFile().toStdString() : std::string("(nothing)");
    }
};

TEST_F(FileDialogNames, SaveAsProposesAndReturnsTheNameAsItIs)
{
    QtFilePanels panels;
    for (const QString& base : kNames) {
        const QString name = base + QStringLiteral(".svg");
        SCOPED_TRACE(name.toStdString());
        std::optional<QUrl> chosen;
        // Accepted as proposed, then again over the file now there: it asks about that file.
        for (int round = 0; round < 2; ++round) {
            if (round == 1)
                QFile(path(name)).open(QIODevice::WriteOnly);
            const Answer answer = answerDialog([&] { chosen = panels.chooseSaveLocation(name); }, std::nullopt);
            EXPECT_EQ(answer.shown.toStdString(), name.toStdString());
            EXPECT_EQ(got(chosen), expected(name));
            if (round == 1) {
                EXPECT_EQ(answer.questions.size(), 1);
                for (const QString& question : answer.questions)
                    EXPECT_TRUE(question.contains(name)) << question.toStdString();
            } else {
                EXPECT_TRUE(answer.questions.isEmpty());
            }
        }
        // Typed without its extension: the dialog adds it.
        answerDialog([&] { chosen = panels.chooseSaveLocation(QStringLiteral("other.svg")); }, base);
        EXPECT_EQ(got(chosen), expected(name));
    }
}

TEST_F(FileDialogNames, ExportSaveAsProposesAndReturnsTheNameAsItIs)
{
    DialogExportPrompts prompts;
    for (const QString& base : kNames) {
        const QString name = base + QStringLiteral("@2x.png");
        SCOPED_TRACE(name.toStdString());
        std::optional<QUrl> chosen;
        const Answer answer =
            answerDialog([&] { chosen = prompts.chooseSaveFile(name, QStringLiteral("png")); }, std::nullopt);
        EXPECT_EQ(answer.shown.toStdString(), name.toStdString());
        EXPECT_EQ(got(chosen), expected(name));
    }
}

TEST_F(FileDialogNames, OpenTakesATypedNameAsItIs)
{
    QtFilePanels panels;
    for (const QString& base : kNames) {
        const QString name = base + QStringLiteral(".svg");
        SCOPED_TRACE(name.toStdString());
        QFile(path(name)).open(QIODevice::WriteOnly);
        std::optional<QUrl> chosen;
        answerDialog([&] { chosen = panels.pickFile(FilePanels::Kind::svg, std::nullopt); }, name);
        EXPECT_EQ(got(chosen), expected(name));
    }
}

TEST_F(FileDialogNames, FolderPanelsTakeATypedNameAsItIs)
{
    DialogExportPrompts exports;
    DialogDocumentPrompts documents;
    for (const QString& name : kNames) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(QDir(folder.path()).mkpath(name));
        for (const auto& choose : std::vector<std::function<std::optional<QUrl>()>>{
                 [&] { return exports.chooseExportFolder(QStringLiteral("Choose"), QStringLiteral("Use")); },
                 [&] { return documents.chooseFolder(QStringLiteral("Choose"), QStringLiteral("Open")); }}) {
            DialogFolders::remember(QUrl::fromLocalFile(folder.path()), true);
            std::optional<QUrl> chosen;
            answerDialog([&] { chosen = choose(); }, name);
            EXPECT_EQ(got(chosen), expected(name));
        }
    }
}

} // namespace
