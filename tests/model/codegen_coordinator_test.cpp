// Code generation from the application: runs over the document, a batch and theme
// variants into real folders, the hand-written file guard, token names by hand and from a
// tokens file, the bundle zip and the snippet copy, with fakes for the desktop's panels,
// clipboard and file manager.
#include "codegen/codegen_engine.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <set>

#include "document/svg_parser.h"
#include "feature_fixture.h"
#include "codegen_fakes.h"
#include "test_data.h"

namespace fs = std::filesystem;

namespace norv {
namespace {

using namespace test;

constexpr auto kTwoColours = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'>"
                             "<rect width='10' height='10' fill='#ff0000'/><circle cx='5' cy='5' r='4' fill='#0000ff'/></svg>";

std::map<std::string, std::string> filesUnder(const fs::path& root)
{
    std::map<std::string, std::string> files;
    if (!fs::exists(root))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), root).generic_string()] = test::readFile(entry.path());
    return files;
}

// The first path component of each file (paths as filesUnder gives them).
std::set<std::string> topFolders(const std::map<std::string, std::string>& files)
{
    std::set<std::string> folders;
    for (const auto& [path, text] : files)
        folders.insert(path.substr(0, path.find('/')));
    return folders;
}

class CodegenCoordinatorTest : public test::FeatureFixture {
protected:
    std::shared_ptr<FakeCodegenServices> services = std::make_shared<FakeCodegenServices>();

    CodegenCoordinator& coordinator() { return model->codegen(); }

    TestModel& ready()
    {
        TestModel& m = makeFeatureModel();
        m.codegen().setServices(services);
        return m;
    }

    TestModel& readyWith(const QString& svg, const QString& name = QStringLiteral("star"))
    {
        TestModel& m = loadedWith(svg);
        m.codegen().setServices(services);
        m.setSourceURL(QUrl::fromLocalFile(qpath(dir.path()) + u'/' + name + QStringLiteral(".svg")));
        return m;
    }

    fs::path out(const std::string& name = "out") const { return dir.path() / name; }
    QUrl outURL(const std::string& name = "out") const { return QUrl::fromLocalFile(qpath(out(name))); }

    // Runs and waits for the outcome.
    void run(const CodegenPreset& preset, const std::vector<AppTheme>& themes = {})
    {
        QSignalSpy finished(&coordinator(), &CodegenCoordinator::workFinished);
        coordinator().runExport(preset, themes);
        if (coordinator().isBusy()) {
            ASSERT_TRUE(waitUntil([&] { return !coordinator().isBusy(); }));
        }
    }

    QString toast() const { return model->toast().value_or(QString()); }
};

TEST_F(CodegenCoordinatorTest, FolderIsAskedFirstEvenWithNothingOpenAndThenKept)
{
    ready();
    services->folderAnswer = std::nullopt;
    run(CodegenPreset::builtinWeb());
    EXPECT_EQ(services->asked, QStringList{"Choose folder for generated code|Generate"});
    EXPECT_FALSE(model->toast()) << "a cancelled panel says nothing";
    EXPECT_FALSE(coordinator().destination());

    services->folderAnswer = outURL();
    run(CodegenPreset::builtinWeb());
    EXPECT_EQ(toast(), QStringLiteral("Nothing to codegen \u2014 open an SVG or folder first"));
    EXPECT_EQ(coordinator().destination(), outURL());

    services->asked.clear();
    run(CodegenPreset::builtinWeb());
    EXPECT_TRUE(services->asked.isEmpty()) << "the destination is sticky";

    model->pickCodegenDestination();
    EXPECT_EQ(services->asked, QStringList{"Choose folder for generated code|Select"});
    model->clearCodegenDestination();
    EXPECT_FALSE(coordinator().destination());
}

TEST_F(CodegenCoordinatorTest, SharedIconIntoARealFolderAndASecondRunChangesNothing)
{
    const fs::path icon = test::sharedDir() / "data" / "icons" / "flag-icons" / "bg.svg";
    if (!fs::exists(icon))
        GTEST_SKIP() << "no shared icons at " << icon;
    TestModel& m = makeFeatureModel();
    m.codegen().setServices(services);
    m.load(QUrl::fromLocalFile(qpath(icon)));
    ASSERT_TRUE(waitUntil([&] { return m.loadedSVG().has_value(); }));
    settle();
    services->folderAnswer = outURL("Icons");

    model->runCodegenExport(CodegenPreset::builtinWeb(), {});
    ASSERT_TRUE(waitUntil([&] { return !coordinator().isBusy(); }));
    const auto first = filesUnder(out("Icons"));
    EXPECT_EQ(toast(), QStringLiteral("Generated %1 files \u2192 Icons").arg(first.size()));
    EXPECT_EQ(coordinator().lastUsedPreset(), CodegenPreset::builtinWeb());
    std::string listing;
    for (const auto& [path, text] : first)
        listing += path + " ";
    ASSERT_TRUE(first.count("svg/bg.svg")) << "the icon's CSS-variable SVG; written: " << listing;
    ASSERT_TRUE(first.count("README.md"));
    int components = 0;
    for (const auto& [path, text] : first) {
        EXPECT_NE(text.find("@generated by Norv"), std::string::npos) << path;
        components += path.starts_with("react/") && path.ends_with(".tsx");
    }
    EXPECT_EQ(components, 1);
    // The colours of the flag are in the generated SVG as the document has them.
    EXPECT_NE(first.at("svg/bg.svg").find("#d62612"), std::string::npos);

    // What the run wrote is exactly what the generator makes now: every file unchanged.
    const auto outputs = CodegenEngine().preview(
        {CodegenJob{"bg", std::make_shared<SVGDocument>(
                                       SVGParser().parse(m.processedSVGForCodegen(*m.loadedSVG()).toStdString()))}},
        CodegenPreset::builtinWeb().targets, CodegenPreset::builtinWeb().options({}), CodegenPreset::builtinWeb(), true).outputs;
    const auto diff = CodegenEngine::diff(out("Icons"), outputs);
    EXPECT_TRUE(diff.added.empty());
    EXPECT_TRUE(diff.changed.empty());
    EXPECT_TRUE(diff.removed.empty());
    EXPECT_EQ(diff.unchanged.size(), first.size());

    // The second run leaves every file as it was (same bytes, same time) and says so.
    const auto aged = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& [path, text] : first)
        fs::last_write_time(out("Icons") / path, aged);
    run(CodegenPreset::builtinWeb());
    EXPECT_EQ(filesUnder(out("Icons")), first);
    for (const auto& [path, text] : first)
        EXPECT_EQ(fs::last_write_time(out("Icons") / path), aged) << path << " was rewritten";
    EXPECT_EQ(toast(), QStringLiteral("Generated 0 files \u2192 Icons \u00b7 %1 unchanged").arg(first.size()));
}

TEST_F(CodegenCoordinatorTest, BatchSkipsWhatDoesNotParseAndIgnoresThemes)
{
    TestModel& m = ready();
    std::vector<BatchFile> files;
    for (const char* name : {"a", "b", "broken", "c", "d"}) {
        BatchFile file;
        file.url = QUrl::fromLocalFile(QStringLiteral("/icons/%1.svg").arg(name));
        file.id = file.url.toLocalFile();
        file.sourceSVG = QString::fromUtf8(name == std::string("broken") ? "<svg><g></svg>" : kTwoColours);
        files.push_back(file);
    }
    m.setBatchSession(files);
    m.setBatchMode(true);
    services->folderAnswer = outURL();
    run(CodegenPreset::builtinWeb(), {AppTheme{QUuid::createUuid(), "Dark", {"#000000"}}});

    const auto written = filesUnder(out());
    EXPECT_EQ(toast(), QStringLiteral("Generated %1 files \u2192 out \u00b7 1 skipped").arg(written.size()));
    for (const char* name : {"a", "b", "c", "d"})
        EXPECT_TRUE(written.count("svg/" + std::string(name) + ".svg")) << name;
    EXPECT_FALSE(written.count("svg/broken.svg"));
    EXPECT_FALSE(fs::exists(out() / "dark")) << "a batch ignores theme variants";
}

TEST_F(CodegenCoordinatorTest, ThemeVariantsGoIntoTheirOwnFolders)
{
    readyWith(QString::fromUtf8(kTwoColours));
    services->folderAnswer = outURL();
    const std::vector<AppTheme> themes{{QUuid::createUuid(), "Brand Light", {"#ffeeee", "#eeeeff"}},
                                       {QUuid::createUuid(), "Brand Dark", {"#220000", "#000022"}},
                                       {QUuid::createUuid(), "Print/Mono", {"#000000"}}};
    run(CodegenPreset::builtinWeb(), themes);
    const auto written = filesUnder(out());
    EXPECT_EQ(toast(), QStringLiteral("Generated %1 files \u2192 out \u00b7 3 themes").arg(written.size()));
    const std::set<std::string> folders = topFolders(written);
    EXPECT_EQ(folders, (std::set<std::string>{"brand-dark", "brand-light", "print-mono"})) << "nothing in the root";
    EXPECT_NE(written.at("brand-dark/svg/star.svg").find("#220000"), std::string::npos);
    EXPECT_NE(written.at("brand-light/svg/star.svg").find("#eeeeff"), std::string::npos);
    EXPECT_TRUE(written.count("print-mono/README.md"));

    // A hand-written file in the last variant's folder refuses the whole run: the variants
    // before it are not written either.
    fs::remove_all(out());
    fs::create_directories(out() / "print-mono");
    std::ofstream(out() / "print-mono" / "README.md") << "mine";
    run(CodegenPreset::builtinWeb(), themes);
    EXPECT_TRUE(toast().startsWith(QStringLiteral("Codegen refused: 1 hand-written file(s)"))) << toast().toStdString();
    EXPECT_EQ(filesUnder(out()), (std::map<std::string, std::string>{{"print-mono/README.md", "mine"}}));
    EXPECT_FALSE(fs::exists(out() / "brand-light"));
    fs::remove(out() / "print-mono" / "README.md");
    run(CodegenPreset::builtinWeb(), themes);

    // One variant: no themes part; its files are the same as the first run's, so none is
    // written again.
    run(CodegenPreset::builtinWeb(), {themes[0]});
    EXPECT_EQ(toast(), QStringLiteral("Generated 0 files \u2192 out \u00b7 %1 unchanged")
                           .arg(filesUnder(out() / "brand-light").size()));
}

// Theme names too long for a folder name (255 bytes) still make a run: each theme's folder
// is shortened, and two long names with the same start keep folders of their own.
TEST_F(CodegenCoordinatorTest, LongThemeNamesStillGetFoldersOfTheirOwn)
{
    readyWith(QString::fromUtf8(kTwoColours));
    services->folderAnswer = outURL();
    QString latin, cjk;
    for (int i = 0; i < 70; ++i)
        latin += QStringLiteral("Icon");
    for (int i = 0; i < 90; ++i)
        cjk += QString::fromUtf8("\xE6\xBC\xA2"); // 3 bytes each
    const std::vector<AppTheme> themes{{QUuid::createUuid(), latin + QStringLiteral(" Light"), {"#ffeeee", "#eeeeff"}},
                                       {QUuid::createUuid(), latin + QStringLiteral(" Dark"), {"#220000", "#000022"}},
                                       {QUuid::createUuid(), cjk, {"#000000"}}};
    run(CodegenPreset::builtinWeb(), themes);
    const auto written = filesUnder(out());
    EXPECT_EQ(toast(), QStringLiteral("Generated %1 files \u2192 out \u00b7 3 themes").arg(written.size()));
    const std::set<std::string> folders = topFolders(written);
    ASSERT_EQ(folders.size(), 3u);
    for (const AppTheme& theme : themes) {
        const std::string folder = AppModel::themeFolderName(theme.name).toStdString();
        EXPECT_TRUE(folders.count(folder)) << folder;
        EXPECT_TRUE(written.count(folder + "/svg/star.svg")) << folder;
    }
}

TEST_F(CodegenCoordinatorTest, HandWrittenFilesRefuseTheRun)
{
    readyWith(QString::fromUtf8(kTwoColours));
    services->folderAnswer = outURL();
    struct Case {
        std::vector<std::string> handWritten;
        QString toast;
    } cases[] = {
        {{"README.md"},
         "Codegen refused: 1 hand-written file(s) at destination (README.md). Remove them or pick another folder."},
        {{"svg/star.svg", "react/Star.tsx", "react/index.ts", "README.md"},
         "Codegen refused: 4 hand-written file(s) at destination (svg/star.svg, react/Star.tsx, react/index.ts). "
         "Remove them or pick another folder."},
    };
    for (const auto& c : cases) {
        fs::remove_all(out());
        for (const auto& path : c.handWritten) {
            fs::create_directories((out() / path).parent_path());
            std::ofstream(out() / path) << "mine";
        }
        const auto before = filesUnder(out());
        coordinator().setLastUsedPreset(std::nullopt);
        run(CodegenPreset::builtinWeb());
        EXPECT_EQ(toast(), c.toast);
        EXPECT_EQ(filesUnder(out()), before) << "nothing is written";
        EXPECT_FALSE(coordinator().lastUsedPreset());
    }
}

TEST_F(CodegenCoordinatorTest, NothingParsesAndTheNewestRunReports)
{
    TestModel& m = ready();
    m.setLoadedSVG(QStringLiteral("<svg><unclosed></svg>"));
    services->folderAnswer = outURL();
    run(CodegenPreset::builtinWeb());
    EXPECT_EQ(toast(), QStringLiteral("Codegen failed: no files parsed (1 skipped)"));
    EXPECT_FALSE(fs::exists(out()));

    // Two runs in a row: only the later one reports and becomes the last used preset.
    m.setLoadedSVG(QString::fromUtf8(kTwoColours));
    coordinator().runExport(CodegenPreset::builtinAndroid(), {});
    coordinator().runExport(CodegenPreset::builtinWeb(), {});
    QStringList toasts;
    QObject::connect(&m, &AppModel::toastChanged, [&] { toasts << toast(); });
    ASSERT_TRUE(waitUntil([&] { return !coordinator().isBusy(); }));
    ASSERT_EQ(toasts.size(), 1) << toasts.join(u'\n').toStdString();
    EXPECT_TRUE(toasts[0].startsWith(QStringLiteral("Generated "))) << toasts[0].toStdString();
    EXPECT_EQ(coordinator().lastUsedPreset(), CodegenPreset::builtinWeb());
    EXPECT_TRUE(fs::exists(out() / "svg" / "icon.svg")) << "no file name: the icon is called icon";
}

TEST_F(CodegenCoordinatorTest, DropsOfDrawingTargetsAreReported)
{
    readyWith(QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'>"
                             "<clipPath id='c'><rect width='12' height='24'/></clipPath>"
                             "<rect clip-path='url(#c)' width='24' height='24' fill='#ff0000'/>"
                             "<circle cx='12' cy='12' r='6' fill='#00ff00'/></svg>"));
    services->folderAnswer = outURL();
    run(CodegenPreset::builtinAndroid());
    const int count = int(filesUnder(out()).size());
    EXPECT_EQ(toast(), QStringLiteral("Generated %1 files \u2192 out \u00b7 removed: clip path \u00d71 (not supported by "
                                      "Jetpack Compose, Android Vector Drawable; in star)")
                           .arg(count));
    // The web targets keep the clip path: nothing to report.
    run(CodegenPreset::builtinWeb());
    EXPECT_FALSE(toast().contains(QStringLiteral("removed"))) << toast().toStdString();
}

TEST_F(CodegenCoordinatorTest, WhatATargetDrawsOtherwiseIsNamedWithTheIcon)
{
    // An elliptical gradient: the vector drawable draws it circular, Compose draws it.
    readyWith(QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'>"
                             "<radialGradient id='e' gradientTransform='translate(.5 .5) scale(.5 .2)' cx='0' cy='0' r='1'>"
                             "<stop stop-color='#ff0000'/><stop offset='1' stop-color='#0000ff'/></radialGradient>"
                             "<rect width='24' height='24' fill='url(#e)'/></svg>"),
              QStringLiteral("sunrise"));
    services->folderAnswer = outURL();
    run(CodegenPreset::builtinAndroid());
    const int count = int(filesUnder(out()).size());
    EXPECT_EQ(toast(), QStringLiteral("Generated %1 files \u2192 out \u00b7 elliptical or skewed gradients are drawn "
                                      "circular or unskewed (Android Vector Drawable; in sunrise)")
                           .arg(count));
    run(CodegenPreset::builtinMobile());
    EXPECT_FALSE(toast().contains(QStringLiteral("sunrise"))) << toast().toStdString();
}

TEST_F(CodegenCoordinatorTest, TokenNamesByHand)
{
    TestModel& m = readyWith(QString::fromUtf8(kTwoColours));
    const auto nameOf = [&](const char* id) {
        for (const PaletteEntry& e : m.entries())
            if (e.id == id)
                return e.tokenName;
        return std::optional<QString>();
    };
    struct Case {
        std::optional<QString> typed;
        std::optional<QString> stored;
    } cases[] = {
        {QStringLiteral("  Brand Primary \n"), QStringLiteral("brandprimary")},
        {QStringLiteral("brand.primary-2"), QStringLiteral("brandprimary-2")},
        {QStringLiteral("Gr\u00fcn\u0301"), QStringLiteral("gr\u00fcn\u0301")},
        {QStringLiteral("!!!"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        m.setTokenName(QStringLiteral("#ff0000"), QStringLiteral("before"));
        m.setTokenName(QStringLiteral("#ff0000"), c.typed);
        EXPECT_EQ(nameOf("#ff0000"), c.stored) << c.typed.value_or("(none)").toStdString();
        EXPECT_EQ(coordinator().persistedTokens.value(QStringLiteral("#ff0000")), c.stored.value_or(QString()));
    }

    // Names that would change how text reads are refused: nothing changes.
    m.setTokenName(QStringLiteral("#ff0000"), QStringLiteral("ink"));
    for (const QString& bad : {QStringLiteral("ink\u202eder"), QStringLiteral("a\u0007b"), QStringLiteral("x\u2067y")}) {
        m.setToast(std::nullopt);
        m.setTokenName(QStringLiteral("#ff0000"), bad);
        EXPECT_EQ(nameOf("#ff0000"), QStringLiteral("ink"));
        EXPECT_EQ(toast(), QStringLiteral("Token name refused: control and text-direction characters are not allowed"));
    }
    EXPECT_EQ(m.currentCodegenTokenMap(), (std::map<QString, QString>{{"#ff0000", "ink"}}));

    // An unknown row changes and saves nothing.
    const auto tokens = coordinator().persistedTokens;
    m.setTokenName(QStringLiteral("#123456"), QStringLiteral("x"));
    EXPECT_EQ(coordinator().persistedTokens, tokens);
}

TEST_F(CodegenCoordinatorTest, TokenImportMatchesByColour)
{
    TestModel& m = readyWith(QStringLiteral(
        "<svg xmlns='http://www.w3.org/2000/svg'><rect fill='#FF0000'/><rect fill='#fe0000'/>"
        "<rect fill='#ee0000'/><rect fill='#0000ff'/></svg>"));
    const auto tokenFile = [&](const QByteArray& json) {
        services->fileAnswer = writeFile(QStringLiteral("tokens.json"), json);
    };
    tokenFile(R"({"color":{"red":{"500":{"$value":"#ff0000","$type":"color"}},
                           "blue":{"500":{"$value":"#0000ff","$type":"color"}}}})");
    m.importDTCGTokens();
    EXPECT_EQ(services->asked.last(), QStringLiteral("Choose DTCG tokens.json"));
    EXPECT_EQ(toast(), QStringLiteral("Imported 2 tokens \u00b7 3 matched in current document"));
    const auto map = m.currentCodegenTokenMap();
    EXPECT_EQ(map, (std::map<QString, QString>{
                       {"#ff0000", "red-500"}, {"#fe0000", "red-500"}, {"#0000ff", "blue-500"}}))
        << "#fe0000 lies within 2.5 of the token, #ee0000 does not";
    EXPECT_EQ(coordinator().persistedTokens.value(QStringLiteral("#0000ff")), QStringLiteral("blue-500"));

    // Two tokens give two distinct names in generated code.
    services->folderAnswer = outURL();
    run(CodegenPreset::builtinWeb());
    const auto written = filesUnder(out());
    const std::string& svg = written.at("svg/star.svg");
    EXPECT_NE(svg.find("red-500"), std::string::npos) << svg;
    EXPECT_NE(svg.find("blue-500"), std::string::npos) << svg;

    for (const auto& [json, message] : std::vector<std::pair<QByteArray, QString>>{
             {"not json", "Token import failed: tokens.json: not valid JSON"},
             {"[1]", "Token import failed: tokens.json: not valid JSON"}}) {
        tokenFile(json);
        m.importDTCGTokens();
        EXPECT_EQ(toast(), message);
    }
    services->fileAnswer = QUrl::fromLocalFile(qpath(dir.path() / "missing.json"));
    m.importDTCGTokens();
    EXPECT_TRUE(toast().startsWith(QStringLiteral("Token import failed: "))) << toast().toStdString();
    EXPECT_EQ(m.currentCodegenTokenMap(), map) << "a failed import changes nothing";

    m.setToast(std::nullopt);
    services->fileAnswer = std::nullopt;
    m.importDTCGTokens();
    EXPECT_FALSE(m.toast()) << "a cancelled panel says nothing";
}

TEST_F(CodegenCoordinatorTest, ZipIsWrittenBesideTheFolderAndRevealed)
{
    readyWith(QString::fromUtf8(kTwoColours));
    coordinator().zipBundleAndReveal();
    EXPECT_EQ(toast(), QStringLiteral("Pick a codegen destination first (Code mode \u2192 Pick destination\u2026)"));

    services->folderAnswer = outURL("Icons");
    run(CodegenPreset::builtinWeb());
    for (int round = 0; round < 2; ++round) {
        coordinator().zipBundleAndReveal();
        ASSERT_TRUE(waitUntil([&] { return !coordinator().isBusy(); }));
        EXPECT_EQ(toast(), QStringLiteral("Zipped \u2192 Icons.zip"));
        EXPECT_TRUE(fs::is_regular_file(out("Icons.zip")));
        EXPECT_FALSE(fs::exists(out("Icons") / "Icons.zip")) << "never inside the folder it packs";
        EXPECT_EQ(services->revealed.last(), qpath(out("Icons.zip")));
    }
    // The archive holds the generated files under the folder's name.
    QFile zip(qpath(out("Icons.zip")));
    ASSERT_TRUE(zip.open(QIODevice::ReadOnly));
    const QByteArray bytes = zip.readAll();
    EXPECT_TRUE(bytes.contains("Icons/svg/star.svg"));
    EXPECT_TRUE(bytes.contains("Icons/README.md"));

    // A destination that no longer exists fails with the writer's reason.
    coordinator().setDestination(outURL("gone"));
    coordinator().zipBundleAndReveal();
    ASSERT_TRUE(waitUntil([&] { return !coordinator().isBusy(); }));
    EXPECT_TRUE(toast().startsWith(QStringLiteral("Zip failed: "))) << toast().toStdString();
    EXPECT_FALSE(fs::exists(out("gone.zip")));
}

TEST_F(CodegenCoordinatorTest, SnippetCopiesTheIconsOwnFile)
{
    ready();
    coordinator().copySnippetToClipboard(CodegenTargetKind::reactTSX);
    EXPECT_EQ(toast(), QStringLiteral("Open an SVG first"));
    EXPECT_TRUE(services->clipboard.isEmpty());

    readyWith(QString::fromUtf8(kTwoColours));
    struct Case {
        CodegenTargetKind kind;
        QString toast;
        std::string contains;
    } cases[] = {
        {CodegenTargetKind::reactTSX, "Copied React (TSX) snippet \u00b7 react/Star.tsx", "export"},
        {CodegenTargetKind::compose, "Copied Jetpack Compose snippet \u00b7 compose/Star.kt", "ImageVector"},
        {CodegenTargetKind::cssVarSVG, "Copied CSS-var SVG snippet \u00b7 svg/star.svg", "<svg"},
    };
    for (const auto& c : cases) {
        model->codegen().copySnippetToClipboard(c.kind);
        ASSERT_TRUE(waitUntil([&] { return !coordinator().isBusy(); }));
        EXPECT_EQ(toast(), c.toast);
        ASSERT_FALSE(services->clipboard.isEmpty());
        EXPECT_TRUE(services->clipboard.last().toStdString().find(c.contains) != std::string::npos) << c.contains;
    }

    model->setLoadedSVG(QStringLiteral("<svg"));
    model->codegen().copySnippetToClipboard(CodegenTargetKind::reactTSX);
    ASSERT_TRUE(waitUntil([&] { return !coordinator().isBusy(); }));
    EXPECT_EQ(toast(), QStringLiteral("Copy failed: source SVG didn't parse"));
}

// A drawing the shape walker refuses stays open; "Copy as" and a run report it in one line
// with one prefix instead of letting the error end the application.
TEST_F(CodegenCoordinatorTest, ADrawingPastTheWalkLimitsIsReportedWhereTheUserActed)
{
    readyWith(QString::fromStdString(test::nestedUseSVG()));
    const QString reason = QStringLiteral("parse failed for star: the drawing is too complex: ");
    for (auto kind : {CodegenTargetKind::compose, CodegenTargetKind::swiftUIPath, CodegenTargetKind::vueSFC}) {
        coordinator().copySnippetToClipboard(kind);
        ASSERT_TRUE(waitUntil([&] { return !coordinator().isBusy(); }));
        EXPECT_TRUE(toast().startsWith(QStringLiteral("Copy failed: ") + reason)) << toast().toStdString();
    }
    EXPECT_TRUE(services->clipboard.isEmpty());
    // React keeps use elements as written: it copies.
    coordinator().copySnippetToClipboard(CodegenTargetKind::reactTSX);
    ASSERT_TRUE(waitUntil([&] { return !coordinator().isBusy(); }));
    EXPECT_EQ(toast(), QStringLiteral("Copied React (TSX) snippet \u00b7 react/Star.tsx"));

    services->folderAnswer = outURL();
    run(CodegenPreset::builtinAndroid());
    EXPECT_TRUE(toast().startsWith(QStringLiteral("Codegen failed: ") + reason)) << toast().toStdString();
    EXPECT_FALSE(toast().contains(QStringLiteral("codegen: ")));
}

} // namespace
} // namespace norv
