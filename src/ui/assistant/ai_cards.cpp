/*
 * Builds two cards from plain Qt widgets and turns the button of each into a call on the
 * coordinator. In the set-up card the input fields and the card share one editor state: its
 * changed signal runs refresh, which sets the warning and the button, and save reads the finished
 * provider and key back from it. The notice card has no state of its own, so a click or the Return
 * key goes straight to the coordinator. Neither card hides itself after its action.
 */
#include "ui/assistant/ai_cards.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "ui/assistant/ai_symbols.h"
#include "ui/assistant/provider_editor.h"
#include "model/ai_coordinator.h"
#include "ui/main/glass.h"

namespace norv {

namespace {

QLabel* textLabel(const QString& text, int pixelSize, QWidget* parent, bool semibold = false)
{
    auto* label = new QLabel(text, parent);
    // Stops Qt from guessing rich text out of the content, so angle brackets and ampersands show
    // literally.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    if (semibold)
        font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

// A symbol in the colour `color` takes from the label's palette.
QLabel* symbolLabel(const QString& name, std::function<QColor(const QPalette&)> color, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // The lambda holds its own copies of the name, the colour rule and the size, so it stays valid
    // after this function returns. It reads the palette and pixel ratio when it runs, not when it
    // is made.
    drawWithPalette(label, [label, name, color = std::move(color), size] {
        label->setPixmap(assistantSymbol(name, color(label->palette()), size, label->devicePixelRatioF()));
    });
    label->setFixedSize(size, size);
    return label;
}

void setSecondary(QLabel* label)
{
    setTextColor(label, secondaryTextColor);
}

} // namespace

// ---- Set-up card -----------------------------------------------------------------------

QString AIInlineConfigCard::explanationText()
{
    return QStringLiteral(
        "Connect any OpenAI-compatible endpoint. The API key is stored in your desktop's secret store (Secret "
        "Service) and sent only to that endpoint. Each request sends your prompt, the earlier conversation, a palette "
        "table and an outline of the document's elements to the provider \u2014 and the full SVG source when the "
        "assistant rewrites the whole document.");
}

AIInlineConfigCard::AIInlineConfigCard(AICoordinator& ai, QWidget* parent)
    : QWidget(parent), ai_(ai), editor_(new AIProviderEditorState(this))
{
    setObjectName(QStringLiteral("AIInlineConfigCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    column->addWidget(textLabel(QStringLiteral("Configure an AI provider"), 14, this, true));
    QLabel* explanation = textLabel(explanationText(), 12, this);
    explanation->setObjectName(QStringLiteral("explanation"));
    setSecondary(explanation);
    column->addWidget(explanation);

    auto* formFrame = new QFrame(this);
    formFrame->setFrameShape(QFrame::StyledPanel);
    auto* formLayout = new QVBoxLayout(formFrame);
    formLayout->setContentsMargins(12, 10, 12, 10);
    // Needs editor_ to exist already, which is why that is created in the initialiser list.
    fields_ = new AIProviderEditorFields(*editor_, formFrame);
    formLayout->addWidget(fields_);
    column->addWidget(formFrame);

    // Symbol and text sit in one widget so that refresh can show or hide both with a single call.
    warning_row_ = new QWidget(this);
    auto* warningLayout = new QHBoxLayout(warning_row_);
    warningLayout->setContentsMargins(0, 0, 0, 0);
    warningLayout->setSpacing(6);
    // Ignores the palette: the same fixed orange as the #ff9500 in the text's style sheet below,
    // so the two must change together.
    const auto orange = [](const QPalette&) { return QColor(0xFF, 0x95, 0x00); };
    warningLayout->addWidget(symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), orange, 12, warning_row_),
                             0, Qt::AlignTop);
    warning_ = textLabel(QStringLiteral("Native Anthropic protocol arrives in v2. Use the Anthropic OpenAI-compat "
                                        "endpoint or OpenRouter to call Claude today."),
                         11, warning_row_);
    warning_->setStyleSheet(QStringLiteral("color: #ff9500;"));
    warningLayout->addWidget(warning_, 1);
    column->addWidget(warning_row_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // The doubled ampersand shows as one; a single one would be taken as the marker of a shortcut
    // letter.
    save_ = new QPushButton(QStringLiteral("Save && Continue"), this);
    save_->setObjectName(QStringLiteral("saveAndContinue"));
    save_->setDefault(true);
    save_->setAutoDefault(true);
    buttons->addWidget(save_);
    column->addLayout(buttons);
    // Takes up the spare height, so the content stays at the top of a tall card.
    column->addStretch(1);

    // save() does not test canSave itself, so each caller has to do so first, as here.
    connect(save_, &QPushButton::clicked, this, [this] {
        if (editor_->canSave())
            save();
    });
    connect(editor_, &AIProviderEditorState::changed, this, &AIInlineConfigCard::refresh);
    // Return in any field saves, only while saving is possible.
    for (QLineEdit* field : fields_->findChildren<QLineEdit*>())
        connect(field, &QLineEdit::returnPressed, this, [this] {
            // A disabled button does not stop Return in a field, so the test is needed here too.
            if (editor_->canSave())
                save();
        });
    // The signal reports later changes only, so the starting state is applied by hand, once the
    // warning row and the button exist.
    refresh();
}

void AIInlineConfigCard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Resetting then would wipe what the user had typed, so only a show made by the
    // program starts the form afresh.
    if (!event->spontaneous())
        editor_->resetToInitialPreset();
}

// Derives both the warning and the button from the editor state each time and remembers nothing,
// so it may run at any moment after construction.
void AIInlineConfigCard::refresh()
{
    warning_row_->setVisible(editor_->preset().kind == AIProviderKind::anthropicNative);
    save_->setEnabled(editor_->canSave());
}

void AIInlineConfigCard::save()
{
    const AIProvider provider = editor_->buildProvider();
    // Spaces and tabs only: a key never holds them at its ends, line breaks are left alone.
    QString key = editor_->apiKey();
    // The empty test comes first because front() needs at least one character. A key of blanks
    // only ends up empty, and blanks inside stay: "  a b" followed by a tab becomes "a b".
    while (!key.isEmpty() && (key.front() == u' ' || key.front() == u'\t'))
        key.remove(0, 1);
    // A line break at the end stops this loop at once, so a blank in front of that line break
    // stays as well.
    while (!key.isEmpty() && (key.back() == u' ' || key.back() == u'\t'))
        key.chop(1);
    ai_.addProvider(provider, key);
}

// ---- Data notice -----------------------------------------------------------------------

QStringList AIPrivacyCard::bulletTexts()
{
    return {
        QStringLiteral("Your prompt, the earlier conversation, a palette table, and a compact tree summary of the "
                       "active SVG (or focused batch file) are sent to your configured AI provider."),
        QStringLiteral("The full SVG source is sent only when the assistant calls the `apply_svg_patch_full` tool "
                       "\u2014 i.e. when it needs to rewrite the whole document."),
        QStringLiteral("API keys stay in your desktop's secret store (Secret Service), never in plain text. Telemetry "
                       "remains opt-in and never includes AI requests."),
        QStringLiteral("You can change provider, model, or revoke a key any time in Settings \u2192 AI."),
    };
}

AIPrivacyCard::AIPrivacyCard(AICoordinator& ai, QWidget* parent) : QWidget(parent), ai_(ai)
{
    setObjectName(QStringLiteral("AIPrivacyCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    // Drawn in the palette's window text colour, so the symbol matches the heading beside it.
    heading->addWidget(symbolLabel(QStringLiteral("network"), [](const QPalette& p) { return p.color(QPalette::WindowText); }, 14, this));
    heading->addWidget(textLabel(QStringLiteral("Heads-up \u2014 data leaves your device"), 14, this, true), 1);
    column->addLayout(heading);

    auto* bullets = new QVBoxLayout;
    bullets->setSpacing(8);
    // One row per text: a line added to bulletTexts() shows up without any change here.
    for (const QString& text : bulletTexts())
        bullets->addWidget(bullet(text));
    column->addLayout(bullets);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    continue_ = new QPushButton(QStringLiteral("Continue"), this);
    continue_->setObjectName(QStringLiteral("continue"));
    continue_->setDefault(true);
    continue_->setAutoDefault(true);
    buttons->addWidget(continue_);
    column->addLayout(buttons);
    column->addStretch(1);
    connect(continue_, &QPushButton::clicked, this, [this] { ai_.acknowledgePrivacy(); });
}

// Gets the keys that the focused child leaves unhandled, since Qt passes those up to the parent.
// Modifiers are not looked at, so Ctrl+Return counts as well.
void AIPrivacyCard::keyPressEvent(QKeyEvent* event)
{
    // Return acknowledges, wherever the focus is inside the card.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Goes through the button, so keyboard and mouse share the one connection to the
        // coordinator.
        continue_->click();
        event->accept();
        return;
    }
    // The base class ignores ordinary keys, which lets them travel on to the card's parent.
    QWidget::keyPressEvent(event);
}

// Dot and text are separate labels side by side, so wrapped lines align with the text and not
// under the dot.
QWidget* AIPrivacyCard::bullet(const QString& text)
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QLabel* dot = textLabel(QStringLiteral("\u00B7"), 12, row);
    setSecondary(dot);
    // Keeps the dot at the first line when the text wraps to several.
    layout->addWidget(dot, 0, Qt::AlignTop);
    QLabel* label = textLabel(text, 12, row);
    setSecondary(label);
    layout->addWidget(label, 1);
    return row;
}

} // namespace norv
