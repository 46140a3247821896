// The application's export environment: modal Qt dialogs and the off-screen web page.
#include "export/app/export_environment.h"

#include <QApplication>
#include <QFileDialog>
#include <QFuture>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>

#include <condition_variable>
#include <exception>
#include <mutex>

#include "canvas/offscreen_renderer.h"
#include "model/app_model.h"

namespace norv {

namespace {

class DialogExportPrompts final : public ExportPrompts {
public:
    std::optional<QUrl> chooseExportFolder(const QString& title, const QString& confirmLabel) override
    {
        QFileDialog panel(QApplication::activeWindow(), title);
        panel.setFileMode(QFileDialog::Directory);
        panel.setOption(QFileDialog::ShowDirsOnly, true);
        panel.setLabelText(QFileDialog::Accept, confirmLabel);
        // An accepted dialog with nothing selected is treated like a cancelled one, so
        // constFirst() never meets an empty list.
        if (panel.exec() != QDialog::Accepted || panel.selectedUrls().isEmpty())
            return std::nullopt;
        return panel.selectedUrls().constFirst();
    }

    bool confirmReplace(const QString& message, const QString& informativeText) override
    {
        QMessageBox alert(QApplication::activeWindow());
        alert.setIcon(QMessageBox::Warning);
        alert.setText(message);
        alert.setInformativeText(informativeText);
        QPushButton* replace = alert.addButton(QStringLiteral("Replace"), QMessageBox::AcceptRole);
        alert.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
        alert.setDefaultButton(replace);
        alert.exec();
        // Compares the button itself, so closing the box in another way counts as a refusal.
        return alert.clickedButton() == replace;
    }
};

// One page request handed from the worker to the GUI thread.
struct LoadHandoff {
    std::mutex mutex;
    // The _any variant is needed because its wait accepts a stop_token and wakes when a stop is
    // requested.
    std::condition_variable_any settledCondition;
    bool settled = false;
    // Set by the worker under the mutex when it gives up, and read by settle() under the same
    // mutex, so a late page is either taken by the worker or closed.
    bool abandoned = false;
    std::shared_ptr<OffscreenSVGRenderer> made;
    // Carries a failure across threads; load() rethrows it on the worker.
    std::exception_ptr error;

    void settle(std::shared_ptr<OffscreenSVGRenderer> renderer, std::exception_ptr failure)
    {
        std::lock_guard lock(mutex);
        // A page made for a worker that stopped waiting has no one to close it but us.
        if (abandoned && renderer)
            renderer->close();
        made = std::move(renderer);
        error = std::move(failure);
        settled = true;
        settledCondition.notify_all();
    }
};

// Holds one page across loads: the first load() creates it and later ones put new content into it.
// load() blocks until the GUI thread has answered, so calling it on that thread would stop the
// very event loop it waits for.
class OffscreenRunRenderer final : public ExportRunRenderer {
public:
    void load(const QString& svg, std::stop_token stop) override
    {
        // Shared with the queued callbacks because they may settle after load() has thrown and its
        // frame is gone.
        auto handoff = std::make_shared<LoadHandoff>();
        // The lambda gets its own reference, which keeps the page alive until the queued call has
        // run and spares the GUI thread from reading renderer_.
        std::shared_ptr<OffscreenSVGRenderer> current = renderer_;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [handoff, current, svg] {
                QObject* context = QCoreApplication::instance();
                if (!current) {
                    OffscreenSVGRenderer::create(svg, 0).then(
                        context, [handoff](QFuture<std::shared_ptr<OffscreenSVGRenderer>> made) {
                            try {
                                // result() rethrows a failed creation, which the catch turns into
                                // a settled error; without it the worker would wait until asked to
                                // stop.
                                handoff->settle(made.result(), nullptr);
                            } catch (...) {
                                handoff->settle(nullptr, std::current_exception());
                            }
                        });
                    return;
                }
                current->loadSVG(svg).then(context, [handoff](QFuture<void> loaded) {
                    try {
                        loaded.waitForFinished();
                        // No renderer and no error means the existing page loaded the content, so
                        // load() keeps renderer_ as it is.
                        handoff->settle(nullptr, nullptr);
                    } catch (...) {
                        handoff->settle(nullptr, std::current_exception());
                    }
                });
            },
            Qt::QueuedConnection);

        std::unique_lock lock(handoff->mutex);
        // The wait returns false only when a stop was requested and nothing has settled. The lock
        // is held again by then, so settle() cannot slip in before abandoned is set. A result that
        // arrived together with the stop is still used.
        if (!handoff->settledCondition.wait(lock, stop, [&] { return handoff->settled; })) {
            handoff->abandoned = true;
            throw ExportError::cancelled();
        }
        if (handoff->error)
            std::rethrow_exception(handoff->error);
        if (handoff->made)
            renderer_ = handoff->made;
    }

    void render(const ExportJob& job, std::stop_token stop) override
    {
        // Reached when load() has not yet succeeded or close() has already dropped the page.
        if (!renderer_)
            throw ExportError::renderFailed(job, std::string("no document was loaded"));
        renderer_->render(job, std::move(stop));
    }

    void close() override
    {
        if (renderer_)
            renderer_->close();
        // With the pointer empty, a later load() creates a new page and a second close() does
        // nothing.
        renderer_.reset();
    }

private:
    std::shared_ptr<OffscreenSVGRenderer> renderer_;
};

} // namespace

std::unique_ptr<ExportRunRenderer> makeOffscreenRunRenderer()
{
    return std::make_unique<OffscreenRunRenderer>();
}

std::shared_ptr<ExportEnvironment> ExportEnvironment::standard()
{
    auto environment = std::make_shared<ExportEnvironment>();
    // Dialogs need a widget application; without one every panel counts as cancelled.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        environment->prompts = std::make_shared<DialogExportPrompts>();
    // Stores the function, not a renderer, so no page is made until someone calls it.
    environment->makeRenderer = makeOffscreenRunRenderer;
    return environment;
}

// Passing null brings back the standard environment, built at the next exportEnvironment() call.
void AppModel::setExportEnvironment(std::shared_ptr<ExportEnvironment> environment)
{
    exportEnvironment_ = std::move(environment);
}

// Built on first use, so an environment set beforehand means the standard one is never created.
// The reference is to the object held here, so do not keep it across setExportEnvironment().
ExportEnvironment& AppModel::exportEnvironment()
{
    if (!exportEnvironment_)
        exportEnvironment_ = ExportEnvironment::standard();
    return *exportEnvironment_;
}

} // namespace norv
