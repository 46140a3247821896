#pragma once
// The floating surfaces of the main window: a translucent "material" fill in a rounded
// rectangle or capsule, a faint white outline and an optional soft shadow, plus the
// secondary and tertiary text colours the views share.
#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QWidget>

#include <functional>
#include <vector>

namespace norv {

enum class Material { ultraThin, thin, regular };

// True when the palette's window colour is dark.
bool isDarkPalette(const QPalette& palette);
// The fill of a material over the palette's window colour (translucent).
QColor materialFill(const QPalette& palette, Material material);
// Secondary label colour (the palette's placeholder text) and the fainter tertiary one.
QColor secondaryTextColor(const QPalette& palette);
QColor tertiaryTextColor(const QPalette& palette);
// A colour as a style sheet's rgba(), alpha kept (a translucent tint stays translucent).
QString cssColor(const QColor& color);
// A label in the secondary text colour, its font `pixels` high.
QLabel* secondaryLabel(const QString& text, int pixels, QWidget* parent);

// Colours taken from the palette follow an appearance switch only when they are taken again:
// these run their step now and again after every palette change of the widget, so a widget
// looks after a switch exactly as it would after a start in that appearance.

// Runs `draw` now and after every palette change of `widget` (a symbol drawn into a pixmap
// or icon in one of the palette's colours).
void drawWithPalette(QWidget* widget, std::function<void()> draw);
// The palette `widget` inherits: its parent's, or the application's for a window; never its
// own roles set by one of these helpers.
QPalette inheritedPalette(const QWidget* widget);
// Sets `widget`'s text (WindowText and Text) to what `color` makes of the inherited palette.
// Each of these three replaces the widget's earlier rule of its kind.
void setTextColor(QWidget* widget, std::function<QColor(const QPalette&)> color);
// Sets the palette roles `apply` writes into `widget`'s palette from the inherited one.
void setPaletteColors(QWidget* widget, std::function<void(QPalette& own, const QPalette& inherited)> apply);
// Sets the style sheet `sheet` writes for the inherited palette.
void setPaletteStyleSheet(QWidget* widget, std::function<QString(const QPalette&)> sheet);
// After the application's palette changed (an appearance switch): widgets under a style
// sheet, which keep the palette they were polished with, are polished again, and every
// step above runs again, parents before children.
void restyleForPalette();

// `coverage` (one byte a pixel, rows `width` apart) blurred by three box passes `reach`
// pixels each way along both axes (close to a Gaussian), edges read as clear: values 0...1.
// Runs of identical rows or columns longer than the blur's reach are blurred once, so a panel
// costs about as much as its corners.
std::vector<float> blurredCoverage(const std::vector<unsigned char>& coverage, int width, int height, int reach);

// A widget that paints the glass background behind its children.
class GlassPanel : public QWidget {
    Q_OBJECT
public:
    enum class Shape { roundedRect, capsule, plain };

    explicit GlassPanel(Shape shape, Material material, QWidget* parent = nullptr);

    // Corner radius of the rounded rectangle (ignored by the other shapes).
    void setCornerRadius(qreal radius);
    // Opacity of the 1-pixel white outline (0 for none).
    void setStrokeOpacity(qreal opacity);
    // A soft black shadow below the panel.
    void setShadow(qreal opacity, qreal blurRadius, qreal offsetY);
    // A hairline along the top edge instead of an outline (the status bar's divider).
    void setTopDivider(bool on);

    Shape shape() const { return shape_; }
    Material material() const { return material_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Shape shape_;
    Material material_;
    qreal radius_ = 10;
    qreal strokeOpacity_ = 0.06;
    bool topDivider_ = false;
};

} // namespace norv
