#pragma once
// What the code generation coordinator needs from the desktop: the folder and file
// choosers, the clipboard and the file manager. The application installs real dialogs
// (src/ui/export/code_platform.h); tests answer with fakes.
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace norv {

class CodegenServices {
public:
    virtual ~CodegenServices() = default;

    // A modal panel choosing one folder (new folders may be created) with that title and
    // confirm button; nothing when cancelled.
    virtual std::optional<QUrl> chooseFolder(const QString& title, const QString& confirmLabel) = 0;
    // A modal open panel for one JSON file with that title; nothing when cancelled.
    virtual std::optional<QUrl> chooseJSONFile(const QString& title) = 0;
    // Clears the clipboard and puts the text on it as plain text.
    virtual void setClipboardText(const QString& text) = 0;
    // Shows the file selected in the desktop's file manager.
    virtual void revealInFileManager(const QString& path) = 0;
};

// Without a window system's dialogs: every panel counts as cancelled; the clipboard is the
// application's and the file manager opens the file's folder.
std::shared_ptr<CodegenServices> makeHeadlessCodegenServices();

} // namespace norv
