// The export window's code mode: the preview's rules as tables (source, order, rows against
// a destination, the file the code view shows, line counts, placeholders), the controls
// against the model's coordinator, and the preview over a real destination folder.
#include "ui/export/code_preview_logic.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QTimer>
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
#include "ui/export/theme_variants.h"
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

TEST(CodePreviewLogic, OutputsSortByCodePoint)
{
    auto outputs = outputsNamed({"svg/b.svg", "react/index.ts", "README.md", "react/A.tsx", "\xC3\xA9.txt", "Z.txt"});
    CodegenRun::sortByPath(outputs);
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

    // Shows the preview of the current inputs once the worker has made it.
    void rebuilt(CodePreview& preview)
    {
        preview.rebuild();
        ASSERT_TRUE(waitUntil([&] { return state->previewCurrent() && !state->previewPending(); }, kLastResortMs));
        preview.rebuild();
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
    ASSERT_TRUE(waitUntil([&] { return !m.codegen().isBusy(); }, kLastResortMs));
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
    rebuilt(preview);
    EXPECT_EQ(preview.currentPage(), preview.listPage());
    EXPECT_TRUE(preview.diffHeader()->isHidden());
    QStringList rows;
    for (int i = 0; i < preview.fileList()->count(); ++i)
        rows << preview.fileList()->item(i)->text();
    EXPECT_EQ(rows, (QStringList{"README.md", "react/Star.tsx", "react/index.ts", "svg/star.svg"}));

    // Generate into a folder, then change the document: the preview compares with it.
    services->folderAnswer = QUrl::fromLocalFile(qpath(dir.path() / "out"));
    m.codegen().runExport(CodegenPreset::builtinWeb(), {});
    ASSERT_TRUE(waitUntil([&] { return !m.codegen().isBusy(); }, kLastResortMs));
    {
        std::ofstream stale(dir.path() / "out" / "svg" / "old.svg");
        stale << "<!-- @generated by Norv -->";
    }
    m.setTokenName(QStringLiteral("#ff0000"), QStringLiteral("accent"));
    rebuilt(preview);
    EXPECT_FALSE(preview.diffHeader()->isHidden());
    QStringList counts;
    for (QLabel* badge : preview.badges())
        counts << badge->text();
    EXPECT_EQ(counts, (QStringList{"0", "3", "0", "1"}))
        << "README, component and SVG change with the token; the run removes nothing";
    std::map<QString, int> statusOf;
    for (int i = 0; i < preview.fileList()->count(); ++i)
        statusOf[preview.fileList()->item(i)->text()] = preview.fileList()->item(i)->data(Qt::UserRole).toInt();
    EXPECT_EQ(statusOf.at("react/index.ts"), int(RowStatus::unchanged));
    EXPECT_EQ(statusOf.at("svg/star.svg"), int(RowStatus::changed));
    EXPECT_FALSE(statusOf.count("svg/old.svg")) << "a generated file the run leaves alone is not listed";

    // A run with the palette's mapping previews exactly what it wrote.
    m.setTarget(QStringLiteral("#ff0000"), QStringLiteral("#00ff00"));
    m.codegen().runExport(CodegenPreset::builtinWeb(), {});
    ASSERT_TRUE(waitUntil([&] { return !m.codegen().isBusy(); }, kLastResortMs));
    rebuilt(preview);
    counts.clear();
    for (QLabel* badge : preview.badges())
        counts << badge->text();
    EXPECT_EQ(counts, (QStringList{"0", "0", "0", "4"}));

    CodePreviewSwitch toggle(*state);
    EXPECT_TRUE(toggle.filesButton()->isChecked());
    toggle.codeButton()->click();
    EXPECT_TRUE(state->codePreviewMode());
    EXPECT_FALSE(toggle.filesButton()->isChecked());
    rebuilt(preview);
    EXPECT_EQ(preview.currentPage(), preview.codePage());
    EXPECT_EQ(preview.codePath()->text(), QStringLiteral("react/Star.tsx"));
    const QString code = preview.codeText()->toPlainText();
    EXPECT_EQ(preview.lineCountLabel()->text(), QStringLiteral("%1 lines").arg(code.count(u'\n') + 1));
    preview.copyButton()->click();
    EXPECT_EQ(services->clipboard.last(), code);
    EXPECT_EQ(m.toast(), QStringLiteral("Copied react/Star.tsx"));

    // Placeholders.
    m.setLoadedSVG(QStringLiteral("<svg"));
    rebuilt(preview);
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
    ASSERT_TRUE(waitUntil([&] { return !m.codegen().isBusy(); }, kLastResortMs));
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
    rebuilt(preview);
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
    ASSERT_TRUE(waitUntil([&] { return !m.codegen().isBusy(); }, kLastResortMs));
    EXPECT_TRUE(m.toast().value_or(QString()).startsWith(QStringLiteral("Copy failed: parse failed for star")));
    EXPECT_TRUE(services->clipboard.isEmpty());

    // A document that draws clears the line.
    showDocument(kDoc);
    rebuilt(preview);
    EXPECT_TRUE(preview.errorLine()->isHidden());
}

// What the files leave out of the icon is named under the preview, before Generate, and
// goes when the drawing loses nothing.
TEST_F(CodeModeTest, ThePreviewNamesWhatTheFilesLeaveOut)
{
    withDocument(QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'>"
                                "<filter id='b'><feGaussianBlur stdDeviation='2'/></filter>"
                                "<rect width='10' height='10' fill='#ff0000' filter='url(#b)'/></svg>"));
    CodeModeControls controls(*state);
    controls.presetPicker()->activated(3); // Android: Compose, vector drawables, DTCG tokens
    CodePreview preview(*state, CodePreview::View::files);
    rebuilt(preview);
    EXPECT_TRUE(preview.errorLine()->isHidden()) << preview.errorLine()->text().toStdString();
    EXPECT_FALSE(preview.warningLine()->isHidden());
    EXPECT_TRUE(preview.warningLine()->text().contains(QStringLiteral("Jetpack Compose")))
        << preview.warningLine()->text().toStdString();

    showDocument(kDoc);
    rebuilt(preview);
    EXPECT_TRUE(preview.warningLine()->isHidden()) << preview.warningLine()->text().toStdString();
}

namespace {

// The files view of an export window's code mode (the one shown), and its rows and badges.
CodePreview* filesView(ExportWindow& window)
{
    for (CodePreview* preview : window.findChildren<CodePreview*>())
        if (preview->isVisible())
            return preview;
    return nullptr;
}

QStringList badgeTexts(const CodePreview& preview)
{
    QStringList counts;
    for (QLabel* badge : preview.badges())
        counts << badge->text();
    return counts;
}

QStringList rowTexts(const CodePreview& preview)
{
    QStringList rows;
    for (int i = 0; i < preview.fileList()->count(); ++i)
        rows << preview.fileList()->item(i)->text();
    return rows;
}

} // namespace

// The file list shows what Generate does: for a batch every icon's files, for theme variants
// each theme's sub-folder, compared with what the destination holds; a generated file the
// run no longer makes is left there by the run, so it is not announced as removed.
TEST_F(CodeModeTest, ThePreviewOfABatchOrOfThemeVariantsIsWhatGenerateWrites)
{
    PanelModel& m = makePanelModel();
    m.codegen().setServices(services);
    const QString red = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'>"
                                       "<rect width='10' height='10' fill='#ff0000'/></svg>");
    const QString blue = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'>"
                                        "<circle r='5' fill='#0000ff'/></svg>");
    writeFile(QStringLiteral("set/alpha.svg"), red);
    writeFile(QStringLiteral("set/beta.svg"), blue);
    writeFile(QStringLiteral("set/gamma.svg"), red);
    m.ingestBatchFolder(QUrl::fromLocalFile(qpath(dir.path() / "set")));
    settle();
    ASSERT_TRUE(m.batchMode());
    const QUrl out = QUrl::fromLocalFile(qpath(dir.path() / "out"));
    QDir().mkpath(out.toLocalFile() + "/svg");
    {
        std::ofstream stale((dir.path() / "out" / "svg" / "old.svg").string());
        stale << "<!-- @generated by Norv -->";
    }
    m.codegen().setDestination(out);

    ExportWindow window(m);
    installCodeMode(window, m);
    window.state().mode = ExportMode::code;
    window.refresh();
    window.show();
    drainEvents();
    CodePreview* preview = filesView(window);
    ASSERT_TRUE(preview);
    const QStringList batchFiles{"README.md",     "react/Alpha.tsx", "react/Beta.tsx", "react/Gamma.tsx",
                                 "react/index.ts", "svg/alpha.svg",   "svg/beta.svg",   "svg/gamma.svg"};
    EXPECT_TRUE(waitUntil([&] { return badgeTexts(*preview) == QStringList{"8", "0", "0", "0"}; }, kLastResortMs))
        << badgeTexts(*preview).join(u' ').toStdString();
    EXPECT_EQ(rowTexts(*preview), batchFiles);

    window.primaryButton()->click(); // Generate (3 files)…
    ASSERT_TRUE(waitUntil([&] { return !m.codegen().isBusy(); }, kLastResortMs));
    EXPECT_TRUE(m.toast().value_or(QString()).startsWith(QStringLiteral("Generated 8 files"))) << m.toast()->toStdString();
    window.show();
    EXPECT_TRUE(waitUntil([&] { return badgeTexts(*preview) == QStringList{"0", "0", "0", "8"}; }, kLastResortMs))
        << "after the run every file it wrote is unchanged, and the stale file is not removed: "
        << badgeTexts(*preview).join(u' ').toStdString();
    EXPECT_EQ(rowTexts(*preview), batchFiles);

    // One document with two theme variants: a set in each theme's folder.
    m.closeBatch();
    showDocument(red);
    m.setSourceURL(QUrl::fromLocalFile(QStringLiteral("/icons/star.svg")));
    const QList<QCheckBox*> themes = window.codeThemeVariants()->checkboxes();
    ASSERT_GE(themes.size(), 2);
    themes[0]->click();
    themes[1]->click();
    const std::vector<AppTheme> chosen = window.selectedThemes();
    ASSERT_EQ(chosen.size(), 2u);
    QStringList themedFiles;
    for (const AppTheme& theme : chosen)
        for (const char* file : {"/README.md", "/react/Star.tsx", "/react/index.ts", "/svg/star.svg"})
            themedFiles << AppModel::themeFolderName(theme.name) + QString::fromLatin1(file);
    themedFiles.sort();
    EXPECT_TRUE(waitUntil([&] { return badgeTexts(*preview) == QStringList{"8", "0", "0", "0"}; }, kLastResortMs))
        << badgeTexts(*preview).join(u' ').toStdString();
    EXPECT_EQ(rowTexts(*preview), themedFiles);
    window.primaryButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !m.codegen().isBusy(); }, kLastResortMs));
    window.show();
    EXPECT_TRUE(waitUntil([&] { return badgeTexts(*preview) == QStringList{"0", "0", "0", "8"}; }, kLastResortMs))
        << badgeTexts(*preview).join(u' ').toStdString();
}

// The preview is made off the GUI thread: asking for it returns at once, and the window
// keeps turning while a drawing of 90,000 shapes is walked and written out as code.
TEST_F(CodeModeTest, APreviewIsMadeWhileTheWindowKeepsTurning)
{
    std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'><defs>"
                      "<path id='l0' d='M0 0L1 1L2 0Z' fill='#ff0000'/>";
    for (int level = 1; level <= 4; ++level) {
        svg += "<g id='l" + std::to_string(level) + "'>";
        for (int k = 0; k < (level == 4 ? 90 : 10); ++k)
            svg += "<use href='#l" + std::to_string(level - 1) + "'/>";
        svg += "</g>";
    }
    svg += "</defs><use href='#l4'/></svg>";
    withDocument(QString::fromStdString(svg));
    CodeModeControls controls(*state);
    CodePreview preview(*state, CodePreview::View::files);
    preview.resize(400, 300);
    preview.show();
    ASSERT_TRUE(waitUntil([&] { return preview.fileList()->count() > 0; }, kLastResortMs));

    int beats = 0;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { ++beats; });
    heartbeat.start(0);
    controls.presetPicker()->activated(3); // Android: Compose and vector drawables walk every shape
    preview.rebuild();
    EXPECT_FALSE(rowTexts(preview).contains(QStringLiteral("compose/Star.kt"))) << "the walk ran on the GUI thread";
    const int beatsAtRequest = beats;
    ASSERT_TRUE(waitUntil([&] { return rowTexts(preview).contains(QStringLiteral("compose/Star.kt")); }, kLastResortMs));
    EXPECT_GT(beats, beatsAtRequest) << "the window did not turn while the preview was made";
    EXPECT_TRUE(preview.errorLine()->isHidden()) << preview.errorLine()->text().toStdString();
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
    ASSERT_TRUE(waitUntil([&] { return !m.codegen().isBusy(); }, kLastResortMs));
    EXPECT_TRUE(m.toast().value_or(QString()).startsWith(QStringLiteral("Generated "))) << m.toast()->toStdString();
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "vue-out" / "vue"));
}
