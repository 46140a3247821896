#pragma once
// The main window, "Norv" (its title names the open document before that word): the content view at its default size of 1440 × 900, never smaller
// than 1080 × 720, with the document-edited marker of every window titled "Norv". On a
// screen with less room (a laptop with a panel) both yield to what the screen has.
#include <QMainWindow>

namespace norv {

class AppModel;
class ContentView;
class DocumentCommands;

inline const QString kMainWindowID = QStringLiteral("main");
inline const QString kMainWindowTitle = QStringLiteral("Norv");

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(AppModel& model, DocumentCommands& commands, QWidget* parent = nullptr);

    static constexpr QSize kDefaultSize{1440, 900};
    static constexpr QSize kMinimumContentSize{1080, 720};

    ContentView* content() const { return content_; }

    // Marks every top-level window whose title contains "Norv" as edited or not.
    static void markEditedWindows(bool edited);

signals:
    // The window's content appeared (each time the window is shown).
    void appeared();
    // The user asked to close the window; `accept` false keeps it open.
    void closeRequested(bool* accept);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshTitle();
    // kMinimumContentSize, wider where the open panels and the drawer need more.
    QSize minimumContentSize() const;
    // Sizes the window and its minimum for the room its screen leaves around its frame, and
    // keeps it on that screen.
    void fitToScreen();
    // Once, when the window manager has told the frame it puts around the window.
    void fitOnceTheFrameIsKnown();

    AppModel& model_;
    ContentView* content_;
    bool frameKnown_ = false;
};

} // namespace norv
