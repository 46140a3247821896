/*
 * Draws named line icons by wrapping a stored SVG fragment in a tinted document and rendering it
 * to a square pixmap. symbolPixmap() is the way to the pixels: it looks the name up in bodies(),
 * answers from a cache shared by all callers, and calls drawSymbol() on a miss. symbolIcon() draws
 * nothing itself; it returns an icon whose engine asks symbolPixmap() when Qt wants a pixmap or
 * paints. The cache has no lock and holds QPixmaps, so these functions belong on the GUI thread.
 */
#include "ui/main/symbols.h"

#include <QEvent>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>
#include <QWidget>

namespace norv {

namespace {

// Bodies on a 24 × 24 grid, stroked with the tint colour.
const QHash<QString, QString>& bodies()
{
    // Built once, on the first call, and constant from then on, so iterators into it stay valid.
    // The fragments inherit no fill and a stroke in the tint from the wrapper in drawSymbol(). A
    // shape that should be solid asks for currentColor, which is the same tint, and a mark on top
    // of a solid shape sets its own stroke, such as #fff, to stand out from it. A new entry needs
    // a name of its own and should leave space for half the stroke width inside the 24 × 24 grid.
    static const QHash<QString, QString> table = {
        {QStringLiteral("minus"), QStringLiteral(R"(<path d="M6 12h12"/>)")},
        {QStringLiteral("plus"), QStringLiteral(R"(<path d="M6 12h12M12 6v12"/>)")},
        {QStringLiteral("arrow.up.left.and.arrow.down.right"),
         QStringLiteral(R"(<path d="M5 10V5h5M5 5l5.5 5.5M19 14v5h-5M19 19l-5.5-5.5"/>)")},
        {QStringLiteral("1.square"),
         QStringLiteral(R"(<rect x="4.5" y="4.5" width="15" height="15" rx="3.5"/><path d="M10.2 9.6 12.6 8v8.2"/>)")},
        {QStringLiteral("doc"), QStringLiteral(R"(<path d="M7 3.5h6.5L18 8v12.5H7z"/><path d="M13.5 3.5V8H18"/>)")},
        {QStringLiteral("scissors"),
         QStringLiteral(R"(<circle cx="6.5" cy="7" r="2.6"/><circle cx="6.5" cy="17" r="2.6"/>)"
                        R"(<path d="M8.7 8.6 19.5 17.5M8.7 15.4 19.5 6.5"/>)")},
        {QStringLiteral("folder"),
         QStringLiteral(R"(<path d="M3.5 7.5a2 2 0 0 1 2-2h4l2 2.2h7a2 2 0 0 1 2 2v7.8a2 2 0 0 1-2 2h-13a2 2 0 0 1-2-2z"/>)")},
        {QStringLiteral("doc.on.clipboard"),
         QStringLiteral(R"(<rect x="5.5" y="5" width="13" height="16" rx="2"/><path d="M9 5V3.5h6V5M9 11h6M9 15h4"/>)")},
        {QStringLiteral("sparkles"),
         QStringLiteral(R"(<path d="M11 3.5 12.6 8.4 17.5 10 12.6 11.6 11 16.5 9.4 11.6 4.5 10 9.4 8.4z"/>)"
                        R"(<path d="M18 15v5M15.5 17.5h5"/>)")},
        {QStringLiteral("square.and.arrow.down"),
         QStringLiteral(R"(<path d="M8 9.5H6.5a2 2 0 0 0-2 2v7a2 2 0 0 0 2 2h11a2 2 0 0 0 2-2v-7a2 2 0 0 0-2-2H16"/>)"
                        R"(<path d="M12 3.5v11M8.5 11l3.5 3.5 3.5-3.5"/>)")},
        {QStringLiteral("chevron.down"), QStringLiteral(R"(<path d="M7 10l5 5 5-5"/>)")},
        {QStringLiteral("arrow.down.doc"),
         QStringLiteral(R"(<path d="M7 3.5h6.5L18 8v12.5H7z"/><path d="M12.5 10v7M9.5 14l3 3 3-3"/>)")},
        // Toolbar, raw editor, help card, batch grid and drag-out chip.
        {QStringLiteral("xmark"), QStringLiteral(R"(<path d="M7 7l10 10M17 7 7 17"/>)")},
        {QStringLiteral("xmark.circle.fill"),
         QStringLiteral(R"(<circle cx="12" cy="12" r="9" fill="currentColor"/><path d="M9 9l6 6M15 9l-6 6" stroke="#fff"/>)")},
        {QStringLiteral("checkmark.circle.fill"),
         QStringLiteral(R"(<circle cx="12" cy="12" r="9" fill="currentColor"/><path d="M8 12.3l2.7 2.7L16 9.5" stroke="#fff"/>)")},
        {QStringLiteral("minus.circle.fill"),
         QStringLiteral(R"(<circle cx="12" cy="12" r="9" fill="currentColor"/><path d="M8 12h8" stroke="#fff"/>)")},
        {QStringLiteral("minus.magnifyingglass"), QStringLiteral(R"(<circle cx="10.5" cy="10.5" r="6"/><path d="M15 15l5 5M8 10.5h5"/>)")},
        {QStringLiteral("plus.magnifyingglass"),
         QStringLiteral(R"(<circle cx="10.5" cy="10.5" r="6"/><path d="M15 15l5 5M8 10.5h5M10.5 8v5"/>)")},
        {QStringLiteral("arrow.up.left.and.arrow.down.right.magnifyingglass"),
         QStringLiteral(R"(<circle cx="10.5" cy="10.5" r="6"/><path d="M15 15l5 5M8 10V8h2M13 11v2h-2M8 8l5 5"/>)")},
        {QStringLiteral("1.magnifyingglass"),
         QStringLiteral(R"(<circle cx="10.5" cy="10.5" r="6"/><path d="M15 15l5 5M9.6 9.2l1.4-1v5"/>)")},
        {QStringLiteral("sidebar.left"),
         QStringLiteral(R"(<rect x="3.5" y="5" width="17" height="14" rx="2.5"/><path d="M9.5 5v14M5.8 8.5h1.6M5.8 11h1.6"/>)")},
        {QStringLiteral("sidebar.left.fill"),
         QStringLiteral(R"(<rect x="3.5" y="5" width="17" height="14" rx="2.5"/><path d="M6 5h3.5v14H6a2.5 2.5 0 0 1-2.5-2.5v-9A2.5 2.5 0 0 1 6 5z" fill="currentColor"/>)")},
        {QStringLiteral("sidebar.right"),
         QStringLiteral(R"(<rect x="3.5" y="5" width="17" height="14" rx="2.5"/><path d="M14.5 5v14M16.6 8.5h1.6M16.6 11h1.6"/>)")},
        {QStringLiteral("sidebar.right.fill"),
         QStringLiteral(R"(<rect x="3.5" y="5" width="17" height="14" rx="2.5"/><path d="M14.5 5H18a2.5 2.5 0 0 1 2.5 2.5v9A2.5 2.5 0 0 1 18 19h-3.5z" fill="currentColor"/>)")},
        {QStringLiteral("curlybraces"),
         QStringLiteral(R"(<path d="M9 4.5c-2 0-2.5 1-2.5 2.5v2.5c0 1.5-.8 2.5-2.5 2.5 1.7 0 2.5 1 2.5 2.5V17c0 1.5.5 2.5 2.5 2.5M15 4.5c2 0 2.5 1 2.5 2.5v2.5c0 1.5.8 2.5 2.5 2.5-1.7 0-2.5 1-2.5 2.5V17c0 1.5-.5 2.5-2.5 2.5"/>)")},
        {QStringLiteral("curlybraces.fill"),
         QStringLiteral(R"(<path stroke-width="2.4" d="M9 4.5c-2 0-2.5 1-2.5 2.5v2.5c0 1.5-.8 2.5-2.5 2.5 1.7 0 2.5 1 2.5 2.5V17c0 1.5.5 2.5 2.5 2.5M15 4.5c2 0 2.5 1 2.5 2.5v2.5c0 1.5.8 2.5 2.5 2.5-1.7 0-2.5 1-2.5 2.5V17c0 1.5-.5 2.5-2.5 2.5"/>)")},
        {QStringLiteral("bolt.fill"), QStringLiteral(R"(<path d="M13.5 3 5.5 13.5h6L10.5 21l8-10.5h-6z" fill="currentColor"/>)")},
        {QStringLiteral("chevron.left.forwardslash.chevron.right"),
         QStringLiteral(R"(<path d="M7.5 7.5 3 12l4.5 4.5M16.5 7.5 21 12l-4.5 4.5M13.8 5.5l-3.6 13"/>)")},
        {QStringLiteral("square.and.arrow.up"),
         QStringLiteral(R"(<path d="M8 9.5H6.5a2 2 0 0 0-2 2v7a2 2 0 0 0 2 2h11a2 2 0 0 0 2-2v-7a2 2 0 0 0-2-2H16"/>)"
                        R"(<path d="M12 14.5v-11M8.5 7 12 3.5 15.5 7"/>)")},
        {QStringLiteral("doc.richtext.fill"),
         QStringLiteral(R"(<path d="M6.5 2.5h7.5l4.5 4.5v14.5h-12z" fill="currentColor" fill-opacity=".25"/>)"
                        R"(<path d="M14 2.5V7h4.5"/><path d="M9 16.5l2.2-2.8 1.6 1.8 1.4-1.5 1.8 2.5z" fill="currentColor"/>)"
                        R"(<circle cx="10.5" cy="10.5" r="1.2" fill="currentColor"/>)")},
        {QStringLiteral("chevron.right"), QStringLiteral(R"(<path d="M10 7l5 5-5 5"/>)")},
        // Export window: preset actions, preset categories, code bundle.
        {QStringLiteral("pencil"),
         QStringLiteral(R"(<path d="M4.5 19.5l1-4.3L15.6 5.1a2 2 0 0 1 2.8 0l.5.5a2 2 0 0 1 0 2.8L8.8 18.5z"/><path d="M14 6.7l3.3 3.3"/>)")},
        {QStringLiteral("doc.on.doc"),
         QStringLiteral(R"(<path d="M9.5 7.5h6l3.5 3.5v9.5H9.5z"/><path d="M15.5 7.5V11H19"/><path d="M6.5 16.5H5V3.5h6l2 2"/>)")},
        {QStringLiteral("globe"),
         QStringLiteral(R"(<circle cx="12" cy="12" r="8.5"/><ellipse cx="12" cy="12" rx="3.7" ry="8.5"/>)"
                        R"(<path d="M3.5 12h17M5.2 7.5h13.6M5.2 16.5h13.6"/>)")},
        // The iOS category: the platform's trademark logo is not ours to draw, so a rounded
        // app-icon square stands in for it.
        {QStringLiteral("applelogo"),
         QStringLiteral(R"(<rect x="4.5" y="4.5" width="15" height="15" rx="4.5"/><circle cx="12" cy="12" r="3"/>)")},
        {QStringLiteral("smartphone"),
         QStringLiteral(R"(<rect x="6.5" y="3" width="11" height="18" rx="2.3"/><path d="M11 18h2"/>)")},
        {QStringLiteral("wrench.and.screwdriver"),
         QStringLiteral(R"(<path d="M19.6 7.4a3.8 3.8 0 0 1-5 3.5l-7.4 7.4a1.7 1.7 0 0 1-2.4-2.4l7.4-7.4a3.8 3.8 0 0 1 3.5-5l-1.9 1.9.5 2.1 2.1.5z"/>)"
                        R"(<path d="M4 5.5 5.5 4l5.7 5.7M13 13l1.2 1.2"/><path d="M14.6 14.6l4.6 4.6" stroke-width="3"/>)")},
        {QStringLiteral("tag.fill"),
         QStringLiteral(R"(<path d="M3.5 12.5V4.5a1 1 0 0 1 1-1h8l8 8-9 9z" fill="currentColor"/><circle cx="8" cy="8" r="1.4" stroke="none" fill="#000" fill-opacity=".45"/>)")},
        {QStringLiteral("doc.zipper"),
         QStringLiteral(R"(<path d="M7 3.5h6.5L18 8v12.5H7z"/><path d="M13.5 3.5V8H18"/>)"
                        R"(<path d="M11 3.5V5M11 7v1.5M11 10.5V12M10 14h2v3.2h-2z"/>)")},
        {QStringLiteral("cursorarrow.and.square.on.square.dashed"),
         QStringLiteral(R"(<rect x="3.5" y="3.5" width="11" height="11" rx="2" stroke-dasharray="2 2"/>)"
                        R"(<path d="M11 11l8.5 3.2-3.7 1.4-1.4 3.7z" fill="currentColor"/>)")},
    };
    return table;
}

} // namespace

// The match is exact, including case and dots.
bool hasSymbol(const QString& name)
{
    return bodies().contains(name);
}

namespace {

// The result is a square of `pixels` device pixels with no pixel ratio set; symbolPixmap() sets
// that. HexRgb leaves the alpha out of the SVG, so it can be applied once at the end. Both
// arguments go into one arg() call, which replaces them in a single pass and does not search the
// inserted body for further place markers.
QPixmap drawSymbol(const QString& body, const QColor& color, int pixels)
{
    // Drawn opaque and then faded as a whole, so strokes, fills and their overlaps all take
    // the colour's alpha (a disabled tint is a translucent one).
    const QString svg = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" color="%1" )"
                                       R"(stroke="%1" stroke-width="1.7" stroke-linecap="round" )"
                                       R"(stroke-linejoin="round">%2</svg>)")
                            .arg(color.name(QColor::HexRgb), body);
    QSvgRenderer renderer(svg.toUtf8());
    QPixmap pixmap(pixels, pixels);
    // A new pixmap's contents are undefined, so it has to be cleared before anything is blended
    // onto it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The view box is stretched over the whole pixmap. At 48 pixels one grid unit is 2 pixels, and
    // the 1.7 stroke comes out 3.4 pixels wide.
    renderer.render(&p);
    // DestinationIn keeps what is drawn and multiplies its alpha by that of the fill, so the
    // fill's black never shows. With a tint alpha of 128, a solid pixel drops from 255 to 128 and
    // a smoothed edge pixel of 100 to about 50. An opaque tint changes nothing.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.fillRect(pixmap.rect(), QColor(0, 0, 0, color.alpha()));
    return pixmap;
}

// Draws only the pixmaps that are painted, when they are: a window holds hundreds of these
// icons in two colours and two pixel densities, and most are never shown in most of them.
class SymbolIconEngine final : public QIconEngine {
public:
    // The size is in logical pixels. The name is not checked here: an unknown one makes isNull()
    // true and the pixmaps null.
    SymbolIconEngine(QString name, QColor color, QColor disabledColor, int size)
        : name_(std::move(name)), color_(color), disabledColor_(disabledColor), size_(size)
    {
    }

    // As an icon of two pixmaps (the size at 1× and 2×): never drawn larger than those,
    // scaled down to a smaller request.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // Each side is limited on its own: an icon of size 16 asked for 20 × 12 answers 16 × 12.
        return QSize(qMin(size.width(), size_), qMin(size.height(), size_));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // A request without a scale counts as 1×, which limits the result to size_ pixels.
        return scaledPixmap(size, mode, state, 1);
    }

    // `size` is in device pixels here, as paint() passes it, and the result is a square that fits
    // the shorter side. An icon of size 16 asked for 24 × 24 at scale 1.5 may use up to 32 pixels
    // and gives 24; asked for 48 × 48 at scale 3 it stops at 32.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        const int largest = scale > 1 ? 2 * size_ : size_;
        const int side = qMin(largest, qMin(size.width(), size.height()));
        // An empty request gives a null pixmap, which paint() skips.
        if (side <= 0)
            return QPixmap();
        // The side is already in device pixels, so the ratio passed on is 1; passing the scale
        // would multiply it a second time. Modes other than Disabled share the normal colour.
        return symbolPixmap(name_, mode == QIcon::Disabled ? disabledColor_ : color_, side, 1);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The rect is in logical pixels, so it is multiplied by the device's ratio to ask for as
        // many pixels as the screen will show. A painter without a device counts as 1×.
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatio() : 1;
        const QPixmap pixmap = scaledPixmap(rect.size() * dpr, mode, state, dpr);
        // Drawing into the rect, not at a point, brings the device-pixel pixmap back to logical
        // size: at ratio 2, a 16 × 16 rect is filled from 32 × 32 pixels.
        if (!pixmap.isNull())
            painter->drawPixmap(rect, pixmap);
    }

    // Reports the logical size only; the 2× drawing is reached through the scale in
    // scaledPixmap().
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(size_, size_)}; }
    bool isNull() override { return !hasSymbol(name_); }
    // A copy is cheap: the engine holds a name, two colours and a size, while the pixmaps sit in
    // the cache of symbolPixmap().
    QIconEngine* clone() const override { return new SymbolIconEngine(*this); }

private:
    QString name_;
    QColor color_;
    QColor disabledColor_;
    int size_;
};

} // namespace

// `size` is in logical pixels and the pixmap holds size × ratio device pixels, rounded: 13 at a
// ratio of 1.25 is 16.25 and gives 16.
QPixmap symbolPixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio)
{
    const auto it = bodies().constFind(name);
    // An unknown name or a size of zero or less returns before the cache is touched, so null
    // pixmaps are never stored.
    if (it == bodies().constEnd() || size <= 0)
        return QPixmap();
    // At least one pixel, so that a small ratio cannot round the size down to nothing.
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    // Views ask again for the same symbols at each refresh and appearance change: each name,
    // colour and size is drawn once.
    static QHash<QString, QPixmap> drawn;
    // The key must hold whatever changes the result. rgba() includes the alpha, which keeps a
    // translucent disabled tint apart from the opaque one. The ratio is needed beside the pixel
    // count: size 32 at 1× and size 16 at 2× both have 32 pixels, but their pixmaps carry
    // different ratios.
    const QString key = name + u'|' + QString::number(color.rgba(), 16) + u'|' + QString::number(pixels) + u'|' +
                        QString::number(devicePixelRatio);
    // The copy handed out shares its pixels with the cached pixmap until one of them is changed.
    if (const auto hit = drawn.constFind(key); hit != drawn.constEnd())
        return *hit;
    // Bounds the cache by emptying it whole. The test comes before the insert, so it can reach
    // 1025 entries; the next miss clears it and starts again at one. Pixmaps already handed out
    // keep their own reference to the pixels, and `it` points into bodies(), so neither is
    // affected.
    if (drawn.size() > 1024)
        drawn.clear();
    QPixmap pixmap = drawSymbol(*it, color, pixels);
    // Set before the insert, so a later hit returns a pixmap that already has its ratio.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    drawn.insert(key, pixmap);
    return pixmap;
}

QIcon symbolIcon(const QString& name, const QColor& color, const QColor& disabledColor, int size)
{
    // The QIcon takes ownership of the engine. The colours are fixed from here on, so a change of
    // appearance needs a new icon.
    return QIcon(new SymbolIconEngine(name, color, disabledColor, size));
}

} // namespace norv
