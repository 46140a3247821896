/*
 * Builds the settings window's content and ties its controls to UserDefaults. Each page's
 * constructor creates its controls, connects them and ends with reload(), which copies the stored
 * values into them; from then on a user's edit goes straight to defaults_.set. The two directions
 * stay apart because check boxes and segments store on their click signals, which setChecked
 * doesn't raise, and the spin box is blocked while it is filled. SettingsView uses a category's
 * enum value both as sidebar row and as page index, so the enum, kAllSettingsCategories and the
 * page order must agree. It reloads both built-in pages when it is shown and when its window
 * becomes active, and it places the surrounding window once.
 */
#include "ui/settings/settings_view.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QSvgRenderer>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/preferences.h"
#include "model/user_defaults.h"
#include "ui/main/elided_label.h"
#include "ui/main/file_dialog.h"
#include "ui/main/glass.h"
#include "ui/main/screen_placement.h"
#include "ui/main/symbols.h"

namespace norv {

// The sidebar stores this text under Qt::UserRole, and settingsCategoryFromRaw compares against
// it, so a changed string changes what that lookup accepts.
QString rawValue(SettingsCategory category)
{
    switch (category) {
    case SettingsCategory::general: return QStringLiteral("general");
    case SettingsCategory::ai: return QStringLiteral("ai");
    case SettingsCategory::privacy: return QStringLiteral("privacy");
    }
    // Reached only by a value outside the enum. With no default label in the switch, compilers can
    // warn when a new category is left out.
    return QString();
}

QString title(SettingsCategory category)
{
    switch (category) {
    case SettingsCategory::general: return QStringLiteral("General");
    case SettingsCategory::ai: return QStringLiteral("AI");
    case SettingsCategory::privacy: return QStringLiteral("Privacy");
    }
    return QString();
}

// Scans the categories and compares each one's raw text, case included: "ai" gives
// SettingsCategory::ai, while "AI" matches nothing and gives nullopt.
std::optional<SettingsCategory> settingsCategoryFromRaw(QStringView raw)
{
    for (SettingsCategory category : kAllSettingsCategories)
        if (rawValue(category) == raw)
            return category;
    return std::nullopt;
}

namespace {

// Display text only: it stands in for an empty destination in the label and is never written to
// the defaults.
const QString kAskEachTime = QStringLiteral("Ask each time");

// The sidebar's symbols: a gear, sparkles (shared with the rest of the interface) and a raised hand.
QIcon categoryIcon(SettingsCategory category, const QColor& color)
{
    // The symbol comes back as a finished icon, so only the other two categories are drawn below.
    // Any category that is neither ai nor general would get the hand.
    if (category == SettingsCategory::ai)
        return symbolIcon(QStringLiteral("sparkles"), color, color, 16);
    // name() gives "#rrggbb", a form SVG accepts as a stroke colour; an alpha value in the colour
    // is dropped.
    const QString stroke = color.name();
    const QString svg = category == SettingsCategory::general
        ? QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='none' stroke='%1' "
                         "stroke-width='1.8' stroke-linecap='round'><circle cx='12' cy='12' r='3.2'/>"
                         "<circle cx='12' cy='12' r='7'/><path d='M12 2.5v2.5M12 19v2.5M2.5 12h2.5M19 12h2.5"
                         "M5.3 5.3l1.8 1.8M16.9 16.9l1.8 1.8M5.3 18.7l1.8-1.8M16.9 7.1l1.8-1.8'/></svg>")
        : QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='none' stroke='%1' "
                         "stroke-width='1.8' stroke-linecap='round' stroke-linejoin='round'>"
                         "<path d='M8 13V5.5a1.5 1.5 0 0 1 3 0V11M11 11V4a1.5 1.5 0 0 1 3 0v7M14 11V5.5a1.5 1.5 0 0 1 3 0"
                         "V13M17 13V8.5a1.5 1.5 0 0 1 3 0V15a7 7 0 0 1-7 7h-1a6 6 0 0 1-5-2.7L4.3 15.5a1.6 1.6 0 0 1 "
                         "2.6-1.8L8 15'/></svg>");
    QSvgRenderer renderer(svg.arg(stroke).toUtf8());
    // Drawn at 32 by 32 pixels and then marked as ratio 2, so the icon measures 16 by 16 logical
    // pixels and stays sharp on a high-density screen.
    QPixmap pixmap(32, 32);
    // A new QPixmap has undefined contents, so it is cleared before the strokes are painted over
    // it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    // Painting has to be finished before the pixmap is altered and copied into the icon.
    painter.end();
    pixmap.setDevicePixelRatio(2);
    return QIcon(pixmap);
}

// A section of a grouped form: a plain header over a framed group.
QGroupBox* section(const QString& header, QWidget* parent)
{
    auto* box = new QGroupBox(header, parent);
    box->setFlat(false);
    return box;
}

// Makes a smaller, wrapping note: a 10 point font becomes 9 point. The colour is set as a palette
// role rather than a fixed value, so it follows a later palette change.
QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.9);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// A path under the home folder written with "~", as users read it.
QString homeRelative(const QString& path)
{
    const QString home = QDir::homePath();
    // The slash in the prefix test keeps sibling folders out: with home "/home/u", "/home/u/docs"
    // becomes "~/docs" and "/home/u" becomes "~", but "/home/u2/docs" is returned unchanged.
    if (!home.isEmpty() && (path == home || path.startsWith(home + QLatin1Char('/'))))
        return QStringLiteral("~") + path.mid(home.size());
    return path;
}

} // namespace

// ---- ExportFormatPicker ----------------------------------------------------------------------------

ExportFormatPicker::ExportFormatPicker(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    for (std::size_t i = 0; i < kAllSettingsExportFormats.size(); ++i) {
        const SettingsExportFormat format = kAllSettingsExportFormats[i];
        auto* box = new QCheckBox(label(format), this);
        box->setObjectName(rawValue(format));
        // boxes_ is a fixed array of three, indexed like kAllSettingsExportFormats; a longer
        // format list needs a larger array.
        boxes_[i] = box;
        row->addWidget(box);
        // `clicked` comes from the user only, never from showing a stored value.
        connect(box, &QCheckBox::clicked, this, [this, format](bool on) {
            // The new set is worked out from the stored text, not from the states of the other
            // boxes: decode raw_, add or remove the one format, encode again. setRaw then makes
            // the boxes show what the encoded text decodes to, and the signal comes last, so a
            // listener calling raw() already gets the new value.
            ExportFormatSet set = ExportFormatsStorage::decode(raw_);
            if (on)
                set.insert(format);
            else
                set.erase(format);
            raw_ = ExportFormatsStorage::encode(set);
            setRaw(raw_);
            emit rawEdited(raw_);
        });
    }
    row->addStretch(1);
}

// Keeps the text exactly as given, so raw() can return a form that isn't normalised until the user
// clicks a box. setChecked doesn't emit clicked, which is why no rawEdited follows from here.
void ExportFormatPicker::setRaw(const QString& raw)
{
    raw_ = raw;
    const ExportFormatSet set = ExportFormatsStorage::decode(raw);
    for (std::size_t i = 0; i < kAllSettingsExportFormats.size(); ++i)
        boxes_[i]->setChecked(set.count(kAllSettingsExportFormats[i]) > 0);
}

// ---- GeneralSettingsView ---------------------------------------------------------------------------

GeneralSettingsView::GeneralSettingsView(UserDefaults& defaults, SettingsEnvironment environment, QWidget* parent)
    : QWidget(parent), defaults_(defaults), environment_(std::move(environment))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(14);

    // Appearance: one segment per appearance.
    QGroupBox* appearanceBox = section(QStringLiteral("Appearance"), this);
    auto* appearanceForm = new QFormLayout(appearanceBox);
    auto* segments = new QWidget(appearanceBox);
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    appearance_ = new QButtonGroup(this);
    appearance_->setExclusive(true);
    for (std::size_t i = 0; i < kAllAppearances.size(); ++i) {
        auto* segment = new QToolButton(segments);
        segment->setText(label(kAllAppearances[i]));
        // The style sheet's #system and #dark rules find their segments by this name, so it must
        // stay the raw value.
        segment->setObjectName(rawValue(kAllAppearances[i]));
        segment->setCheckable(true);
        segment->setAutoRaise(false);
        segment->setToolButtonStyle(Qt::ToolButtonTextOnly);
        segment->setMinimumWidth(110);
        // The button id is the position in kAllAppearances. The click handler, appearanceButton
        // and reload all translate through that same index.
        appearance_->addButton(segment, static_cast<int>(i));
        segmentRow->addWidget(segment);
    }
    segmentRow->addStretch(1);
    segments_ = segments;
    styleSegments();
    appearanceForm->addRow(QStringLiteral("Theme"), segments);
    // The choice is stored before the signal goes out, so whoever handles appearanceChanged can
    // read the new value from the defaults.
    connect(appearance_, &QButtonGroup::idClicked, this, [this](int id) {
        defaults_.set(PrefKey::appearance, rawValue(kAllAppearances[static_cast<std::size_t>(id)]));
        emit appearanceChanged();
    });
    column->addWidget(appearanceBox);

    // Optimizer defaults.
    QGroupBox* optimizerBox = section(QStringLiteral("Optimizer"), this);
    auto* optimizerForm = new QFormLayout(optimizerBox);
    optimizerForm->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    precision_ = new QSpinBox(optimizerBox);
    precision_->setRange(0, 6);
    precision_->setSingleStep(1);
    precision_->setAlignment(Qt::AlignRight);
    precision_->setMinimumWidth(72);
    precision_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    optimizerForm->addRow(QStringLiteral("Default decimal precision"), precision_);
    // valueChanged also fires when code calls setValue, unlike the clicked signals used for the
    // check boxes. That is why reload blocks this spin box's signals.
    connect(precision_, &QSpinBox::valueChanged, this,
            [this](int value) { defaults_.set(PrefKey::decimalPrecision, value); });
    alwaysOptimize_ = new QCheckBox(QStringLiteral("Always optimize before export"), optimizerBox);
    optimizerForm->addRow(alwaysOptimize_);
    connect(alwaysOptimize_, &QCheckBox::clicked, this,
            [this](bool on) { defaults_.set(PrefKey::alwaysOptimizeBeforeExport, on); });
    column->addWidget(optimizerBox);

    // Export defaults.
    QGroupBox* exportBox = section(QStringLiteral("Export defaults"), this);
    auto* exportForm = new QFormLayout(exportBox);
    formats_ = new ExportFormatPicker(exportBox);
    exportForm->addRow(QStringLiteral("Default formats"), formats_);
    connect(formats_, &ExportFormatPicker::rawEdited, this,
            [this](const QString& raw) { defaults_.set(PrefKey::exportFormats, raw); });
    auto* destinationRow = new QWidget(exportBox);
    auto* destinationLayout = new QHBoxLayout(destinationRow);
    destinationLayout->setContentsMargins(0, 0, 0, 0);
    destinationLayout->setSpacing(8);
    destination_ = new ElidedLabel(destinationRow);
    destination_->setColor(secondaryTextColor);
    choose_ = new QPushButton(QStringLiteral("Choose\u2026"), destinationRow);
    clear_ = new QPushButton(QStringLiteral("Clear"), destinationRow);
    destinationLayout->addWidget(destination_, 1, Qt::AlignVCenter);
    destinationLayout->addWidget(choose_, 0, Qt::AlignVCenter);
    destinationLayout->addWidget(clear_, 0, Qt::AlignVCenter);
    exportForm->addRow(QStringLiteral("Destination"), destinationRow);
    connect(choose_, &QPushButton::clicked, this, &GeneralSettingsView::chooseDestination);
    // An empty string stands for no fixed destination; reload treats it like a missing key, shows
    // the "Ask each time" text and hides this button.
    connect(clear_, &QPushButton::clicked, this, [this] {
        defaults_.set(PrefKey::exportDestination, QString());
        reload();
    });
    column->addWidget(exportBox);
    column->addStretch(1);

    // Must stay last: reload uses every control created above without checking for null.
    reload();
}

// The colours are written into the style sheet as fixed "#rrggbb" values, so it doesn't follow the
// palette by itself and has to be rebuilt after each palette change.
void GeneralSettingsView::styleSegments()
{
    // Joined segments, the chosen one in the selection colour, in the colours the window
    // has now.
    const QPalette p = palette();
    segments_->setStyleSheet(
        QStringLiteral("QToolButton { border: 1px solid %1; background: %2; color: %3; padding: 4px 14px; }"
                       "QToolButton:checked { background: %4; color: %5; border-color: %4; }"
                       "QToolButton#system { border-top-left-radius: 5px; border-bottom-left-radius: 5px; }"
                       "QToolButton#dark { border-top-right-radius: 5px; border-bottom-right-radius: 5px; }")
            .arg(p.color(QPalette::Mid).name(), p.color(QPalette::Button).name(), p.color(QPalette::ButtonText).name(),
                 p.color(QPalette::Highlight).name(), p.color(QPalette::HighlightedText).name()));
}

void GeneralSettingsView::changeEvent(QEvent* event)
{
    // Change events can arrive before the constructor has created the segments; styleSegments
    // would then use a null pointer.
    if (event->type() == QEvent::PaletteChange && segments_)
        styleSegments();
    QWidget::changeEvent(event);
}

// The index is a position in kAllAppearances; an id the group doesn't know gives a null pointer.
QAbstractButton* GeneralSettingsView::appearanceButton(int index) const
{
    return appearance_->button(index);
}

QString GeneralSettingsView::destinationText() const
{
    return destination_->text();
}

void GeneralSettingsView::reload()
{
    // Showing stored values must never store them back.
    const QSignalBlocker blockPrecision(precision_);

    const QString appearanceRaw = defaults_.string(PrefKey::appearance).value_or(QStringLiteral("dark"));
    // Dark is the result for a missing key and also for stored text that is neither "system" nor
    // "light".
    AppAppearance appearance = AppAppearance::dark;
    if (appearanceRaw == QLatin1String("system"))
        appearance = AppAppearance::system;
    else if (appearanceRaw == QLatin1String("light"))
        appearance = AppAppearance::light;
    // An exclusive group ignores unchecking its checked button; checking another one releases it.
    // Going from system to dark, setChecked(false) on system has no effect, and setChecked(true)
    // on dark then clears it. Exactly one entry therefore has to match.
    for (std::size_t i = 0; i < kAllAppearances.size(); ++i)
        appearance_->button(static_cast<int>(i))->setChecked(kAllAppearances[i] == appearance);

    const std::optional<double> precision = defaults_.number(PrefKey::decimalPrecision);
    // The stored number is cut to a whole one, and the spin box limits it to 0 to 6: 4.7 shows as
    // 4 and 9 shows as 6. With signals blocked, the stored number stays as it was. With no number
    // stored, 3 is shown.
    precision_->setValue(precision ? static_cast<int>(*precision) : 3);
    alwaysOptimize_->setChecked(defaults_.boolean(PrefKey::alwaysOptimizeBeforeExport).value_or(true));
    formats_->setRaw(defaults_.string(PrefKey::exportFormats)
                         .value_or(ExportFormatsStorage::encode(DefaultPreferences::exportFormats())));

    const QString destination = defaults_.string(PrefKey::exportDestination).value_or(QString());
    destination_->setText(destination.isEmpty() ? kAskEachTime : destination);
    // Holds the full path for when the label has no room for it; an empty string means no tooltip.
    destination_->setToolTip(destination);
    clear_->setVisible(!destination.isEmpty());
}

void GeneralSettingsView::chooseDestination()
{
    std::optional<QString> folder;
    // A chooser supplied by the environment takes the place of the built-in dialog; both lead to
    // the same check and store below.
    if (environment_.chooseFolder) {
        folder = environment_.chooseFolder(this);
    } else {
        FileDialog dialog(this);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
        dialog.setWindowModality(Qt::WindowModal);
        if (const std::optional<QUrl> chosen = dialog.choose())
            folder = chosen->toLocalFile();
    }
    // Covers a cancel and also a chosen URL that isn't a local file, for which toLocalFile gives
    // an empty string. The earlier destination stays stored in both cases.
    if (!folder || folder->isEmpty())
        return;
    defaults_.set(PrefKey::exportDestination, *folder);
    reload();
}

// ---- PrivacySettingsView ---------------------------------------------------------------------------

PrivacySettingsView::PrivacySettingsView(UserDefaults& defaults, const SettingsEnvironment& environment, QWidget* parent)
    : QWidget(parent), defaults_(defaults), updateHost_(environment.updateHost)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(14);
    // Worked out once, since the support folder is fixed for the life of the page. The fallback is
    // already written with "~", so homeRelative passes it through as it is.
    const QString folder = homeRelative(environment.supportFolder.isEmpty() ? QStringLiteral("~/.local/share/Norv")
                                                                            : environment.supportFolder);

    QGroupBox* telemetryBox = section(QStringLiteral("Telemetry"), this);
    auto* telemetryColumn = new QVBoxLayout(telemetryBox);
    telemetry_ = new QCheckBox(QStringLiteral("Send anonymous usage events"), telemetryBox);
    telemetryColumn->addWidget(telemetry_);
    telemetryColumn->addWidget(caption(QStringLiteral("Counts export operations only. SVG content never leaves your "
                                                      "device. Stored locally in ")
                                           + folder + QStringLiteral("/telemetry.jsonl."),
                                       telemetryBox));
    connect(telemetry_, &QCheckBox::clicked, this, [this](bool on) { defaults_.set(PrefKey::telemetryEnabled, on); });
    column->addWidget(telemetryBox);

    QGroupBox* crashBox = section(QStringLiteral("Crash reports"), this);
    auto* crashColumn = new QVBoxLayout(crashBox);
    crashReports_ = new QCheckBox(QStringLiteral("Save uncaught-exception reports"), crashBox);
    crashColumn->addWidget(crashReports_);
    crashColumn->addWidget(caption(QStringLiteral("On crash, a JSON record is written under ") + folder
                                       + QStringLiteral("/crashes/. Nothing is uploaded."),
                                   crashBox));
    connect(crashReports_, &QCheckBox::clicked, this,
            [this](bool on) { defaults_.set(PrefKey::crashReportsEnabled, on); });
    column->addWidget(crashBox);

    QGroupBox* updatesBox = section(QStringLiteral("Updates"), this);
    auto* updatesColumn = new QVBoxLayout(updatesBox);
    // Starts empty because reload writes the text, which names a host that may differ from one
    // reload to the next.
    updates_ = caption(QString(), updatesBox);
    updatesColumn->addWidget(updates_);
    column->addWidget(updatesBox);
    column->addStretch(1);

    reload();
}

QString PrivacySettingsView::updatesCaption() const
{
    return updates_->text();
}

void PrivacySettingsView::reload()
{
    // Both switches show as off until a value has been stored.
    telemetry_->setChecked(defaults_.boolean(PrefKey::telemetryEnabled).value_or(false));
    crashReports_->setChecked(defaults_.boolean(PrefKey::crashReportsEnabled).value_or(false));
    // The host is asked for on each reload, so the caption names the current one. The test is
    // needed because calling an empty std::function throws.
    updates_->setText(QStringLiteral("Help \u25b8 Check for Updates\u2026 is manual. It fetches the latest version number "
                                     "from ")
                      + (updateHost_ ? updateHost_() : QString()) + QStringLiteral(" and sends nothing."));
}

// ---- SettingsView ----------------------------------------------------------------------------------

SettingsView::SettingsView(UserDefaults& defaults, SettingsEnvironment environment, QWidget* parent) : QWidget(parent)
{
    setMinimumSize(760, 480);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    sidebar_ = new QListWidget(this);
    sidebar_->setObjectName(QStringLiteral("settingsSidebar"));
    sidebar_->setMinimumWidth(180);
    sidebar_->setMaximumWidth(240);
    sidebar_->setFixedWidth(200);
    sidebar_->setFrameShape(QFrame::NoFrame);
    sidebar_->setIconSize(QSize(16, 16));
    sidebar_->setSpacing(2);
    for (SettingsCategory category : kAllSettingsCategories) {
        // Giving the list as parent appends the item and hands over ownership. Rows therefore
        // follow kAllSettingsCategories, as select and refreshIcons expect.
        auto* item = new QListWidgetItem(title(category), sidebar_);
        item->setData(Qt::UserRole, rawValue(category));
        item->setSizeHint(QSize(0, 30));
    }
    row->addWidget(sidebar_);

    auto* detail = new QWidget(this);
    auto* detailColumn = new QVBoxLayout(detail);
    detailColumn->setContentsMargins(0, 12, 0, 0);
    detailTitle_ = new QLabel(detail);
    QFont titleFont = detailTitle_->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setWeight(QFont::DemiBold);
    detailTitle_->setFont(titleFont);
    detailTitle_->setContentsMargins(20, 0, 20, 0);
    detailColumn->addWidget(detailTitle_);
    pages_ = new QStackedWidget(detail);
    detailColumn->addWidget(pages_, 1);
    row->addWidget(detail, 1);

    // The environment is copied rather than moved, because the Privacy page below still reads it.
    general_ = new GeneralSettingsView(defaults, environment, pages_);
    connect(general_, &GeneralSettingsView::appearanceChanged, this, &SettingsView::appearanceChanged);
    auto* placeholder = new QLabel(QStringLiteral("Assistant settings are not available."), pages_);
    placeholder->setAlignment(Qt::AlignCenter);
    placeholder->setForegroundRole(QPalette::PlaceholderText);
    aiPage_ = placeholder;
    privacy_ = new PrivacySettingsView(defaults, environment, pages_);
    // Added in enum order, since select uses the category's value as the page index.
    pages_->addWidget(general_);
    pages_->addWidget(aiPage_);
    pages_->addWidget(privacy_);

    connect(sidebar_, &QListWidget::currentRowChanged, this, [this](int rowIndex) {
        // The row is -1 when the list has no current item; the range check keeps that out of the
        // array.
        if (rowIndex >= 0 && rowIndex < static_cast<int>(kAllSettingsCategories.size()))
            select(kAllSettingsCategories[static_cast<std::size_t>(rowIndex)]);
    });
    // Needs the title label, the pages and the row connection to exist already. The list starts
    // without a current row, so this also selects the first one.
    select(SettingsCategory::general);
    refreshIcons();
}

void SettingsView::refreshIcons()
{
    // Drawn in the text colour of the palette the window has now (it follows the desktop).
    const QColor color = palette().color(QPalette::Text);
    for (std::size_t i = 0; i < kAllSettingsCategories.size(); ++i) {
        QListWidgetItem* item = sidebar_->item(static_cast<int>(i));
        const QIcon plain = categoryIcon(kAllSettingsCategories[i], color);
        QIcon icon;
        icon.addPixmap(plain.pixmap(16, 16), QIcon::Normal);
        // The selected row is painted on the highlight colour, so it gets a second pixmap in the
        // matching text colour; Qt picks between the two by the item's state.
        icon.addPixmap(categoryIcon(kAllSettingsCategories[i], palette().color(QPalette::HighlightedText))
                           .pixmap(16, 16),
                       QIcon::Selected);
        item->setIcon(icon);
    }
}

// Swaps the page without disturbing the order: the new page goes in at the old one's index, 1,
// pushing the old page to 2 and Privacy to 3. Removing the old page brings Privacy back to 2,
// where select looks for it. A null page leaves the current one in place.
void SettingsView::setAIPage(QWidget* page)
{
    if (!page)
        return;
    const int index = pages_->indexOf(aiPage_);
    pages_->insertWidget(index, page);
    pages_->removeWidget(aiPage_);
    // removeWidget only takes the page out of the stack and doesn't delete it, so that is done
    // here.
    delete aiPage_;
    aiPage_ = page;
    // If the AI category is open, the page on display was the one just removed and the stack has
    // moved on to another, so the new page is brought forward explicitly.
    if (selection_ == SettingsCategory::ai)
        pages_->setCurrentWidget(aiPage_);
}

// Setting the row emits currentRowChanged, whose handler calls select again. For Privacy opened
// from General, row 0 differs from 2, the nested call finds row 2 already current and sets title
// and page, and the outer call repeats the same values. The comparison is what ends the recursion.
void SettingsView::select(SettingsCategory category)
{
    selection_ = category;
    const int index = static_cast<int>(category);
    if (sidebar_->currentRow() != index)
        sidebar_->setCurrentRow(index);
    detailTitle_->setText(title(category));
    pages_->setCurrentIndex(index);
}

QString SettingsView::detailTitle() const
{
    return detailTitle_->text();
}

// Covers the two pages built here; the AI page is not refreshed by this call.
void SettingsView::reload()
{
    general_->reload();
    privacy_->reload();
}

void SettingsView::changeEvent(QEvent* event)
{
    // Values changed elsewhere (another window, another copy of the file) show on return.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        reload();
    // The palette can change before the constructor has made the sidebar, hence the null check.
    if (event->type() == QEvent::PaletteChange && sidebar_)
        refreshIcons();
    QWidget::changeEvent(event);
}

void SettingsView::showEvent(QShowEvent* event)
{
    reload();
    QWidget::showEvent(event);
    // The window that holds the view opens wholly on the screen of the application's window,
    // centred in the room its panels leave: left to itself it could open with its bottom
    // below the screen's edge. (Its children are shown before the window itself.)
    QWidget* window = this->window();
    // Placement happens once per view, so later shows keep the position the user gave the window.
    // A view that is itself the top-level window is left where it is.
    if (placed_ || !window->isWindow() || window == this)
        return;
    placed_ = true;
    // The active window, if it is a different one, decides the screen; otherwise the window's own
    // screen is used.
    const QWidget* owner = QApplication::activeWindow() && QApplication::activeWindow() != window
                               ? QApplication::activeWindow()
                               : window;
    const QRect available = availableScreenGeometry(owner);
    if (available.isEmpty())
        return;
    // The decorations are not known before the first show: a title bar's worth is kept free.
    const QMargins frame = frameMargins(window).isNull() ? QMargins(0, kAssumedTitleBar, 0, 0) : frameMargins(window);
    const WindowFit fit = fitWindow(window->size(), window->minimumSize(), available, frame);
    // The minimum goes first because resize doesn't go below the minimum size in force, which
    // could be larger than the fitted size.
    window->setMinimumSize(fit.minimum);
    window->resize(fit.size);
    // Centring uses the size with the frame. For example, 820 by 520 with a 32 pixel title bar is
    // 820 by 552 outside; in an available area of 1920 by 1040 starting at 0,0 the corner lands at
    // x = 550, y = 244.
    const QSize outer = fit.size.grownBy(frame);
    QRect placed(QPoint(available.left() + (available.width() - outer.width()) / 2,
                        available.top() + (available.height() - outer.height()) / 2),
                 outer);
    placed = keptInside(placed, available);
    // For a top-level widget, move positions the outer frame, so the corner of the framed
    // rectangle is the right one to pass.
    window->move(placed.topLeft());
    keepOnScreenWhenShown(window);
}

} // namespace norv
