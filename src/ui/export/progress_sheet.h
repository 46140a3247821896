#pragma once
// The export progress sheet: how far a running export has got, the file being written, and
// Cancel (also Escape).
#include <QWidget>

#include "export/export_types.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace norv {

class ExportProgressSheet : public QWidget {
    Q_OBJECT
public:
    explicit ExportProgressSheet(QWidget* parent = nullptr);

    // Shows one report (the presenting view passes 0 of 1 while there is none).
    void setProgress(const ExportProgress& progress);
    // The headline: "Exporting…" unless the run is another kind ("Saving…").
    void setTitle(const QString& title);
    QString title() const;

    QProgressBar* bar() const { return bar_; }
    QLabel* countLabel() const { return count_; }
    // The file line; hidden while no job is current.
    QLabel* fileLabel() const { return file_; }
    QString fileName() const { return fileName_; }
    QPushButton* cancelButton() const { return cancel_; }

signals:
    void cancelRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elideFileName();

    QLabel* title_;
    QProgressBar* bar_;
    QLabel* count_;
    QLabel* file_;
    QString fileName_;
    QPushButton* cancel_;
};

} // namespace norv
