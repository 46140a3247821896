// A writer killed with SIGKILL at any moment leaves each target file whole: the old
// content or the new, never a truncated or mixed one. Each case forks a child that writes
// in a loop and kills it after a varying delay, many times over.
#include "codegen/codegen_engine.h"
#include "export/batch_exporter.h"
#include "export/bitmap.h"
#include "export/image_writer.h"
#include "export/preset_store.h"
#ifdef NORV_KILL_FOLDER_RUN
#include "model/batch_save.h"
#include "model/export/apply_to_folder.h"
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace norv {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

struct Folder {
    fs::path path = fs::temp_directory_path() / ("norv-kill-" + std::to_string(::getpid()));
    Folder()
    {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Kills a child running `writeForever` after delays spread over `window`; after every kill
// `check` returns what is wrong with the files (empty when they are whole). Returns how many
// kills landed while the child was still writing.
int killRepeatedly(const std::function<void()>& writeForever, const std::function<std::string()>& check,
                   std::chrono::microseconds window, int rounds = 24)
{
    std::mt19937 random(1234);
    int killedMidway = 0;
    for (int round = 0; round < rounds; ++round) {
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            try {
                for (;;)
                    writeForever();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "writer stopped: %s\n", e.what());
            }
            ::_exit(3);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % window.count()));
        int status = 0;
        const bool running = ::waitpid(pid, &status, WNOHANG) == 0;
        if (running) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        killedMidway += running && WIFSIGNALED(status);
        EXPECT_FALSE(WIFEXITED(status)) << "the writer stopped by itself (exit " << WEXITSTATUS(status) << ")";
        const std::string problem = check();
        EXPECT_EQ(problem, "") << "after kill " << round;
        if (!problem.empty())
            break;
    }
    return killedMidway;
}

// The stale temporary files a killed writer left (cleaning them is the next start's job).
std::size_t leftovers(const fs::path& folder, const std::set<std::string>& expected)
{
    std::size_t n = 0;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file() && !expected.count(e.path().filename().string()))
            ++n;
    return n;
}

TEST(KilledWriters, PresetStoreSaveLeavesTheOldFileOrTheNew)
{
    Folder folder;
    ExportPreset first = ExportPreset::builtinWeb();
    first.isBuiltin = false;
    first.id = Uuid::random();
    first.name = "Before";
    ExportPresetStore(folder.path).save(first);
    const std::string before = readFile(folder.path / "presets.json");

    // Every save writes several megabytes, so a kill often lands inside a write.
    const auto writeForever = [&] {
        ExportPresetStore store(folder.path);
        store.load();
        for (int i = 0;; ++i) {
            ExportPreset p = first;
            p.id = Uuid::random();
            p.name = std::string(200'000, static_cast<char>('a' + i % 26));
            store.save(p);
        }
    };
    const auto check = [&]() -> std::string {
        ExportPresetStore store(folder.path);
        const PresetLoadResult loaded = store.load();
        if (!loaded.errors.empty())
            return "presets.json no longer reads: " + loaded.errors.front().description();
        bool hasFirst = false;
        for (const auto& p : loaded.presets)
            hasFirst = hasFirst || p == first;
        return hasFirst ? "" : "the first preset was lost";
    };
    const int midway = killRepeatedly(writeForever, check, std::chrono::milliseconds(400));
    EXPECT_GT(midway, 0);
    std::printf("[kill] preset store: %d kills during saves, %zu temporary files left\n", midway,
                leftovers(folder.path, {"presets.json"}));
    EXPECT_FALSE(before.empty());
}

// Writes real image files the way the application's renderer does.
class ImageRenderer : public ExportRenderer {
public:
    explicit ImageRenderer(std::uint8_t seed) : seed_(seed) {}
    void render(const ExportJob& job, std::stop_token) override
    {
        Bitmap image(static_cast<std::int32_t>(job.pixelWidth), static_cast<std::int32_t>(job.pixelHeight));
        std::uint32_t x = seed_ * 2654435761u + 1;
        for (auto& byte : image.rgba) {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            byte = static_cast<std::uint8_t>(x);
        }
        switch (job.format) {
        case RasterFormat::jpg: JPGWriter::write(image, job.outputURL, 0.9); break;
        case RasterFormat::avif: AVIFWriter::write(image, job.outputURL, 0.2); break;
        default: PNGWriter::write(image, job.outputURL); break;
        }
    }

private:
    std::uint8_t seed_;
};

bool wholeImage(const std::string& bytes, RasterFormat format)
{
    switch (format) {
    case RasterFormat::png:
        return bytes.size() > 20 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0
            && bytes.compare(bytes.size() - 8, 8, std::string("IEND\xae\x42\x60\x82", 8)) == 0;
    case RasterFormat::jpg:
        return bytes.size() > 4 && bytes.compare(0, 2, "\xff\xd8") == 0 && bytes.compare(bytes.size() - 2, 2, "\xff\xd9") == 0;
    default:
        return false;
    }
}

TEST(KilledWriters, ExportLeavesEachImageWholeOrOld)
{
    Folder folder;
    ExportPlan plan;
    plan.destination = folder.path;
    for (RasterFormat format : {RasterFormat::png, RasterFormat::jpg}) {
        ExportJob job;
        job.basename = "icon";
        job.format = format;
        job.pixelWidth = job.pixelHeight = 1024;
        job.outputURL = folder.path / (format == RasterFormat::png ? "icon.png" : "icon.jpg");
        plan.jobs.push_back(job);
    }
    for (const auto& job : plan.jobs)
        writeFile(job.outputURL, "old");

    const auto writeForever = [&] {
        for (std::uint8_t seed = 0;; ++seed) {
            ImageRenderer renderer(seed);
            BatchExporter::run(plan, renderer, [](const ExportProgress&) {});
        }
    };
    const auto check = [&]() -> std::string {
        for (const auto& job : plan.jobs) {
            const std::string bytes = readFile(job.outputURL);
            if (bytes != "old" && !wholeImage(bytes, job.format))
                return job.outputURL.filename().string() + " is cut short (" + std::to_string(bytes.size()) + " bytes)";
        }
        return "";
    };
    const int midway = killRepeatedly(writeForever, check, std::chrono::milliseconds(600));
    EXPECT_GT(midway, 0);
    std::printf("[kill] export: %d kills during runs, %zu temporary files left\n", midway,
                leftovers(folder.path, {"icon.png", "icon.jpg"}));
}

TEST(KilledWriters, CodeGenerationLeavesEachFileWholeOrOld)
{
    Folder folder;
    // Two versions of a generated bundle; each file must end as one of them, whole.
    auto bundle = [](char fill) {
        std::vector<CodegenOutput> outputs;
        for (const char* path : {"react/Icon.tsx", "react/index.ts", "android/ic_icon.xml", "README.md"}) {
            std::string contents = "// " + std::string(CodegenBanner::marker) + "\n" + std::string(3'000'000, fill) + "\n// end\n";
            outputs.push_back({path, contents, true});
        }
        return outputs;
    };
    const auto a = bundle('a'), b = bundle('b');
    // On a thread of its own: the writer's name generator is per thread, and a forked child
    // must not inherit this process's state (a restarted application never does).
    std::thread([&] {
        CodegenEngine::write(a, folder.path);
        CodegenEngine::write(b, folder.path); // the marker lets a run replace its own files
    }).join();

    const auto writeForever = [&] {
        for (int i = 0;; ++i)
            CodegenEngine::write(i % 2 ? a : b, folder.path);
    };
    const auto check = [&]() -> std::string {
        for (std::size_t i = 0; i < a.size(); ++i) {
            const std::string bytes = readFile(folder.path / a[i].relativePath);
            if (bytes != a[i].contents && bytes != b[i].contents)
                return a[i].relativePath + " is neither version (" + std::to_string(bytes.size()) + " bytes)";
        }
        return "";
    };
    const int midway = killRepeatedly(writeForever, check, std::chrono::milliseconds(300));
    EXPECT_GT(midway, 0);
    std::printf("[kill] code generation: %d kills during runs, %zu temporary files left\n", midway,
                leftovers(folder.path, {"Icon.tsx", "index.ts", "ic_icon.xml", "README.md"}));
}

#ifdef NORV_KILL_FOLDER_RUN
// Version `version` of icon `i`: one red path large enough that a kill often lands in a write.
std::string largeRedIcon(int i, char version)
{
    std::string path;
    for (int k = 0; k < 4000; ++k)
        path += "M" + std::to_string(k % 97) + "." + std::to_string(i) + " " + std::to_string(k % 89) + "." + version +
                "h3v3z";
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\"><path fill=\"#FF0000\" d=\"" + path +
           "\"/></svg>";
}

// A folder run on its pool of workers, killed midway: every output is the old file or one
// of the two runs' whole texts, never a cut one.
TEST(KilledWriters, FolderRunLeavesEachOutputWholeOrOld)
{
    Folder folder;
    const fs::path chosen = folder.path / "Icons";
    const BatchRunSettings settings{{{"#ff0000", "#1a2b3d"}}, true, 3};
    // Two versions of every source.
    const auto icon = largeRedIcon;
    constexpr int kFiles = 48;
    QStringList a, b;
    std::vector<std::string> wholeA, wholeB;
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "icon" + std::to_string(i) + ".svg";
        for (const char version : {'1', '2'}) {
            const fs::path source = folder.path / (version == '1' ? "a" : "b") / name;
            fs::create_directories(source.parent_path());
            writeFile(source, icon(i, version));
            (version == '1' ? a : b).append(QString::fromStdString(source.string()));
            (version == '1' ? wholeA : wholeB).push_back(*BatchProcessing::process(icon(i, version), settings).text);
        }
        fs::create_directories(chosen.string() + "-norv");
        writeFile(chosen.string() + "-norv/" + name, "old");
    }

    const auto writeForever = [&] {
        for (int i = 0;; ++i)
            (void)ApplyToFolder::run(i % 2 ? a : b, QString::fromStdString(chosen.string()), settings, {}, {}, 4);
    };
    const auto check = [&]() -> std::string {
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = "icon" + std::to_string(i) + ".svg";
            const std::string bytes = readFile(chosen.string() + "-norv/" + name);
            const auto k = static_cast<std::size_t>(i);
            if (bytes != "old" && bytes != wholeA[k] && bytes != wholeB[k])
                return name + " is neither version (" + std::to_string(bytes.size()) + " bytes)";
        }
        return "";
    };
    const int midway = killRepeatedly(writeForever, check, std::chrono::milliseconds(400));
    EXPECT_GT(midway, 0);
    std::printf("[kill] folder run: %d kills during runs\n", midway);
}

// A batch saved in place on its pool of workers, killed midway: every file is the old one
// or one of the two saves' whole texts, never a cut one.
TEST(KilledWriters, BatchSaveLeavesEachFileWholeOrOld)
{
    Folder folder;
    const RemapTable table{{"#ff0000", "#1a2b3d"}};
    const auto icon = largeRedIcon;
    constexpr int kFiles = 48;
    std::vector<BatchSave::File> a, b;
    std::vector<std::string> wholeA, wholeB;
    for (int i = 0; i < kFiles; ++i) {
        const fs::path file = folder.path / ("sub" + std::to_string(i % 3)) / ("icon" + std::to_string(i) + ".svg");
        fs::create_directories(file.parent_path());
        writeFile(file, "old");
        // The files' earlier contents are not known, so each save may overwrite the other's.
        a.push_back({file, icon(i, '1'), true, false, {}});
        b.push_back({file, icon(i, '2'), i % 2 == 0, i % 4 == 0, {}});
        wholeA.push_back(BatchSave::newBytes(a.back(), table));
        wholeB.push_back(BatchSave::newBytes(b.back(), table));
    }
    const auto writeForever = [&] {
        for (int i = 0;; ++i)
            (void)BatchSave::run(i % 2 ? a : b, table, {}, {}, 4);
    };
    const auto check = [&]() -> std::string {
        for (int i = 0; i < kFiles; ++i) {
            const auto k = static_cast<std::size_t>(i);
            const std::string bytes = readFile(a[k].path);
            if (bytes != "old" && bytes != wholeA[k] && bytes != wholeB[k])
                return a[k].path.filename().string() + " is neither version (" + std::to_string(bytes.size()) +
                       " bytes)";
        }
        return "";
    };
    const int midway = killRepeatedly(writeForever, check, std::chrono::milliseconds(400));
    EXPECT_GT(midway, 0);
    std::printf("[kill] batch save: %d kills during saves\n", midway);
}
#endif

} // namespace
} // namespace norv
