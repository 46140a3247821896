#pragma once
// What the code preview shows, as plain functions: each file's row against the destination
// folder (new, changed, unchanged, removed), the file the code view shows and its line count.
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
