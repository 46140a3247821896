#pragma once
// Runs code generation targets over a list of icons, merges their files by relative path,
// adds the bundle's README and writes everything under the overwrite guard: a file at a
// generated path is only replaced when it carries the generated-file marker.
#include "codegen/codegen_model.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norv {

namespace CodegenColorBinding {

// How one colour of the source reaches generated code: a token reference (with the colour
// as its fallback) or, without a token, the colour as a literal.
struct Resolved {
    std::optional<std::string> token;
    std::string hex; // canonical "#rrggbb"

    bool operator==(const Resolved&) const = default;
};

// The binding of a raw fill, stroke or stop-color value under the options' colour mode;
// nullopt for paints that are not colours ("none", "currentColor", url(...), unknown).
std::optional<Resolved> resolve(std::string_view rawPaint, const CodegenOptions& options);

} // namespace CodegenColorBinding

// The target that serves a kind, or nullptr while no target for that kind is built in.
std::unique_ptr<CodegenTarget> makeCodegenTarget(CodegenTargetKind kind);

using CodegenTargetFactory = std::function<std::unique_ptr<CodegenTarget>(CodegenTargetKind)>;

class CodegenEngine {
public:
    // Outputs compared with a destination folder; each list sorted ascending.
    struct DiffReport {
        std::vector<std::string> added;
        std::vector<std::string> changed;
        std::vector<std::string> removed;
        std::vector<std::string> unchanged;

        bool operator==(const DiffReport&) const = default;
    };

    // An engine using the built-in targets (makeCodegenTarget).
    CodegenEngine();
    // An engine using the given factory for its targets.
    explicit CodegenEngine(CodegenTargetFactory factory);

    // A fresh target for the kind; nullptr when the kind has none.
    std::unique_ptr<CodegenTarget> target(CodegenTargetKind kind) const;

    // What preview() gives: the outputs, the icons left out with their errors, and what
    // the outputs leave out of the icons they hold.
    struct Preview {
        std::vector<CodegenOutput> outputs;
        std::vector<CodegenError> failures;   // one parseFailed per refused icon, in job order
        std::vector<CodegenWarning> warnings; // per target in run order, each once, in job order
    };

    // The merged outputs of the targets (in order; a path emitted again keeps its first
    // output), plus "README.md" when a preset is given and emitReadme is set. Writes
    // nothing. An icon a target refuses (a drawing past the shape walker's limits) does not
    // end the preview: that target runs again without it, and the icon's error is reported
    // once in `failures`. Throws only what a target throws for anything else.
    Preview preview(const std::vector<CodegenJob>& jobs, const std::vector<CodegenTargetKind>& targets,
                    const CodegenOptions& options, const std::optional<CodegenPreset>& preset, bool emitReadme) const;

    // The preview written into the destination, its warnings in the report; throws the
    // first refused icon's error before anything is written, and what write() throws.
    CodegenReport run(const std::vector<CodegenJob>& jobs, const std::vector<CodegenTargetKind>& targets,
                      const CodegenOptions& options, const std::filesystem::path& destination,
                      const std::optional<CodegenPreset>& preset, bool emitReadme) const;

    // What write() checks before it writes anything, without writing: throws
    // CodegenError::fileWriteFailed for a relative path that would leave the destination or
    // that the file system cannot hold (a name past NAME_MAX bytes, a path past PATH_MAX),
    // CodegenError::overwriteConflict when a generated path holds anything but a UTF-8 text
    // file with the marker, and fileWriteFailed for a folder linked out of the destination.
    static void check(const std::vector<CodegenOutput>& outputs, const std::filesystem::path& destination);

    // Writes the outputs atomically, in order, after check(). Every file is first staged as
    // a temporary beside its target, the file system is synced once, then the temporaries
    // are renamed in order. Folders that cannot be created throw std::filesystem's error; a
    // failed staging throws fileWriteFailed with nothing replaced; a failed rename throws
    // fileWriteFailed and stops (earlier files stay). A run that fails before its first
    // rename removes the folders it made (the destination too); no temporary file is left.
    static void write(const std::vector<CodegenOutput>& outputs, const std::filesystem::path& destination);

    // Which outputs are new, changed or unchanged in the destination, and which marked files
    // there the outputs no longer produce. Writes nothing; never fails.
    static DiffReport diff(const std::filesystem::path& destination, const std::vector<CodegenOutput>& outputs);

private:
    CodegenTargetFactory factory_;
};

} // namespace norv
