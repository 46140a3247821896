#pragma once
// The application's code generation controller: it keeps the presets, the chosen preset,
// the preset of the last successful run, the destination folder chosen since launch and
// the token names by colour; it runs the generator over the open document or batch (on
// the model's worker), names palette colours as tokens, imports design-token files, zips
// the bundle and copies one target's code. Every outcome is one line in AppModel::toast.
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "base/uuid.h"
#include "model/codegen/codegen_run.h"
#include "model/codegen/codegen_services.h"
#include "model/value_types.h"
// The engine's target interface has a member named "emit", which Qt's keyword macro would
// rewrite; the macro is lifted for this one header only.
#pragma push_macro("emit")
#undef emit
#include "codegen/codegen_model.h"
#pragma pop_macro("emit")

namespace norv {

class AppModel;

class CodegenCoordinator : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::vector<norv::CodegenPreset> presets READ presets WRITE setPresets NOTIFY presetsChanged)
    Q_PROPERTY(std::optional<norv::Uuid> selectedPresetID READ selectedPresetID WRITE setSelectedPresetID NOTIFY selectedPresetIDChanged)
    Q_PROPERTY(std::optional<norv::CodegenPreset> lastUsedPreset READ lastUsedPreset WRITE setLastUsedPreset NOTIFY lastUsedPresetChanged)
    Q_PROPERTY(std::optional<QUrl> destination READ destination WRITE setDestination NOTIFY destinationChanged)

public:
    // The built-in presets, the first of them selected, no destination, no token names.
    explicit CodegenCoordinator(QObject* parent = nullptr);
    ~CodegenCoordinator() override;

    // Weak link back to the model; every operation does nothing without it.
    QPointer<AppModel> app;

    // Design-token name by colour key (lower-cased "#rrggbb"), saved with the model's state.
    QMap<QString, QString> persistedTokens;

    const std::vector<CodegenPreset>& presets() const { return presets_; }
    void setPresets(std::vector<CodegenPreset> presets);
    const std::optional<Uuid>& selectedPresetID() const { return selectedPresetID_; }
    void setSelectedPresetID(std::optional<Uuid> id);
    const std::optional<CodegenPreset>& lastUsedPreset() const { return lastUsedPreset_; }
    void setLastUsedPreset(std::optional<CodegenPreset> preset);
    const std::optional<QUrl>& destination() const { return destination_; }
    void setDestination(std::optional<QUrl> destination);

    // The preset with the selected id, else the first preset; none for an empty list.
    std::optional<CodegenPreset> selectedPreset() const;

    // Who shows the panels, holds the clipboard and reveals files (nullptr: headless ones).
    void setServices(std::shared_ptr<CodegenServices> services);
    CodegenServices& services() { return *services_; }

    // Generates the preset's code for the open batch or document into the destination (asked
    // for first when none is set), once per theme variant outside batch mode. The work runs
    // on the model's worker; the outcome arrives as a toast, unless a newer run started.
    void runExport(const CodegenPreset& preset, const std::vector<AppTheme>& themeVariants);
    // What Generate would do now with the preset and theme variants (the files, compared with
    // the destination when one is set), made on the model's worker and handed to `done` on the
    // GUI thread; a newer preview stops an older one, whose result is dropped. Without a
    // document or batch, `done` gets an empty preview at once.
    void previewRun(const CodegenPreset& preset, const std::vector<AppTheme>& themeVariants,
                    std::function<void(CodegenRun::Preview)> done);

    // Lets the user choose the destination folder; cancelling keeps the current one.
    void pickDestination();
    // Forgets the destination.
    void clearDestination() { setDestination(std::nullopt); }
    // Canonical colour → token name of every palette row that has a name; later rows win.
    std::map<QString, QString> currentTokenMap() const;

    // Names (or, for none or a name with nothing left after clean-up, un-names) one row's
    // colours as a token, stores the name under each colour and saves the state. A name
    // with control or text-direction characters is refused with a toast; an unknown entry
    // id changes nothing.
    void setTokenName(const QString& entryID, const std::optional<QString>& name);
    // Reads a design-token file the user chooses and names the rows whose colour equals a
    // token's or lies within CIE76 2.5 of it; saves and reports the counts.
    void importDTCGTokens();
    // Zips the destination folder into "<folder>.zip" beside it (never inside the folder it
    // packs) on the worker, then shows the archive in the file manager.
    void zipBundleAndReveal();
    // Generates one target for the open document on the model's worker and puts its main
    // file on the clipboard; the outcome is a toast.
    void copySnippetToClipboard(CodegenTargetKind kind);

    // The clean-up of typed token names.
    static std::optional<QString> sanitizeToken(const std::optional<QString>& name);

    // True while a run, zip or snippet copy started here has not reported yet.
    bool isBusy() const { return pending_ > 0; }

signals:
    void presetsChanged();
    void selectedPresetIDChanged();
    void lastUsedPresetChanged();
    void destinationChanged();
    // A run or zip has reported (or was dropped as stale).
    void workFinished();

private:
    struct Gate;

    std::optional<QUrl> chooseFolder(const QString& confirmLabel);
    // The run of the preset over the open batch or document (theme variants outside a batch),
    // without its destination; none when nothing is open.
    std::optional<CodegenRun::Request> requestFor(const CodegenPreset& preset,
                                                  const std::vector<AppTheme>& themeVariants) const;
    void finishWork();

    std::vector<CodegenPreset> presets_;
    std::optional<Uuid> selectedPresetID_;
    std::optional<CodegenPreset> lastUsedPreset_;
    std::optional<QUrl> destination_;
    std::shared_ptr<CodegenServices> services_;
    // Runs and zips write one after another; only the newest run reports.
    std::shared_ptr<Gate> gate_;
    quint64 runID_ = 0;
    int pending_ = 0;
    quint64 previewID_ = 0;
    std::shared_ptr<std::stop_source> previewStop_;
};

} // namespace norv
