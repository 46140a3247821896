/*
 * Compares documents with what code targets draw of them by rendering both on one web page.
 * judge() parses the documents into jobs, draws those jobs once for all targets, then for each
 * size renders sources and drawings as one list and files the comparisons by document, target and
 * size. Index tables tie a document to its job and to its places in the list, with SIZE_MAX
 * meaning none. A document that does not parse, or whose source fails to render at some size, ends
 * with no verdicts and a reason in skipped.
 */
#include "code_target_judge.h"

#include "test_data.h"

#include "document/svg_parser.h"

#include <QImage>
#include <QString>
#include <QtGlobal>

#include <unistd.h>

namespace fs = std::filesystem;

namespace norv::test {

namespace {

// A server renderer's markup as a file of its own: the SVG namespace declared on the root.
std::string standalone(std::string svg)
{
    const std::size_t open = svg.find("<svg");
    if (open == std::string::npos)
        return svg;
    const std::size_t end = svg.find('>', open);
    // The insertion point, open + 4, is just past the tag's name, so the declaration lands before
    // the attributes already there.
    if (svg.substr(open, end - open).find("xmlns=") == std::string::npos)
        svg.insert(open + 4, " xmlns=\"http://www.w3.org/2000/svg\"");
    // Searched again because the insertion above may have moved the end of the tag.
    const std::size_t rootEnd = svg.find('>', open);
    if (svg.find("xlink:") != std::string::npos && svg.substr(open, rootEnd - open).find("xmlns:xlink") == std::string::npos)
        svg.insert(open + 4, " xmlns:xlink=\"http://www.w3.org/1999/xlink\"");
    return svg;
}

} // namespace

bool TargetVerdict::visiblyUnlike() const
{
    // One size that differs is enough; with no sizes judged the answer is false.
    for (const Verdict& v : bySize)
        if (v.visiblyUnlike())
            return true;
    return false;
}

std::vector<std::uint8_t> silhouette(const std::vector<std::uint8_t>& rgba)
{
    // The buffer starts at zero, so copying alpha alone leaves black: (200, 30, 30, 128) becomes
    // (0, 0, 0, 128).
    std::vector<std::uint8_t> out(rgba.size());
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        out[i + 3] = rgba[i + 3];
    return out;
}

Judgement CodeTargetJudge::judge(const std::vector<JudgedDocument>& documents, const std::vector<DrawnBy>& targets,
                                 std::span<const int> sizes)
{
    Judgement out;
    out.verdicts.resize(documents.size());
    out.skipped.resize(documents.size());
    std::vector<CodegenJob> jobs;
    std::vector<std::size_t> jobOf(documents.size(), SIZE_MAX);
    for (std::size_t i = 0; i < documents.size(); ++i) {
        try {
            auto doc = std::make_shared<SVGDocument>(SVGParser().parse(documents[i].svg));
            // Reached after a successful parse, so jobs hold parsed documents without gaps: if the
            // second of three fails, jobOf is 0, SIZE_MAX, 1.
            jobOf[i] = jobs.size();
            // Names every target keeps as they are, in job order.
            jobs.push_back({"icon" + std::to_string(jobs.size()), std::move(doc)});
        } catch (const SVGParseError& e) {
            out.skipped[i] = "does not parse: " + e.description();
        }
    }
    TempDir scratch;
    const TargetDrawings drawn = drawTargets(jobs, targets, scratch.path());
    out.problems = drawn.problems;

    for (std::size_t s = 0; s < sizes.size(); ++s) {
        const int side = sizes[s];
        // Sources and drawings in one list, so the page draws them all in a few passes.
        std::vector<std::string> all;
        std::vector<std::size_t> sourceAt(documents.size(), SIZE_MAX);
        std::vector<std::vector<std::size_t>> drawingAt(documents.size(), std::vector<std::size_t>(targets.size(), SIZE_MAX));
        for (std::size_t i = 0; i < documents.size(); ++i) {
            if (jobOf[i] == SIZE_MAX)
                continue;
            sourceAt[i] = all.size();
            all.push_back(documents[i].svg);
            for (std::size_t t = 0; t < targets.size(); ++t)
                if (const std::string& svg = drawn.drawings[t][jobOf[i]].svg; !svg.empty()) {
                    // A target without a drawing keeps SIZE_MAX here and is reported below as "no
                    // drawing".
                    drawingAt[i][t] = all.size();
                    all.push_back(standalone(svg));
                }
        }
        const auto pictures = page_.drawOnPage(all, side);
        for (std::size_t i = 0; i < documents.size(); ++i) {
            if (sourceAt[i] == SIZE_MAX)
                continue;
            const auto& source = pictures[sourceAt[i]];
            if (!source.error.empty()) {
                out.skipped[i] = "the source: " + source.error;
                // Verdicts from earlier sizes go too, so a skipped document has none at all.
                out.verdicts[i].clear();
                continue;
            }
            // Skipped at an earlier size: it stays without verdicts even if this size renders.
            if (!out.skipped[i].empty())
                continue;
            // From the second size on this changes nothing, so bySize keeps growing in the order
            // of sizes.
            out.verdicts[i].resize(targets.size());
            for (std::size_t t = 0; t < targets.size(); ++t) {
                TargetVerdict& tv = out.verdicts[i][t];
                const TargetDrawing& d = drawn.drawings[t][jobOf[i]];
                tv.lossNamed = d.lossNamed;
                tv.drawing = d.svg;
                Verdict v;
                if (drawingAt[i][t] == SIZE_MAX) {
                    v.error = "no drawing";
                } else if (const auto& picture = pictures[drawingAt[i][t]]; !picture.error.empty()) {
                    v.error = picture.error;
                } else if (judgedBySilhouette(targets[t])) {
                    v = comparePictures(silhouette(picture.rgba), silhouette(source.rgba), side);
                } else {
                    v = comparePictures(picture.rgba, source.rgba, side);
                }
                // NORV_JUDGE_KEEP=<folder> keeps both pictures of each drawing unlike its source.
                if (static const QString keep = qEnvironmentVariable("NORV_JUDGE_KEEP");
                    !keep.isEmpty() && v.visiblyUnlike() && drawingAt[i][t] != SIZE_MAX) {
                    // Document name, target index and side together keep the pictures of different
                    // targets and sizes apart.
                    const QString stem = keep + "/" + QString::fromStdString(documents[i].name) + "-" +
                                         QString::number(static_cast<int>(t)) + "-" + QString::number(side);
                    QImage(source.rgba.data(), side, side, QImage::Format_RGBA8888).save(stem + "-source.png");
                    const auto& picture = pictures[drawingAt[i][t]];
                    if (!picture.rgba.empty())
                        QImage(picture.rgba.data(), side, side, QImage::Format_RGBA8888).save(stem + "-drawing.png");
                }
                // Moved last, because the block above still reads v.
                tv.bySize.push_back(std::move(v));
            }
        }
    }
    return out;
}

} // namespace norv::test
