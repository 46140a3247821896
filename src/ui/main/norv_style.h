#pragma once
// The application's style: Fusion, with check boxes and radio buttons drawn so their box or
// circle reads against the window in either appearance (Fusion outlines them in a shade of the
// window colour, which on the dark window is all but invisible). The toolbar and menu bar
// extension arrows are read from their images when first drawn, not when the bar is made
// (each menu bar asks for one, and reading an image loads every image-format plugin).
#include <QProxyStyle>

namespace norv {

class NorvStyle : public QProxyStyle {
    Q_OBJECT
public:
    NorvStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

// Makes NorvStyle the application's style unless it is already.
void useNorvStyle();

} // namespace norv
