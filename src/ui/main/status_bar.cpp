/*
 * Shows the model's current state as a row of small labels and keeps it current. The constructor
 * builds the row once and connects the model's change signals to refresh(). That method gathers a
 * StatusBarInputs, lets statusBarItems() decide the wording and which items exist, and copies the
 * result into the labels. restyle() sets the colours, and since one of them depends on the stored
 * items, it runs after they change as well as on a palette change.
 */
#include "ui/main/status_bar.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>

#include "model/app_model.h"

namespace norv {

namespace {

// A vertical hairline between two items. It takes its colour from the palette at each paint, so it
// needs no handling in restyle().
class ItemDivider : public QWidget {
public:
    explicit ItemDivider(QWidget* parent) : QWidget(parent) { setFixedSize(1, 12); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QColor line = palette().color(QPalette::WindowText);
        line.setAlphaF(0.2);
        p.fillRect(rect(), line);
    }
};

} // namespace

// The order in which widgets are added here is their order on screen. The model is held by
// reference and must outlive the bar.
StatusBar::StatusBar(AppModel& model, QWidget* parent)
    : GlassPanel(Shape::plain, Material::thin, parent), model_(model)
{
    setObjectName(QStringLiteral("StatusBar"));
    setTopDivider(true);
    setFixedHeight(kHeight);

    QFont small = font();
    small.setPixelSize(11);
    setFont(small);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 6, 14, 6);
    row->setSpacing(14);

    auto addDivider = [&] {
        auto* divider = new ItemDivider(this);
        row->addWidget(divider);
        return divider;
    };
    auto addLabel = [&] {
        auto* label = new QLabel(this);
        // QLabel's default format guesses from the content whether a text is markup; plain text is
        // shown as it stands.
        label->setTextFormat(Qt::PlainText);
        row->addWidget(label);
        return label;
    };

    name_ = new ElidedLabel(this);
    name_->setObjectName(QStringLiteral("StatusName"));
    row->addWidget(name_);
    carried_ = addLabel();
    carried_->setObjectName(QStringLiteral("StatusCarried"));
    carried_->setToolTip(kCarriedHelp);
    viewBoxDivider_ = addDivider();
    viewBox_ = addLabel();
    sizeDivider_ = addDivider();
    size_ = addLabel();
    elementsDivider_ = addDivider();
    elements_ = addLabel();
    colorsDivider_ = addDivider();
    colors_ = addLabel();
    savingsDivider_ = addDivider();
    savings_ = new ElidedLabel(this);
    savings_->setSymbol(QStringLiteral("scissors"));
    savings_->setToolTip(kSavingsHelp);
    // The saving is short and means nothing cut: where room runs out, the name gives way.
    savings_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    row->addWidget(savings_);
    // The stretch takes the spare width, which pushes the zoom to the right edge.
    row->addStretch(1);
    zoom_ = new QLabel(this);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(11);
    zoom_->setFont(mono);
    row->addWidget(zoom_);

    // The loop deduces one type from the list, so a signal added here must have the same signature
    // as the others. Several may fire for one change; refresh() reads everything again each time,
    // so their order does not matter.
    for (auto signal : {&AppModel::sourceURLChanged, &AppModel::loadedSVGChanged, &AppModel::statusChanged,
                        &AppModel::viewBoxChanged, &AppModel::intrinsicSizeChanged, &AppModel::elementCountChanged,
                        &AppModel::entriesChanged, &AppModel::optimizerSavingsLabelChanged, &AppModel::zoomChanged,
                        &AppModel::carriedRemapsChanged, &AppModel::parseErrorChanged, &AppModel::batchModeChanged})
        connect(&model_, signal, this, &StatusBar::refresh);
    restyle();
    // The signals tell only of later changes, so the first contents are filled in here.
    refresh();
}

void StatusBar::changeEvent(QEvent* event)
{
    // Only a palette change may go on to restyle(): the constructor's setFont() can send a font
    // change here before the labels exist.
    if (event->type() == QEvent::PaletteChange)
        restyle();
    GlassPanel::changeEvent(event);
}

void StatusBar::restyle()
{
    // These labels name a palette role and so follow the palette by themselves. The name,
    // carried-over note and savings below get fixed colours, which have to be chosen again when
    // the palette changes.
    for (QLabel* label : {viewBox_, size_, elements_, colors_, zoom_})
        label->setForegroundRole(QPalette::PlaceholderText);
    name_->setColor(items_.nameIsDocument ? palette().color(QPalette::WindowText) : secondaryTextColor(palette()));
    // The carried-over note reads in the edited marker's orange: the file is shown changed.
    QPalette carried = carried_->palette();
    carried.setColor(QPalette::WindowText, isDarkPalette(palette()) ? QColor(0xff, 0x9f, 0x0a) : QColor(0xc9, 0x6a, 0x00));
    carried_->setPalette(carried);
    // The savings estimate reads in green, bright enough for either appearance.
    savings_->setColor(isDarkPalette(palette()) ? QColor(0x32, 0xd7, 0x4b) : QColor(0x1e, 0x9e, 0x3a));
}

// Rebuilds the whole bar from the model instead of updating the one item that changed. items_ is
// replaced first, because the labels, items() and restyle() all read it.
void StatusBar::refresh()
{
    StatusBarInputs in;
    in.sourceURL = model_.sourceURL();
    in.hasDocument = model_.loadedSVG().has_value();
    in.status = model_.status();
    in.viewBox = model_.viewBox();
    in.intrinsicSize = model_.intrinsicSize();
    in.elementCount = model_.elementCount();
    in.colorCount = qint64(model_.entries().size());
    in.mappedCount = model_.mappedCount();
    in.carriedRemaps = model_.carriedRemaps();
    in.savingsLabel = model_.optimizerSavingsLabel();
    in.zoom = model_.zoom();
    // A batch's counts are the whole set's, whatever the file on show holds.
    in.doesNotParse = model_.parseError().has_value() && !model_.batchMode();
    items_ = statusBarItems(in);

    name_->setText(items_.name);
    name_->setSymbol(items_.nameIsDocument ? QStringLiteral("doc") : QString());
    // Hides a divider together with its label, so an absent item leaves no stray line. The text is
    // cleared too, so a hidden label keeps no old value.
    auto show = [](QWidget* divider, QLabel* label, const std::optional<QString>& text) {
        divider->setVisible(text.has_value());
        label->setVisible(text.has_value());
        label->setText(text.value_or(QString()));
    };
    carried_->setVisible(items_.carried.has_value());
    carried_->setText(items_.carried.value_or(QString()));
    show(viewBoxDivider_, viewBox_, items_.viewBox);
    show(sizeDivider_, size_, items_.size);
    show(elementsDivider_, elements_, items_.elements);
    show(colorsDivider_, colors_, items_.colors);
    savingsDivider_->setVisible(items_.savings.has_value());
    savings_->setVisible(items_.savings.has_value());
    savings_->setText(items_.savings.value_or(QString()));
    zoom_->setVisible(items_.zoom.has_value());
    zoom_->setText(items_.zoom.value_or(QString()));
    // Comes last because the name's colour depends on the new items_.nameIsDocument.
    restyle();
}

} // namespace norv
