#include "ui/main/plain_text_policy.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QToolTip>

namespace norv {

namespace {

class PlainTextPolicy : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            // Before the first layout or paint: a label's text is never read as markup. The
            // tooltip's own label is left to read the escaped markup plainToolTip() gives it.
            if (auto* label = qobject_cast<QLabel*>(watched);
                label && label->textFormat() == Qt::AutoText && label->windowType() != Qt::ToolTip)
                label->setTextFormat(Qt::PlainText);
            return false;
        case QEvent::ToolTip:
            return showToolTip(watched, static_cast<QHelpEvent*>(event));
        default:
            return false;
        }
    }

private:
    static bool showToolTip(QObject* watched, QHelpEvent* help)
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        QString text = widget->toolTip();
        if (auto* menu = qobject_cast<QMenu*>(widget)) {
            // A menu shows its actions' tooltips; only ones that differ from their text.
            QAction* action = menu->toolTipsVisible() ? menu->actionAt(help->pos()) : nullptr;
            if (!action || action->toolTip() == action->text().remove(QLatin1Char('&')))
                return false;
            text = action->toolTip();
        }
        if (text.isEmpty())
            return false;
        QToolTip::showText(help->globalPos(), plainToolTip(text), widget);
        return true;
    }
};

} // namespace

void installPlainTextPolicy(QCoreApplication& app)
{
    // Once per application, however many windows or shells install it.
    static const char* const installed = "norvPlainTextPolicy";
    if (app.property(installed).toBool())
        return;
    app.setProperty(installed, true);
    app.installEventFilter(new PlainTextPolicy(&app));
}

QString plainToolTip(const QString& text)
{
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace norv
