#pragma once
// A model over the fakes for the inspector, tree, node editor and theme sheet tests, with
// the model's highlight opened up, and small helpers to hover and type into widgets.
#include <QApplication>
#include <QEnterEvent>
#include <QLineEdit>
#include <QTest>

#include "event_wait.h"
#include "ui_fakes.h"

#include "qstring_print.h"

namespace norv::test {

class PanelModel : public TestModel {
public:
    using TestModel::TestModel;
    using AppModel::setHighlightedSourceID;
};

class PanelFixture : public UIFixture {
protected:
    PanelModel& makePanelModel()
    {
        auto made = std::make_unique<PanelModel>(fakeEnvironment());
        PanelModel& m = *made;
        model = std::move(made);
        m.setPrompts(prompts);
        return m;
    }
    PanelModel& panelModel() { return static_cast<PanelModel&>(*model); }

    // A document large enough to be read off the GUI thread, shown once its tree is in.
    void showLargeDocument(const QString& svg)
    {
        model->ingest(svg, QStringLiteral("Pasted SVG"));
        ASSERT_TRUE(waitUntil([this] { return model->treeRoot().has_value(); }, kLastResortMs));
        canvas->finishAll();
        drainEvents();
    }

    // The document's text as the model holds it.
    QString text() const { return model->loadedSVG().value_or(QString()); }

    static void hover(QWidget* widget)
    {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(widget, &enter);
    }
    static void unhover(QWidget* widget)
    {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
    }
    // Replaces a line edit's text as the user would: select all, then type.
    static void retype(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, text);
    }
};

} // namespace norv::test
