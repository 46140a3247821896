#include "ui/main/placeholders.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "model/app_model.h"
#include "ui/main/document_commands.h"
#include "ui/main/symbols.h"

namespace norv {

namespace {

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    font.setCapitalization(QFont::AllUppercase);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// List views drawn straight on the glass: no frame, no base colour of their own.
void makeSeeThrough(QAbstractScrollArea* view)
{
    view->setFrameShape(QFrame::NoFrame);
    view->viewport()->setAutoFillBackground(false);
    view->setAttribute(Qt::WA_TranslucentBackground);
    view->setStyleSheet(QStringLiteral("background: transparent;"));
}

} // namespace

// ---- Toolbar --------------------------------------------------------------------------------

ToolbarPlaceholder::ToolbarPlaceholder(AppModel& model, DocumentCommands& commands, QWidget* parent)
    : GlassPanel(Shape::roundedRect, Material::ultraThin, parent), model_(model), commands_(commands)
{
    setObjectName(QStringLiteral("TopToolbar"));
    setCornerRadius(12);
    setStrokeOpacity(0.06);
    setShadow(0.35, 14, 6);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 7, 14, 7);
    row->setSpacing(8);

    file_ = new QToolButton(this);
    file_->setText(QStringLiteral("File"));
    file_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    file_->setPopupMode(QToolButton::InstantPopup);
    file_->setAutoRaise(true);
    file_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    auto* menu = new QMenu(file_);
    connect(menu, &QMenu::aboutToShow, this, &ToolbarPlaceholder::fillFileMenu);
    file_->setMenu(menu);
    row->addWidget(file_);
    row->addStretch(1);

    dot_ = new QWidget(this);
    dot_->setFixedSize(6, 6);
    dot_->setToolTip(QStringLiteral("Unsaved changes"));
    dot_->setStyleSheet(QStringLiteral("background: #ff9f0a; border-radius: 3px;"));
    title_ = new QLabel(this);
    title_->setTextFormat(Qt::PlainText);
    QFont titleFont = title_->font();
    titleFont.setPixelSize(13);
    titleFont.setWeight(QFont::Medium);
    title_->setFont(titleFont);
    title_->setForegroundRole(QPalette::PlaceholderText);
    edited_ = new QLabel(QStringLiteral("\u2014 Edited"), this);
    QFont editedFont = edited_->font();
    editedFont.setPixelSize(12);
    edited_->setFont(editedFont);
    edited_->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(dot_);
    row->addSpacing(-4);
    row->addWidget(title_);
    row->addWidget(edited_);
    row->addStretch(1);

    save_ = new QPushButton(QStringLiteral("Save"), this);
    save_->setObjectName(QStringLiteral("SaveButton"));
    save_->setCursor(Qt::PointingHandCursor);
    connect(save_, &QPushButton::clicked, &commands_, &DocumentCommands::save);
    row->addWidget(save_);

    for (auto signal : {&AppModel::sourceURLChanged, &AppModel::loadedSVGChanged, &AppModel::isDirtyChanged,
                        &AppModel::batchModeChanged})
        connect(&model_, signal, this, &ToolbarPlaceholder::refresh);
    refresh();
}

QSize ToolbarPlaceholder::sizeHint() const
{
    return QSize(600, 44);
}

QString ToolbarPlaceholder::titleText() const
{
    return title_->isVisibleTo(this) ? title_->text() : QString();
}

void ToolbarPlaceholder::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        refresh();
    GlassPanel::changeEvent(event);
}

void ToolbarPlaceholder::fillFileMenu()
{
    QMenu* menu = file_->menu();
    menu->clear();
    connect(menu->addAction(QStringLiteral("Open SVG…")), &QAction::triggered, &commands_, &DocumentCommands::openPanel);
    connect(menu->addAction(QStringLiteral("Paste SVG")), &QAction::triggered, &commands_,
            &DocumentCommands::pasteFromClipboard);
    menu->addSeparator();
    if (model_.recents().empty()) {
        menu->addAction(QStringLiteral("No Recent Files"))->setEnabled(false);
        return;
    }
    for (const RecentFile& recent : model_.recents()) {
        const QUrl url = recent.url;
        connect(menu->addAction(url.fileName()), &QAction::triggered, this, [this, url] { model_.load(url); });
    }
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Clear Menu")), &QAction::triggered, this, [this] { model_.clearRecents(); });
}

void ToolbarPlaceholder::refresh()
{
    QString title;
    if (model_.sourceURL())
        title = model_.sourceURL()->fileName();
    else if (model_.loadedSVG())
        title = QStringLiteral("Untitled");
    const bool hasTitle = !title.isEmpty();
    const bool dirty = model_.isDirty();
    title_->setText(title);
    title_->setVisible(hasTitle);
    dot_->setVisible(hasTitle && dirty);
    edited_->setVisible(hasTitle && dirty);

    const QColor text = palette().color(QPalette::ButtonText);
    file_->setIcon(symbolIcon(QStringLiteral("folder"), text, tertiaryTextColor(palette()), 16));

    save_->setEnabled(model_.loadedSVG() && !model_.batchMode());
    // Unsaved work makes the button prominent; the help names what it will do.
    const bool prominent = dirty && save_->isEnabled();
    const QColor iconColor = prominent ? QColor(Qt::white) : text;
    save_->setIcon(symbolIcon(QStringLiteral("square.and.arrow.down"), iconColor, tertiaryTextColor(palette()), 16));
    save_->setStyleSheet(prominent ? QStringLiteral("QPushButton { background: #e8890c; color: white; border: 1px solid #c77408;"
                                                    " border-radius: 5px; padding: 4px 12px; }"
                                                    "QPushButton:hover { background: #f29a1f; }")
                                   : QString());
    if (dirty)
        save_->setToolTip(QStringLiteral("Save unsaved changes (Ctrl+S)"));
    else if (!model_.sourceURL())
        save_->setToolTip(QStringLiteral("Save As…"));
    else
        save_->setToolTip(QStringLiteral("Save changes to ") + model_.sourceURL()->fileName() + QStringLiteral(" (Ctrl+S)"));
}

// ---- Raw editor ------------------------------------------------------------------------------

RawEditorPlaceholder::RawEditorPlaceholder(AppModel& model, QWidget* parent)
    : GlassPanel(Shape::roundedRect, Material::regular, parent), model_(model)
{
    setObjectName(QStringLiteral("RawEditorDrawer"));
    setCornerRadius(10);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 8, 10);
    column->setSpacing(8);
    column->addWidget(heading(QStringLiteral("Source"), this));
    text_ = new QPlainTextEdit(this);
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    makeSeeThrough(text_);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    text_->setFont(mono);
    column->addWidget(text_, 1);
    connect(&model_, &AppModel::loadedSVGChanged, this, &RawEditorPlaceholder::refresh);
    refresh();
}

void RawEditorPlaceholder::refresh()
{
    text_->setPlainText(model_.loadedSVG().value_or(QString()));
}

// ---- Empty state -----------------------------------------------------------------------------

EmptyStatePlaceholder::EmptyStatePlaceholder(DocumentCommands& commands, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("EmptyStateView"));
    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(14);
    column->setAlignment(Qt::AlignCenter);

    symbol_ = new QLabel(content_);
    symbol_->setAlignment(Qt::AlignCenter);

    auto* title = new QLabel(QStringLiteral("Drop SVG here or click to open"), content_);
    QFont titleFont = title->font();
    titleFont.setPixelSize(20);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);

    auto* ways = new QLabel(QStringLiteral("File · paste from clipboard (Ctrl+V) · recent"), content_);
    QFont waysFont = ways->font();
    waysFont.setPixelSize(12);
    ways->setFont(waysFont);
    ways->setAlignment(Qt::AlignCenter);
    ways->setForegroundRole(QPalette::PlaceholderText);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    auto addButton = [&](const QString& text, const QString& symbolName, auto action) {
        auto* button = new QPushButton(text, content_);
        buttons_.append({button, symbolName});
        button->setMinimumHeight(32);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, &commands, action);
        buttons->addWidget(button);
    };
    addButton(QStringLiteral("Open SVG…"), QStringLiteral("folder"), &DocumentCommands::openPanel);
    addButton(QStringLiteral("Paste"), QStringLiteral("doc.on.clipboard"), &DocumentCommands::pasteFromClipboard);
    addButton(QStringLiteral("Try a Sample"), QStringLiteral("sparkles"), &DocumentCommands::loadSampleIcon);
    buttons->addStretch(1);

    column->addWidget(symbol_);
    column->addWidget(title);
    column->addWidget(ways);
    column->addSpacing(6);
    column->addLayout(buttons);
    refreshSymbols();
}

void EmptyStatePlaceholder::refreshSymbols()
{
    QColor symbolColor = palette().color(QPalette::WindowText);
    symbolColor.setAlphaF(0.75);
    symbol_->setPixmap(symbolPixmap(QStringLiteral("arrow.down.doc"), symbolColor, 56, devicePixelRatioF()));
    for (const auto& [button, name] : std::as_const(buttons_))
        button->setIcon(symbolIcon(name, palette().color(QPalette::ButtonText), tertiaryTextColor(palette()), 16));
}

void EmptyStatePlaceholder::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        refreshSymbols();
    QWidget::changeEvent(event);
}

void EmptyStatePlaceholder::setDragOver(bool on)
{
    if (dragOver_ == on)
        return;
    dragOver_ = on;
    update();
}

QRect EmptyStatePlaceholder::frameRect() const
{
    const int width = qMin(720, qMax(0, this->width() - 160));
    const int height = qMin(360, qMax(0, this->height() - 40));
    return QRect((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

void EmptyStatePlaceholder::resizeEvent(QResizeEvent*)
{
    content_->setGeometry(frameRect());
}

void EmptyStatePlaceholder::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor stroke = isDarkPalette(palette()) ? QColor(255, 255, 255) : QColor(0, 0, 0);
    stroke.setAlphaF(dragOver_ ? 0.55 : (isDarkPalette(palette()) ? 0.18 : 0.22));
    QPen pen(stroke, 1.5);
    pen.setDashPattern({9 / 1.5, 6 / 1.5});
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.drawRoundedRect(QRectF(frameRect()).adjusted(0.75, 0.75, -0.75, -0.75), 28, 28);
}

} // namespace norv
