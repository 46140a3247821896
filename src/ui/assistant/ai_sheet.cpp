#include "ui/assistant/ai_sheet.h"

#include <QFontDatabase>
#include <QFrame>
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
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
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

// Most characters a reply row shows: the conversation keeps the whole text.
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
// transcript's view in the row's font, within a bound, so each publication lays out as
// much however long the reply has grown.
qsizetype liveShownChars(const QWidget* viewport, const QWidget* text)
{
    const QFontMetrics metrics(text->font());
    const qsizetype columns = viewport->width() / std::max(1, metrics.averageCharWidth()) + 1;
    const qsizetype lines = viewport->height() / std::max(1, metrics.lineSpacing()) + 1;
    return std::clamp<qsizetype>(columns * lines, 1000, AISheet::kLiveShownChars);
}

// The pieces a row's text is shown in: at most AISheet::kRowPieceChars characters each, cut
// at the last line break of a piece's second half, else after its last space there, else at
// the limit (never inside a surrogate pair). The line break or space at a cut is dropped:
// the next piece starts on a line of its own.
std::vector<QString> rowPieces(const QString& text)
{
    constexpr qsizetype limit = AISheet::kRowPieceChars;
    std::vector<QString> pieces;
    qsizetype from = 0;
    while (text.size() - from > limit) {
        qsizetype cut = text.lastIndexOf(QLatin1Char('\n'), from + limit);
        if (cut < from + limit / 2)
            cut = text.lastIndexOf(QLatin1Char(' '), from + limit);
        qsizetype next = cut + 1;
        if (cut < from + limit / 2) {
            cut = from + limit;
            if (text.at(cut - 1).isHighSurrogate())
                --cut;
            next = cut;
        }
        pieces.push_back(text.mid(from, cut - from));
        from = next;
    }
    pieces.push_back(text.mid(from));
    return pieces;
}

// A row's text. A label lays its whole text out again for each width the layouts ask its
// height for (and puts its own width back after), several times per pass over the transcript:
// each answer is kept until the text, font or margins change.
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

QLabel* makeTextLabel(const QString& text, QWidget* parent, bool selectable)
{
    auto* label = new RowText(text, parent);
    label->setTextFormat(Qt::PlainText);
    // Before the wrap, which marks the policy height-for-width: without that mark a layout
    // gives the label the height of its text at its preferred width, whatever its width.
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    label->setWordWrap(true);
    // Selecting means a text document laid out again for every change: only for text that
    // stays, never for the reply that is still streaming.
    label->setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
    label->setFont(pixelFont(label->font(), 13));
    return label;
}

QLabel* makeSymbol(AITranscriptEntry::Role role, QWidget* parent, qreal opacity)
{
    const bool user = role == AITranscriptEntry::Role::user;
    QColor color = user ? QColor(0x0A, 0x84, 0xFF) : assistantPurple();
    color.setAlphaF(color.alphaF() * opacity);
    auto* symbol = new QLabel(parent);
    symbol->setPixmap(assistantSymbol(user ? QStringLiteral("person.circle.fill") : QStringLiteral("sparkles"), color,
                                      16, parent->devicePixelRatioF()));
    symbol->setFixedSize(16, 16);
    return symbol;
}

QColor rowBackground(AITranscriptEntry::Role role, const QPalette& palette, qreal opacity)
{
    QColor background = role == AITranscriptEntry::Role::user ? QColor(0x0A, 0x84, 0xFF, 20) : palette.color(QPalette::Base);
    background.setAlphaF(background.alphaF() * opacity);
    return background;
}

// One transcript row's text on its rounded background, in pieces (rowPieces): the first
// comes at once, each further one a turn of the event loop later, so no turn lays out more
// than one piece of a long reply.
class RowBubble final : public QFrame {
public:
    RowBubble(AITranscriptEntry::Role role, const QString& text, QWidget* parent, std::function<void()> completed)
        : QFrame(parent), text_(text), pieces_(rowPieces(text)), completed_(std::move(completed))
    {
        setObjectName(role == AITranscriptEntry::Role::user ? QStringLiteral("userText") : QStringLiteral("assistantText"));
        setPaletteStyleSheet(this, [role, name = objectName()](const QPalette& inherited) {
            return QStringLiteral("QFrame#%1 { background: %2; border-radius: 8px; }")
                .arg(name, rowBackground(role, inherited, 1).name(QColor::HexArgb));
        });
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        column_ = new QVBoxLayout(this);
        column_->setContentsMargins(12, 8, 12, 8);
        column_->setSpacing(0);
        // A timer, not a queued call: queued calls posted while the queue is delivered are
        // delivered in the same pass; a timer of 1 ms fires in a later turn, after the paint.
        next_.setSingleShot(true);
        next_.setInterval(1);
        QObject::connect(&next_, &QTimer::timeout, this, [this] { addPiece(); });
        addPiece();
    }

    // The whole text the row shows, whether or not every piece is on screen yet.
    const QString& text() const { return text_; }

private:
    void addPiece()
    {
        auto* piece = makeTextLabel(pieces_[shown_], this, true);
        piece->setObjectName(QStringLiteral("textPiece"));
        column_->addWidget(piece);
        if (++shown_ < pieces_.size())
            next_.start();
        else if (shown_ > 1 && completed_)
            completed_();
    }

    QString text_;
    std::vector<QString> pieces_;
    std::size_t shown_ = 0;
    QVBoxLayout* column_ = nullptr;
    QTimer next_;
    std::function<void()> completed_;
};

// A transcript row: the role symbol and the text (shown cut at kShownReplyChars) in pieces.
QWidget* makeRow(AITranscriptEntry::Role role, const QString& text, QWidget* parent, std::function<void()> completed)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("transcriptRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(makeSymbol(role, row, 1), 0, Qt::AlignTop);
    layout->addWidget(new RowBubble(role, shownReplyText(text, false), row, std::move(completed)), 1);
    return row;
}

// The text of the reply still streaming: plain and wrapped, laid out once per text and
// width and painted from that layout. A label would lay it out again for each size hint, its
// height and its painting, on every publication.
class LiveText final : public QWidget {
public:
    explicit LiveText(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("assistantText"));
        setFont(pixelFont(font(), 13));
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    const QString& text() const { return text_; }
    void setText(const QString& text)
    {
        if (text == text_)
            return;
        text_ = text;
        laidOutWidth_ = -1;
        updateGeometry();
        update();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        layOut(width);
        return laidOutHeight_;
    }
    // Hints that need no layout: the width comes from the row, the height from heightForWidth.
    QSize sizeHint() const override
    {
        return {fontMetrics().averageCharWidth() * 40 + kMargins.left() + kMargins.right(), minimumHeight()};
    }
    QSize minimumSizeHint() const override { return {fontMetrics().averageCharWidth() * 8, minimumHeight()}; }

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::FontChange)
            laidOutWidth_ = -1;
        QWidget::changeEvent(event);
    }
    void paintEvent(QPaintEvent*) override
    {
        // Faded: in its colours, taken from the palette at each paint so they follow an
        // appearance switch, not an effect that renders the row off screen again each time.
        const QPalette inherited = inheritedPalette(this);
        QColor ink = inherited.color(QPalette::WindowText);
        ink.setAlphaF(ink.alphaF() * kFaded);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(rowBackground(AITranscriptEntry::Role::assistant, inherited, kFaded));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
        layOut(width());
        painter.setPen(ink);
        layout_.draw(&painter, QPointF(kMargins.left(), kMargins.top()));
    }

public:
    static constexpr qreal kFaded = 0.85;

private:
    static constexpr QMargins kMargins{12, 8, 12, 8};

    int minimumHeight() const { return fontMetrics().lineSpacing() + kMargins.top() + kMargins.bottom(); }

    void layOut(int width) const
    {
        if (width == laidOutWidth_)
            return;
        laidOutWidth_ = width;
        QString text = text_;
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        layout_.setText(text);
        layout_.setFont(font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout_.setTextOption(option);
        const qreal lineWidth = std::max(1, width - kMargins.left() - kMargins.right());
        qreal y = 0;
        layout_.beginLayout();
        for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
            line.setLineWidth(lineWidth);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout_.endLayout();
        laidOutHeight_ = static_cast<int>(std::ceil(y)) + kMargins.top() + kMargins.bottom();
    }

    QString text_;
    mutable QTextLayout layout_;
    mutable int laidOutWidth_ = -1;
    mutable int laidOutHeight_ = 0;
};

// The row of the reply still streaming, faded.
QWidget* makeLiveRow(QWidget* parent, LiveText** textOut)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("liveRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(makeSymbol(AITranscriptEntry::Role::assistant, row, LiveText::kFaded), 0, Qt::AlignTop);
    auto* text = new LiveText(row);
    layout->addWidget(text, 1);
    *textOut = text;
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

    LiveText* liveText = nullptr;
    liveRow_ = makeLiveRow(body, &liveText);
    liveText_ = liveText;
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
    // White on the accent; dimmed as the button's own text when there is nothing to send (the
    // toolkit's dimmed white vanishes on the light appearance's pale button).
    drawWithPalette(send_, [button = send_] {
        const qreal ratio = button->devicePixelRatioF();
        QIcon icon(assistantSymbol(QStringLiteral("paperplane.fill"), Qt::white, 12, ratio));
        icon.addPixmap(assistantSymbol(QStringLiteral("paperplane.fill"), tertiaryTextColor(inheritedPalette(button)), 12, ratio),
                       QIcon::Disabled);
        button->setIcon(icon);
    });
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
        // A long row's last piece comes after the scroll to the end: follow it there.
        QWidget* row = makeRow(transcript[i].role, transcript[i].text, rowsLayout_->parentWidget(),
                               [this] { scrollToBottom(false); });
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
    static_cast<LiveText*>(liveText_)->setText(
        shownReplyText(ai_.liveAssistantText(), true, liveShownChars(scroll_->viewport(), liveText_)));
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

QString AISheet::liveRowText() const
{
    return static_cast<const LiveText*>(liveText_)->text();
}

QStringList AISheet::transcriptTexts() const
{
    QStringList texts;
    for (QWidget* row : rows_)
        for (const QObject* child : row->children())
            if (const auto* bubble = dynamic_cast<const RowBubble*>(child))
                texts << bubble->text();
    return texts;
}

} // namespace norv
