// The export window's code mode: the preview's rules as tables (source, order, rows against
// a destination, the file the code view shows, line counts, placeholders), the controls
// against the model's coordinator, and the preview over a real destination folder.
#include "ui/export/code_preview_logic.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QMenu>
#include <QHBoxLayout>

#include <gtest/gtest.h>

#include <fstream>

#include "codegen_fakes.h"
#include "panel_fixture.h"
#include "test_data.h"
#include "ui/export/code_mode_controls.h"
#include "ui/export/code_mode_install.h"
#include "ui/export/export_window.h"
#include "ui/export/code_platform.h"
#include "ui/export/code_preview.h"
#include "ui/main/elided_label.h"
#include "ui/main/glass.h"

using namespace norv;
using namespace norv::test;
using namespace norv::CodePreviewLogic;

namespace {

const QString kDoc = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'>"
                                    "<rect width='10' height='10' fill='#ff0000'/></svg>");

std::vector<CodegenOutput> outputsNamed(std::initializer_list<const char*> paths)
{
    std::vector<CodegenOutput> outputs;
    for (const char* path : paths)
        outputs.push_back({path, "x", true});
    return outputs;
}

std::vector<std::string> pathsOf(const std::vector<CodegenOutput>& outputs)
{
    std::vector<std::string> paths;
    for (const auto& output : outputs)
        paths.push_back(output.relativePath);
    return paths;
}

} // namespace

TEST(CodePreviewLogic, PreviewSource)
{
    const std::pair<QString, QString> first{"/icons/arrow.left.svg", "<svg a/>"};
    struct Case {
        const char* what;
        bool batch;
        std::optional<std::pair<QString, QString>> firstFile;
        std::optional<QString> loaded;
        std::optional<QString> basename;
        std::optional<Source> expected;
    } cases[] = {
        {"batch: the first file under its own name", true, first, QStringLiteral("<svg b/>"), QStringLiteral("doc"),
         Source{"arrow.left", "<svg a/>"}},
        {"document", false, first, QStringLiteral("<svg b/>"), QStringLiteral("doc"), Source{"doc", "<svg b/>"}},
        {"document without a file name", false, std::nullopt, QStringLiteral("<svg b/>"), std::nullopt,
         Source{"icon", "<svg b/>"}},
        {"empty batch falls back to the document", true, std::nullopt, QStringLiteral("<svg b/>"), std::nullopt,
         Source{"icon", "<svg b/>"}},
        {"nothing", false, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(previewSource(c.batch, c.firstFile, c.loaded, c.basename), c.expected) << c.what;
}

TEST(CodePreviewLogic, OutputsSortByCodePoint)
{
    auto outputs = outputsNamed({"svg/b.svg", "react/index.ts", "README.md", "react/A.tsx", "\xC3\xA9.txt", "Z.txt"});
    sortOutputs(outputs);
    EXPECT_EQ(pathsOf(outputs), (std::vector<std::string>{"README.md", "Z.txt", "react/A.tsx", "react/index.ts",
                                                          "svg/b.svg", "\xC3\xA9.txt"}));
}

TEST(CodePreviewLogic, RowsAgainstTheDestination)
{
    CodegenEngine::DiffReport diff;
    diff.added = {"b"};
    diff.changed = {"c"};
    diff.unchanged = {"a"};
    diff.removed = {"r1", "r2", "r3", "r4", "r5", "r6"};
    const auto outputs = outputsNamed({"a", "b", "c"});
    struct Case {
        const char* what;
        std::vector<CodegenOutput> outputs;
        std::optional<CodegenEngine::DiffReport> diff;
        std::vector<Row> rows;
        std::size_t more;
    } cases[] = {
        {"no destination: plain rows", outputs, std::nullopt,
         {{"a", RowStatus::plain}, {"b", RowStatus::plain}, {"c", RowStatus::plain}}, 0},
        {"marked rows, then at most four removed", outputs, diff,
         {{"a", RowStatus::unchanged},
          {"b", RowStatus::added},
          {"c", RowStatus::changed},
          {"r1", RowStatus::removed},
          {"r2", RowStatus::removed},
          {"r3", RowStatus::removed},
          {"r4", RowStatus::removed}},
         0},
    };
    for (const auto& c : cases) {
        const auto list = fileList(c.outputs, c.diff);
        EXPECT_EQ(list.rows, c.rows) << c.what;
        EXPECT_EQ(list.moreCount, c.more) << c.what;
    }
    for (const auto& [count, rows, more] : std::vector<std::tuple<std::size_t, std::size_t, std::size_t>>{
             {14, 14, 0}, {15, 14, 1}, {40, 14, 26}}) {
        std::vector<CodegenOutput> many;
        for (std::size_t i = 0; i < count; ++i)
            many.push_back({"f" + std::to_string(100 + i), "", true});
        const auto list = fileList(many, std::nullopt);
        EXPECT_EQ(list.rows.size(), rows) << count;
        EXPECT_EQ(list.moreCount, more) << count;
    }
}

TEST(CodePreviewLogic, CodeViewFileAndLineCount)
{
    struct Case {
        std::vector<CodegenOutput> outputs;
        std::optional<std::size_t> shown;
    } cases[] = {
        {outputsNamed({"README.md", "ios/Icons.xcassets/Contents.json", "react/A.tsx"}), 2},
        {outputsNamed({"README.md", "x/Contents.json"}), 0},
        {outputsNamed({"docs/README.md", "svg/a.svg"}), 1},
        {{}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(snippetIndex(c.outputs), c.shown) << (c.outputs.empty() ? "" : c.outputs[0].relativePath);

    for (const auto& [text, lines] : std::vector<std::pair<std::string, int>>{
             {"", 1}, {"one", 1}, {"a\nb\nc\n", 4}, {"a\nb\nc", 3}, {"\n", 2}})
        EXPECT_EQ(lineCount(text), lines) << text;
}

TEST(CodePreviewLogic, Placeholders)
{
    EXPECT_EQ(placeholder(true, true, false), std::nullopt);
    EXPECT_EQ(placeholder(true, false, true), std::nullopt);
    EXPECT_EQ(placeholder(true, false, false), QStringLiteral("Open an SVG or folder first"));
    EXPECT_EQ(placeholder(false, true, false), QStringLiteral("Pick a codegen preset"));
    EXPECT_EQ(placeholder(false, false, true), QStringLiteral("Pick a codegen preset"));
}

namespace {

class CodeModeTest : public PanelFixture {
protected:
    std::shared_ptr<FakeCodegenServices> services = std::make_shared<FakeCodegenServices>();
    std::unique_ptr<CodeModeState> state;

    PanelModel& withDocument(const QString& svg = kDoc)
    {
        PanelModel& m = makePanelModel();
        showDocument(svg);
        m.setSourceURL(QUrl::fromLocalFile(QStringLiteral("/icons/star.svg")));
        m.codegen().setServices(services);
        state = std::make_unique<CodeModeState>(m);
        return m;
    }
};

} // namespace

TEST_F(CodeModeTest, ControlsFollowThePresetAndTheDestination)
{
    PanelModel& m = withDocument();
    CodeModeControls controls(*state);
    QSignalSpy presetChanged(state.get(), &CodeModeState::selectedCodegenPresetChanged);

    EXPECT_EQ(controls.presetPicker()->count(), 7);
    EXPECT_EQ(controls.presetPicker()->currentText(), QStringLiteral("Web Icon Library (CSS-var + React)"));
    EXPECT_EQ(controls.targetsLine()->text(), QStringLiteral("Targets: CSS-var SVG, React (TSX)"));
    EXPECT_EQ(controls.colorModeLine()->text(), QStringLiteral("Color mode: Token-bound (per-color prop)"));
    EXPECT_FALSE(controls.tokensLine()->isHidden());
    EXPECT_EQ(controls.tokensLine()->text(), QStringLiteral("Tokens labelled: 0"));
    m.setTokenName(QStringLiteral("#ff0000"), QStringLiteral("accent"));
    EXPECT_EQ(controls.tokensLine()->text(), QStringLiteral("Tokens labelled: 1"));

    // Choosing another preset writes the coordinator's choice and tells the window.
    controls.presetPicker()->activated(1);
    EXPECT_EQ(m.codegen().selectedPresetID(), CodegenPreset::builtinIOS().id);
    EXPECT_EQ(state->selectedCodegenPreset(), CodegenPreset::builtinIOS());
    EXPECT_EQ(presetChanged.count(), 1);
    EXPECT_EQ(controls.colorModeLine()->text(), QStringLiteral("Color mode: Single tint (monochrome)"));
    EXPECT_TRUE(controls.tokensLine()->isHidden()) << "two lines outside token-bound mode";

    QStringList items;
    for (QAction* action : controls.snippetMenuButton()->menu()->actions())
        items << action->text();
    EXPECT_EQ(items, (QStringList{"React (TSX)", "React Native SVG", "Vue (SFC)", "SwiftUI (path-based)",
                                  "Jetpack Compose", "Android Vector Drawable", "Flutter CustomPainter", "CSS-var SVG"}));
    controls.snippetMenuButton()->menu()->actions()[0]->trigger();
    ASSERT_EQ(services->clipboard.size(), 1);

    EXPECT_EQ(controls.destinationButton()->text(), QStringLiteral("Pick destination\u2026"));
    EXPECT_FALSE(controls.zipButton()->isEnabled());
    EXPECT_TRUE(controls.clearDestinationButton()->isHidden());
    EXPECT_TRUE(controls.destinationName()->isHidden());
    services->folderAnswer = QUrl::fromLocalFile(qpath(dir.path() / "Icons"));
    controls.destinationButton()->click();
    EXPECT_EQ(services->asked.last(), QStringLiteral("Choose folder for generated code|Select"));
    EXPECT_EQ(controls.destinationButton()->text(), QStringLiteral("Change destination\u2026"));
    EXPECT_TRUE(controls.zipButton()->isEnabled());
    EXPECT_FALSE(controls.clearDestinationButton()->isHidden());
    EXPECT_EQ(controls.destinationName()->text(), QStringLiteral("Icons"));
    controls.clearDestinationButton()->click();
    EXPECT_FALSE(m.codegen().destination());
    EXPECT_EQ(controls.destinationButton()->text(), QStringLiteral("Pick destination\u2026"));

    services->fileAnswer = std::nullopt;
    controls.importButton()->click();
    EXPECT_EQ(services->asked.last(), QStringLiteral("Choose DTCG tokens.json"));
}

TEST_F(CodeModeTest, PreviewListsFilesAgainstTheDestinationAndShowsCode)
{
    PanelModel& m = withDocument();
    CodePreview preview(*state);
    EXPECT_EQ(preview.currentPage(), preview.listPage());
    EXPECT_TRUE(preview.diffHeader()->isHidden());
    QStringList rows;
    for (int i = 0; i < preview.fileList()->count(); ++i)
        rows << preview.fileList()->item(i)->text();
    EXPECT_EQ(rows, (QStringList{"README.md", "react/Star.tsx", "react/index.ts", "svg/star.svg"}));

    // Generate into a folder, then change the document: the preview compares with it.
    services->folderAnswer = QUrl::fromLocalFile(qpath(dir.path() / "out"));
    m.codegen().runExport(CodegenPreset::builtinWeb(), {});
    ASSERT_TRUE(waitUntil([&] { return !m.codegen().isBusy(); }, 20000));
    {
        std::ofstream stale(dir.path() / "out" / "svg" / "old.svg");
        stale << "<!-- @generated by Norv -->";
    }
    m.setTokenName(QStringLiteral("#ff0000"), QStringLiteral("accent"));
    preview.rebuild();
    EXPECT_FALSE(preview.diffHeader()->isHidden());
    QStringList counts;
    for (QLabel* badge : preview.badges())
        counts << badge->text();
    EXPECT_EQ(counts, (QStringList{"0", "3", "1", "1"})) << "README, component and SVG change with the token";
    std::map<QString, int> statusOf;
    for (int i = 0; i < preview.fileList()->count(); ++i)
        statusOf[preview.fileList()->item(i)->text()] = preview.fileList()->item(i)->data(Qt::UserRole).toInt();
    EXPECT_EQ(statusOf.at("react/index.ts"), int(RowStatus::unchanged));
    EXPECT_EQ(statusOf.at("svg/star.svg"), int(RowStatus::changed));
    EXPECT_EQ(statusOf.at("svg/old.svg"), int(RowStatus::removed));
    EXPECT_TRUE(preview.fileList()->item(preview.fileList()->count() - 1)->font().strikeOut());

    // A run with the palette's mapping previews exactly what it wrote.
    m.setTarget(QStringLiteral("#ff0000"), QStringLiteral("#00ff00"));
    m.codegen().runExport(CodegenPreset::builtinWeb(), {});
    ASSERT_TRUE(waitUntil([&] { return !m.codegen().isBusy(); }, 20000));
    preview.rebuild();
    counts.clear();
    for (QLabel* badge : preview.badges())
        counts << badge->text();
    EXPECT_EQ(counts, (QStringList{"0", "0", "1", "4"}));

    CodePreviewSwitch toggle(*state);
    EXPECT_TRUE(toggle.filesButton()->isChecked());
    toggle.codeButton()->click();
    EXPECT_TRUE(state->codePreviewMode());
    EXPECT_FALSE(toggle.filesButton()->isChecked());
    preview.rebuild();
    EXPECT_EQ(preview.currentPage(), preview.codePage());
    EXPECT_EQ(preview.codePath()->text(), QStringLiteral("react/Star.tsx"));
    const QString code = preview.codeText()->toPlainText();
    EXPECT_EQ(preview.lineCountLabel()->text(), QStringLiteral("%1 lines").arg(code.count(u'\n') + 1));
    preview.copyButton()->click();
    EXPECT_EQ(services->clipboard.last(), code);
    EXPECT_EQ(m.toast(), QStringLiteral("Copied react/Star.tsx"));

    // Placeholders.
    m.setLoadedSVG(QStringLiteral("<svg"));
    preview.rebuild();
    EXPECT_EQ(preview.placeholderLabel()->text(), QStringLiteral("No output files"));
    m.setLoadedSVG(std::nullopt);
    preview.rebuild();
    EXPECT_EQ(preview.placeholderLabel()->text(), QStringLiteral("Open an SVG or folder first"));
}

// Shows both pieces side by side as the export window places them; with
// NORV_CODE_MODE_CAPTURE set (under Xvfb) the X screen is captured into that file.
TEST_F(CodeModeTest, ShownTogether)
{
    PanelModel& m = withDocument(QStringLiteral(
        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'><rect width='10' height='10' fill='#ff0000'/>"
        "<circle cx='16' cy='16' r='6' fill='#0a84ff'/></svg>"));
    services->folderAnswer = QUrl::fromLocalFile(qpath(dir.path() / "Icons"));
    m.codegen().runExport(CodegenPreset::builtinWeb(), {});
    ASSERT_TRUE(waitUntil([&] { return !m.codegen().isBusy(); }, 20000));
    m.setTokenName(QStringLiteral("#0a84ff"), QStringLiteral("accent"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Export"));
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(18, 18, 18, 18);
    auto* controls = new CodeModeControls(*state, &window);
    controls->setFixedWidth(280);
    row->addWidget(controls);
    auto* pane = new QVBoxLayout;
    auto* header = new QHBoxLayout;
    header->addWidget(secondaryLabel(QStringLiteral("Generated files"), 11, &window));
    header->addStretch();
    header->addWidget(new CodePreviewSwitch(*state, &window));
    pane->addLayout(header);
    auto* preview = new CodePreview(*state, CodePreview::View::followState, &window);
    pane->addWidget(preview, 1);
    row->addLayout(pane, 1);
    window.resize(720, 560);
    window.show();
    drainEvents();
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->currentPage(), preview->listPage());

    if (const QByteArray capture = qgetenv("NORV_CODE_MODE_CAPTURE"); !capture.isEmpty()) {
        for (bool code : {false, true}) {
            state->setCodePreviewMode(code);
            QDeadlineTimer settle(700);
            while (!settle.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            const QString file = QString::fromLocal8Bit(capture) + (code ? "-code.png" : "-files.png");
            EXPECT_EQ(QProcess::execute(QStringLiteral("import"), {"-window", "root", file}), 0);
        }
    }
}

// A drawing past the shape walker's limits: the preview shows the error line and the files
// the other targets still make; the snippet copy reports it. Nothing escapes the event loop.
TEST_F(CodeModeTest, ADrawingPastTheWalkLimitsShowsThePreviewsErrorLine)
{
    PanelModel& m = withDocument(QString::fromStdString(test::nestedUseSVG()));
    CodeModeControls controls(*state);
    controls.presetPicker()->activated(3); // Android: Compose, vector drawables, DTCG tokens
    ASSERT_EQ(state->selectedCodegenPreset(), CodegenPreset::builtinAndroid());
    CodePreview preview(*state, CodePreview::View::files);
    preview.rebuild();
    EXPECT_FALSE(preview.errorLine()->isHidden());
    EXPECT_TRUE(preview.errorLine()->text().startsWith(
        QStringLiteral("Preview failed: parse failed for star: the drawing is too complex: ")))
        << preview.errorLine()->text().toStdString();
    QStringList rows;
    for (int i = 0; i < preview.fileList()->count(); ++i)
        rows << preview.fileList()->item(i)->text();
    EXPECT_TRUE(rows.contains(QStringLiteral("README.md"))) << rows.join(u' ').toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("tokens.json"))) << rows.join(u' ').toStdString();

    controls.snippetMenuButton()->menu()->actions()[4]->trigger(); // Jetpack Compose
    EXPECT_TRUE(m.toast().value_or(QString()).startsWith(QStringLiteral("Copy failed: parse failed for star")));
    EXPECT_TRUE(services->clipboard.isEmpty());

    // A document that draws clears the line.
    showDocument(kDoc);
    preview.rebuild();
    EXPECT_TRUE(preview.errorLine()->isHidden());
}

TEST(DesktopCodegenServices, RevealFallsBackToTheFolderWhenNoFileManagerAnswers)
{
    DesktopCodegenServices services;
    QList<QUrl> shown, opened;
    services.openFolder = [&](const QUrl& folder) { opened << folder; };
    for (bool answered : {true, false}) {
        shown.clear();
        opened.clear();
        services.showItems = [&](const QUrl& file) {
            shown << file;
            return answered;
        };
        services.revealInFileManager(QStringLiteral("/tmp/out/Icons.zip"));
        EXPECT_EQ(shown, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/out/Icons.zip"))});
        EXPECT_EQ(opened, answered ? QList<QUrl>{} : QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/out"))});
    }
}

TEST_F(CodeModeTest, InstalledInTheExportWindowGenerateRunsTheChosenPreset)
{
    PanelModel& m = withDocument();
    ExportWindow window(m);
    installCodeMode(window, m);
    EXPECT_TRUE(window.findChild<CodeModeControls*>());
    EXPECT_EQ(window.findChildren<CodePreview*>().size(), 2);
    EXPECT_EQ(window.selectedCodegenPreset(), CodegenPreset::builtinWeb());
    m.codegen().setSelectedPresetID(CodegenPreset::builtinVue().id);
    EXPECT_EQ(window.selectedCodegenPreset(), CodegenPreset::builtinVue());

    window.state().mode = ExportMode::code;
    window.refresh();
    services->folderAnswer = QUrl::fromLocalFile(qpath(dir.path() / "vue-out"));
    window.primaryButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !m.codegen().isBusy(); }, 20000));
    EXPECT_TRUE(m.toast().value_or(QString()).startsWith(QStringLiteral("Generated "))) << m.toast()->toStdString();
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "vue-out" / "vue"));
}
