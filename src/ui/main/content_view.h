#pragma once
// The working surface of the main window: the canvas side (canvas area, the floating
// element panel with tree and node editor, the palette inspector, the zoom row and the
// toast) split against the raw source editor drawer, with the floating toolbar over the top,
// the status bar along the bottom and the keyboard help above everything. The views that
// show only in some states (the empty state, the batch strip, the raw editor, the keyboard
// help) are made the first time they are needed.
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>
class QSplitter;

namespace norv {

class AppModel;
class CanvasArea;
class DocumentCommands;
class DraggableHDivider;
class GlassPanel;
class StatusBar;
class ToastView;
class ZoomHUD;

class ContentView : public QWidget {
    Q_OBJECT
public:
    ContentView(AppModel& model, DocumentCommands& commands, QWidget* parent = nullptr);
    ~ContentView() override;

    // Insets of the floating surfaces, in pixels.
    static constexpr int kPanelTop = 56;       // below the floating toolbar
    static constexpr int kPanelBottom = 44;    // above the status bar
    static constexpr int kEdge = 12;           // from the window's side edges
    static constexpr int kLeadingWidth = 280;  // element tree and node editor
    static constexpr int kInspectorWidth = 320;
    static constexpr int kHUDInsetWithTree = 304;
    static constexpr int kHUDInsetWithoutTree = 14;
    static constexpr int kHUDBottom = 44;
    static constexpr int kToastBottom = 60;
    static constexpr int kToastMaxWidth = 720; // a longer toast wraps, however wide the canvas
    // The canvas left between the open side panels is never narrower: the drawing, the
    // whole zoom row, the drag-out chip and a toast of a few words have room there.
    static constexpr int kMinFreeCanvas = 240;
    static constexpr double kEditPanelHeight = 280;
    // The canvas side and the raw editor drawer of the split (the drawer without its inset).
    static constexpr int kCanvasSideMinWidth = 480;
    static constexpr int kDrawerMinWidth = 320;
    static constexpr int kDrawerIdealWidth = 460;
    static constexpr int kDrawerMaxWidth = 900;

    // The views later parts supply; each replaces (and deletes) the stand-in in its place.
    void setToolbar(QWidget* toolbar);
    void setTreeView(QWidget* tree);
    void setNodeEditor(QWidget* editor);
    void setInspector(QWidget* inspector);
    void setRawEditor(QWidget* editor);
    void setHelpOverlay(QWidget* overlay);
    void setEmptyState(QWidget* emptyState);

    CanvasArea* canvasArea() const { return canvasArea_; }
    QWidget* canvasSide() const { return canvasSide_; }
    QWidget* leadingPanel() const;
    QWidget* inspector() const { return inspector_; }
    // The raw editor; nullptr until the editor is first opened over a document or batch.
    QWidget* rawEditorDrawer() const { return drawer_; }
    // The toolbar; nullptr until one is set or the view first shows.
    QWidget* toolbar() const { return toolbar_; }
    StatusBar* statusBar() const { return statusBar_; }
    ZoomHUD* zoomHUD() const { return hud_; }
    ToastView* toast() const { return toast_; }
    // The keyboard help; nullptr until it is first asked for.
    QWidget* helpOverlay() const { return helpOverlay_; }
    QDialog* themeSheet() const { return themeSheet_; }
    QDialog* progressSheet() const { return progressSheet_; }
    double editPanelHeight() const;

    // How far the floating panels stay from the canvas side's bottom edge: above the status
    // bar, and above the batch strip while it shows.
    int panelBottomInset() const;
    // Where the zoom row sits from the canvas side's leading edge when the canvas between
    // the panels has room for it.
    int zoomRowInset() const;
    // The canvas width the open side panels need to stand side by side with the whole zoom
    // row and at least kMinFreeCanvas between them; the drawer yields width (down to its
    // minimum) to give it.
    int canvasWidthNeeded() const;
    // The narrowest the view may be with the panels and the drawer that are open: the
    // canvas it needs and the drawer at its minimum. The window grows to it when a panel
    // opens.
    int minimumWidthNeeded() const;

    // How far the tree panel and the inspector reach into the canvas from its left and
    // right edges (0 for a closed panel).
    int coveredLeading() const { return coveredLeading_; }
    int coveredTrailing() const { return coveredTrailing_; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The side panels now cover these widths of the canvas (notes the page shows avoid them).
    void canvasCoveredEdgesChanged(int leading, int trailing);
    // minimumWidthNeeded() changed (a panel or the drawer opened or closed).
    void minimumWidthChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    // Makes the views the model's state needs now that are not made yet.
    void makeNeededViews();
    // Whether the model wants the tree panel or the inspector shown and there is work for it.
    bool treeShown() const;
    bool inspectorShown() const;
    void placeSplit();
    void placeCanvasSide();
    void placeOverlays();
    void placeEditPanel();
    void placeZoomRow(bool animated);
    void placeToast();
    void emitCoveredEdges();
    QRect leadingRect() const;
    QRect inspectorRect() const;
    // The canvas between the open side panels, a gap from each (the chip's span too).
    std::pair<int, int> freeCanvasSpan() const;
    // Where the toast may lie: the free canvas, the window's edge margin where no panel is.
    std::pair<int, int> toastSpan() const;
    QPoint zoomRowPosition() const;
    QPoint toastPosition() const;
    // The widest the toast may be over the canvas as it is now.
    int toastWidth() const;
    void presentSheets();
    QDialog* makeSheet(const QString& title, QWidget* content, const char* flagName);

    AppModel& model_;
    DocumentCommands& commands_;
    QSplitter* splitter_;
    QWidget* canvasSide_;
    CanvasArea* canvasArea_;
    GlassPanel* leading_;
    QWidget* tree_;
    DraggableHDivider* divider_;
    QWidget* nodeEditor_;
    QWidget* inspector_;
    ZoomHUD* hud_;
    ToastView* toast_;
    QWidget* drawerHost_;
    QWidget* drawer_ = nullptr;
    std::function<QWidget*()> makeRawEditor_;
    QWidget* toolbar_ = nullptr;
    StatusBar* statusBar_;
    // Lives in the window (over its menu bar too) while the view is in one.
    QPointer<QWidget> helpOverlay_;
    std::function<QWidget*()> makeHelpOverlay_;
    QPointer<QDialog> themeSheet_;
    QPointer<QDialog> progressSheet_;
    bool shownOnce_ = false;
    // The drawer's width with its inset, as the user last dragged it.
    int drawerWidth_ = kDrawerIdealWidth + kEdge;
    int coveredLeading_ = 0;
    int coveredTrailing_ = 0;
    int minimumWidth_ = 0;
};

} // namespace norv
