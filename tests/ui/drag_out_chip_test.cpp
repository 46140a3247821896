// The drag-out chip: image size and file name as tables, the drag data, and the press →
// render → drag sequence against a fake renderer.
#include <QBuffer>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "model/export/export_environment.h"
#include "model/user_defaults.h"
#include "ui/canvas/drag_out_chip.h"
#include "ui_fakes.h"

using namespace norv;
using namespace norv::test;

namespace {

TEST(DragOutSize, LongerSideAtMost2048AndScaleAtMost2)
{
    struct Case {
        std::optional<QRectF> viewBox;
        std::optional<QSizeF> intrinsic;
        QSize pixels;
    };
    // Both limits apply at once: 24 by 24 doubles to 48 by 48, while 4096 by 1024 halves so the
    // longer side lands on 2048. Neither side drops below one pixel: 0.4 by 0.2 doubles to 0.8 by
    // 0.4 and still gives 1 by 1. With neither a view box nor an intrinsic size the answer is 1024
    // square.
    const Case cases[] = {
        {QRectF(0, 0, 24, 24), std::nullopt, {48, 48}},
        {QRectF(0, 0, 4096, 1024), std::nullopt, {2048, 512}},
        {QRectF(0, 0, 1, 1), std::nullopt, {2, 2}},
        {QRectF(0, 0, 0.4, 0.2), std::nullopt, {1, 1}},
        {QRectF(0, 0, 3000, 1), std::nullopt, {2048, 1}},
        {QRectF(5, 5, 10, 20), QSizeF(300, 300), {20, 40}}, // the view box wins
        {std::nullopt, QSizeF(100, 50), {200, 100}},
        {std::nullopt, std::nullopt, {1024, 1024}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dragOutPixelSize(c.viewBox, c.intrinsic), c.pixels) << c.pixels.width() << "x" << c.pixels.height();
    EXPECT_EQ(dragOutFileName(QStringLiteral("icon")), QStringLiteral("icon.png"));
    EXPECT_EQ(dragOutFileName(std::nullopt), QStringLiteral("norv-snapshot.png"));
}

TEST(DragOutData, CarriesThePngAndTheFileItWrote)
{
    QTemporaryDir folder;
    // Eight signature bytes plus four of filler, not a decodable image, so the data must pass
    // through byte for byte.
    const QByteArray png("\x89PNG\r\n\x1a\nrest", 12);
    // The raw pointer comes back owned by the caller. The folder must outlive the file check
    // below, since QTemporaryDir deletes its contents when destroyed.
    std::unique_ptr<QMimeData> data(DragOutChip::makeMimeData(png, QDir(folder.path()), QStringLiteral("icon.png")));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data(QStringLiteral("image/png")), png);
    ASSERT_EQ(data->urls().size(), 1);
    QFile file(data->urls().first().toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), png);

    QString error;
    // The subfolder was never created, so the write fails; the result is then null and the reason
    // goes into the string.
    EXPECT_EQ(DragOutChip::makeMimeData(png, QDir(folder.path() + QStringLiteral("/missing")),
                                        QStringLiteral("icon.png"), &error),
              nullptr);
    EXPECT_FALSE(error.isEmpty());
}

class DragOutChipTest : public UIFixture {
protected:
    std::unique_ptr<DragOutChip> chip;
    std::vector<std::pair<QString, QSize>> renders;
    // Holds just the latest callback; a second render request replaces the first.
    ExportEnvironment::RasterDone pending;
    // Takes ownership of the data the chip hands to startDrag.
    std::vector<std::unique_ptr<QMimeData>> drags;

    DragOutChip& makeChip()
    {
        makeModelAndCommands();
        auto environment = std::make_shared<ExportEnvironment>();
        // Records the request and returns without an image, so each test decides when the render
        // finishes and how.
        environment->rasterizeOnce = [this](const QString& svg, QSize pixels, ExportEnvironment::RasterDone done) {
            renders.push_back({svg, pixels});
            pending = std::move(done);
        };
        model->setExportEnvironment(environment);
        chip = std::make_unique<DragOutChip>(*model);
        // Stands in for the platform drag, which would otherwise wait for a real drop.
        chip->startDrag = [this](QMimeData* data) { drags.emplace_back(data); };
        chip->show();
        drainEvents();
        return *chip;
    }

    void pressAndDrag()
    {
        QTest::mousePress(chip.get(), Qt::LeftButton, {}, QPoint(10, 10));
        // The move carries the left button as held, and its 50 pixels to the right are meant to
        // count as a drag rather than a click. No release follows.
        QMouseEvent move(QEvent::MouseMove, QPointF(60, 10), chip->mapToGlobal(QPointF(60, 10)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(chip.get(), &move);
    }
};

TEST_F(DragOutChipTest, DragRendersTheMappedDocumentAndCarriesItsPng)
{
    DragOutChip& c = makeChip();
    showDocument(QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 12"><rect fill="#ff0000" width="4" height="4"/></svg>)"),
                 QUrl::fromLocalFile(QStringLiteral("/tmp/icon.svg")));
    // Remaps the red fill, so finding blue in the rendered SVG shows that the mapped document was
    // sent, not the source.
    model->setTarget(model->entries()[0].id, QStringLiteral("#0000ff"));
    settle();
    EXPECT_TRUE(c.hintLabel()->isVisibleTo(&c));

    pressAndDrag();
    ASSERT_EQ(renders.size(), 1u);
    EXPECT_TRUE(renders[0].first.contains(QStringLiteral("#0000ff")));
    // The 24 by 12 view box at the full scale of 2.
    EXPECT_EQ(renders[0].second, QSize(48, 24));
    EXPECT_FALSE(c.hintLabel()->isVisibleTo(&c)); // retired as the drag starts
    EXPECT_TRUE(drags.empty());                   // waits for the image

    QImage image(48, 24, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    // Finishing the render is what starts the drag, within this call, so no events need draining
    // before the check.
    pending(image, QString());
    ASSERT_EQ(drags.size(), 1u);
    const QByteArray png = drags[0]->data(QStringLiteral("image/png"));
    EXPECT_TRUE(png.startsWith("\x89PNG"));
    EXPECT_EQ(QImage::fromData(png, "PNG").size(), QSize(48, 24));
    EXPECT_EQ(drags[0]->urls().first().fileName(), QStringLiteral("icon.png"));
    // The retired hint is also stored in the defaults.
    EXPECT_TRUE(model->defaults().boolean(kDragOutHintSeenKey).value_or(false));
}

TEST_F(DragOutChipTest, AClickOnlyExplainsAndAFailedRenderSaysSo)
{
    DragOutChip& c = makeChip();
    showDocument(QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg"/>)"));
    QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(model->toast(), QStringLiteral("Drag the chip out of the window — it drops a PNG of the canvas"));
    EXPECT_TRUE(c.hintLabel()->isVisibleTo(&c));

    pressAndDrag();
    // The earlier click had already asked for one render, so this press makes the second.
    ASSERT_EQ(renders.size(), 2u);
    EXPECT_EQ(renders[1].second, QSize(1024, 1024));
    // No image plus a message is how a render reports failure; the message ends up in the toast
    // and no drag starts.
    pending(std::nullopt, QStringLiteral("page crashed"));
    EXPECT_TRUE(drags.empty());
    EXPECT_EQ(model->toast(), QStringLiteral("Drag-out failed: page crashed"));
}

} // namespace
