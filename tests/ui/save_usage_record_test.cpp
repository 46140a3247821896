// Saving leaves one usage record per written file, and only while the user allows it.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "model/preferences.h"
#include "ui_fakes.h"

using namespace norv;
using namespace norv::test;

namespace {

const QString kRed = QStringLiteral(
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><rect fill="#ff0000" width="24" height="24"/></svg>)");

class SaveUsageRecordTest : public UIFixture {
protected:
    void SetUp() override { makeModelAndCommands(); }

    QList<QByteArray> logLines()
    {
        model->telemetry().waitUntilIdle();
        QFile file(supportFolder + QStringLiteral("/telemetry.jsonl"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QList<QByteArray> lines = file.readAll().split('\n');
        lines.removeLast(); // after the final line feed
        return lines;
    }
};

TEST_F(SaveUsageRecordTest, EachWrittenFileAddsOneSVGRecordWhileAllowed)
{
    defaults->set(PrefKey::telemetryEnabled, true);
    commands->openExternal({writeFile(QStringLiteral("logo.svg"), kRed)});
    settle();
    EXPECT_TRUE(logLines().isEmpty()); // opening is no export

    ASSERT_TRUE(commands->save());
    panels.saveAnswers.push_back(QUrl::fromLocalFile(qpath(dir.path() / "copy.svg")));
    ASSERT_TRUE(commands->saveAs());
    // A failed write and a cancelled panel write nothing and record nothing.
    panels.saveAnswers.push_back(QUrl::fromLocalFile(qpath(dir.path() / "no" / "such" / "x.svg")));
    EXPECT_FALSE(commands->saveAs());
    EXPECT_FALSE(commands->saveAs());

    const QList<QByteArray> lines = logLines();
    ASSERT_EQ(lines.size(), 2);
    for (const QByteArray& line : lines) {
        const QJsonObject record = QJsonDocument::fromJson(line).object();
        EXPECT_EQ(record.keys(), (QStringList{"count", "event", "format", "scale", "ts"}));
        EXPECT_EQ(record.value(QStringLiteral("event")).toString(), QStringLiteral("export"));
        EXPECT_EQ(record.value(QStringLiteral("format")).toString(), QStringLiteral("svg"));
        EXPECT_EQ(record.value(QStringLiteral("scale")).toDouble(), 1.0);
        EXPECT_EQ(record.value(QStringLiteral("count")).toInt(), 1);
    }

    // Turned off: saving still works and the log stays as it was.
    defaults->set(PrefKey::telemetryEnabled, false);
    ASSERT_TRUE(commands->save());
    EXPECT_EQ(logLines(), lines);
}

} // namespace
