/*
 * Turns one icon's SVG into what the code preview shows, without touching widgets or keeping
 * state. previewSource picks the icon; previewOutputs parses it, runs the codegen engine and sorts
 * the resulting files by path. fileList and snippetIndex then read that sorted list: the first
 * marks rows against an optional diff, the second picks the file to display. Engine failures come
 * back as text next to whatever files were made.
 */
#include "ui/export/code_preview_logic.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>

#include "base/error_text.h"
#include "document/svg_parser.h"

namespace norv::CodePreviewLogic {

std::optional<Source> previewSource(bool batchMode, const std::optional<std::pair<QString, QString>>& firstBatchFile,
                                    const std::optional<QString>& loadedSVG,
                                    const std::optional<QString>& documentBasename)
{
    // Batch mode without a first file falls through to the loaded document. completeBaseName cuts
    // at the last dot only, so "arrow.left.svg" becomes "arrow.left".
    if (batchMode && firstBatchFile)
        return Source{QFileInfo(firstBatchFile->first).completeBaseName().toStdString(),
                      firstBatchFile->second.toStdString()};
    if (!loadedSVG)
        return std::nullopt;
    return Source{documentBasename.value_or(QStringLiteral("icon")).toStdString(), loadedSVG->toStdString()};
}

void sortOutputs(std::vector<CodegenOutput>& outputs)
{
    // UTF-8 byte order is code point order.
    std::stable_sort(outputs.begin(), outputs.end(), [](const CodegenOutput& a, const CodegenOutput& b) {
        return std::lexicographical_compare(a.relativePath.begin(), a.relativePath.end(), b.relativePath.begin(),
                                            b.relativePath.end(), [](char x, char y) {
                                                // Plain char may be signed, which would put bytes
                                                // from 0x80 up, such as the 0xC3 that starts "é",
                                                // before "a" (0x61).
                                                return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
                                            });
    });
}

Generated previewOutputs(const Source& source, const CodegenPreset& preset, const CodegenTokenMap& tokenMap)
{
    std::shared_ptr<SVGDocument> document;
    // Parsing has its own try: text that does not parse gives an empty result without an error
    // line, while an engine failure below is reported.
    try {
        document = std::make_shared<SVGDocument>(SVGParser().parse(source.svg));
    } catch (const std::exception&) {
        return {};
    }
    Generated generated;
    try {
        auto preview = CodegenEngine().preview({CodegenJob{source.basename, document}}, preset.targets,
                                               preset.options(tokenMap), preset, true);
        generated.outputs = std::move(preview.outputs);
        for (const auto& failure : preview.failures)
            generated.errors.push_back("Preview failed: " + failure.userText());
        generated.warnings = describeWarnings(preview.warnings);
    } catch (...) {
        // The preview runs from the event loop: whatever fails is shown, never thrown.
        generated.errors.push_back("Preview failed: " + errorText(std::current_exception()));
    }
    // Done outside the try, so files taken over before a later step threw are sorted too.
    sortOutputs(generated.outputs);
    return generated;
}

FileList fileList(const std::vector<CodegenOutput>& sortedOutputs, const std::optional<CodegenEngine::DiffReport>& diff)
{
    const auto contains = [](const std::vector<std::string>& list, const std::string& path) {
        // Binary search needs the diff's lists in ascending std::string order, the same unsigned
        // byte order sortOutputs uses; in an unsorted list a path could be missed and shown as
        // unchanged.
        return std::binary_search(list.begin(), list.end(), path);
    };
    FileList list;
    for (std::size_t i = 0; i < sortedOutputs.size() && i < kMaxOutputRows; ++i) {
        const std::string& path = sortedOutputs[i].relativePath;
        RowStatus status = RowStatus::plain;
        if (diff)
            status = contains(diff->added, path)     ? RowStatus::added
                     : contains(diff->changed, path) ? RowStatus::changed
                                                     : RowStatus::unchanged;
        list.rows.push_back({path, status});
    }
    // The sizes are unsigned, so the subtraction is guarded: 20 outputs give 6, while 10 give 0
    // instead of wrapping to a huge number.
    list.moreCount = sortedOutputs.size() > kMaxOutputRows ? sortedOutputs.size() - kMaxOutputRows : 0;
    // Removed paths do not count towards moreCount: 20 outputs and 6 removed paths give 14 + 4
    // rows and a moreCount of 6.
    if (diff)
        for (std::size_t i = 0; i < diff->removed.size() && i < kMaxRemovedRows; ++i)
            list.rows.push_back({diff->removed[i], RowStatus::removed});
    return list;
}

std::optional<std::size_t> snippetIndex(const std::vector<CodegenOutput>& sortedOutputs)
{
    if (sortedOutputs.empty())
        return std::nullopt;
    for (std::size_t i = 0; i < sortedOutputs.size(); ++i) {
        const std::string& path = sortedOutputs[i].relativePath;
        // The suffix test also skips a README inside a folder. For "A/Contents.json",
        // "Icon.swift", "README.md" the result is 1.
        if (!path.ends_with("README.md") && path.find("Contents.json") == std::string::npos)
            return i;
    }
    return 0;
}

int lineCount(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
}

std::optional<QString> placeholder(bool hasPreset, bool hasDocument, bool batchMode)
{
    if (hasPreset && (hasDocument || batchMode))
        return std::nullopt;
    // With both missing, the SVG or folder is asked for first; the preset message needs something
    // to generate from.
    return hasDocument || batchMode ? QStringLiteral("Pick a codegen preset") : QStringLiteral("Open an SVG or folder first");
}

} // namespace norv::CodePreviewLogic
