#pragma once
// A probe of a shown window's widget geometry: what a user would find clipped, hidden,
// overlapping or off-screen, described one fault per line. No pixels are read.
#include <QList>
#include <QPointer>
#include <QRect>
#include <QStringList>

class QWidget;

namespace norv::test {

struct LayoutProbeOptions {
    // The available geometry of the screen the window is on.
    QRect screen;
    // Layers that cover what lies under them (a dimming overlay): controls outside a layer
    // and under its rectangle are out of reach and not compared with the layer's own.
    QList<QPointer<QWidget>> modalLayers;
};

// Every fault of `window` as it is laid out now:
// - a visible widget that reaches outside its parent (or, in a scroll area that does not
//   scroll that way, outside the viewport), or outside the screen;
// - two visible interactive controls that overlap;
// - a label or a control whose own text does not fit its space (a text the widget elides on
//   purpose, ElidedLabel, is not a fault).
QStringList layoutFaults(QWidget* window, const LayoutProbeOptions& options);

// A short name of a widget for fault lines: class, object name and text.
QString describeWidget(const QWidget* widget);

} // namespace norv::test
