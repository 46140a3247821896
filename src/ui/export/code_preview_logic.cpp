#include "ui/export/code_preview_logic.h"

#include <algorithm>

namespace norv::CodePreviewLogic {

FileList fileList(const std::vector<CodegenOutput>& sortedOutputs, const std::optional<CodegenEngine::DiffReport>& diff)
{
    const auto contains = [](const std::vector<std::string>& list, const std::string& path) {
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
    list.moreCount = sortedOutputs.size() > kMaxOutputRows ? sortedOutputs.size() - kMaxOutputRows : 0;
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
    return hasDocument || batchMode ? QStringLiteral("Pick a codegen preset") : QStringLiteral("Open an SVG or folder first");
}

} // namespace norv::CodePreviewLogic
