// How long a 5 MB document holds the GUI thread while the model ingests it: the tree, the
// palette scan, the root size, the palette rows and the mapped text (the canvas page and
// the savings estimate run afterwards and elsewhere). With and without a remapped colour,
// and as a whole file load (read, recent entry, ingest, clean start).
#include <QGuiApplication>
#include <QStandardPaths>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "model/app_model.h"
#include "model/user_defaults.h"
#include "test_data.h"

#include "silent_canvas.h"

using namespace norv;

namespace {

// Groups of painted shapes in 48 colours, about 5 MB.
const QString& largeDocument()
{
    static const QString text = [] {
        std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1024 1024\" width=\"1024\" "
                          "height=\"1024\">\n";
        const char* hex = "0123456789abcdef";
        for (int i = 0; svg.size() < 5 * 1024 * 1024; ++i) {
            std::string color = "#";
            const int c = (i % 48) * 5;
            for (int k : {c, 255 - c, (c * 3) % 256}) {
                color += hex[k / 16];
                color += hex[k % 16];
            }
            const std::string n = std::to_string(i % 1000);
            svg += "  <g id=\"g" + std::to_string(i) + "\" transform=\"translate(" + n + " " + n + ")\">\n"
                   "    <path d=\"M" + n + ".5 10.25 L 20.75 " + n + " C 1 2 3 4 5 6 Z\" fill=\"" + color +
                   "\" stroke=\"#000000\" stroke-width=\"1.5\"/>\n"
                   "    <rect x=\"" + n + "\" y=\"4\" width=\"12\" height=\"8\" fill=\"" + color + "\" opacity=\"0.5\"/>\n"
                   "  </g>\n";
        }
        svg += "</svg>\n";
        return QString::fromStdString(svg);
    }();
    return text;
}

struct Fixture {
    test::TempDir dir;
    std::unique_ptr<UserDefaults> defaults = UserDefaults::openFile(QString::fromStdString((dir.path() / "Norv.json").string()));
    std::unique_ptr<AppModel> model;

    Fixture()
    {
        AppModelEnvironment environment;
        environment.makeCanvas = [](const QRect&) { return std::make_unique<bench::SilentCanvas>(); };
        environment.defaults = defaults.get();
        environment.supportFolder = QString::fromStdString((dir.path() / "support").string());
        model = std::make_unique<AppModel>(std::move(environment));
    }

    // Lets the savings estimates finish outside the measured time.
    static void quiesce()
    {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
};

void BM_Ingest5MB(benchmark::State& state)
{
    const QString& text = largeDocument();
    Fixture fixture;
    const bool remapped = state.range(0) != 0;
    fixture.model->ingest(text, QStringLiteral("large.svg"));
    // A large text's palette arrives from a worker.
    Fixture::quiesce();
    if (remapped)
        fixture.model->setTarget(fixture.model->entries().front().id, QStringLiteral("#123456"));
    Fixture::quiesce();
    for (auto _ : state) {
        fixture.model->ingest(text, QStringLiteral("large.svg"));
        state.PauseTiming();
        Fixture::quiesce();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
    state.SetLabel(remapped ? "one colour remapped" : "no targets");
}
BENCHMARK(BM_Ingest5MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Load5MBFile(benchmark::State& state)
{
    Fixture fixture;
    const std::filesystem::path path = fixture.dir.path() / "large.svg";
    {
        std::ofstream out(path, std::ios::binary);
        out << largeDocument().toStdString();
    }
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(path.string()));
    for (auto _ : state) {
        fixture.model->load(url);
        state.PauseTiming();
        Fixture::quiesce();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_Load5MBFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The estimate the model runs off the GUI thread, for comparison.
void BM_SavingsEstimateOffThread(benchmark::State& state)
{
    const QString& text = largeDocument();
    Fixture fixture;
    for (auto _ : state) {
        fixture.model->ingest(text, QStringLiteral("large.svg"));
        Fixture::quiesce();
    }
}
BENCHMARK(BM_SavingsEstimateOffThread)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
