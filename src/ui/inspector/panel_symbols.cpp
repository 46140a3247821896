/*
 * Turns a symbol name, colour, size and pixel ratio into a pixmap. Names in the local table of SVG
 * bodies are wrapped in an svg element and rendered here; other names are passed on to the symbol
 * set in ui/main. Both kinds of result go into one static cache shared by all callers. The cache
 * has no lock and pixmaps belong to the GUI thread, so calls must come from there.
 */
#include "ui/inspector/panel_symbols.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include "ui/main/symbols.h"

namespace norv {

namespace {

// Bodies on a 24 × 24 grid, stroked with the tint colour.
const QHash<QString, QString>& bodies()
{
    // Built on the first call and kept. Shapes inherit no fill and the tinted stroke from the
    // wrapper unless they name their own; "currentColor" marks a fill to be tinted, while a
    // literal such as the cross's "#000" stays as it is.
    static const QHash<QString, QString> table = {
        {QStringLiteral("magnifyingglass"), QStringLiteral(R"(<circle cx="10.5" cy="10.5" r="6"/><path d="M15 15l5 5"/>)")},
        {QStringLiteral("xmark.circle.fill"),
         QStringLiteral(R"(<circle cx="12" cy="12" r="9" fill="currentColor" stroke="none"/>)"
                        R"(<path d="M9 9l6 6M15 9l-6 6" stroke="#000" stroke-opacity=".55"/>)")},
        {QStringLiteral("xmark.circle"), QStringLiteral(R"(<circle cx="12" cy="12" r="8.5"/><path d="M9 9l6 6M15 9l-6 6"/>)")},
        {QStringLiteral("arrow.uturn.backward"), QStringLiteral(R"(<path d="M9 14 4.5 9.5 9 5"/><path d="M4.5 9.5H14a5.5 5.5 0 0 1 0 11h-3"/>)")},
        {QStringLiteral("circle.lefthalf.filled"),
         QStringLiteral(R"(<circle cx="12" cy="12" r="8.5"/><path d="M12 3.5a8.5 8.5 0 0 0 0 17z" fill="currentColor"/>)")},
        {QStringLiteral("drop"), QStringLiteral(R"(<path d="M12 3.5s-6 6.6-6 11a6 6 0 0 0 12 0c0-4.4-6-11-6-11z"/>)")},
        {QStringLiteral("paintpalette"),
         QStringLiteral(R"(<path d="M12 3.5a8.5 8.5 0 0 0 0 17c1.4 0 2-1 1.5-2.2-.6-1.4.3-2.8 1.8-2.8H18a2.5 2.5 0 0 0 2.5-2.5c0-5.5-3.8-9.5-8.5-9.5z"/>)"
                        R"(<circle cx="8" cy="11" r="1.2"/><circle cx="11" cy="7.5" r="1.2"/><circle cx="15.5" cy="8.5" r="1.2"/>)")},
        {QStringLiteral("arrow.right"), QStringLiteral(R"(<path d="M4.5 12h15M14 6.5l5.5 5.5-5.5 5.5"/>)")},
        {QStringLiteral("tag"), QStringLiteral(R"(<path d="M3.5 12.5V4.5a1 1 0 0 1 1-1h8l8 8-9 9z"/><circle cx="8" cy="8" r="1.4"/>)")},
        {QStringLiteral("eyedropper"),
         QStringLiteral(R"(<path d="M14.5 5.5l4 4M16.5 3.5a2.1 2.1 0 0 1 3 3L17 9l-2-2zM15 8l-9 9-1.5 2.5L7 18l9-9"/>)")},
        {QStringLiteral("eye"), QStringLiteral(R"(<path d="M2.5 12S6 5.5 12 5.5 21.5 12 21.5 12 18 18.5 12 18.5 2.5 12 2.5 12z"/><circle cx="12" cy="12" r="3"/>)")},
        {QStringLiteral("eye.slash"),
         QStringLiteral(R"(<path d="M2.5 12S6 5.5 12 5.5 21.5 12 21.5 12 18 18.5 12 18.5 2.5 12 2.5 12z"/><circle cx="12" cy="12" r="3"/><path d="M4 4l16 16"/>)")},
        {QStringLiteral("trash"),
         QStringLiteral(R"(<path d="M4.5 6.5h15M9.5 6.5V4h5v2.5M6.5 6.5l1 14h9l1-14M10 10v7M14 10v7"/>)")},
        {QStringLiteral("chevron.right"), QStringLiteral(R"(<path d="M10 7l5 5-5 5"/>)")},
        {QStringLiteral("square.grid.2x2"),
         QStringLiteral(R"(<rect x="4" y="4" width="7" height="7" rx="1.5"/><rect x="13" y="4" width="7" height="7" rx="1.5"/>)"
                        R"(<rect x="4" y="13" width="7" height="7" rx="1.5"/><rect x="13" y="13" width="7" height="7" rx="1.5"/>)")},
    };
    return table;
}

} // namespace

bool hasPanelSymbol(const QString& name)
{
    // Checks the two sources panelSymbol() draws from. For a name in both, the table here wins, as
    // it is looked up first there.
    return bodies().contains(name) || hasSymbol(name);
}

QPixmap panelSymbol(const QString& name, const QColor& color, int size, qreal devicePixelRatio)
{
    if (size <= 0)
        return QPixmap();
    // Rows repaint their symbols on every frame: draw each symbol, colour and size once.
    static QHash<QString, QPixmap> cache;
    // Each input that changes the pixels is part of the key, alpha included. Opaque red "tag" at
    // size 9 and ratio 2 gives "tag|ffff0000|9|2".
    const QString key = name + u'|' + QString::number(color.rgba(), 16) + u'|' + QString::number(size) + u'|'
        + QString::number(devicePixelRatio);
    if (const auto hit = cache.constFind(key); hit != cache.constEnd())
        return *hit;
    // Bounds the cache at 513 pixmaps: the next miss empties it and it fills again. Pixmaps
    // already handed out stay valid, since QPixmap shares its data by reference count.
    if (cache.size() > 512)
        cache.clear();
    const auto it = bodies().constFind(name);
    if (it == bodies().constEnd()) {
        const QPixmap shared = symbolPixmap(name, color, size, devicePixelRatio);
        cache.insert(key, shared);
        return shared;
    }
    QString body = *it;
    // The HexRgb name carries no alpha, so opacity goes in separately below. White with alpha 178
    // becomes "#ffffff" with an opacity of 0.698 for both stroke and fill.
    body.replace(QStringLiteral("currentColor"), color.name(QColor::HexRgb));
    const QString svg = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" )"
                                       R"(stroke="%1" stroke-opacity="%2" fill-opacity="%2" stroke-width="1.7" )"
                                       R"(stroke-linecap="round" stroke-linejoin="round">%3</svg>)")
                            .arg(color.name(QColor::HexRgb), QString::number(color.alphaF(), 'f', 3), body);
    QSvgRenderer renderer(svg.toUtf8());
    // Size 9 at a ratio of 1.5 gives 13.5, rounded to 14 pixels. At least one pixel is kept, as an
    // empty pixmap cannot be painted on.
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    QPixmap pixmap(pixels, pixels);
    // A new pixmap's contents are undefined until filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    painter.end();
    // Set after painting, because the drawing above counts in device pixels. Set earlier, a ratio
    // of 2 would scale the 18-pixel target of a size 9 symbol to 36 and cut most of it off. The
    // painter has to end before the pixmap is changed and copied.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    cache.insert(key, pixmap);
    return pixmap;
}

QIcon panelIcon(const QString& name, const QColor& color, int size)
{
    QIcon icon;
    // Holds a single pixmap at ratio 2, so a size of 16 is drawn with 32 pixels and is scaled down
    // on screens of ratio 1.
    icon.addPixmap(panelSymbol(name, color, size, 2));
    return icon;
}

} // namespace norv
