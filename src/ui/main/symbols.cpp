#include "ui/main/symbols.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace norv {

namespace {

// Bodies on a 24 × 24 grid, stroked with the tint colour.
const QHash<QString, QString>& bodies()
{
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
    };
    return table;
}

} // namespace

bool hasSymbol(const QString& name)
{
    return bodies().contains(name);
}

QPixmap symbolPixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio)
{
    const auto it = bodies().constFind(name);
    if (it == bodies().constEnd() || size <= 0)
        return QPixmap();
    const QString svg = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" )"
                                       R"(stroke="%1" stroke-opacity="%2" stroke-width="1.7" stroke-linecap="round" )"
                                       R"(stroke-linejoin="round">%3</svg>)")
                            .arg(color.name(QColor::HexRgb), QString::number(color.alphaF(), 'f', 3), *it);
    QSvgRenderer renderer(svg.toUtf8());
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p);
    }
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QIcon symbolIcon(const QString& name, const QColor& color, const QColor& disabledColor, int size)
{
    QIcon icon;
    for (const qreal dpr : {1.0, 2.0}) {
        icon.addPixmap(symbolPixmap(name, color, size, dpr), QIcon::Normal);
        icon.addPixmap(symbolPixmap(name, disabledColor, size, dpr), QIcon::Disabled);
    }
    return icon;
}

} // namespace norv
