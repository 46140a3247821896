#pragma once
// The theme sheet: the saved colour themes to apply or delete, and the current mappings
// saved as a new theme under a name. It lists, names and forwards; the model does the rest.
#include <QUuid>
#include <QWidget>

#include <functional>

#include "model/value_types.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace norv {

class AppModel;

// One theme of the list: up to eight swatches, name and count, delete (on hover) and Apply.
class ThemeRow : public QWidget {
    Q_OBJECT
public:
    ThemeRow(const AppTheme& theme, std::function<void()> apply, std::function<void()> remove, QWidget* parent = nullptr);
    const AppTheme& theme() const { return theme_; }
    bool hovered() const { return hovered_; }
    QPushButton* applyButton() const { return apply_; }
    QToolButton* deleteButton() const { return delete_; }
    int swatchCount() const { return swatches_; }
    QLabel* countLabel() const { return count_; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    AppTheme theme_;
    bool hovered_ = false;
    int swatches_ = 0;
    QLabel* count_;
    QToolButton* delete_;
    QPushButton* apply_;
};

class ThemeSheet : public QWidget {
    Q_OBJECT
public:
    explicit ThemeSheet(AppModel& model, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return name_; }
    QPushButton* saveButton() const { return save_; }
    QToolButton* closeButton() const { return close_; }
    QList<ThemeRow*> rows() const;

signals:
    // The sheet asks its host to close it (close button, Escape, after Apply).
    void dismissRequested();

private:
    void reloadRows();
    void refreshSave();
    void saveCurrent();

    AppModel& model_;
    QToolButton* close_;
    QWidget* list_;
    QVBoxLayout* listColumn_;
    QLineEdit* name_;
    QPushButton* save_;
};

} // namespace norv
