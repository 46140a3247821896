#pragma once
// The model's questions as real modal message boxes over the main window.
#include <functional>

#include "model/document_prompts.h"

class QWidget;

namespace norv {

class DialogDocumentPrompts final : public DocumentPrompts {
public:
    explicit DialogDocumentPrompts(std::function<QWidget*()> parent = {}) : parent_(std::move(parent)) {}

    UnsavedChoice askToSaveChanges(const QString& documentName) override;
    bool askToRestoreSession(const QString& message, const QString& informativeText) override;
    bool askToSaveUnparsable(const QString& documentName, const QString& reason) override;
    std::optional<QUrl> chooseFolder(const QString& title, const QString& confirmLabel) override;

private:
    std::function<QWidget*()> parent_;
};

} // namespace norv
