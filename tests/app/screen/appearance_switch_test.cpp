// Switching Light/Dark while the window is up, judged from the X server's framebuffer (read
// with ImageMagick's `import`, never from the widgets' own painting): the canvas page's
// checkerboard takes the new appearance and the symbols drawn in palette colours (the
// toolbar's File label, the palette rows' arrows and tag icons, the inspector's action
// chips) stay visible on the new background, and the open raw editor's page and source colours
// are the new appearance's. A cold start in each appearance already
// draws correctly; the faults only show after a switch.
//
// Runs under its own X server (see tests/app/CMakeLists.txt); one application per process.
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/appearance.h"
#include "model/app_model.h"
#include "screen_test_support.h"
#include "ui/canvas/canvas_area.h"
#include "ui/main/content_view.h"
#include "ui/main/main_window.h"
#include "ui/source_editor/source_editor.h"
#include "ui/source_editor/svg_syntax_highlighter.h"

using namespace norv;
using namespace norv::test;

namespace {

// Small and centred, so most of the canvas shows the checkerboard.
const char* kIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">)"
                    R"(<circle cx="24" cy="24" r="20" fill="#12ab34"/><rect x="14" y="14" width="20" height="20" fill="#d62a8f"/>)"
                    R"(</svg>)";

// The most common lightness in a region: its background.
int backgroundLightness(const QImage& image, const QRect& rect)
{
    const QRect inside = rect.intersected(image.rect());
    int histogram[256] = {};
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++histogram[QColor(image.pixel(x, y)).lightness()];
    int background = 0;
    for (int i = 1; i < 256; ++i)
        background = histogram[i] > histogram[background] ? i : background;
    return background;
}

// Pixels standing out from a region's background: brighter than it on a dark window,
// darker on a light one, by a margin a reader sees.
int inkIn(const QImage& image, const QRect& rect, bool dark)
{
    const int background = backgroundLightness(image, rect);
    return countPixels(image, rect, [&](QColor c) {
        return dark ? c.lightness() >= background + 40 : c.lightness() <= background - 40;
    });
}

struct Look {
    int darkChecker = 0;
    int lightChecker = 0;
    int fileLabel = 0;
    int rowArrows = 0;
    int tagIcons = 0;
    int chipIcons = 0;
    int rawPage = -1;  // the raw editor's page lightness (-1: not shown)
    int rawValueInk = 0;      // pixels of the appearance's attribute value colour in the raw editor
    int rawOtherValueInk = 0; // pixels of the other appearance's value colour there
};

// What the screen shows now, with `dark` the appearance it should be in.
Look lookAt(NorvApp& app, bool dark, const QString& keep)
{
    const QImage screen = captureScreen();
    if (!keep.isEmpty())
        screen.save(keep);
    Look look;
    ContentView* content = app.mainWindow().content();
    // The canvas between the side panels: the page's checkerboard around the small icon.
    const QRect canvas = onScreen(content->canvasArea());
    const QRect tree = onScreen(content->leadingPanel());
    const QRect inspector = onScreen(content->inspector());
    const QRect open(tree.right() + 20, canvas.top() + 80, inspector.left() - tree.right() - 40, canvas.height() - 200);
    look.darkChecker = countPixels(screen, open, [](QColor c) {
        return near(c, QColor(0x1e, 0x1e, 0x23)) || near(c, QColor(0x29, 0x29, 0x2f));
    });
    look.lightChecker = countPixels(screen, open, [](QColor c) {
        return near(c, QColor(0xf0, 0xf0, 0xf2)) || near(c, QColor(0xe2, 0xe2, 0xe7));
    });
    QWidget& window = app.mainWindow();
    // The word "File", after its folder symbol.
    if (auto* file = window.findChild<QToolButton*>(QStringLiteral("FileMenu"))) {
        const QRect r = onScreen(file);
        look.fileLabel = inkIn(screen, QRect(r.left() + 24, r.top(), r.width() - 24, r.height()), dark);
    }
    for (QLabel* arrow : window.findChildren<QLabel*>(QStringLiteral("RowArrow")))
        look.rowArrows += arrow->isVisible() ? inkIn(screen, onScreen(arrow), dark) : 0;
    for (QLabel* tag : window.findChildren<QLabel*>(QStringLiteral("TokenTag")))
        look.tagIcons += tag->isVisible() ? inkIn(screen, onScreen(tag), dark) : 0;
    // A chip's symbol sits at its leading end, before the caption.
    for (QToolButton* chip : window.findChildren<QToolButton*>(QStringLiteral("BulkChip"))) {
        const QRect r = onScreen(chip);
        look.chipIcons += chip->isVisible() ? inkIn(screen, QRect(r.left(), r.top(), 15, r.height()), dark) : 0;
    }
    // The raw editor: its page and its source colours, those of this appearance only.
    if (auto* editor = window.findChild<SourceEditor*>(); editor && editor->isVisible()) {
        const QRect r = onScreen(editor->viewport());
        look.rawPage = backgroundLightness(screen, r);
        // The values' orange: bright on the dark page, deep on the light one (a blend of one
        // with its page's colour never comes near the other).
        const auto value = [](ColorScheme scheme) { return HighlighterTheme::forPalette(norvPalette(scheme)).attrValue; };
        const QColor shown = value(dark ? ColorScheme::dark : ColorScheme::light);
        const QColor other = value(dark ? ColorScheme::light : ColorScheme::dark);
        look.rawValueInk = countPixels(screen, r, [&](QColor c) { return near(c, shown, 16); });
        look.rawOtherValueInk = countPixels(screen, r, [&](QColor c) { return near(c, other, 16); });
    }
    return look;
}

// Looks at the screen every 300 ms until the canvas checkerboard is wholly in the expected
// appearance, or the last-resort wait is over; then hands over the last look (kept as `keep`).
void lookOnceSettled(NorvApp& app, bool dark, const QString& keep, std::function<void(const Look&)> then)
{
    auto* poll = new QTimer(&app);
    poll->setInterval(300);
    auto waited = std::make_shared<QElapsedTimer>();
    waited->start();
    QObject::connect(poll, &QTimer::timeout, &app, [&app, poll, dark, keep, then = std::move(then), waited] {
        const Look look = lookAt(app, dark, QFileInfo(keep).absoluteFilePath());
        const bool settled = dark ? look.darkChecker >= 2000 && look.lightChecker <= 50
                                  : look.lightChecker >= 2000 && look.darkChecker <= 50;
        if (!settled && waited->elapsed() <= norv::test::kLastResortMs)
            return;
        poll->stop();
        poll->deleteLater();
        then(look);
    });
    poll->start();
}

} // namespace

TEST(AppearanceSwitch, CheckerboardAndTintedSymbolsFollowASwitchAtRunTime)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X server (run through ctest)";
    ScreenLaunch launch(QStringLiteral("light"));
    ASSERT_TRUE(launch.scratch.isValid());
    launch.options.files = {QUrl::fromLocalFile(launch.writeFile(QStringLiteral("icon.svg"), kIcon))};
    LaunchOptions& options = launch.options;
    std::unique_ptr<UserDefaults>& defaults = launch.defaults;
    bool loaded = false;
    Look toDark, backToLight;
    options.started = [&](NorvApp& app) {
        whenLoaded(app, 100, [&] {
            loaded = true;
            app.model().setEditorOpen(true);
            // Started light; switched to dark, then back, as the settings window does. Each
            // look is taken once the canvas shows the new appearance (or the last-resort wait
            // is over): how soon a loaded machine repaints is not what is checked.
            QTimer::singleShot(800, &app, [&] {
                defaults->set(PrefKey::appearance, QStringLiteral("dark"));
                app.refreshAppearance();
                lookOnceSettled(app, true, QStringLiteral("appearance-switch-dark.png"), [&](const Look& look) {
                    toDark = look;
                    defaults->set(PrefKey::appearance, QStringLiteral("light"));
                    app.refreshAppearance();
                    lookOnceSettled(app, false, QStringLiteral("appearance-switch-light.png"), [&](const Look& look) {
                        backToLight = look;
                        QApplication::exit(0);
                    });
                });
            });
        });
    };
    ASSERT_EQ(launch.run(), 0) << "the document never loaded";
    ASSERT_TRUE(loaded);

    SCOPED_TRACE("captures: appearance-switch-dark.png, appearance-switch-light.png in the test's folder");
    EXPECT_GE(toDark.darkChecker, 2000) << "the canvas checkerboard did not turn dark";
    EXPECT_LE(toDark.lightChecker, 50) << "the canvas checkerboard kept its light squares";
    EXPECT_GE(backToLight.lightChecker, 2000) << "the canvas checkerboard did not turn light again";
    EXPECT_LE(backToLight.darkChecker, 50) << "the canvas checkerboard kept its dark squares";
    for (const Look* look : {&toDark, &backToLight}) {
        const char* which = look == &toDark ? "after the switch to dark" : "after the switch back to light";
        EXPECT_GE(look->fileLabel, 15) << "the toolbar's File label is not visible " << which;
        EXPECT_GE(look->rowArrows, 2 * 2) << "the palette rows' arrows are not visible " << which;
        EXPECT_GE(look->tagIcons, 2 * 3) << "the palette rows' tag icons are not visible " << which;
        EXPECT_GE(look->chipIcons, 4 * 8) << "the inspector's action chip symbols are not visible " << which;
        // The raw editor's page takes the window's appearance, and its source its colours.
        ASSERT_GE(look->rawPage, 0) << "the raw editor is not shown " << which;
        EXPECT_EQ(look->rawPage < 128, look == &toDark) << "the raw editor's page (lightness " << look->rawPage << ") " << which;
        EXPECT_GE(look->rawValueInk, 30) << "the raw editor's values are not in this appearance's colour " << which;
        EXPECT_LE(look->rawOtherValueInk, look->rawValueInk / 4)
            << "the raw editor keeps the other appearance's value colour " << which;
    }
}
