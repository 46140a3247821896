/*
 * Lays out the progress sheet and fills it from one report at a time. setProgress turns a report
 * into bar value, count and file line through the functions of progress_logic; the constructor
 * calls it once so the widgets start filled. The full file name is kept beside its shortened text.
 */
#include "ui/export/progress_sheet.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <cmath>

#include "ui/export/progress_logic.h"
#include "ui/main/glass.h"

namespace norv {

namespace {
// The bar takes whole numbers, so a fraction is scaled to this many steps.
constexpr int kBarSteps = 1000;
}

ExportProgressSheet::ExportProgressSheet(QWidget* parent) : QWidget(parent)
{
    setFixedWidth(380);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    auto* title = title_ = new QLabel(QStringLiteral("Exporting\u2026"), this);
    QFont headline = title->font();
    headline.setPixelSize(13);
    headline.setWeight(QFont::DemiBold);
    title->setFont(headline);
    column->addWidget(title);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, kBarSteps);
    bar_->setTextVisible(false);
    column->addWidget(bar_);
    count_ = secondaryLabel(QString(), 11, this);
    column->addWidget(count_);
    file_ = secondaryLabel(QString(), 11, this);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(11);
    file_->setFont(mono);
    column->addWidget(file_);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &ExportProgressSheet::cancelRequested);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape goes through the button, so both raise cancelRequested and a disabled button stops
    // both.
    connect(escape, &QShortcut::activated, cancel_, &QPushButton::click);
    row->addWidget(cancel_);
    column->addLayout(row);
    setProgress(presentedProgress(std::nullopt));
}

void ExportProgressSheet::setProgress(const ExportProgress& progress)
{
    // With 3 of 12 files the fraction 0.25 sets 250; clamping keeps a fraction outside 0 to 1 on
    // the bar.
    bar_->setValue(int(std::lround(std::clamp(progressBarFraction(progress), 0.0, 1.0) * kBarSteps)));
    count_->setText(progressCountLine(progress));
    const std::optional<QString> line = progressFileLine(progress);
    fileName_ = line.value_or(QString());
    file_->setVisible(line.has_value());
    elideFileName();
}

void ExportProgressSheet::setTitle(const QString& title)
{
    title_->setText(title);
}

QString ExportProgressSheet::title() const
{
    return title_->text();
}

void ExportProgressSheet::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    elideFileName();
}

// Shortens from the full name each time, not from text already cut. The 40 taken off the width
// equals the two side margins of 20.
void ExportProgressSheet::elideFileName()
{
    const int room = qMax(40, width() - 40);
    file_->setText(QFontMetrics(file_->font()).elidedText(fileName_, Qt::ElideMiddle, room));
    file_->setToolTip(fileName_);
}

} // namespace norv
