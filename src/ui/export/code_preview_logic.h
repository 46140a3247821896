#pragma once
// What the code preview shows, as plain functions: the previewed source, the generated
// files in order, each file's row against the destination folder (new, changed, unchanged)
// and the removed files, the file the code view shows and its line count.
#include <QString>

#include <optional>
#include <string>
#include <vector>

// The engine's target interface has a member named "emit", which Qt's keyword macro would
// rewrite; the macro is lifted while the engine's headers are read.
#pragma push_macro("emit")
#undef emit
#include "codegen/codegen_engine.h"
#pragma pop_macro("emit")

namespace norv::CodePreviewLogic {

// The icon the preview generates: the first batch file in batch mode, else the document.
struct Source {
    std::string basename;
    std::string svg;
    bool operator==(const Source&) const = default;
};

// In batch mode the first file (its name without extension), else the document under
// `documentBasename` or "icon"; none without either.
std::optional<Source> previewSource(bool batchMode, const std::optional<std::pair<QString, QString>>& firstBatchFile,
                                    const std::optional<QString>& loadedSVG,
                                    const std::optional<QString>& documentBasename);

// The outputs sorted by relative path, comparing by Unicode scalar value (byte order of
// UTF-8), stable.
void sortOutputs(std::vector<CodegenOutput>& outputs);

// What the preview generated: the files, one line per failure ("Preview failed: parse
// failed for icon: the drawing is too complex: …") for the preview's error line, and one
// line per loss ("removed: feBlend ×2 (not supported by React Native SVG; in icon)").
struct Generated {
    std::vector<CodegenOutput> outputs;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};

// The generated files of one icon for a preset: parsed, generated with the README, sorted;
// no files when the text does not parse. A target that refuses the icon adds its error
// and the other targets' files still come; what the files leave out are the warnings;
// nothing is thrown.
Generated previewOutputs(const Source& source, const CodegenPreset& preset, const CodegenTokenMap& tokenMap);

enum class RowStatus { plain, added, changed, unchanged, removed };

struct Row {
    std::string path;
    RowStatus status = RowStatus::plain;
    bool operator==(const Row&) const = default;
};

// At most this many output rows and removed rows are listed.
inline constexpr std::size_t kMaxOutputRows = 14;
inline constexpr std::size_t kMaxRemovedRows = 4;

struct FileList {
    std::vector<Row> rows;     // output rows, then removed rows
    std::size_t moreCount = 0; // outputs left out of the rows ("+ N more")
};

// The rows of the file list: each of the first 14 outputs marked by the comparison (plain
// without one: added, changed, else unchanged), then the first 4 removed paths.
FileList fileList(const std::vector<CodegenOutput>& sortedOutputs, const std::optional<CodegenEngine::DiffReport>& diff);

// The file the code view shows: the first that is not a README and holds no
// "Contents.json" in its path, else the first; none for no outputs.
std::optional<std::size_t> snippetIndex(const std::vector<CodegenOutput>& sortedOutputs);

// Pieces between line feeds: an empty text is 1, a text ending in a line feed one more.
int lineCount(const std::string& text);

// The placeholder over both views, or none when they have something to show.
std::optional<QString> placeholder(bool hasPreset, bool hasDocument, bool batchMode);

} // namespace norv::CodePreviewLogic
