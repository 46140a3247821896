#pragma once
// One code generation run from the application, as plain data in and one outcome out, so
// it runs on a worker thread: the sources are processed (mappings, optimizer), parsed into
// jobs, split into job sets (plain, or one per theme variant), generated and written set
// after set under the hand-written file guard. The outcome carries the user's line.
#include <QStringList>

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

// The engine's target interface has a member named "emit", which Qt's keyword macro would
// rewrite; the macro is lifted while the engine's headers are read.
#pragma push_macro("emit")
#undef emit
#include "codegen/codegen_engine.h"
#pragma pop_macro("emit")
#include "document/svg_processing.h"
#include "model/palette_logic.h"
#include "model/value_types.h"

namespace norv::CodegenRun {

// One icon to generate: its base name and its SVG text as the user has it.
struct Source {
    std::string basename;
    std::string svg;
};

// One theme variant: its name, its sub-folder, how its colours replace the palette's (empty:
// the text stays as it is) and the token map of its colours.
struct ThemeSet {
    std::string label;
    std::string folderName;
    RemapTable table;
    CodegenTokenMap tokenMap;
};

struct Request {
    CodegenPreset preset;
    std::vector<Source> sources;
    SVGProcessing processing;   // applied to every source first
    CodegenTokenMap tokenMap;   // the palette's token names
    std::vector<ThemeSet> themes; // empty: one plain set into the destination itself
    std::filesystem::path destination;
};

struct Outcome {
    std::string toast;
    bool succeeded = false;   // every set was written
    int filesWritten = 0;
    int skipped = 0;
    int sets = 0;
    std::vector<CodegenWarning> losses; // what the outputs leave out or draw otherwise, icon by icon
};

// One set of a run, generated but not written: its files and the folder they go to.
struct PlannedSet {
    std::filesystem::path folder;
    std::string prefix; // the set's folder under the destination ("brand-dark/"); empty for the destination
    std::vector<CodegenOutput> outputs;
};

// What a run would write, generated and not written.
struct Plan {
    std::vector<PlannedSet> sets;
    std::vector<CodegenJob> jobs;     // the icons as the user mapped them (warnings are counted on them)
    int skipped = 0;                  // sources that did not parse
    std::vector<CodegenError> refused; // icons a drawing target refused, with why: the run writes nothing
    std::vector<CodegenWarning> losses; // what the targets draw otherwise, icon by icon (the first set's)
    std::string failure;              // the toast of a run that cannot go on at all; empty when it can
    bool stopped = false;
};

// Processes, parses and generates every set of the request, writing nothing. Never throws;
// a stop request is honoured between sources and between sets.
Plan plan(const Request& request, std::stop_token stop = {});

// What Generate would do now, for the export window's preview.
struct Preview {
    // Every file the run would write, paths under the destination, sorted by code point.
    std::vector<CodegenOutput> files;
    // With a destination: which of them are added, changed or unchanged there. A run removes
    // nothing, so `removed` stays empty (generated files it no longer makes stay where they are).
    std::optional<CodegenEngine::DiffReport> comparison;
    // What keeps a run from writing, worded as the preview shows it.
    std::vector<std::string> problems;
    // What the files leave out of the icons or draw otherwise.
    std::vector<CodegenWarning> losses;
};

// The preview of the request; compares with request.destination unless that is empty.
Preview preview(const Request& request, std::stop_token stop = {});

// Sorts outputs by relative path, comparing Unicode scalar values (UTF-8 byte order); stable.
void sortByPath(std::vector<CodegenOutput>& outputs);

// Runs the request. Never throws: every failure is the outcome's toast. A stop request is
// honoured between sets (the outcome then says nothing was finished).
Outcome run(const Request& request, std::stop_token stop = {});

// The theme colour nearest each palette row's source, for every colour of the row; empty
// when the theme has no colours or none of them is comparable.
RemapTable themeRemapTable(const std::vector<PaletteEntry>& entries, const QStringList& themeColors);

} // namespace norv::CodegenRun
