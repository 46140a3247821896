// How the main window's panels hold the GUI thread on large inputs: colouring and typing in
// a 5 MB document in the raw source editor, and a batch strip of 1,000 files opening and
// scrolling. Runs headless (offscreen) with real widgets.
#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QScrollBar>
#include <QTextBlock>

#include <benchmark/benchmark.h>

#include "model/app_model.h"
#include "model/recent_files.h"
#include "model/user_defaults.h"
#include "test_data.h"
#include "ui/batch_grid/batch_grid_view.h"
#include "ui/source_editor/source_editor.h"
#include "ui/source_editor/svg_highlight_spans.h"
#include "ui/source_editor/svg_syntax_highlighter.h"

using namespace norv;
using norv::test::TempDir;

namespace {

// A page that answers every call at once.
class NullCanvas final : public CanvasService {
public:
    void setShowsCheckerboard(bool) override {}
    bool showsCheckerboard() const override { return false; }
    void load(const QString&, Done done) override { done(std::nullopt); }
    void setColorBlindMode(ColorBlindMode, Done done) override { done(std::nullopt); }
    void setTransform(double, QSizeF, Done done) override { done(std::nullopt); }
    void setHiddenColors(const QStringList&, CountDone done) override { done(0); }
    void highlight(const std::optional<QString>&, CountDone done) override { done(0); }
    void selectOccurrence(const std::optional<QString>&, qint64, Done done) override { done(std::nullopt); }
    void setAttributeByOccurrence(const QString&, qint64, const QString&, const std::optional<QString>&,
                                  FlagDone done) override
    {
        done(true);
    }
};

// The shared real icons, one after another, repeated up to `bytes`.
const QString& documentOf(qsizetype bytes)
{
    static std::map<qsizetype, QString> made;
    QString& text = made[bytes];
    if (!text.isEmpty())
        return text;
    QStringList icons;
    QDirIterator it(QString::fromUtf8(NORV_SHARED_DIR) + QStringLiteral("/data/icons"), {QStringLiteral("*.svg")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            icons << QString::fromUtf8(file.readAll());
    }
    icons.sort();
    text = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\">\n");
    for (qsizetype i = 0; text.size() < bytes; ++i)
        text += icons[i % icons.size()] + QLatin1Char('\n');
    text += QStringLiteral("</svg>\n");
    return text;
}

void drain()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void BM_HighlightSpans5MB(benchmark::State& state)
{
    const QString& text = documentOf(5 << 20);
    std::size_t runs = 0;
    for (auto _ : state) {
        auto spans = highlightSpans(text);
        runs = spans.size();
        benchmark::DoNotOptimize(spans);
    }
    state.counters["runs"] = double(runs);
    state.counters["MB"] = double(text.size()) / (1 << 20);
}
BENCHMARK(BM_HighlightSpans5MB)->Unit(benchmark::kMillisecond);

// Opening the drawer on a 5 MB document: the text goes into the editor and the lines in view
// are coloured once the scan lands.
void BM_ShowText5MB(benchmark::State& state)
{
    const QString& text = documentOf(5 << 20);
    SourceEditor editor;
    editor.resize(460, 800);
    editor.show();
    drain();
    for (auto _ : state) {
        editor.setSourceText(text);
        drain();
        state.PauseTiming();
        editor.setSourceText(QString());
        drain();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowText5MB)->Unit(benchmark::kMillisecond)->Iterations(5);

// Opening the drawer on a 50 MB document: the longest single turn of the event loop while
// the text goes in, and the time until all of it is in.
void BM_ShowText50MB(benchmark::State& state)
{
    const QString& text = documentOf(50 << 20);
    SourceEditor editor;
    editor.resize(460, 800);
    editor.show();
    drain();
    double longestTurn = 0;
    for (auto _ : state) {
        bool done = false;
        auto connection = QObject::connect(&editor, &SourceEditor::loaded, [&] { done = true; });
        QElapsedTimer turn;
        turn.start();
        editor.setSourceText(text);
        longestTurn = std::max(longestTurn, double(turn.nsecsElapsed()) / 1e6);
        while (!done) {
            turn.restart();
            QCoreApplication::processEvents();
            longestTurn = std::max(longestTurn, double(turn.nsecsElapsed()) / 1e6);
        }
        QObject::disconnect(connection);
        state.PauseTiming();
        editor.setSourceText(QString());
        drain();
        state.ResumeTiming();
    }
    state.counters["longestTurnMs"] = longestTurn;
}
BENCHMARK(BM_ShowText50MB)->Unit(benchmark::kMillisecond)->Iterations(2);

// One keystroke in the middle of a 5 MB document: the edit, the runs following it and the
// visible lines recoloured (the rescan waits for a pause in typing, off the GUI thread).
void BM_Keystroke5MB(benchmark::State& state)
{
    const QString& text = documentOf(5 << 20);
    SourceEditor editor;
    editor.resize(460, 800);
    editor.show();
    editor.setSourceText(text);
    drain();
    QTextCursor cursor(editor.document());
    cursor.setPosition(int(text.size() / 2));
    editor.setTextCursor(cursor);
    editor.ensureCursorVisible();
    drain();
    for (auto _ : state) {
        editor.insertPlainText(QStringLiteral("a"));
        drain();
    }
    state.counters["pendingScan"] = editor.highlighter()->scanPending() ? 1 : 0;
}
BENCHMARK(BM_Keystroke5MB)->Unit(benchmark::kMicrosecond);

class BatchModel final : public AppModel {
public:
    using AppModel::AppModel;
    using AppModel::setBatchMode;
    using AppModel::setBatchSession;
};

std::unique_ptr<BatchModel> makeBatchModel(int count, TempDir& dir, std::unique_ptr<UserDefaults>& defaults)
{
    defaults = UserDefaults::openFile(QString::fromStdString((dir.path() / "Norv.json").string()));
    AppModelEnvironment environment;
    environment.makeCanvas = [](const QRect&) { return std::make_unique<NullCanvas>(); };
    environment.defaults = defaults.get();
    environment.supportFolder = QString();
    auto model = std::make_unique<BatchModel>(std::move(environment));
    std::vector<BatchFile> files;
    const QString icon = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><circle r="4"/></svg>)");
    for (int i = 0; i < count; ++i) {
        const QString path = QStringLiteral("/batch/icon-%1.svg").arg(i, 4, 10, QLatin1Char('0'));
        files.push_back({path, QUrl::fromLocalFile(path), icon, {}, {}});
    }
    model->setBatchSession(std::move(files));
    model->setBatchMode(true);
    return model;
}

// A strip of 1,000 files opening; the renderer answers at once with a tile.
void BM_BatchGridOpen1000(benchmark::State& state)
{
    TempDir dir;
    std::unique_ptr<UserDefaults> defaults;
    auto model = makeBatchModel(1000, dir, defaults);
    const QImage tile = SVGThumbnail::placeholder({100, 100});
    int rendered = 0;
    for (auto _ : state) {
        BatchGridView grid(*model, [&](const QString&, QSizeF, auto done) {
            ++rendered;
            done(tile);
        });
        grid.resize(1100, grid.sizeHint().height());
        grid.show();
        drain();
    }
    state.counters["renderedPerOpen"] = double(rendered) / double(state.iterations());
}
BENCHMARK(BM_BatchGridOpen1000)->Unit(benchmark::kMillisecond);

// Scrolling the 1,000-file strip by one screen: the new cells are painted and their
// thumbnails requested.
void BM_BatchGridScroll1000(benchmark::State& state)
{
    TempDir dir;
    std::unique_ptr<UserDefaults> defaults;
    auto model = makeBatchModel(1000, dir, defaults);
    const QImage tile = SVGThumbnail::placeholder({100, 100});
    BatchGridView grid(*model, [&](const QString&, QSizeF, auto done) { done(tile); });
    grid.resize(1100, grid.sizeHint().height());
    grid.show();
    drain();
    QScrollBar* bar = grid.row()->horizontalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->value() + 1100 > bar->maximum() ? 0 : bar->value() + 1100);
        drain();
    }
    state.counters["cached"] = grid.thumbnailCount();
}
BENCHMARK(BM_BatchGridScroll1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
