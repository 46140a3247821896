#include "ui/main/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QShowEvent>

#include "model/app_model.h"
#include "ui/main/content_view.h"
#include "ui/main/screen_placement.h"

namespace norv {

MainWindow::MainWindow(AppModel& model, DocumentCommands& commands, QWidget* parent)
    : QMainWindow(parent), model_(model)
{
    setObjectName(kMainWindowID);
    // "[*]" is where the desktop shows the edited marker; the title itself stays "Norv".
    setWindowTitle(kMainWindowTitle + QStringLiteral("[*]"));
    content_ = new ContentView(model_, commands, this);
    content_->setMinimumSize(kMinimumContentSize);
    setCentralWidget(content_);
    resize(kDefaultSize);
    connect(&model_, &AppModel::isDirtyChanged, this, [this] { markEditedWindows(model_.isDirty()); });
}

void MainWindow::markEditedWindows(bool edited)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->windowTitle().contains(kMainWindowTitle))
            window->setWindowModified(edited);
    }
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A restore from the task bar is the platform's doing, not a new appearance.
    if (!event->spontaneous()) {
        // The default size may not fit a small screen (or one with panels).
        keepOnScreen(this);
        emit appeared();
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    bool accept = true;
    emit closeRequested(&accept);
    if (accept)
        event->accept();
    else
        event->ignore();
}

} // namespace norv
