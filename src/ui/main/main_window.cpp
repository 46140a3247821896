#include "ui/main/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QShowEvent>
#include <QWindow>

#include "model/app_model.h"
#include "ui/main/content_view.h"
#include "ui/main/screen_placement.h"
#include "ui/toolbar/toolbar_logic.h"

namespace norv {

MainWindow::MainWindow(AppModel& model, DocumentCommands& commands, QWidget* parent)
    : QMainWindow(parent), model_(model)
{
    setObjectName(kMainWindowID);
    content_ = new ContentView(model_, commands, this);
    content_->setMinimumSize(kMinimumContentSize);
    setCentralWidget(content_);
    resize(kDefaultSize);
    fitToScreen();
    // Opening a panel or the raw editor on a narrow window widens it: the canvas between
    // the panels keeps its controls and the drawing.
    connect(content_, &ContentView::minimumWidthChanged, this, &MainWindow::fitToScreen);
    connect(&model_, &AppModel::isDirtyChanged, this, [this] { markEditedWindows(model_.isDirty()); });
    for (auto signal : {&AppModel::sourceURLChanged, &AppModel::loadedSVGChanged})
        connect(&model_, signal, this, &MainWindow::refreshTitle);
    refreshTitle();
}

QSize MainWindow::minimumContentSize() const
{
    return kMinimumContentSize.expandedTo(QSize(content_->minimumWidthNeeded(), 0));
}

void MainWindow::refreshTitle()
{
    // The document's name where the desktop shows titles; "[*]" is where it puts the edited
    // marker. The word "Norv" stays in it: the edited marker finds the window by it.
    const auto name = toolbarTitle(model_.sourceURL(), model_.loadedSVG().has_value());
    setWindowTitle(name ? *name + QStringLiteral("[*] \u2014 ") + kMainWindowTitle : kMainWindowTitle);
    setWindowModified(model_.isDirty());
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
        fitToScreen();
        // The window manager tells the frame by the time the window is first drawn.
        if (QWindow* handle = windowHandle(); handle && !frameKnown_)
            handle->installEventFilter(this);
        emit appeared();
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose && watched == windowHandle())
        fitOnceTheFrameIsKnown();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    fitOnceTheFrameIsKnown();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    fitOnceTheFrameIsKnown();
}

void MainWindow::fitOnceTheFrameIsKnown()
{
    // The title bar arrives after the window is shown: a window that fitted without it
    // would now reach past the bottom of the screen.
    if (frameKnown_ || !isVisible() || frameMargins(this).isNull())
        return;
    frameKnown_ = true;
    if (QWindow* handle = windowHandle())
        handle->removeEventFilter(this);
    fitToScreen();
}

void MainWindow::fitToScreen()
{
    if (layout())
        layout()->activate();
    // The menu bar, where the window shows one.
    const QSize chrome = (size() - content_->size()).expandedTo(QSize(0, 0));
    const QRect available = availableScreenGeometry(this);
    const QMargins frame = frameMargins(this);
    const WindowFit fit = fitWindow(size(), minimumContentSize() + chrome, available, frame);
    content_->setMinimumSize(fit.minimum - chrome);
    // The window's own minimum follows at once, so the size below is not held to the old one.
    if (layout())
        layout()->activate();
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    if (fit.size != size())
        resize(fit.size);
    if (isVisible())
        keepOnScreen(this);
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
