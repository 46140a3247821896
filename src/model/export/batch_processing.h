#pragma once
// The per-file preparation shared by every batch export: the user's palette mappings and,
// when switched on, the Tier A optimizer applied to one file's SVG text; the run settings
// that a batch reads once when it starts; the planning size and base name of a batch file.
#include <QString>
#include <QUrl>

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/export_types.h"
#include "export/route/raster_route.h"
#include "model/palette_logic.h"
#include "model/value_types.h"

namespace norv {

struct SVGDocument;

class UserDefaults;

// Captured on the GUI thread when a batch starts and handed by value to its worker, so
// later palette edits or preference changes never reach a running batch.
struct BatchRunSettings {
    RemapTable colorTable;   // canonical colour -> target text as stored
    bool optimize = true;    // "norv.alwaysOptimizeBeforeExport"
    int decimalPrecision = 3; // "norv.decimalPrecision", below 1 read as 3
};

namespace BatchProcessing {

// The colour table of the palette rows: each targeted row's cluster members (or its source
// when ungrouped), canonicalised, mapped to the row's target; later rows win.
RemapTable colorTable(const std::vector<PaletteEntry>& entries);

// The optimize switch: a stored Boolean or number gives its truth value; absent or any other
// kind of value reads as on.
bool optimizeSwitch(const UserDefaults& defaults);

// The decimal precision: a stored number of at least 1 passes on (the pipeline clamps it);
// absent, non-numeric or below 1 reads as 3.
int decimalPrecision(const UserDefaults& defaults);

// All three settings at once.
BatchRunSettings readSettings(const std::vector<PaletteEntry>& entries, const UserDefaults& defaults);

// The outcome of processing one text strictly: the processed text, or why it did not parse.
struct Processed {
    std::optional<std::string> text;
    std::string parseError; // the parser's description when text is absent
};

// Parses, remaps (non-empty table), optimizes (switch on) and serializes compactly; the
// parse error when the text does not parse. Never throws for bad input. `tree`, when given:
// the processed document the text is written from, when the processing built one.
Processed process(std::string_view svg, const BatchRunSettings& settings, SVGDocument* tree = nullptr);

// As process(), but a text that does not parse comes back unchanged after one diagnostic
// log line; never fails.
std::string processForExport(std::string_view svg, const BatchRunSettings& settings);

// A file's processed text (as processForExport gives it) and the raster route of that text,
// judged from the processed tree when the processing built one, so that the text is not
// read again for it; no route otherwise (the text is judged when it is loaded).
struct PreparedForExport {
    std::string text;
    std::optional<RasterRoute> route;
};
PreparedForExport prepareForExport(std::string_view svg, const BatchRunSettings& settings);

// The file a batch's page is made with: the first whose text parses (a file before it that
// does not would fail the whole run where it fails only itself), with its processed text;
// when none parses, file 0 with its text as processForExport gives it and `parses` false.
// `files` must not be empty.
struct PageOpener {
    std::size_t index = 0;
    std::string text;
    bool parses = false;
};
PageOpener pageOpener(const std::vector<BatchFile>& files, const BatchRunSettings& settings);

// Why the renderer could not load a file's text: "SVG parse failed: " and the parser's
// description when the text does not parse (as every kind of run names it), else "Renderer
// load failed: " and the renderer's error.
QString loadFailure(const QString& svg, const std::exception_ptr& error);

// The size a processed text is planned at: its root view box's width and height, else its
// root width and height when both are given, else 256 x 256.
ExportSize planningSize(std::string_view svg);

// The file's last path component without its last extension ("a.b.svg" -> "a.b").
QString baseName(const QUrl& url);

} // namespace BatchProcessing
} // namespace norv
