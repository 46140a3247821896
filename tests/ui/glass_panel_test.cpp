// A floating glass panel's soft shadow: below the panel more than above it, gone beyond its
// blur, and following the panel's size when it changes (the shadow's picture is kept between
// repaints, so a stale one would stay where the old edge was); and what one control of the
// panel repainting costs: that control, not the whole panel again.
#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "ui/main/glass.h"

using namespace norv;

namespace {

// How much darker than the white background the pixel at (x, y) of the grab is (0-255).
int darkening(const QImage& image, int x, int y)
{
    return 255 - qGray(image.pixel(x, y));
}

struct ShadowCase {
    const char* name;
    GlassPanel::Shape shape;
};

class PanelShadowTest : public ::testing::TestWithParam<ShadowCase> {};

TEST_P(PanelShadowTest, FallsBelowThePanelAndFollowsItsSize)
{
    QWidget backdrop;
    QPalette palette = backdrop.palette();
    palette.setColor(QPalette::Window, Qt::white);
    backdrop.setPalette(palette);
    backdrop.setAutoFillBackground(true);
    backdrop.resize(320, 260);
    auto* panel = new GlassPanel(GetParam().shape, Material::regular, &backdrop);
    panel->setStrokeOpacity(0);
    // The toolbar's shadow: 14 wide at its edges (28 with the blur's reach), 6 down.
    panel->setShadow(0.35, 14, 6);
    panel->setGeometry(60, 60, 200, 80);
    backdrop.show();

    const int x = 160; // the middle of the panel
    QImage tall = backdrop.grab().toImage();
    const int bottom = 140;
    EXPECT_GT(darkening(tall, x, bottom + 6), 20) << "a shadow shows just below the panel";
    EXPECT_GT(darkening(tall, x, bottom + 6), darkening(tall, x, 60 - 6) + 10) << "it falls downward";
    EXPECT_LE(darkening(tall, x, bottom + 6 + 28 + 4), 1) << "and ends beyond its blur";
    EXPECT_LE(darkening(tall, 10, 100), 1) << "far to the side nothing";

    // Shorter: the shadow comes up with the edge, none is left where the old edge was.
    panel->setGeometry(60, 60, 200, 20);
    QImage shortened = backdrop.grab().toImage();
    EXPECT_GT(darkening(shortened, x, 80 + 6), 20);
    EXPECT_LE(darkening(shortened, x, bottom + 6), 1) << "the old edge's shadow is gone";

    // Taller than at first: it goes down with the edge.
    panel->setGeometry(60, 60, 200, 120);
    QImage grown = backdrop.grab().toImage();
    EXPECT_GT(darkening(grown, x, 180 + 6), 20);
    EXPECT_LE(darkening(shortened, x, 180 + 6), 1);

    // It goes and comes back with the panel, and follows it when it moves.
    panel->hide();
    EXPECT_LE(darkening(backdrop.grab().toImage(), x, 180 + 6), 1) << "a hidden panel casts no shadow";
    panel->show();
    panel->move(60, 20);
    const QImage moved = backdrop.grab().toImage();
    EXPECT_GT(darkening(moved, x, 140 + 6), 20);
    EXPECT_LE(darkening(moved, x, 180 + 6 + 20), 1);
}

// A control that counts its paints.
class CountingControl : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::darkGray);
    }
};

TEST(PanelShadow, OneControlRepaintingLeavesTheOthersAlone)
{
    // The busy sign's arc turns 25 times a second and a drawing coming onto the canvas
    // repaints what floats over it: a panel that rendered itself whole for its shadow at
    // each of those held the GUI thread for tens of milliseconds at a time.
    QWidget backdrop;
    backdrop.resize(400, 200);
    auto* panel = new GlassPanel(GlassPanel::Shape::roundedRect, Material::ultraThin, &backdrop);
    panel->setShadow(0.35, 14, 6);
    panel->setGeometry(20, 20, 360, 44);
    auto* turning = new CountingControl(panel);
    turning->setGeometry(10, 10, 24, 24);
    auto* still = new CountingControl(panel);
    still->setGeometry(300, 10, 24, 24);
    backdrop.show();
    backdrop.grab(); // everything painted once
    QApplication::processEvents();

    const int before = still->paints;
    const int turnedBefore = turning->paints;
    for (int step = 0; step < 5; ++step)
        turning->repaint();
    EXPECT_GE(turning->paints - turnedBefore, 5);
    EXPECT_EQ(still->paints, before) << "the other control was painted again for the panel's shadow";
}

// The same blur on every pixel, the plain way.
std::vector<float> blurEveryPixel(const std::vector<unsigned char>& coverage, int w, int h, int reach)
{
    std::vector<float> a(coverage.begin(), coverage.end()), b(a.size());
    for (float& v : a)
        v /= 255.0f;
    const auto pass = [&](const std::vector<float>& in, std::vector<float>& out, bool rows) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float sum = 0;
                for (int d = -reach; d <= reach; ++d) {
                    const int xx = rows ? x + d : x, yy = rows ? y : y + d;
                    if (xx >= 0 && xx < w && yy >= 0 && yy < h)
                        sum += in[std::size_t(yy) * w + xx];
                }
                out[std::size_t(y) * w + x] = sum / float(2 * reach + 1);
            }
    };
    for (int i = 0; i < 3; ++i) {
        pass(a, b, true);
        pass(b, a, false);
    }
    return a;
}

TEST(ShadowBlur, BlurringLongRunsOnceGivesWhatBlurringEveryPixelGives)
{
    struct Mask {
        const char* name;
        int width, height, reach;
        std::function<void(QPainter&)> paint;
    };
    const auto path = [](const QRectF& r, qreal radius) {
        QPainterPath p;
        p.addRoundedRect(r, radius, radius);
        return p;
    };
    const Mask masks[] = {
        {"tall rounded panel", 120, 400, 5, [&](QPainter& p) { p.fillPath(path({15.5, 15.5, 90, 370}, 12), Qt::black); }},
        {"wide capsule", 500, 60, 5, [&](QPainter& p) { p.fillPath(path({14.5, 14.5, 470, 30}, 15), Qt::black); }},
        {"square corners to the edges", 200, 150, 4, [](QPainter& p) { p.fillRect(QRect(0, 10, 200, 130), Qt::black); }},
        {"smaller than the blur", 9, 7, 6, [](QPainter& p) { p.fillRect(QRect(2, 2, 4, 3), Qt::black); }},
        {"circle: no run long enough", 90, 90, 3, [](QPainter& p) { p.setBrush(Qt::black); p.drawEllipse(QRectF(10, 10, 70, 70)); }},
        {"stripes across", 80, 300, 2, [](QPainter& p) { for (int y = 0; y < 300; y += 37) p.fillRect(QRect(5, y, 70, 11), Qt::black); }},
    };
    for (const Mask& m : masks) {
        SCOPED_TRACE(m.name);
        QImage image(m.width, m.height, QImage::Format_Alpha8);
        image.fill(0);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            m.paint(p);
        }
        std::vector<unsigned char> coverage(std::size_t(m.width) * m.height);
        for (int y = 0; y < m.height; ++y)
            std::copy_n(image.constScanLine(y), m.width, &coverage[std::size_t(y) * m.width]);
        const std::vector<float> fast = blurredCoverage(coverage, m.width, m.height, m.reach);
        const std::vector<float> plain = blurEveryPixel(coverage, m.width, m.height, m.reach);
        ASSERT_EQ(fast.size(), plain.size());
        float worst = 0;
        for (std::size_t i = 0; i < fast.size(); ++i)
            worst = std::max(worst, std::abs(fast[i] - plain[i]));
        EXPECT_LT(worst, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, PanelShadowTest,
                         ::testing::Values(ShadowCase{"RoundedRect", GlassPanel::Shape::roundedRect},
                                           ShadowCase{"Capsule", GlassPanel::Shape::capsule}),
                         [](const ::testing::TestParamInfo<ShadowCase>& info) { return std::string(info.param.name); });

} // namespace
