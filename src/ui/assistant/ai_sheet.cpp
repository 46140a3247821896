#include "ui/assistant/ai_sheet.h"

#include <QFontDatabase>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

#include "ui/assistant/ai_cards.h"
#include "ui/assistant/ai_symbols.h"
#include "model/ai_coordinator.h"
#include "model/app_model.h"
#include "ui/main/elided_label.h"
#include "ui/main/glass.h"

namespace norv {

namespace {

QFont pixelFont(const QFont& base, int pixelSize, bool semibold = false)
{
    QFont font = base;
    font.setPixelSize(pixelSize);
    if (semibold)
        font.setWeight(QFont::DemiBold);
    return font;
}

QFont monoFont(int pixelSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize);
    return font;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    setPaletteColors(line, [](QPalette& own, const QPalette& inherited) {
        own.setColor(QPalette::WindowText, tertiaryTextColor(inherited));
    });
    return line;
}

// The spinner of the running row: an arc turning ten times a second while visible.
class Spinner final : public QWidget {
public:
    explicit Spinner(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(14, 14);
        timer_.setInterval(80);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            angle_ = (angle_ + 30) % 360;
            update();
        });
    }

protected:
    void showEvent(QShowEvent*) override { timer_.start(); }
    void hideEvent(QHideEvent*) override { timer_.stop(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Drawn at 0.6 of the frame, about its centre.
        const qreal d = width() * 0.6;
        const QRectF r((width() - d) / 2, (height() - d) / 2, d, d);
        p.setPen(QPen(secondaryTextColor(palette()), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(r, -angle_ * 16, 270 * 16);
    }

private:
    QTimer timer_;
    int angle_ = 0;
};

// One transcript row: the role symbol and the text on its rounded background.
// Most characters a reply label lays out: a label wraps its whole text on every layout, so a
// reply of megabytes would hold the window for seconds. The conversation keeps the whole text.
constexpr qsizetype kShownReplyChars = 16000;

// The text a row shows: whole when it has at most `limit` characters, else its start (or,
// for a reply still streaming, its end) with an ellipsis where the rest was left out; never
// splits a surrogate pair.
QString shownReplyText(const QString& text, bool keepEnd, qsizetype limit = kShownReplyChars)
{
    if (text.size() <= limit)
        return text;
    if (keepEnd) {
        qsizetype from = text.size() - limit;
        if (text.at(from).isLowSurrogate())
            ++from;
        return QStringLiteral("\u2026") + text.mid(from);
    }
    qsizetype length = limit;
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length) + QStringLiteral("\u2026");
}

// How many characters of a streaming reply the live row shows: about what fills the
// transcript's view in the row's font, so each publication lays out a screenful however long
// the reply has grown.
qsizetype liveShownChars(const QWidget* viewport, const QLabel* label)
{
    const QFontMetrics metrics(label->font());
    const qsizetype columns = viewport->width() / std::max(1, metrics.averageCharWidth()) + 1;
    const qsizetype lines = viewport->height() / std::max(1, metrics.lineSpacing()) + 1;
    return std::clamp<qsizetype>(columns * lines, 1000, kShownReplyChars);
}

// A row's text. A label lays its whole text out again for each width the layouts ask its
// height for (and puts its own width back after), several times per pass over the transcript:
// for a long reply each answer is kept until the text, font or margins change.
class RowText final : public QLabel {
public:
    using QLabel::QLabel;

    int heightForWidth(int width) const override
    {
        const QString current = text();
        if (current != heightsText_) {
            heights_.clear();
            heightsText_ = current;
        }
        for (const auto& [w, h] : heights_)
            if (w == width)
                return h;
        const int height = QLabel::heightForWidth(width);
        if (heights_.size() == 4)
            heights_.erase(heights_.begin());
        heights_.emplace_back(width, height);
        return height;
    }

protected:
    void changeEvent(QEvent* event) override
    {
        heights_.clear();
        QLabel::changeEvent(event);
    }

private:
    mutable QString heightsText_;
    mutable std::vector<std::pair<int, int>> heights_;
};

QWidget* makeRow(AITranscriptEntry::Role role, const QString& text, QWidget* parent, QLabel** textOut = nullptr)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("transcriptRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const bool user = role == AITranscriptEntry::Role::user;
    auto* symbol = new QLabel(row);
    symbol->setPixmap(assistantSymbol(user ? QStringLiteral("person.circle.fill") : QStringLiteral("sparkles"),
                                      user ? QColor(0x0A, 0x84, 0xFF) : assistantPurple(), 16,
                                      parent->devicePixelRatioF()));
    symbol->setFixedSize(16, 16);
    layout->addWidget(symbol, 0, Qt::AlignTop);

    auto* label = new RowText(shownReplyText(text, false), row);
    label->setObjectName(user ? QStringLiteral("userText") : QStringLiteral("assistantText"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setFont(pixelFont(label->font(), 13));
    label->setContentsMargins(12, 8, 12, 8);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setPaletteStyleSheet(label, [user](const QPalette& inherited) {
        const QColor background = user ? QColor(0x0A, 0x84, 0xFF, 20) : inherited.color(QPalette::Base);
        return QStringLiteral("QLabel { background: %1; border-radius: 8px; }").arg(background.name(QColor::HexArgb));
    });
    layout->addWidget(label, 1);
    if (textOut)
        *textOut = label;
    return row;
}

} // namespace

QStringList AISheet::examples()
{
    return {QStringLiteral("Make the palette warmer"), QStringLiteral("Replace the orange accent with #22aa66"),
            QStringLiteral("Add a small notification dot at the top-right"),
            QStringLiteral("Outline the body shape with 2px stroke")};
}

AISheet::AISheet(AppModel& model, QWidget* parent) : QWidget(parent), model_(model), ai_(model.ai())
{
    setObjectName(QStringLiteral("AISheet"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(divider(this));

    auto* content = new QWidget(this);
    stack_ = new QStackedLayout(content);
    setupPage_ = new QWidget(content);
    auto* setupLayout = new QVBoxLayout(setupPage_);
    setupLayout->setContentsMargins(16, 16, 16, 16);
    auto* setupScroll = new QScrollArea(setupPage_);
    setupScroll->setWidgetResizable(true);
    setupScroll->setFrameShape(QFrame::NoFrame);
    setupCard_ = new AIInlineConfigCard(ai_);
    setupScroll->setWidget(setupCard_);
    setupLayout->addWidget(setupScroll);
    privacyPage_ = new QWidget(content);
    auto* privacyLayout = new QVBoxLayout(privacyPage_);
    privacyLayout->setContentsMargins(16, 16, 16, 16);
    privacyCard_ = new AIPrivacyCard(ai_, privacyPage_);
    privacyLayout->addWidget(privacyCard_);
    stack_->addWidget(setupPage_);
    stack_->addWidget(privacyPage_);
    stack_->addWidget(buildTranscript());
    column->addWidget(content, 1);

    column->addWidget(divider(this));
    column->addWidget(buildFooter());

    connect(&ai_, &AICoordinator::isConfiguredChanged, this, &AISheet::refreshContent);
    connect(&ai_, &AICoordinator::privacyAcknowledgedChanged, this, &AISheet::refreshContent);
    connect(&ai_, &AICoordinator::providersChanged, this, &AISheet::refreshHeader);
    connect(&ai_, &AICoordinator::activeProviderIDChanged, this, &AISheet::refreshHeader);
    connect(&ai_, &AICoordinator::onDeviceFMAutoSelectedChanged, this, &AISheet::refreshHeader);
    connect(&ai_, &AICoordinator::secretStoreProblemChanged, this, &AISheet::refreshHeader);
    connect(&ai_, &AICoordinator::transcriptChanged, this, [this] {
        refreshHeader();
        refreshTranscript();
        if (!ai_.transcript().empty())
            scrollToBottom(true);
    });
    connect(&ai_, &AICoordinator::liveAssistantTextChanged, this, [this] {
        refreshLive();
        // Following a streaming reply at most ten times a second.
        if (!ai_.liveAssistantText().isEmpty() && (!lastLiveScroll_.isValid() || lastLiveScroll_.elapsed() > 100)) {
            lastLiveScroll_.start();
            scrollToBottom(false);
        }
    });
    connect(&ai_, &AICoordinator::liveToolStatusChanged, this, &AISheet::refreshLive);
    connect(&ai_, &AICoordinator::isRunningChanged, this, [this] {
        refreshLive();
        refreshFooter();
        scrollToBottom(false);
    });
    connect(&ai_, &AICoordinator::lastStatsChanged, this, &AISheet::refreshLive);
    connect(&ai_, &AICoordinator::promptChanged, this, [this] {
        if (prompt_->toPlainText() != ai_.prompt()) {
            syncingPrompt_ = true;
            prompt_->setPlainText(ai_.prompt());
            prompt_->moveCursor(QTextCursor::End);
            syncingPrompt_ = false;
        }
        refreshFooter();
    });

    refreshHeader();
    refreshTranscript();
    refreshLive();
    refreshFooter();
    refreshContent();
}

QWidget* AISheet::buildHeader()
{
    auto* header = new QWidget(this);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* sparkles = new QLabel(header);
    sparkles->setPixmap(assistantSymbol(QStringLiteral("sparkles"), assistantPurple(), 16, devicePixelRatioF()));
    row->addWidget(sparkles);
    auto* title = new QLabel(QStringLiteral("AI Assistant"), header);
    title->setFont(pixelFont(title->font(), 14, true));
    row->addWidget(title);
    row->addStretch(1);
    providerLabel_ = new ElidedLabel(header);
    providerLabel_->setObjectName(QStringLiteral("providerLabel"));
    providerLabel_->setFont(pixelFont(font(), 11));
    providerLabel_->setColor(secondaryTextColor);
    providerLabel_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(providerLabel_, 0);
    clear_ = new QPushButton(QStringLiteral("Clear"), header);
    clear_->setObjectName(QStringLiteral("clear"));
    clear_->setFlat(true);
    clear_->setFont(pixelFont(font(), 11));
    setTextColor(clear_, secondaryTextColor);
    clear_->setCursor(Qt::PointingHandCursor);
    connect(clear_, &QPushButton::clicked, &ai_, &AICoordinator::clearConversation);
    row->addWidget(clear_);
    column->addLayout(row);

    onDeviceHint_ = new QLabel(QStringLiteral("Using on-device Apple Intelligence \u2014 configure other providers in "
                                              "Settings."),
                               header);
    onDeviceHint_->setFont(pixelFont(font(), 11));
    setTextColor(onDeviceHint_, secondaryTextColor);
    column->addWidget(onDeviceHint_);

    secretStore_ = new QLabel(header);
    secretStore_->setObjectName(QStringLiteral("secretStoreProblem"));
    secretStore_->setWordWrap(true);
    secretStore_->setTextFormat(Qt::PlainText);
    secretStore_->setFont(pixelFont(font(), 11));
    secretStore_->setStyleSheet(QStringLiteral("color: #ff9500;"));
    column->addWidget(secretStore_);
    return header;
}

QWidget* AISheet::buildTranscript()
{
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("transcriptScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll_);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);

    examples_ = new QWidget(body);
    auto* examplesLayout = new QVBoxLayout(examples_);
    examplesLayout->setContentsMargins(0, 6, 0, 0);
    examplesLayout->setSpacing(6);
    auto* examplesTitle = new QLabel(QStringLiteral("Examples"), examples_);
    examplesTitle->setFont(pixelFont(font(), 11, true));
    setTextColor(examplesTitle, secondaryTextColor);
    examplesLayout->addWidget(examplesTitle);
    for (const QString& example : examples()) {
        auto* button = new QPushButton(example, examples_);
        button->setObjectName(QStringLiteral("example"));
        button->setFont(pixelFont(font(), 12));
        button->setCursor(Qt::PointingHandCursor);
        setPaletteStyleSheet(button, [](const QPalette& inherited) {
            return QStringLiteral("QPushButton { text-align: left; padding: 6px 10px; border: none; "
                                  "border-radius: 6px; background: %1; color: %2; }")
                .arg(inherited.color(QPalette::Base).name(), secondaryTextColor(inherited).name(QColor::HexArgb));
        });
        connect(button, &QPushButton::clicked, this, [this, example] { ai_.setPrompt(example); });
        examplesLayout->addWidget(button);
    }
    column->addWidget(examples_);

    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setSpacing(10);
    column->addLayout(rowsLayout_);

    liveRow_ = makeRow(AITranscriptEntry::Role::assistant, QString(), body, &liveText_);
    liveRow_->setObjectName(QStringLiteral("liveRow"));
    auto* faded = new QGraphicsOpacityEffect(liveRow_);
    faded->setOpacity(0.85);
    liveRow_->setGraphicsEffect(faded);
    column->addWidget(liveRow_);

    runningRow_ = new QWidget(body);
    runningRow_->setObjectName(QStringLiteral("runningRow"));
    auto* running = new QHBoxLayout(runningRow_);
    running->setContentsMargins(0, 4, 0, 4);
    running->setSpacing(8);
    running->addWidget(new Spinner(runningRow_));
    runningText_ = new QLabel(runningRow_);
    running->addWidget(runningText_, 1);
    column->addWidget(runningRow_);

    stats_ = new QLabel(body);
    stats_->setObjectName(QStringLiteral("statistics"));
    stats_->setFont(monoFont(10));
    stats_->setContentsMargins(0, 2, 0, 0);
    setTextColor(stats_, tertiaryTextColor);
    column->addWidget(stats_);
    column->addStretch(1);

    scroll_->setWidget(body);
    return scroll_;
}

QWidget* AISheet::buildFooter()
{
    footer_ = new QWidget(this);
    auto* row = new QHBoxLayout(footer_);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(8);

    prompt_ = new QPlainTextEdit(footer_);
    prompt_->setObjectName(QStringLiteral("prompt"));
    prompt_->setFont(pixelFont(font(), 13));
    prompt_->setPlaceholderText(QStringLiteral("Describe an edit \u2014 e.g. \"make it warmer\""));
    prompt_->setFixedHeight(56);
    prompt_->setFrameShape(QFrame::NoFrame);
    prompt_->document()->setDocumentMargin(6);
    setPaletteStyleSheet(prompt_, [](const QPalette& inherited) {
        return QStringLiteral("QPlainTextEdit { background: %1; border-radius: 8px; padding: 0 2px; }")
            .arg(inherited.color(QPalette::Base).name());
    });
    row->addWidget(prompt_, 1, Qt::AlignTop);
    prompt_->installEventFilter(this);
    connect(prompt_, &QPlainTextEdit::textChanged, this, [this] {
        // Grows with its text from 56 to 120 pixels, then scrolls.
        const int lines = prompt_->document()->lineCount();
        const int height = lines * prompt_->fontMetrics().lineSpacing() + 2 * 6 + 8;
        prompt_->setFixedHeight(std::clamp(height, 56, 120));
        if (!syncingPrompt_)
            ai_.setPrompt(prompt_->toPlainText());
    });

    auto* buttons = new QWidget(footer_);
    buttons->setFixedWidth(92);
    auto* column = new QVBoxLayout(buttons);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    send_ = new QPushButton(QStringLiteral("Send"), buttons);
    send_->setObjectName(QStringLiteral("send"));
    send_->setIcon(QIcon(assistantSymbol(QStringLiteral("paperplane.fill"), Qt::white, 12, devicePixelRatioF())));
    send_->setFont(pixelFont(font(), 12, true));
    send_->setToolTip(QStringLiteral("Send (Ctrl+Return)"));
    setPaletteStyleSheet(send_, [](const QPalette& inherited) {
        return QStringLiteral("QPushButton { background: #0a84ff; color: white; border-radius: 6px; "
                              "padding: 5px 8px; } QPushButton:disabled { background: %1; color: %2; }")
            .arg(inherited.color(QPalette::Button).name(), tertiaryTextColor(inherited).name(QColor::HexArgb));
    });
    connect(send_, &QPushButton::clicked, &ai_, &AICoordinator::submit);
    column->addWidget(send_);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), buttons);
    cancel_->setObjectName(QStringLiteral("cancel"));
    cancel_->setFlat(true);
    cancel_->setFont(pixelFont(font(), 11));
    connect(cancel_, &QPushButton::clicked, &ai_, &AICoordinator::cancel);
    column->addWidget(cancel_);
    column->addStretch(1);
    row->addWidget(buttons, 0, Qt::AlignTop);

    return footer_;
}

bool AISheet::isSendKey(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier);
}

void AISheet::keyPressEvent(QKeyEvent* event)
{
    // Ctrl+Return from anywhere in the window (keys no child took reach here): what Send does.
    if (isSendKey(event)) {
        if (sendEnabled() && footer_->isVisible())
            ai_.submit();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool AISheet::eventFilter(QObject* watched, QEvent* event)
{
    // Ctrl+Return in the prompt sends (never a line break); plain Return stays a line break.
    if (watched == prompt_ && event->type() == QEvent::KeyPress) {
        if (isSendKey(static_cast<QKeyEvent*>(event))) {
            if (sendEnabled())
                ai_.submit();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AISheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        ai_.verifyKeychain();
}

AISheet::Content AISheet::content() const
{
    if (!ai_.isConfigured())
        return Content::setupCard;
    if (!ai_.privacyAcknowledged())
        return Content::dataNotice;
    return Content::transcript;
}

void AISheet::refreshContent()
{
    const Content which = content();
    stack_->setCurrentIndex(static_cast<int>(which));
    footer_->setVisible(which == Content::transcript);
}

void AISheet::refreshHeader()
{
    const auto provider = ai_.activeProvider();
    providerLabel_->setVisible(provider.has_value());
    if (provider)
        providerLabel_->setText(QString::fromStdString(provider->name) + QStringLiteral(" \u00B7 ") +
                                QString::fromStdString(provider->model));
    clear_->setVisible(!ai_.transcript().empty());
    onDeviceHint_->setVisible(ai_.onDeviceFMAutoSelected());
    secretStore_->setText(ai_.secretStoreProblem().value_or(QString()));
    secretStore_->setVisible(ai_.secretStoreProblem().has_value());
}

void AISheet::refreshTranscript()
{
    const auto& transcript = ai_.transcript();
    bool extends = transcript.size() >= rowIDs_.size();
    for (std::size_t i = 0; extends && i < rowIDs_.size(); ++i)
        extends = transcript[i].id == rowIDs_[i];
    if (!extends) {
        for (QWidget* row : rows_)
            delete row;
        rows_.clear();
        rowIDs_.clear();
    }
    for (std::size_t i = rowIDs_.size(); i < transcript.size(); ++i) {
        QWidget* row = makeRow(transcript[i].role, transcript[i].text, rowsLayout_->parentWidget());
        rowsLayout_->addWidget(row);
        rows_.push_back(row);
        rowIDs_.push_back(transcript[i].id);
    }
    examples_->setVisible(transcript.empty());
}

QString AISheet::runningStatusText() const
{
    if (ai_.liveToolStatus())
        return *ai_.liveToolStatus();
    return ai_.liveAssistantText().isEmpty() ? QStringLiteral("Thinking\u2026") : QStringLiteral("Streaming\u2026");
}

void AISheet::refreshLive()
{
    liveText_->setText(shownReplyText(ai_.liveAssistantText(), true, liveShownChars(scroll_->viewport(), liveText_)));
    liveRow_->setVisible(!ai_.liveAssistantText().isEmpty());
    runningRow_->setVisible(ai_.isRunning());
    runningText_->setText(runningStatusText());
    const bool tool = ai_.liveToolStatus().has_value();
    runningText_->setFont(tool ? monoFont(12) : pixelFont(font(), 12));
    setTextColor(runningText_, [tool](const QPalette& inherited) { return tool ? assistantPurple() : secondaryTextColor(inherited); });
    const bool showStats = ai_.lastStats() && !ai_.isRunning();
    stats_->setVisible(showStats);
    stats_->setText(showStats ? statisticsLine(*ai_.lastStats()) : QString());
}

bool AISheet::sendEnabled() const
{
    return !ai_.isRunning() && !ai_.prompt().trimmed().isEmpty();
}

void AISheet::refreshFooter()
{
    send_->setEnabled(sendEnabled());
    cancel_->setVisible(ai_.isRunning());
}

void AISheet::scrollToBottom(bool animated)
{
    Q_UNUSED(animated);
    // After the layout has taken the new rows in.
    QTimer::singleShot(0, scroll_, [bar = scroll_->verticalScrollBar()] { bar->setValue(bar->maximum()); });
}

QStringList AISheet::transcriptTexts() const
{
    QStringList texts;
    for (QWidget* row : rows_)
        for (QLabel* label : row->findChildren<QLabel*>())
            if (label->objectName() == QStringLiteral("userText") || label->objectName() == QStringLiteral("assistantText"))
                texts << label->text();
    return texts;
}

} // namespace norv
