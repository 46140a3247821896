// No export reads outside the document: an image, a style sheet, an XInclude or a reference
// naming a local file (relative, an absolute path, a file: URL) draws nothing, whether the
// document goes to librsvg or to the page, even with the file beside the working directory
// the renderers run in. Each document draws a green mark of its own, so an export that drew
// nothing at all does not pass for one that read nothing.
#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/run_renderer.h"
#include "export/batch_exporter.h"
#include "export/route/raster_route.h"
#include "live_test_support.h"
#include "test_data.h"

namespace norv {
namespace {

namespace fs = std::filesystem;

// Keeps the process's working directory at `folder` while it lives (the raster workers
// start from it).
class WorkingDirectory {
public:
    explicit WorkingDirectory(const fs::path& folder) : was_(fs::current_path()) { fs::current_path(folder); }
    ~WorkingDirectory() { fs::current_path(was_); }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    fs::path was_;
};

struct LocalReference {
    const char* name;
    std::string svg;
};

// Documents of 40 × 20 units: the left half is where a read file would draw red, the right
// half holds the green mark.
std::vector<LocalReference> localReferences(const fs::path& folder)
{
    const std::string abs = folder.string();
    const auto doc = [](const std::string& body, const std::string& before = {}) {
        return before + R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
                        R"(xmlns:xi="http://www.w3.org/2001/XInclude" viewBox="0 0 40 20">)" +
               body + R"(<rect x="20" width="20" height="20" fill="#00cc00"/></svg>)";
    };
    return {
        {"an image beside the document", doc(R"(<image href="red.png" width="20" height="20"/>)")},
        {"an image by its absolute path", doc(R"(<image href=")" + abs + R"(/red.png" width="20" height="20"/>)")},
        {"an image by a file: URL", doc(R"(<image xlink:href="file://)" + abs + R"(/red.png" width="20" height="20"/>)")},
        {"an imported style sheet", doc(R"(<style>@import url("style.css"); @import url("file://)" + abs +
                                        R"(/style.css");</style><rect class="r" width="20" height="20" fill="none"/>)")},
        {"a style sheet processing instruction",
         doc(R"(<rect class="r" width="20" height="20" fill="none"/>)", R"(<?xml-stylesheet href="style.css" type="text/css"?>)")},
        {"an XInclude of a file", doc(R"(<xi:include href="part.svg"/><xi:include href="file://)" + abs + R"(/part.svg"/>)")},
        {"an XInclude of a file as text", doc(R"(<text x="0" y="15" font-size="16" fill="#ff0000"><xi:include href="part.txt" parse="text"/></text>)")},
        {"a use of another file", doc(R"(<use href="part.svg#r"/><use xlink:href="file://)" + abs + R"(/part.svg#r"/>)")},
        {"a paint from another file", doc(R"(<rect width="20" height="20" fill="url(part.svg#g) none"/>)")},
        {"a filter image of a file", doc(R"~(<filter id="f"><feImage href="red.png"/></filter><rect width="20" height="20" fill="#fff" fill-opacity="0" filter="url(#f)"/>)~")},
    };
}

// Whether any pixel is red, and whether the mark is green.
struct Seen {
    bool red = false, mark = false;
};

Seen look(const QImage& image)
{
    Seen seen;
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < rgba.height(); ++y)
        for (int x = 0; x < rgba.width(); ++x) {
            const uchar* p = rgba.constScanLine(y) + x * 4;
            seen.red = seen.red || (p[3] > 64 && p[0] > 160 && p[1] < 96 && p[2] < 96);
        }
    const uchar* mark = rgba.constScanLine(rgba.height() / 2) + (rgba.width() * 3 / 4) * 4;
    seen.mark = mark[3] > 200 && mark[1] > 150 && mark[0] < 96;
    return seen;
}

TEST(LocalFiles, NoExportReadsAFileBesideTheDocumentOnEitherEngine)
{
    test::TempDir dir;
    const fs::path folder = dir.path();
    QImage red(8, 8, QImage::Format_RGBA8888);
    red.fill(QColor(255, 0, 0));
    ASSERT_TRUE(red.save(QString::fromStdString((folder / "red.png").string())));
    std::ofstream(folder / "style.css") << ".r, rect { fill: #ff0000 }";
    std::ofstream(folder / "part.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg"><linearGradient id="g">)"
                                          R"(<stop stop-color="#f00"/></linearGradient><rect id="r" width="20" )"
                                          R"(height="20" fill="#ff0000"/></svg>)";
    std::ofstream(folder / "part.txt") << "RED RED RED";
    const WorkingDirectory here(folder);

    const std::vector<LocalReference> documents = localReferences(folder);
    std::unique_ptr<ExportRunRenderer> routed = makeStandardExportEnvironment()->makeRenderer();
    std::unique_ptr<ExportRunRenderer> page = makeOffscreenRunRenderer();
    struct Drawn {
        QImage routed, page;
        std::string error;
    };
    std::vector<Drawn> drawn(documents.size());
    std::atomic<bool> done{false};
    std::jthread worker([&] {
        for (std::size_t i = 0; i < documents.size(); ++i) {
            try {
                for (const bool onPage : {false, true}) {
                    ExportJob job;
                    job.basename = "doc" + std::to_string(i) + (onPage ? "-page" : "");
                    job.format = RasterFormat::png;
                    job.scale = ExportScale::x1();
                    job.pixelWidth = 80;
                    job.pixelHeight = 40;
                    job.outputURL = folder / (job.basename + ".png");
                    ExportRunRenderer& renderer = onPage ? *page : *routed;
                    renderer.load(QString::fromStdString(documents[i].svg), {});
                    renderer.render(job, {});
                    (onPage ? drawn[i].page : drawn[i].routed) = QImage(QString::fromStdString(job.outputURL.string()));
                }
            } catch (const std::exception& e) {
                drawn[i].error = e.what();
            }
        }
        done = true;
    });
    ASSERT_TRUE(test::spinUntil([&] { return done.load(); }, 600000));
    worker.join();
    routed->close();
    page->close();

    bool anyNative = false, anyWeb = false;
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const char* name = documents[i].name;
        ASSERT_TRUE(drawn[i].error.empty()) << name << ": " << drawn[i].error;
        const RasterRoute route = chooseRasterEngine(documents[i].svg);
        (route.engine == RasterEngine::native ? anyNative : anyWeb) = true;
        for (const auto& [engine, image] : {std::pair{"as routed", &drawn[i].routed}, std::pair{"on the page", &drawn[i].page}}) {
            const Seen seen = look(*image);
            EXPECT_TRUE(seen.mark) << name << " " << engine << ": the export drew nothing";
            EXPECT_FALSE(seen.red) << name << " " << engine << " (" << (route.reason.empty() ? "librsvg" : route.reason)
                                   << "): a file outside the document was read";
        }
    }
    // Both engines were asked.
    EXPECT_TRUE(anyNative);
    EXPECT_TRUE(anyWeb);
}

} // namespace
} // namespace norv
