#pragma once
// The modal file panels and the clipboard as the document commands see them: small
// interfaces, so headless tests answer them directly and the application shows real ones.
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QWidget;

namespace norv {

class FilePanels {
public:
    enum class Kind { svg, json };

    virtual ~FilePanels() = default;
    // A modal open panel for one file of that kind (no folders), titled when a title is
    // given; nothing when cancelled.
    virtual std::optional<QUrl> pickFile(Kind kind, const std::optional<QString>& title) = 0;
    // A modal save panel for an SVG file proposing `suggestedName`; nothing when cancelled.
    virtual std::optional<QUrl> chooseSaveLocation(const QString& suggestedName) = 0;
};

class ClipboardSource {
public:
    virtual ~ClipboardSource() = default;
    // The clipboard's plain text, if it has any.
    virtual std::optional<QString> text() const = 0;
    // The URLs on the clipboard, in order.
    virtual QList<QUrl> urls() const = 0;
};

// The platform's file dialogs, parented to the window `parent` gives at the time of asking.
class QtFilePanels final : public FilePanels {
public:
    explicit QtFilePanels(std::function<QWidget*()> parent = {}) : parent_(std::move(parent)) {}
    std::optional<QUrl> pickFile(Kind kind, const std::optional<QString>& title) override;
    std::optional<QUrl> chooseSaveLocation(const QString& suggestedName) override;

private:
    std::function<QWidget*()> parent_;
};

// The system clipboard.
class QtClipboard final : public ClipboardSource {
public:
    std::optional<QString> text() const override;
    QList<QUrl> urls() const override;
};

} // namespace norv
