#pragma once
// The texts and bar value of the export progress sheet, as functions of one progress report.
#include <QString>

#include <optional>

#include "export/export_types.h"

namespace norv {

// What the sheet shows while the model has no report yet: 0 of 1, no file.
ExportProgress presentedProgress(const std::optional<ExportProgress>& progress);
// completed ÷ total, 0 when the total is 0.
double progressBarFraction(const ExportProgress& progress);
// "3 / 12 files".
QString progressCountLine(const ExportProgress& progress);
// The file being written, by its name alone; nullopt without a current job.
std::optional<QString> progressFileLine(const ExportProgress& progress);

} // namespace norv
