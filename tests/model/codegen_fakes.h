#pragma once
// The desktop services of code generation answered by the test: chosen folder and file,
// and what reached the clipboard and the file manager.
#include <QStringList>

#include "model/codegen/codegen_services.h"

namespace norv::test {

class FakeCodegenServices final : public CodegenServices {
public:
    std::optional<QUrl> folderAnswer; // nullopt: the panel is cancelled
    std::optional<QUrl> fileAnswer;
    QStringList asked;                // "title|confirm" for folders, "title" for files
    QStringList clipboard;            // every text put on the clipboard
    QStringList revealed;             // paths shown in the file manager

    std::optional<QUrl> chooseFolder(const QString& title, const QString& confirmLabel) override
    {
        asked << title + u'|' + confirmLabel;
        return folderAnswer;
    }
    std::optional<QUrl> chooseJSONFile(const QString& title) override
    {
        asked << title;
        return fileAnswer;
    }
    void setClipboardText(const QString& text) override { clipboard << text; }
    void revealInFileManager(const QString& path) override { revealed << path; }
};

} // namespace norv::test
