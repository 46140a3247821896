/*
 * Looks up the auxiliary windows by id and builds each as a top-level widget holding one
 * replaceable content widget. A new window starts with a placeholder showing its title; setContent
 * later swaps in a real view and refits the minimum size to it. installExportContent does this for
 * the export view once that view is assembled.
 */
#include "app/windows.h"

#include <QLabel>
#include <QVBoxLayout>

#include "model/app_model.h"
#include "ui/export/code_mode_install.h"
#include "ui/export/export_window.h"
#include "ui/export/quick_export_section.h"
#include "ui/main/glass.h"

namespace norv {

std::optional<WindowDescription> windowDescription(const QString& id)
{
    if (id == kExportWindowID)
        return WindowDescription{id, QStringLiteral("Export"), QSize(720, 560), QSize(620, 420)};
    if (id == kAssistantWindowID)
        return WindowDescription{id, QStringLiteral("AI Assistant"), QSize(640, 600), QSize(480, 400)};
    if (id == kSettingsWindowID)
        return WindowDescription{id, QStringLiteral("Settings"), QSize(560, 420), QSize(0, 0)};
    return std::nullopt;
}

namespace {

// The place of a window's own view until that view exists.
QWidget* standIn(const WindowDescription& description)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(description.title, content);
    QFont font = title->font();
    font.setPixelSize(20);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    return content;
}

} // namespace

AuxiliaryWindow::AuxiliaryWindow(const WindowDescription& description, QWidget* parent) : QWidget(parent, Qt::Window), description_(description)
{
    setObjectName(description.id);
    setWindowTitle(description.title);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMinimumSize(description.minimumSize);
    resize(description.defaultSize);
    // setContent adds to layout(), so the layout has to exist before that call.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setContent(standIn(description));
}

// Takes ownership of `content`, which must be non-null and not the current widget, because the old
// one is deleted first. The minimum takes the larger value per dimension: 620x420 against a hint
// of 700x300 gives 700x420.
void AuxiliaryWindow::setContent(QWidget* content)
{
    delete content_;
    content_ = content;
    content_->setParent(this);
    layout()->addWidget(content_);
    // The window can never be smaller than what its content needs.
    setMinimumSize(description_.minimumSize.expandedTo(content_->minimumSizeHint()));
}

ExportWindow* installExportContent(AuxiliaryWindow& window, AppModel& model, QuickExportPrefs* quickExport)
{
    auto* content = new ExportWindow(model, quickExport);
    content->setQuickExportSection(new QuickExportSection(model));

    // Comes before setContent, which reads the size hint only once, when the view is put in.
    installCodeMode(*content, model);

    window.setContent(content);
    return content;
}

} // namespace norv
