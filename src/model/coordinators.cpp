/*
 * Turns user actions on the open document or batch into code generation work. Requests are
 * gathered from the model into plain values, the slow part runs on the model's worker, and the
 * result is posted back to the coordinator, which then updates its own state and the toast. Runs
 * and zips take one shared lock so their disk work does not overlap; previews and snippets do
 * without it. Runs and previews are numbered so that a late result can be recognised as stale.
 * Typed or imported token names are put on palette rows and saved, and the next request collects
 * them from the rows again.
 */
#include "model/coordinators.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <string_view>
#include <atomic>
#include <filesystem>
#include <mutex>

#include "base/error_text.h"
#include "codegen/codegen_engine.h"
#include "codegen/dtcg_importer.h"
#include "document/canon_hex.h"
#include "document/color_math.h"
#include "document/svg_parser.h"
#include "document/svg_processing.h"
#include "export/zip_writer.h"
#include "model/app_model.h"
#include "model/codegen/codegen_run.h"
#include "model/codegen/token_names.h"
#include "model/palette_logic.h"
#include "model/preferences.h"

// Targets are called by their member "emit"; signals here use Q_EMIT.
#undef emit

namespace norv {

namespace {

// A tokens file larger than this is not a tokens file anyone wrote by hand or tool.
constexpr qint64 kMaxTokenFileBytes = 32 * 1024 * 1024;
// CIE76 distance under which an imported token names a palette colour.
constexpr double kTokenMatchDistance = 2.5;

// Strips trailing slashes because the zip action takes the archive's name from the last path
// component: "/out/icons/" would have an empty filename(), "/out/icons" has "icons". The size
// check keeps the root "/" from becoming an empty path.
std::filesystem::path localPath(const QUrl& url)
{
    QString path = url.toLocalFile();
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return std::filesystem::path(path.toStdString());
}

CodegenTokenMap toTokenMap(const std::map<QString, QString>& map)
{
    CodegenTokenMap tokens;
    for (const auto& [colour, name] : map)
        tokens.emplace(colour.toStdString(), name.toStdString());
    return tokens;
}

} // namespace

// State that worker jobs need after the coordinator may have gone. Each run or zip job holds it by
// shared pointer, so it lives as long as the last of them.
struct CodegenCoordinator::Gate {
    // Held for the whole of a run or zip, so a folder is not packed while a run is still writing
    // into it.
    std::mutex writing;
    // The latest run's id in a form workers can read; runID_ itself is a plain integer and is left
    // to the coordinator's side.
    std::atomic<quint64> newestRun{0};
};

CodegenCoordinator::CodegenCoordinator(QObject* parent)
    : QObject(parent), presets_(CodegenPreset::builtins()), services_(makeHeadlessCodegenServices()),
      gate_(std::make_shared<Gate>())
{
    if (!presets_.empty())
        selectedPresetID_ = presets_.front().id;
}

CodegenCoordinator::~CodegenCoordinator() = default;

// Leaves selectedPresetID_ alone: if the selected preset is not in the new list, selectedPreset()
// falls back to the first one. Unlike the other setters it signals without comparing.
void CodegenCoordinator::setPresets(std::vector<CodegenPreset> presets)
{
    presets_ = std::move(presets);
    Q_EMIT presetsChanged();
}

void CodegenCoordinator::setSelectedPresetID(std::optional<Uuid> id)
{
    // Setting the same id again emits nothing, so a two-way binding settles instead of looping.
    // The next two setters do the same.
    if (selectedPresetID_ == id)
        return;
    selectedPresetID_ = id;
    Q_EMIT selectedPresetIDChanged();
}

void CodegenCoordinator::setLastUsedPreset(std::optional<CodegenPreset> preset)
{
    if (lastUsedPreset_ == preset)
        return;
    lastUsedPreset_ = std::move(preset);
    Q_EMIT lastUsedPresetChanged();
}

void CodegenCoordinator::setDestination(std::optional<QUrl> destination)
{
    if (destination_ == destination)
        return;
    destination_ = std::move(destination);
    Q_EMIT destinationChanged();
}

std::optional<CodegenPreset> CodegenCoordinator::selectedPreset() const
{
    if (selectedPresetID_)
        for (const CodegenPreset& preset : presets_)
            if (preset.id == *selectedPresetID_)
                return preset;
    if (presets_.empty())
        return std::nullopt;
    return presets_.front();
}

void CodegenCoordinator::setServices(std::shared_ptr<CodegenServices> services)
{
    // services_ is never left null, which is why the panels, the clipboard and services()
    // dereference it without a check.
    services_ = services ? std::move(services) : makeHeadlessCodegenServices();
}

std::optional<QUrl> CodegenCoordinator::chooseFolder(const QString& confirmLabel)
{
    return services_->chooseFolder(QStringLiteral("Choose folder for generated code"), confirmLabel);
}

// Balances the ++pending_ made when a run or zip was started. The count drops before the signal,
// so a listener asking isBusy() sees the new state.
void CodegenCoordinator::finishWork()
{
    --pending_;
    Q_EMIT workFinished();
}

// ---- Runs ----------------------------------------------------------------------------

void CodegenCoordinator::runExport(const CodegenPreset& preset, const std::vector<AppTheme>& themeVariants)
{
    if (!app)
        return;
    // The panel comes first, so it shows even when nothing is open.
    if (!destination_) {
        const auto chosen = chooseFolder(QStringLiteral("Generate"));
        // A cancelled panel and an empty URL both end here, before a run number is taken or the
        // busy count raised.
        if (!chosen || chosen->isEmpty())
            return;
        // The choice is kept even if nothing turns out to be open, so the next run does not ask
        // again.
        setDestination(*chosen);
    }

    AppModel& model = *app;
    std::optional<CodegenRun::Request> made = requestFor(preset, themeVariants);
    if (!made) {
        model.setToast(QStringLiteral("Nothing to codegen \u2014 open an SVG or folder first"));
        return;
    }
    // The request owns copies of the sources, palette mapping and token names, so edits made while
    // the job runs do not reach it.
    CodegenRun::Request request = std::move(*made);
    request.destination = localPath(*destination_);

    // The number is published to the gate before the job starts; the job therefore finds either
    // its own id there or a newer one.
    const quint64 id = ++runID_;
    gate_->newestRun = id;
    ++pending_;
    // The coordinator can be destroyed before the job ends, so the job carries a guarded pointer
    // instead of this.
    QPointer<CodegenCoordinator> self(this);
    model.worker_.start([self, gate = gate_, id, request = std::move(request)](std::stop_token stop) {
        // Stays empty when the run is passed over. The callback is posted all the same, because it
        // is what brings the busy count down.
        std::optional<CodegenRun::Outcome> outcome;
        {
            std::lock_guard lock(gate->writing);
            // A newer run was asked for while this one waited: it writes instead.
            if (gate->newestRun == id && !stop.stop_requested())
                outcome = CodegenRun::run(request, stop);
        }
        postTo(self, [id, outcome = std::move(outcome), preset = request.preset](CodegenCoordinator& coordinator) {
            // The id is compared again because a newer run may have been asked for during the
            // writing. If run 2 is requested while run 1 writes, run 1 still finishes its files,
            // but 1 no longer equals runID_, so neither its toast nor its preset is taken over.
            if (outcome && id == coordinator.runID_ && coordinator.app) {
                if (outcome->succeeded)
                    coordinator.setLastUsedPreset(preset);
                if (!outcome->toast.empty())
                    coordinator.app->setToast(QString::fromStdString(outcome->toast));
            }
            coordinator.finishWork();
        });
    });
}

std::optional<CodegenRun::Request> CodegenCoordinator::requestFor(const CodegenPreset& preset,
                                                                  const std::vector<AppTheme>& themeVariants) const
{
    if (!app)
        return std::nullopt;
    AppModel& model = *app;
    CodegenRun::Request request;
    // Batch mode with an empty session falls through to the loaded document. In a batch the name
    // loses only its last suffix: "arrow.left.svg" gives "arrow.left".
    if (model.batchMode() && !model.batchSession().empty()) {
        for (const BatchFile& file : model.batchSession())
            request.sources.push_back({QFileInfo(file.url.path()).completeBaseName().toStdString(),
                                       file.sourceSVG.toStdString()});
    } else if (model.loadedSVG()) {
        request.sources.push_back(
            {model.sourceBasename().value_or(QStringLiteral("icon")).toStdString(), model.loadedSVG()->toStdString()});
    }
    if (request.sources.empty())
        return std::nullopt;

    // Taken once and used twice: as the plain set's names and as the basis for each theme's own
    // map.
    const std::map<QString, QString> tokens = currentTokenMap();
    request.preset = preset;
    request.processing = SVGProcessing{PaletteLogic::remapTable(model.entries()),
                                       alwaysOptimizeBeforeExportPreference(model.defaults()),
                                       decimalPrecisionPreference(model.defaults())};
    request.tokenMap = toTokenMap(tokens);
    // A batch ignores the theme variants; with the list left empty the run makes one plain set
    // directly in the destination. Otherwise each theme brings its own folder, colour replacements
    // and token names.
    if (!model.batchMode())
        for (const AppTheme& theme : themeVariants)
            request.themes.push_back({theme.name.toStdString(), AppModel::themeFolderName(theme.name).toStdString(),
                                      CodegenRun::themeRemapTable(model.entries(), theme.colors),
                                      toTokenMap(model.themedTokenMap(theme, tokens))});
    return request;
}

void CodegenCoordinator::previewRun(const CodegenPreset& preset, const std::vector<AppTheme>& themeVariants,
                                    std::function<void(CodegenRun::Preview)> done)
{
    // The number goes up and the older preview is stopped before anything can return, so even a
    // request with nothing open makes earlier previews stale.
    const quint64 id = ++previewID_;
    if (previewStop_)
        previewStop_->request_stop();
    previewStop_.reset();
    std::optional<CodegenRun::Request> request = requestFor(preset, themeVariants);
    if (!request) {
        done({});
        return;
    }
    // Without a destination the path stays empty, and the preview then lists its files without
    // comparing them.
    if (destination_)
        request->destination = localPath(*destination_);
    // Shared between the coordinator, which stops it when a newer preview is asked for, and the
    // job, which may outlast that.
    auto stop = previewStop_ = std::make_shared<std::stop_source>();
    QPointer<CodegenCoordinator> self(this);
    app->worker_.start([self, id, stop, request = std::move(*request), done = std::move(done)](std::stop_token modelGone) {
        // Joins both reasons to stop in one source, so the preview has a single token to watch. If
        // the model's token is already stopped, the callback fires at once.
        const std::stop_callback stopWithModel(modelGone, [stop] { stop->request_stop(); });
        CodegenRun::Preview preview = CodegenRun::preview(request, stop->get_token());
        // A stopped preview posts nothing, so its done is not called; callers cannot count on one
        // answer per request.
        if (stop->stop_requested())
            return;
        postTo(self, [id, preview = std::move(preview), done](CodegenCoordinator& coordinator) mutable {
            // Catches a preview that finished and was posted just before a newer one replaced it.
            if (id == coordinator.previewID_)
                done(std::move(preview));
        });
    });
}

void CodegenCoordinator::pickDestination()
{
    if (!app)
        return;
    if (const auto chosen = chooseFolder(QStringLiteral("Select")); chosen && !chosen->isEmpty())
        setDestination(*chosen);
}

std::map<QString, QString> CodegenCoordinator::currentTokenMap() const
{
    std::map<QString, QString> map;
    if (!app)
        return map;
    for (const PaletteEntry& entry : app->entries()) {
        if (!entry.tokenName || entry.tokenName->isEmpty())
            continue;
        // Every colour of a named row gets its own key. Keys are canonical so that different
        // spellings of one colour meet; text that has no canonical form is left out.
        for (const QString& colour : PaletteLogic::entryColors(entry))
            if (const auto key = CanonHex::canonical(colour.toStdString()))
                map[QString::fromStdString(*key)] = *entry.tokenName;
    }
    return map;
}

// ---- Token names ---------------------------------------------------------------------

std::optional<QString> CodegenCoordinator::sanitizeToken(const std::optional<QString>& name)
{
    return TokenNames::sanitized(name);
}

void CodegenCoordinator::setTokenName(const QString& entryID, const std::optional<QString>& name)
{
    if (!app)
        return;
    // Works on a copy that goes back through setEntries(), so the early returns below leave the
    // model untouched.
    std::vector<PaletteEntry> entries = app->entries();
    auto it = std::find_if(entries.begin(), entries.end(), [&](const PaletteEntry& e) { return e.id == entryID; });
    if (it == entries.end())
        return;
    // Must come before the clean-up, which would strip these characters silently and accept the
    // rest of the name.
    if (name && TokenNames::hasRefusedCharacters(*name)) {
        app->setToast(TokenNames::refusedMessage());
        return;
    }
    // A name such as "!!!" cleans to nothing and so un-names the row, the same as passing no name;
    // the loop below then removes the stored names too.
    const std::optional<QString> token = sanitizeToken(name);
    it->tokenName = token;
    for (const QString& colour : PaletteLogic::entryColors(*it)) {
        if (token)
            persistedTokens.insert(colour.toLower(), *token);
        else
            persistedTokens.remove(colour.toLower());
    }
    // Rows and persistedTokens are both up to date before persist(), so the saved state holds the
    // new name.
    app->setEntries(std::move(entries));
    app->persist();
}

void CodegenCoordinator::importDTCGTokens()
{
    if (!app)
        return;
    const auto chosen = services_->chooseJSONFile(QStringLiteral("Choose DTCG tokens.json"));
    if (!chosen)
        return;

    // Filled completely before any row or stored name changes, so a file that cannot be read or
    // parsed leaves the existing names as they were.
    CodegenTokenMap imported;
    try {
        QFile file(chosen->toLocalFile());
        // Thrown rather than reported here, so that opening, size and parse failures share the one
        // toast below.
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(file.errorString().toStdString() + ": " + file.fileName().toStdString());
        // Checked before readAll(), which would load the whole file into memory.
        if (file.size() > kMaxTokenFileBytes)
            throw std::runtime_error("the file is larger than 32 MB: " + file.fileName().toStdString());
        imported = DTCGImporter::parse(file.readAll().toStdString());
    } catch (...) {
        app->setToast(QStringLiteral("Token import failed: ") + QString::fromStdString(errorText(std::current_exception())));
        return;
    }

    std::vector<PaletteEntry> entries = app->entries();
    int matched = 0;
    for (const auto& token : imported) {
        // (Named, not bound: a lambda below reads the colour, which clang cannot capture of a binding.)
        const std::string& colour = token.first;
        const QString name = QString::fromStdString(token.second);
        // Stored even when no open row has this colour.
        persistedTokens.insert(QString::fromStdString(colour), name);
        // A colour that does not parse as hex can still match exactly, but not by distance.
        const auto importedRGB = ColorMath::parseHex(colour);
        for (PaletteEntry& entry : entries) {
            const QStringList colours = PaletteLogic::entryColors(entry);
            const bool exact = std::any_of(colours.begin(), colours.end(), [&](const QString& c) {
                return CanonHex::canonical(c.toStdString()) == colour;
            });
            // Tried only when no colour of the row is equal. The limit is exclusive: a distance of
            // 2.4 names the row, 2.5 does not.
            const bool near = !exact && importedRGB && std::any_of(colours.begin(), colours.end(), [&](const QString& c) {
                const auto rgb = ColorMath::parseHex(c.toStdString());
                return rgb && ColorMath::deltaE(ColorMath::toLab(*rgb), ColorMath::toLab(*importedRGB)) <
                                  kTokenMatchDistance;
            });
            if (exact || near) {
                entry.tokenName = name;
                // Counts pairs of token and row: one token that names three rows adds three.
                ++matched;
            }
        }
    }
    app->setEntries(std::move(entries));
    app->persist();
    app->setToast(QStringLiteral("Imported %1 tokens \u00b7 %2 matched in current document")
                      .arg(imported.size())
                      .arg(matched));
}

// ---- Zip and snippet -----------------------------------------------------------------

void CodegenCoordinator::zipBundleAndReveal()
{
    if (!app)
        return;
    if (!destination_) {
        app->setToast(QStringLiteral("Pick a codegen destination first (Code mode \u2192 Pick destination\u2026)"));
        return;
    }
    const std::filesystem::path folder = localPath(*destination_);
    const std::string name = folder.filename().string();
    // The root folder "/" has no last component and ends here.
    if (name.empty()) {
        app->setToast(QStringLiteral("Zip failed: the destination has no folder name to zip"));
        return;
    }
    // Beside the folder: an archive inside it would pack an earlier archive, or itself.
    const std::filesystem::path archive = folder.parent_path() / (name + ".zip");
    ++pending_;
    QPointer<CodegenCoordinator> self(this);
    app->worker_.start([self, gate = gate_, folder, archive](std::stop_token) {
        // The exception is turned into text on the worker, since the toast is only set later, in
        // the posted callback.
        std::optional<std::string> failure;
        {
            // Waits for a run that is writing, so the archive holds that run's files in full.
            std::lock_guard lock(gate->writing);
            try {
                ZipWriter::zip(folder, archive);
            } catch (...) {
                failure = errorText(std::current_exception());
            }
        }
        postTo(self, [failure, archive](CodegenCoordinator& coordinator) {
            if (coordinator.app) {
                const QString path = QString::fromStdString(archive.string());
                if (failure) {
                    coordinator.app->setToast(QStringLiteral("Zip failed: ") + QString::fromStdString(*failure));
                } else {
                    coordinator.services_->revealInFileManager(path);
                    coordinator.app->setToast(QStringLiteral("Zipped \u2192 ") + QFileInfo(path).fileName());
                }
            }
            coordinator.finishWork();
        });
    });
}

void CodegenCoordinator::copySnippetToClipboard(CodegenTargetKind kind)
{
    if (!app)
        return;
    const auto loaded = app->loadedSVG();
    if (!loaded) {
        app->setToast(QStringLiteral("Open an SVG first"));
        return;
    }
    const std::string basename = app->sourceBasename().value_or(QStringLiteral("icon")).toStdString();
    const SVGProcessing processing{PaletteLogic::remapTable(app->entries()),
                                   alwaysOptimizeBeforeExportPreference(app->defaults()),
                                   decimalPrecisionPreference(app->defaults())};
    // The selected preset supplies only the options; which target is generated depends on kind
    // alone. Like the values above, they are copied now because the worker must not read the
    // model.
    const CodegenOptions options = selectedPreset().value_or(CodegenPreset::builtinWeb()).options(toTokenMap(currentTokenMap()));
    const QString label = QString::fromUtf8(displayName(kind).data(), qsizetype(displayName(kind).size()));
    // The drawing is walked on the worker: a large one must not hold the window.
    ++pending_;
    QPointer<CodegenCoordinator> self(this);
    app->worker_.start([self, kind, label, basename, processing, options, text = loaded->toStdString()](std::stop_token) {
        QString toast;
        std::optional<QString> copied;
        // Stays null when the source does not parse, which skips generation and leaves the failure
        // toast set below.
        std::shared_ptr<SVGDocument> document;
        try {
            std::string mapped;
            try {
                mapped = processSVG(text, processing);
            } catch (const SVGParseError&) {
                // If processing cannot parse the text, the unprocessed text is tried as it is.
                // Should that fail too, the parse below throws and the outer handler reports it.
                mapped = text;
            }
            document = std::make_shared<SVGDocument>(SVGParser().parse(mapped));
        } catch (const std::exception&) {
            toast = QStringLiteral("Copy failed: source SVG didn't parse");
        }
        if (document) {
            std::vector<CodegenOutput> outputs;
            try {
                // When the engine has no target for this kind, outputs stays empty and the toast
                // says there is nothing to copy.
                if (const auto target = CodegenEngine().target(kind))
                    outputs = target->emit({CodegenJob{basename, document}}, options);
            } catch (...) {
                // A drawing past the shape walker's limits, or any other refusal: the action
                // reports it and the application goes on.
                toast = QStringLiteral("Copy failed: ") + QString::fromStdString(errorText(std::current_exception()));
            }
            static constexpr std::array<std::string_view, 5> shared{"index.ts", "Contents.json", "Icons.kt",
                                                                    "Icons.swift", "Tokens.kt"};
            // Picks the first file that is about the icon itself, passing over shared ones by a
            // substring test on the path: of "index.ts" and "ArrowLeft.tsx" the second is chosen.
            auto chosen = std::find_if(outputs.begin(), outputs.end(), [](const CodegenOutput& output) {
                return std::none_of(shared.begin(), shared.end(), [&](std::string_view part) {
                    return output.relativePath.find(part) != std::string::npos;
                });
            });
            // When every output is a shared file, for example a lone "Icons.swift", the first is
            // better than nothing.
            if (chosen == outputs.end() && !outputs.empty())
                chosen = outputs.begin();
            if (chosen != outputs.end()) {
                copied = QString::fromStdString(chosen->contents);
                toast = QStringLiteral("Copied ") + label + QStringLiteral(" snippet \u00b7 ") +
                        QString::fromStdString(chosen->relativePath);
            } else if (toast.isEmpty()) {
                toast = QStringLiteral("Nothing to copy for ") + label;
            }
        }
        postTo(self, [toast, copied](CodegenCoordinator& coordinator) {
            if (coordinator.app) {
                // After a failure copied is empty, so the clipboard keeps what the user had on it.
                if (copied)
                    coordinator.services_->setClipboardText(*copied);
                coordinator.app->setToast(toast);
            }
            --coordinator.pending_;
        });
    });
}

} // namespace norv
