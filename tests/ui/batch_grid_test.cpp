// The batch strip: header counts and badges as tables, thumbnails rendered once per file
// for the cells in view, and the cache following the batch.
#include <QLabel>
#include <QHelpEvent>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include "model/recent_files.h"
#include "ui/batch_grid/batch_grid_logic.h"
#include "ui/batch_grid/batch_grid_view.h"
#include "ui/canvas/canvas_area.h"
#include "ui/main/plain_text_policy.h"
#include "ui_fakes.h"

using namespace norv;
using namespace norv::test;
using Outcome = BatchFileStatus::Outcome;

namespace {

TEST(BatchGridLogic, HeaderCountsOnlyOkAndFailed)
{
    struct Case {
        const char* name;
        std::vector<BatchFileStatus> report;
        OutcomeCounts counts;
    };
    const Case cases[] = {
        {"no export yet", {}, {0, 0}},
        {"two ok and a skipped one", {{"a", Outcome::ok}, {"b", Outcome::ok}, {"c", Outcome::skipped}}, {2, 0}},
        {"only failures", {{"a", Outcome::failed, QStringLiteral("disk full")}, {"b", Outcome::failed}}, {0, 2}},
        {"entries of files not in the batch count too", {{"gone", Outcome::ok}, {"a", Outcome::failed}}, {1, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outcomeCounts(c.report), c.counts) << c.name;
    EXPECT_EQ(batchHeaderTitle(3), QStringLiteral("Files (3)"));
    EXPECT_EQ(batchHeaderTitle(1000), QStringLiteral("Files (1000)"));
}

TEST(BatchGridLogic, BadgesAndNames)
{
    struct Case {
        BatchFileStatus status;
        StatusBadge badge;
    };
    const Case cases[] = {
        {{"a", Outcome::ok}, {"checkmark.circle.fill", BadgeColor::green, "Exported successfully"}},
        // Done, under a name of its own: the cell says which.
        {{"a", Outcome::ok, QStringLiteral("Written as a_2.svg: an earlier file of the run is named a.svg")},
         {"checkmark.circle.fill", BadgeColor::green, "Written as a_2.svg: an earlier file of the run is named a.svg"}},
        {{"a", Outcome::failed, QStringLiteral("Could not write a.png")},
         {"xmark.circle.fill", BadgeColor::red, "Could not write a.png"}},
        {{"a", Outcome::failed}, {"xmark.circle.fill", BadgeColor::red, "Export failed"}},
        {{"a", Outcome::skipped}, {"minus.circle.fill", BadgeColor::yellow, "Skipped"}},
        {{"a", Outcome::skipped, QStringLiteral("exists")}, {"minus.circle.fill", BadgeColor::yellow, "exists"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(statusBadge(c.status), c.badge) << c.badge.tooltip.toStdString();

    const std::vector<BatchFileStatus> report = {{"b", Outcome::ok}, {"a", Outcome::failed}, {"a", Outcome::ok}};
    EXPECT_EQ(statusFor("a", report)->outcome, Outcome::failed); // the first entry counts
    EXPECT_FALSE(statusFor("c", report).has_value());

    const std::pair<const char*, const char*> names[] = {
        {"/x/icon.svg", "icon"}, {"/x/a.b.svg", "a.b"}, {"/x/noext", "noext"}, {"/x/.hidden", ".hidden"}};
    for (const auto& [path, name] : names)
        EXPECT_EQ(batchCellName(QUrl::fromLocalFile(QString::fromLatin1(path))), QString::fromLatin1(name)) << path;
}

TEST(BatchGridLogic, PruningKeepsOnlyFilesStillInTheBatch)
{
    QHash<QString, QImage> cache = {{"a", QImage(1, 1, QImage::Format_ARGB32)}, {"b", QImage()}, {"c", QImage()}};
    pruneThumbnails(cache, {"c", "a", "d"});
    EXPECT_EQ(QSet<QString>(cache.keyBegin(), cache.keyEnd()), (QSet<QString>{"a", "c"}));
}

const QString kIcon = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8"/>)");

class BatchGridTest : public UIFixture {
protected:
    struct Request {
        QString svg;
        std::function<void(std::optional<QImage>)> done;
    };
    std::vector<Request> requests;
    std::unique_ptr<BatchGridView> grid;

    std::vector<BatchFile> files(int count)
    {
        std::vector<BatchFile> list;
        for (int i = 0; i < count; ++i) {
            const QString path = QStringLiteral("/batch/icon-%1.svg").arg(i, 4, 10, QLatin1Char('0'));
            list.push_back({path, QUrl::fromLocalFile(path), kIcon + QString::number(i), {}, {}});
        }
        return list;
    }

    BatchGridView& makeGrid(int count)
    {
        makeModelAndCommands();
        model->setBatchSession(files(count));
        model->setBatchMode(true);
        grid = std::make_unique<BatchGridView>(*model, [this](const QString& svg, QSizeF, auto done) {
            requests.push_back({svg, std::move(done)});
        });
        grid->resize(800, grid->sizeHint().height());
        grid->show();
        settleGrid();
        return *grid;
    }

    // Painting queues the cells in view; their renderings start on the next turn.
    void settleGrid()
    {
        for (int i = 0; i < 3; ++i)
            drainEvents();
    }

    QRect cellRect(int row) const { return grid->row()->visualRect(grid->row()->model()->index(row, 0)); }
};

TEST_F(BatchGridTest, HeaderShowsTheCountAndTheLastExport)
{
    BatchGridView& g = makeGrid(3);
    EXPECT_EQ(g.titleLabel()->text(), QStringLiteral("Files (3)"));
    EXPECT_FALSE(g.okLabel()->isVisible());
    EXPECT_FALSE(g.failedLabel()->isVisible());

    model->setBatchExportReport({{files(3)[0].id, Outcome::ok}, {files(3)[1].id, Outcome::ok},
                                 {files(3)[2].id, Outcome::failed, QStringLiteral("disk full")}});
    EXPECT_TRUE(g.okLabel()->isVisible());
    EXPECT_EQ(g.okLabel()->text(), QStringLiteral("2"));
    EXPECT_EQ(g.failedLabel()->text(), QStringLiteral("1"));
    EXPECT_EQ(g.badgeTooltip(2), QStringLiteral("disk full"));
    EXPECT_EQ(g.badgeTooltip(0), QStringLiteral("Exported successfully"));

    // An error naming a file shows the name's characters when the badge is hovered.
    const QString error = QStringLiteral("cannot write: /out/<b>big<br>.png");
    model->setBatchExportReport({{files(3)[1].id, Outcome::failed, error}});
    settleGrid();
    const QRect cell = cellRect(1);
    const QPoint badge(cell.right() - 10, cell.bottom() - 10);
    QHelpEvent help(QEvent::ToolTip, badge, g.row()->viewport()->mapToGlobal(badge));
    QApplication::sendEvent(g.row()->viewport(), &help);
    EXPECT_EQ(QToolTip::text().toStdString(), plainToolTip(error).toStdString());
    QToolTip::hideText();
}

TEST_F(BatchGridTest, ThumbnailsRenderAFewAtATimeOncePerFile)
{
    BatchGridView& g = makeGrid(3);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(g.renderingCount(), 3);
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    requests[0].done(image);
    requests[1].done(std::nullopt); // cannot be rendered: the placeholder, for good
    settleGrid();
    EXPECT_EQ(g.thumbnail(files(3)[0].id), image);
    EXPECT_EQ(g.thumbnail(files(3)[1].id), SVGThumbnail::placeholder({100, 100}));
    EXPECT_FALSE(g.thumbnail(files(3)[2].id).has_value());

    // Repainting asks for nothing new.
    g.row()->viewport()->repaint();
    settleGrid();
    EXPECT_EQ(requests.size(), 3u);
}

TEST_F(BatchGridTest, AThousandFilesRenderOnlyWhatIsInView)
{
    BatchGridView& g = makeGrid(1000);
    EXPECT_EQ(g.titleLabel()->text(), QStringLiteral("Files (1000)"));
    EXPECT_LE(int(requests.size()), BatchGridView::kMaxRenderingAtOnce);
    while (!requests.empty()) {
        auto request = std::move(requests.front());
        requests.erase(requests.begin());
        request.done(std::nullopt);
        settleGrid();
    }
    // About 800 / 128 cells fit; nothing beyond them was rendered.
    EXPECT_GE(g.thumbnailCount(), 6);
    EXPECT_LE(g.thumbnailCount(), 10);
}

TEST_F(BatchGridTest, ClickingACellShowsItsFileAndTheHeaderFolds)
{
    BatchGridView& g = makeGrid(3);
    for (auto& request : requests)
        request.done(std::nullopt);
    settleGrid();
    QTest::mouseClick(g.row()->viewport(), Qt::LeftButton, {}, cellRect(1).center());
    EXPECT_EQ(model->selectedBatchFileID(), files(3)[1].id);
    EXPECT_EQ(model->loadedSVG(), files(3)[1].sourceSVG);

    CanvasArea area(*model);
    // The batch holds files: the area asks for its strip at once.
    installBatchGrid(area, [this] { return grid.release(); });
    auto* strip = static_cast<BatchGridView*>(area.batchStrip());
    const int unfolded = strip->sizeHint().height();
    QTest::mouseClick(strip->header(), Qt::LeftButton);
    EXPECT_FALSE(area.batchStripExpanded());
    EXPECT_FALSE(strip->isExpanded());
    EXPECT_LT(strip->sizeHint().height(), unfolded);
    QTest::mouseClick(strip->header(), Qt::LeftButton);
    EXPECT_TRUE(strip->isExpanded());
    EXPECT_EQ(strip->sizeHint().height(), unfolded);
}

TEST_F(BatchGridTest, CacheFollowsTheBatchIds)
{
    BatchGridView& g = makeGrid(3);
    for (auto& request : requests)
        request.done(std::nullopt);
    requests.clear();
    settleGrid();
    ASSERT_EQ(g.thumbnailCount(), 3);

    // Same ids in the same order: the whole cache stays.
    model->setBatchSession(files(3));
    settleGrid();
    EXPECT_EQ(g.thumbnailCount(), 3);
    EXPECT_TRUE(requests.empty());

    auto fewer = files(3);
    fewer.erase(fewer.begin() + 1);
    model->setBatchSession(fewer);
    settleGrid();
    EXPECT_EQ(g.thumbnailCount(), 2);
    EXPECT_FALSE(g.thumbnail(files(3)[1].id).has_value());
    model->setBatchSession(files(3));
    settleGrid();
    ASSERT_EQ(requests.size(), 1u); // the file that came back is rendered anew
    EXPECT_EQ(requests[0].svg, files(3)[1].sourceSVG);
}

} // namespace
