// How long the palette inspector and the element tree hold the GUI thread on big documents:
// filtering and scrolling a palette of 2,000 colours, and opening, refreshing and unfolding
// the outline of a 50 MB document with 1.5 million elements or of 200,000 nested groups.
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "document/source_tree.h"
#include "model/app_model.h"
#include "model/user_defaults.h"
#include "ui/inspector/inspector_panel.h"
#include "ui/inspector/palette_list.h"
#include "ui/tree/source_tree_model.h"
#include "ui/tree/tree_view.h"

#include "silent_canvas.h"

using namespace norv;

namespace {

// The model with its tree setter opened, so the outline can be given without an ingest.
class BenchModel : public AppModel {
public:
    using AppModel::AppModel;
    using AppModel::setTreeRoot;
};

std::unique_ptr<UserDefaults> gDefaults;

std::unique_ptr<BenchModel> makeModel()
{
    if (!gDefaults)
        gDefaults = UserDefaults::openFile(QStringLiteral("/tmp/norv-ui-bench-prefs.json"));
    AppModelEnvironment environment;
    environment.makeCanvas = [](const QRect&) { return std::make_unique<bench::SilentCanvas>(); };
    environment.defaults = gDefaults.get();
    environment.supportFolder = QString();
    return std::make_unique<BenchModel>(environment);
}

QString paletteDocument(int colors)
{
    QString svg = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">)");
    for (int i = 0; i < colors; ++i)
        svg += QStringLiteral(R"(<rect fill="#%1" x="%2" y="%3" width="1" height="1"/>)")
                   .arg(i * 4099 % 0xffffff, 6, 16, QLatin1Char('0'))
                   .arg(i % 100)
                   .arg(i / 100);
    return svg + QStringLiteral("</svg>");
}

// 1,000 groups of 1,500 painted paths: about 50 MB and 1.5 million elements.
const SVGSourceNode& hugeTree()
{
    static const SVGSourceNode root = [] {
        std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">)";
        svg.reserve(56u << 20);
        for (int g = 0; g < 1000; ++g) {
            svg += "<g>";
            for (int p = 0; p < 1500; ++p)
                svg += R"(<path fill="#3a7bd5" d="M0 0h9v9z"/>)";
            svg += "</g>";
        }
        svg += "</svg>";
        auto result = SVGTreeBuilder().build(svg);
        return *result.root;
    }();
    return root;
}

// 1.5 million paths side by side under the root, as a flat drawing has them.
const SVGSourceNode& flatTree()
{
    static const SVGSourceNode root = [] {
        std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">)";
        svg.reserve(52u << 20);
        for (int p = 0; p < 1500000; ++p)
            svg += R"(<path fill="#3a7bd5" d="M0 0h9v9z"/>)";
        svg += "</svg>";
        auto result = SVGTreeBuilder().build(svg);
        return *result.root;
    }();
    return root;
}

// 200 chains of 1,000 nested groups.
const SVGSourceNode& deepTree()
{
    static const SVGSourceNode root = [] {
        std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg">)";
        for (int chain = 0; chain < 200; ++chain) {
            for (int i = 0; i < 999; ++i)
                svg += "<g>";
            for (int i = 0; i < 999; ++i)
                svg += "</g>";
        }
        svg += "</svg>";
        auto result = SVGTreeBuilder().build(svg);
        return *result.root;
    }();
    return root;
}

struct PaletteSetup {
    std::unique_ptr<BenchModel> model = makeModel();
    std::unique_ptr<InspectorPanel> panel;
    PaletteSetup()
    {
        model->ingest(paletteDocument(2000), QStringLiteral("palette.svg"));
        panel = std::make_unique<InspectorPanel>(*model);
        panel->resize(320, 860);
        panel->show();
        QApplication::processEvents();
    }
};

void BM_PaletteFilterKeystroke(benchmark::State& state)
{
    PaletteSetup setup;
    const QString texts[] = {QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("a"), QString()};
    std::size_t i = 0;
    for (auto _ : state) {
        setup.model->setSearch(texts[i++ % 4]);
        setup.panel->list()->viewport()->repaint();
    }
    state.counters["entries"] = double(setup.model->entries().size());
}
BENCHMARK(BM_PaletteFilterKeystroke)->Unit(benchmark::kMillisecond);

void BM_PaletteScrollPage(benchmark::State& state)
{
    PaletteSetup setup;
    QScrollBar* bar = setup.panel->list()->verticalScrollBar();
    for (auto _ : state) {
        int next = bar->value() + bar->pageStep();
        if (next > bar->maximum())
            next = 0;
        bar->setValue(next);
        setup.panel->list()->viewport()->repaint();
    }
    state.counters["rows"] = setup.panel->list()->rowCount();
}
BENCHMARK(BM_PaletteScrollPage)->Unit(benchmark::kMillisecond);

// One wheel step (about a third of a row).
void BM_PaletteScrollStep(benchmark::State& state)
{
    PaletteSetup setup;
    QScrollBar* bar = setup.panel->list()->verticalScrollBar();
    for (auto _ : state) {
        int next = bar->value() + 24;
        if (next > bar->maximum())
            next = 0;
        bar->setValue(next);
        setup.panel->list()->viewport()->repaint();
    }
}
BENCHMARK(BM_PaletteScrollStep)->Unit(benchmark::kMillisecond);

void treeRefresh(benchmark::State& state, const SVGSourceNode& tree)
{
    auto model = makeModel();
    model->setTreeRoot(tree);
    ElementTreeView view(*model);
    view.resize(280, 600);
    view.show();
    QApplication::processEvents();
    for (auto _ : state) {
        // What every edit does: the model publishes a new outline and the view follows it.
        emit model->treeRootChanged();
        view.viewport()->repaint();
    }
}

void BM_TreeRefresh_1_5M_Elements(benchmark::State& state)
{
    treeRefresh(state, hugeTree());
}
BENCHMARK(BM_TreeRefresh_1_5M_Elements)->Unit(benchmark::kMillisecond);

void BM_TreeRefresh_200k_NestedGroups(benchmark::State& state)
{
    treeRefresh(state, deepTree());
}
BENCHMARK(BM_TreeRefresh_200k_NestedGroups)->Unit(benchmark::kMillisecond);

// The user unfolds a group of 1,500 rows in the huge document, then folds it again.
void BM_TreeUnfoldGroup_1_5M_Elements(benchmark::State& state)
{
    auto model = makeModel();
    model->setTreeRoot(hugeTree());
    ElementTreeView view(*model);
    view.resize(280, 600);
    view.show();
    QApplication::processEvents();
    const QModelIndex root = view.model()->index(0, 0);
    int row = 0;
    for (auto _ : state) {
        const QModelIndex group = view.model()->index(row++ % 1000, 0, root);
        view.expand(group);
        view.scrollTo(view.model()->index(1499, 0, group));
        view.viewport()->repaint();
        view.collapse(group);
    }
}
BENCHMARK(BM_TreeUnfoldGroup_1_5M_Elements)->Unit(benchmark::kMillisecond);

// Selecting elements far apart among 1.5 million siblings: the view follows each one (a
// run of rows around it, unfolded, scrolled to) and paints.
void BM_TreeFollowSelection_FlatParent_1_5M(benchmark::State& state)
{
    auto model = makeModel();
    model->setTreeRoot(flatTree());
    ElementTreeView view(*model);
    view.resize(280, 600);
    view.show();
    QApplication::processEvents();
    qint64 step = 0;
    for (auto _ : state) {
        const qint64 occurrence = 1 + (++step * 700001) % 1500000;
        model->selectTreeNode(SVGSourceNode("path", {}, occurrence, {}, 0, 0));
        view.viewport()->repaint();
    }
}
BENCHMARK(BM_TreeFollowSelection_FlatParent_1_5M)->Unit(benchmark::kMillisecond);

// The same after an edit: a new outline, the selection followed again.
void BM_TreeRefreshWithSelection_FlatParent_1_5M(benchmark::State& state)
{
    auto model = makeModel();
    model->setTreeRoot(flatTree());
    ElementTreeView view(*model);
    view.resize(280, 600);
    view.show();
    model->selectTreeNode(SVGSourceNode("path", {}, 1400000, {}, 0, 0));
    QApplication::processEvents();
    for (auto _ : state) {
        emit model->treeRootChanged();
        view.viewport()->repaint();
    }
}
BENCHMARK(BM_TreeRefreshWithSelection_FlatParent_1_5M)->Unit(benchmark::kMillisecond);

// Selecting the last element from the canvas: found depth-first and scrolled to.
void BM_TreeFollowCanvasSelection_1_5M_Elements(benchmark::State& state)
{
    auto model = makeModel();
    model->setTreeRoot(hugeTree());
    SourceTreeModel source;
    source.setRoot(&*model->treeRoot());
    for (auto _ : state)
        benchmark::DoNotOptimize(source.indexOfID("path#1500000"));
}
BENCHMARK(BM_TreeFollowCanvasSelection_1_5M_Elements)->Unit(benchmark::kMillisecond);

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
