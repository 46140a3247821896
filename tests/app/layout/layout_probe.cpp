/*
 * Measures the widgets of a laid-out window against their parents, their own text and each other,
 * and returns one string per fault. layoutFaults drives the work: one pass over the descendants
 * reports misplaced widgets and text that does not fit, and collects the interactive controls on
 * the way. Controls covered by a modal layer are then dropped, and the rest are compared in pairs
 * for overlap. The helpers keep no state and ask the widgets for their geometry each time, so the
 * result describes the moment of the call.
 */
#include "layout_probe.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <optional>

#include "ui/main/eliding_combo_box.h"
#include <vector>

namespace norv::test {

namespace {

// A rectangle at (10, 20), 300 wide and 40 high, gives "10,20 300x40".
QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The widget's own text, when it shows one.
QString ownText(const QWidget* widget)
{
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->currentText();
    // Other kinds, such as line edits and tab bars, give an empty text, which makes describeWidget
    // fall back to the accessible name.
    return {};
}

// Decides which widgets layoutFaults compares for overlap. The exclusions come first because the
// class tests at the end would accept those widgets.
bool isInteractive(const QWidget* widget)
{
    // A QScrollBar is a QAbstractSlider, so without this exit it would count as a control of its
    // own.
    if (qobject_cast<const QScrollBar*>(widget))
        return false;
    // The editor inside a combo box or a spin box is part of that control.
    if (qobject_cast<const QLineEdit*>(widget) && widget->parentWidget()
        && (qobject_cast<const QComboBox*>(widget->parentWidget())
            || qobject_cast<const QAbstractSpinBox*>(widget->parentWidget())))
        return false;
    // A custom control says so with its pointer (a hand over what can be clicked or dragged).
    if (widget->testAttribute(Qt::WA_SetCursor)
        && (widget->cursor().shape() == Qt::PointingHandCursor || widget->cursor().shape() == Qt::OpenHandCursor))
        return true;
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QComboBox*>(widget)
           || qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
           || qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QTabBar*>(widget);
}

// Inner parts of a compound control place their pieces themselves.
bool isInnerPart(const QWidget* widget)
{
    // Starts at the parent, so a combo box is not an inner part of itself, while its editor is.
    for (const QWidget* p = widget->parentWidget(); p; p = p->parentWidget()) {
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p)
            || qobject_cast<const QTabBar*>(p))
            return true;
        // The window is tested before the walk stops; ancestors beyond it belong to another
        // window.
        if (p->isWindow())
            break;
    }
    return false;
}

// The part of `widget` not clipped away by its ancestors, in window coordinates.
QRect clippedRect(const QWidget* widget, const QWidget* window)
{
    // mapTo needs `window` to be an ancestor of the widget, or the widget itself. Callers make
    // sure of that by testing visibleIn first.
    QRect rect(widget->mapTo(window, QPoint(0, 0)), widget->size());
    // Each ancestor below the window cuts the rectangle down: a widget spanning x 90 to 190 in a
    // parent spanning 0 to 100 keeps 10 px. A widget scrolled fully out of view ends up with an
    // empty rectangle.
    for (const QWidget* p = widget->parentWidget(); p && p != window; p = p->parentWidget())
        rect &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    return rect;
}

bool visibleIn(const QWidget* widget, const QWidget* window)
{
    // findChildren also returns dialogs and popups owned by the window; comparing window() leaves
    // them out, since their coordinates are their own. isVisibleTo rejects a widget that is hidden
    // itself or sits in a hidden ancestor.
    return widget->window() == window && widget->isVisibleTo(window) && !widget->size().isEmpty();
}

// How wide the text of `widget` needs to be, and how wide its space is; none when the widget
// has no text of its own or lays it out itself (wrapping labels are judged by height).
std::optional<QString> textFault(const QWidget* widget)
{
    if (auto* label = qobject_cast<const QLabel*>(widget)) {
        const QString text = label->text();
        if (text.isEmpty() || !label->pixmap().isNull())
            return std::nullopt;
        // Plain text gets the contents rectangle less the label's margin on each side: 100 px with
        // a margin of 4 leaves 92.
        const QRect space = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                            -label->margin());
        // Wrapped or rich text has no fixed lines to measure here, so the label itself is asked
        // for the height it needs at its current width.
        if (label->wordWrap() || (Qt::mightBeRichText(text) && label->textFormat() != Qt::PlainText)) {
            const int needed = label->heightForWidth(label->width());
            // One pixel of slack absorbs rounding: with 40 px of height, a need of 41 passes and
            // 42 is a fault.
            if (needed > label->height() + 1)
                return QStringLiteral("needs %1 px of height, has %2").arg(needed).arg(label->height());
            // Rich text that does not wrap can have enough height and still be cut at the side.
            // The size hint includes the margins, so it is compared with the full width of the
            // label, not with `space`.
            if (!label->wordWrap() && label->sizeHint().width() > label->width() + 1)
                return QStringLiteral("needs %1 px, has %2").arg(label->sizeHint().width()).arg(label->width());
            return std::nullopt;
        }
        int needed = 0;
        // Explicit line breaks are kept when drawn, so the widest line decides, not the sum of
        // them.
        for (const QString& line : text.split(u'\n'))
            needed = std::max(needed, label->fontMetrics().horizontalAdvance(line));
        if (needed > space.width() + 1)
            return QStringLiteral("needs %1 px, has %2").arg(needed).arg(space.width());
        return std::nullopt;
    }
    if (auto* button = qobject_cast<const QPushButton*>(widget)) {
        QString text = button->text();
        if (text.isEmpty())
            return std::nullopt;
        // The ampersand marks the shortcut letter and takes no width: "&Open" is measured as
        // "Open". `text` is a copy, so the button keeps its own.
        text.remove(u'&');
        QStyleOptionButton option;
        // The style works out the contents rectangle from the option's rectangle and state, so
        // these must be filled from the button first.
        option.initFrom(button);
        const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        // An icon takes its width plus a 4 px gap: a 16 px icon beside 60 px of text needs 80 px.
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        const int needed = button->fontMetrics().horizontalAdvance(text) + icon;
        if (needed > contents.width() + 1)
            return QStringLiteral("needs %1 px, has %2").arg(needed).arg(contents.width());
        return std::nullopt;
    }
    if (qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget)) {
        auto* button = static_cast<const QAbstractButton*>(widget);
        QString text = button->text();
        if (text.isEmpty())
            return std::nullopt;
        text.remove(u'&');
        QStyleOptionButton option;
        option.initFrom(button);
        const bool check = qobject_cast<const QCheckBox*>(widget);
        // The style's contents rectangle leaves out the indicator, so only the text and a possible
        // icon have to fit in it.
        const QRect contents = button->style()->subElementRect(
            check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &option, button);
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        const int needed = button->fontMetrics().horizontalAdvance(text) + icon;
        if (needed > contents.width() + 1)
            return QStringLiteral("needs %1 px, has %2").arg(needed).arg(contents.width());
        return std::nullopt;
    }
    if (auto* combo = qobject_cast<const QComboBox*>(widget)) {
        // An editable combo box shows its text in a line edit, which can scroll, so a long text
        // there is no fault.
        if (combo->isEditable() || combo->currentText().isEmpty())
            return std::nullopt;
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = false;
        // The edit field is the part the style leaves for the text beside the arrow and the frame.
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        const int icon = combo->itemIcon(combo->currentIndex()).isNull() ? 0 : combo->iconSize().width() + 4;
        // A list that shortens its text on purpose shows its shortened text.
        const auto* eliding = qobject_cast<const ElidingComboBox*>(combo);
        const QString shown = eliding ? eliding->displayedText() : combo->currentText().trimmed();
        const int needed = combo->fontMetrics().horizontalAdvance(shown) + icon;
        if (needed > field.width() + 1)
            return QStringLiteral("needs %1 px, has %2").arg(needed).arg(field.width());
        return std::nullopt;
    }
    if (auto* tabs = qobject_cast<const QTabBar*>(widget)) {
        for (int i = 0; i < tabs->count(); ++i) {
            const int needed = tabs->fontMetrics().horizontalAdvance(tabs->tabText(i));
            // Each tab is compared with its whole rectangle, without the pixel of slack used
            // above. The first tab that is too narrow ends the search, so a tab bar yields at most
            // one fault.
            if (needed > tabs->tabRect(i).width())
                return QStringLiteral("tab \"%1\" needs %2 px, has %3")
                    .arg(tabs->tabText(i))
                    .arg(needed)
                    .arg(tabs->tabRect(i).width());
        }
    }
    // Reached by tab bars whose tabs all fit and by kinds not measured here, such as tool buttons
    // and line edits.
    return std::nullopt;
}

// The innermost visible widgets of `content` that need more width than `viewport` leaves
// them (their minimum width from where they start, plus the content's right margin): what
// makes a scroll area's content too wide.
QString stickingOut(const QWidget* content, const QWidget* viewport)
{
    const int margin = content->layout() ? content->layout()->contentsMargins().right() : 0;
    auto tooWide = [&](const QWidget* widget) {
        // A widget starting at 180 that needs 150, with a right margin of 10, comes to 340 and is
        // too wide for a viewport of 320. The minimum hint is used rather than the current width,
        // which may only be stretched by a wider neighbour.
        return widget->isVisibleTo(content)
               && widget->mapTo(content, QPoint(0, 0)).x() + widget->minimumSizeHint().width() + margin
                      > viewport->width();
    };
    QStringList names;
    const QList<QWidget*> inside = content->findChildren<QWidget*>();
    for (const QWidget* widget : inside) {
        if (!tooWide(widget))
            continue;
        // When a direct child is too wide as well, the parent is left out, because the child is
        // the nearer cause.
        const QList<QWidget*> children = widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        if (std::none_of(children.begin(), children.end(), tooWide))
            names << QStringLiteral("%1 (needs %2 px)").arg(describeWidget(widget)).arg(widget->minimumSizeHint().width());
    }
    // An empty result lets the caller append it to its message unconditionally.
    return names.isEmpty() ? QString() : QStringLiteral("; too wide: ") + names.join(QStringLiteral(", "));
}

} // namespace

// Builds names such as QPushButton#save "Save", leaving out the object name or text when empty.
// Text is cut to 40 characters to keep fault lines short.
QString describeWidget(const QWidget* widget)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QLatin1Char('#') + widget->objectName();
    QString text = ownText(widget);
    if (text.isEmpty())
        text = widget->accessibleName();
    if (!text.isEmpty())
        name += QStringLiteral(" \"%1\"").arg(text.left(40));
    return name;
}

QStringList layoutFaults(QWidget* window, const LayoutProbeOptions& options)
{
    QStringList faults;
    // The frame geometry includes the title bar and borders, so these must be on the screen too.
    const QRect frame = window->frameGeometry();
    if (!options.screen.contains(frame))
        faults << QStringLiteral("%1: window %2 is not inside the screen %3")
                      .arg(describeWidget(window), rectText(frame), rectText(options.screen));

    std::vector<QWidget*> controls;
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    for (QWidget* widget : all) {
        if (!visibleIn(widget, window))
            continue;
        QWidget* parent = widget->parentWidget();
        // An inner part skips the parent, text and overlap checks below, but still gets the
        // viewport check when it is a scroll area's content.
        const bool inner = isInnerPart(widget);

        // Inside the parent; a scroll area's content only has to fit the directions the area
        // does not scroll.
        auto* area = parent && parent->parentWidget() ? qobject_cast<QAbstractScrollArea*>(parent->parentWidget())
                                                       : nullptr;
        // Scrolled content is a child of the viewport, which is itself a child of the area. Other
        // children of the area take the ordinary parent check.
        const bool content = area && area->viewport() == parent;
        if (content) {
            const QSize view = parent->size();
            // Any policy but always off counts as scrolling, so content reaching past the viewport
            // can still be brought into view.
            const bool scrollsAcross = area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
            const bool scrollsDown = area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
            if (!scrollsAcross && widget->x() + widget->width() > view.width())
                faults << QStringLiteral("%1: %2 px wide in a viewport of %3 px that does not scroll across%4")
                              .arg(describeWidget(widget))
                              .arg(widget->x() + widget->width())
                              .arg(view.width())
                              .arg(stickingOut(widget, parent));
            if (!scrollsDown && widget->y() + widget->height() > view.height())
                faults << QStringLiteral("%1: %2 px high in a viewport of %3 px that does not scroll down")
                              .arg(describeWidget(widget))
                              .arg(widget->y() + widget->height())
                              .arg(view.height());
        } else if (parent && !inner && !QRect(QPoint(0, 0), parent->size()).contains(widget->geometry())) {
            // geometry() is in the parent's coordinates: a widget at x 90, 20 wide, in a parent
            // 100 wide ends at 110 and is reported.
            faults << QStringLiteral("%1: at %2, outside its parent %3 (%4)")
                          .arg(describeWidget(widget), rectText(widget->geometry()), describeWidget(parent),
                               rectText(parent->rect()));
        }

        if (inner)
            continue;
        if (auto fault = textFault(widget))
            faults << QStringLiteral("%1: text does not fit: %2").arg(describeWidget(widget), *fault);
        // A control clipped away entirely cannot collide with anything, so it is not collected.
        if (isInteractive(widget) && !clippedRect(widget, window).isEmpty())
            controls.push_back(widget);
    }

    // Controls under a modal layer (and not in it) are out of reach.
    auto covered = [&](QWidget* control) {
        for (const QPointer<QWidget>& layer : options.modalLayers) {
            // A QPointer turns null when its layer is deleted, and a hidden layer covers nothing.
            // Controls inside the layer stay in reach.
            if (!layer || !visibleIn(layer, window) || layer->isAncestorOf(control))
                continue;
            const QRect area(layer->mapTo(window, QPoint(0, 0)), layer->size());
            // Only a control whose whole visible part lies under the layer is dropped; one that
            // shows past its edge is still compared.
            if (area.contains(clippedRect(control, window)))
                return true;
        }
        return false;
    };
    // This has to come before the pairing, or covered controls would be reported as overlapping
    // the layer's own.
    std::erase_if(controls, covered);

    for (std::size_t i = 0; i < controls.size(); ++i) {
        // Starting after `i` compares each pair once and no control with itself: three controls
        // make three pairs.
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            QWidget* a = controls[i];
            QWidget* b = controls[j];
            // A control nested in another lies over it by design.
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            // Only visible parts count, and touching is no overlap: 10 px wide controls at x 0 and
            // x 10 share no pixel.
            const QRect overlap = clippedRect(a, window) & clippedRect(b, window);
            if (!overlap.isEmpty())
                faults << QStringLiteral("%1 and %2 overlap at %3")
                              .arg(describeWidget(a), describeWidget(b), rectText(overlap));
        }
    }
    return faults;
}

} // namespace norv::test
