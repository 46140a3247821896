/*
 * Mirrors the coordinator's provider list as a picker and a column of editable rows, and sends
 * edits back to it. The view builds its fixed widgets once; after that refreshProviders runs
 * whenever the list or the active id changes, refills the picker and matches rows to providers by
 * id. A row keeps just the id and its widgets, and looks its provider up again when it saves, so
 * an edit is laid over the state listed at that moment. View and rows hold the coordinator by
 * reference, so it must outlive them.
 */
#include "ui/assistant/ai_settings_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/assistant/provider_editor.h"
#include "model/ai_coordinator.h"
#include "model/app_model.h"
#include "ui/main/glass.h"

namespace norv {

namespace {

// Spaces and tabs (and other blanks) at both ends; line breaks stay.
QString trimmedSpaces(const QString& text) { return trimmedBlanks(text); }

// A caption in the dimmed text colour of whatever palette the window has (the settings
// window keeps its own appearance), or in a fixed colour for warnings.
// The red of destructive actions and problems, dark enough to read on a light window and
// bright enough on a dark one (the settings window follows the desktop's appearance).
QColor destructiveRed(const QPalette& palette)
{
    // Lightness runs from 0 to 255. A window of grey 240 gets the dark red, one of grey 32 the
    // bright red, and exactly 128 still counts as dark.
    return palette.color(QPalette::Window).lightness() > 128 ? QColor(0xC4, 0x1E, 0x1E) : QColor(0xFF, 0x8A, 0x80);
}

QLabel* caption(const QString& text, QWidget* parent, std::optional<QColor> color = std::nullopt)
{
    auto* label = new QLabel(text, parent);
    // Captions also carry text the user typed, such as a model name, which must show literally and
    // not be read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(11);
    label->setFont(font);
    // A fixed colour is written into the label's own palette and does not follow a later
    // appearance switch; the caller has to set it again, as applyDestructiveColors does for the
    // problem text.
    if (color) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, *color);
        label->setPalette(palette);
    } else {
        // Names a palette role instead of a colour, so the label picks up the right shade when the
        // palette changes.
        label->setForegroundRole(QPalette::PlaceholderText);
    }
    return label;
}

// A section: its header above a plain group box, so the header's weight stays its own.
QGroupBox* section(const QString& title, QWidget* parent, QVBoxLayout* column)
{
    auto* header = new QLabel(title, parent);
    QFont font = header->font();
    font.setWeight(QFont::DemiBold);
    header->setFont(font);
    column->addWidget(header);
    auto* box = new QGroupBox(parent);
    column->addWidget(box);
    // The box is returned without a layout: the caller installs one before adding content.
    return box;
}

} // namespace

// ---- One provider ----------------------------------------------------------------------

AIProviderRow::AIProviderRow(const AIProvider& provider, AICoordinator& ai, QWidget* parent)
    : QWidget(parent), ai_(ai), id_(provider.id.string())
{
    setObjectName(QStringLiteral("providerRow"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(this);
    outer->addWidget(box);
    auto* column = new QVBoxLayout(box);
    column->setSpacing(6);

    // The header, kind and model labels start empty; setProvider at the end of the constructor
    // fills them, by the same path that later updates take.
    header_ = new QLabel(box);
    header_->setTextFormat(Qt::PlainText);
    QFont headerFont = header_->font();
    headerFont.setWeight(QFont::DemiBold);
    header_->setFont(headerFont);
    column->addWidget(header_);

    auto* label = new QHBoxLayout;
    disclosure_ = new QToolButton(box);
    disclosure_->setObjectName(QStringLiteral("disclosure"));
    disclosure_->setAutoRaise(true);
    disclosure_->setArrowType(Qt::RightArrow);
    disclosure_->setCheckable(true);
    label->addWidget(disclosure_);
    kind_ = caption(QString(), box);
    label->addWidget(kind_);
    label->addStretch(1);
    modelLabel_ = caption(QString(), box);
    // Undoes the wrapping that caption() turns on, so the model name stays on one line.
    modelLabel_->setWordWrap(false);
    QFont mono = QFont(QStringLiteral("monospace"));
    // Lets Qt choose another fixed-width font where no family of that name is installed.
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(11);
    modelLabel_->setFont(mono);
    label->addWidget(modelLabel_);
    column->addLayout(label);

    editor_ = new QWidget(box);
    auto* form = new QFormLayout(editor_);
    form->setContentsMargins(0, 0, 0, 0);
    // The fields are filled here and not by setProvider, so a list refresh cannot overwrite
    // half-typed text.
    name_ = new QLineEdit(QString::fromStdString(provider.name), editor_);
    endpoint_ = new QLineEdit(QString::fromStdString(provider.endpoint), editor_);
    model_ = new QLineEdit(QString::fromStdString(provider.model), editor_);
    // Never filled with the stored key: it is not shown, copied or left in the widget tree.
    apiKey_ = new QLineEdit(editor_);
    apiKey_->setEchoMode(QLineEdit::Password);
    apiKey_->setPlaceholderText(QStringLiteral("Leave blank to keep existing"));
    form->addRow(QStringLiteral("Name"), name_);
    form->addRow(QStringLiteral("Endpoint"), endpoint_);
    form->addRow(QStringLiteral("Model"), model_);
    form->addRow(QStringLiteral("API key"), apiKey_);
    // Only whether a key exists is asked, never the key itself. saveChanges works this caption out
    // again.
    keyState_ = caption(ai_.hasStoredKey(provider) ? QStringLiteral("A key is stored in the desktop's secret store.")
                                                   : QStringLiteral("No key is stored."),
                        editor_);
    form->addRow(QString(), keyState_);
    problem_ = caption(QString(), editor_, destructiveRed(palette()));
    problem_->setVisible(false);
    form->addRow(QString(), problem_);
    auto* buttons = new QHBoxLayout;
    save_ = new QPushButton(QStringLiteral("Save changes"), editor_);
    save_->setDefault(true);
    buttons->addWidget(save_);
    buttons->addStretch(1);
    delete_ = new QPushButton(QStringLiteral("Delete"), editor_);
    // Only the caption is red: a style sheet here would swap the button's own look for a
    // dark box that does not belong in a light window.
    delete_->setObjectName(QStringLiteral("DeleteProvider"));
    buttons->addWidget(delete_);
    form->addRow(buttons);
    column->addWidget(editor_);
    // Starts closed, in step with the unchecked button and its right arrow.
    editor_->setVisible(false);

    // Has to come after the delete button and the problem label are created, because it recolours
    // both.
    applyDestructiveColors();
    connect(disclosure_, &QToolButton::toggled, this, &AIProviderRow::setExpanded);
    connect(save_, &QPushButton::clicked, this, &AIProviderRow::saveChanges);
    for (QLineEdit* field : {name_, endpoint_, model_, apiKey_})
        connect(field, &QLineEdit::returnPressed, this, &AIProviderRow::saveChanges);
    // Only asks for the deletion. The row itself is taken away by refreshProviders once the
    // coordinator reports the changed list.
    connect(delete_, &QPushButton::clicked, this, [this] {
        // The id is kept as text, so it is parsed back first; if that fails, nothing is deleted.
        if (const auto id = AIProviderID::parse(id_))
            ai_.deleteProvider(*id);
    });
    setProvider(provider);
}

void AIProviderRow::setProvider(const AIProvider& provider)
{
    header_->setText(QString::fromStdString(provider.name));
    kind_->setText(QString::fromUtf8(providerKindDisplayName(provider.kind)));
    modelLabel_->setText(QString::fromStdString(provider.model));
}

void AIProviderRow::applyDestructiveColors()
{
    const QColor red = destructiveRed(palette());
    // Changes a copy of the button's palette in one role, so its other colours stay. Setting a
    // child's palette notifies the child and not this row, so changeEvent does not call itself in
    // a loop.
    QPalette button = delete_->palette();
    button.setColor(QPalette::ButtonText, red);
    delete_->setPalette(button);
    QPalette text = problem_->palette();
    text.setColor(QPalette::WindowText, red);
    problem_->setPalette(text);
}

// The two reds are fixed colours chosen for the window's lightness, so they are chosen again when
// the palette changes.
void AIProviderRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyDestructiveColors();
}

void AIProviderRow::setExpanded(bool expanded)
{
    // Called from code on a closed row, this makes the button emit toggled, which enters
    // setExpanded a second time. There the button already has the value and emits nothing, so the
    // nesting ends after one step.
    disclosure_->setChecked(expanded);
    disclosure_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    editor_->setVisible(expanded);
}

// Asks whether the editor would show if the row did. A plain isVisible() would give false for an
// open row while the settings window is hidden.
bool AIProviderRow::expanded() const { return editor_->isVisibleTo(this); }

void AIProviderRow::saveChanges()
{
    const auto id = AIProviderID::parse(id_);
    if (!id)
        return;
    // Fetches the provider as now listed and keeps a copy, not a pointer into the coordinator's
    // list. If it has been removed meanwhile, nothing is saved.
    std::optional<AIProvider> current;
    for (const AIProvider& p : ai_.providers())
        if (p.id == *id)
            current = p;
    if (!current)
        return;
    // Starts from the listed provider so that values without a field here, such as id and kind,
    // are carried over unchanged.
    AIProvider copy = *current;
    copy.name = trimmedSpaces(name_->text()).toStdString();
    copy.endpoint = trimmedSpaces(endpoint_->text()).toStdString();
    copy.model = trimmedSpaces(model_->text()).toStdString();
    // Tests the trimmed endpoint before anything is handed over: a refused edit leaves the
    // coordinator untouched and the typed text, key included, in the fields.
    if (const auto problem = endpointProblem(copy.kind, QString::fromStdString(copy.endpoint))) {
        problem_->setText(*problem);
        problem_->setVisible(true);
        return;
    }
    // Removes the message of an earlier refused attempt.
    problem_->setVisible(false);
    const QString key = trimmedSpaces(apiKey_->text());
    // An absent key means "keep the stored one", which differs from an empty key. Two spaces in
    // the field trim to an empty string and are therefore passed as absent.
    ai_.updateProvider(copy, key.isEmpty() ? std::nullopt : std::optional<QString>(key));
    // The typed key leaves the field once it is stored.
    apiKey_->clear();
    // Asks the coordinator again instead of assuming that the key was stored.
    keyState_->setText(ai_.hasStoredKey(copy) ? QStringLiteral("A key is stored in the desktop's secret store.")
                                              : QStringLiteral("No key is stored."));
}

// ---- The tab ---------------------------------------------------------------------------

AISettingsView::AISettingsView(AppModel& model, QWidget* parent) : QWidget(parent), ai_(model.ai())
{
    setObjectName(QStringLiteral("AISettingsView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // Makes the body follow the width of the view, so captions wrap instead of running out
    // sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    QGroupBox* providers = section(QStringLiteral("Providers"), body, column);
    auto* providersLayout = new QFormLayout(providers);
    empty_ = caption(QStringLiteral("No providers yet \u2014 add one below."), providers);
    providersLayout->addRow(empty_);
    active_ = new QComboBox(providers);
    active_->setObjectName(QStringLiteral("activePicker"));
    providersLayout->addRow(QStringLiteral("Active"), active_);

    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setSpacing(12);
    // Must happen before the first refreshProviders, which takes the parent for new rows from this
    // layout.
    column->addLayout(rowsLayout_);

    QGroupBox* addBox = section(QStringLiteral("Add provider"), body, column);
    auto* addLayout = new QVBoxLayout(addBox);
    addEditor_ = new AIProviderEditorState(this);
    addFields_ = new AIProviderEditorFields(*addEditor_, addBox);
    addLayout->addWidget(addFields_);
    auto* addButtons = new QHBoxLayout;
    addButtons->addStretch(1);
    add_ = new QPushButton(QStringLiteral("Add"), addBox);
    add_->setObjectName(QStringLiteral("add"));
    addButtons->addWidget(add_);
    addLayout->addLayout(addButtons);

    QGroupBox* privacyBox = section(QStringLiteral("Privacy"), body, column);
    auto* privacyLayout = new QVBoxLayout(privacyBox);
    privacy_ = new QCheckBox(QStringLiteral("First-use disclosure acknowledged"), privacyBox);
    privacyLayout->addWidget(privacy_);
    privacyLayout->addWidget(caption(QStringLiteral("Disabling this re-shows the consent screen the next time the AI "
                                                    "sheet is opened."),
                                     privacyBox));
    column->addStretch(1);
    scroll->setWidget(body);

    connect(add_, &QPushButton::clicked, this, [this] {
        if (addEditor_->canSave())
            add();
    });
    connect(addEditor_, &AIProviderEditorState::changed, this, [this] { add_->setEnabled(addEditor_->canSave()); });
    // The changed signal covers later edits only, so the first state is set here.
    add_->setEnabled(addEditor_->canSave());
    // activated fires for a choice by the user, not for changes from code. refreshProviders can
    // therefore clear and refill the picker without making some passing entry the active provider.
    connect(active_, &QComboBox::activated, this, [this](int index) {
        if (const auto id = AIProviderID::parse(active_->itemData(index).toString().toStdString())) {
            ai_.setActiveProviderID(*id);
            ai_.persist();
        }
    });
    // toggled also fires when code sets the box. The flag and the comparison keep such a change
    // from being sent back to the coordinator.
    connect(privacy_, &QCheckBox::toggled, this, [this](bool on) {
        if (!refreshing_ && on != ai_.privacyAcknowledged())
            ai_.setPrivacyAcknowledged(on);
    });
    connect(&ai_, &AICoordinator::providersChanged, this, &AISettingsView::refreshProviders);
    connect(&ai_, &AICoordinator::activeProviderIDChanged, this, &AISettingsView::refreshProviders);
    connect(&ai_, &AICoordinator::privacyAcknowledgedChanged, this, [this] {
        refreshing_ = true;
        privacy_->setChecked(ai_.privacyAcknowledged());
        refreshing_ = false;
    });
    // Runs without the flag, but the comparison suffices: if the coordinator says true, the box
    // turns true, both are equal and nothing is written.
    privacy_->setChecked(ai_.privacyAcknowledged());
    refreshProviders();
}

void AISettingsView::refreshProviders()
{
    const auto& list = ai_.providers();
    empty_->setVisible(list.empty());
    active_->setVisible(!list.empty());
    // Hiding a field in a form layout leaves its label standing, so the label is looked up and
    // hidden along with it.
    if (auto* form = qobject_cast<QFormLayout*>(active_->parentWidget()->layout()))
        if (QWidget* label = form->labelForField(active_))
            label->setVisible(!list.empty());

    // Refilled from scratch on each run; every entry carries its provider's id as data, which the
    // activated handler reads back.
    active_->clear();
    for (const AIProvider& p : list)
        active_->addItem(QString::fromStdString(p.name) + QStringLiteral(" \u00B7 ") + QString::fromStdString(p.model),
                         QString::fromStdString(p.id.string()));
    // findData gives -1 for an id that is not in the list, which leaves the picker with nothing
    // selected.
    if (const auto activeID = ai_.activeProviderID())
        active_->setCurrentIndex(active_->findData(QString::fromStdString(activeID->string())));

    // Rows keep what was typed into them; only rows of removed providers go.
    std::map<std::string, AIProviderRow*> kept;
    // Moves each row still needed from rows_ to kept. With rows for A, B and C and a new list C,
    // A, the rows C and A move over in that order, and B is left in rows_ for removal.
    for (const AIProvider& p : list) {
        const std::string key = p.id.string();
        auto it = rows_.find(key);
        AIProviderRow* row = nullptr;
        if (it != rows_.end()) {
            row = it->second;
            rows_.erase(it);
            row->setProvider(p);
        } else {
            row = new AIProviderRow(p, ai_, rowsLayout_->parentWidget());
        }
        kept[key] = row;
        // Taking a row out and adding it at the end, in list order, leaves the column in list
        // order. For a new row the removal does nothing.
        rowsLayout_->removeWidget(row);
        rowsLayout_->addWidget(row);
    }
    for (auto& [key, row] : rows_) {
        rowsLayout_->removeWidget(row);
        // Hidden at once, because deleteLater waits for the event loop. Deleting directly would be
        // wrong here: the call may come from this row's own Delete button, whose click is still
        // being handled.
        row->hide();
        row->deleteLater();
    }
    rows_ = std::move(kept);
}

// Reads the layout and not rows_, because the map is sorted by id text and does not know the order
// on screen.
std::vector<AIProviderRow*> AISettingsView::rows() const
{
    std::vector<AIProviderRow*> out;
    for (int i = 0; i < rowsLayout_->count(); ++i)
        if (auto* row = qobject_cast<AIProviderRow*>(rowsLayout_->itemAt(i)->widget()))
            out.push_back(row);
    return out;
}

// Does not test canSave; the button's handler does that before calling.
void AISettingsView::add()
{
    const AIProvider provider = addEditor_->buildProvider();
    ai_.addProvider(provider, trimmedSpaces(addEditor_->apiKey()));
    // Comes last, since the reset would discard the provider and key that the lines above read
    // from the form.
    addEditor_->resetToInitialPreset();
}

QWidget* makeAISettingsTab(AppModel& model, QWidget* parent)
{
    return new AISettingsView(model, parent);
}

} // namespace norv
