// The export window's preset lists shorten a long name with "…" inside their box and name
// it whole in the tooltip; a name that fits shows as it is.
#include <QApplication>

#include <gtest/gtest.h>

#include "ui/main/eliding_combo_box.h"

using namespace norv;

namespace {

TEST(ElidingComboBox, ALongNameEndsInAnEllipsisInsideTheBox)
{
    ElidingComboBox box;
    box.addItem(QStringLiteral("Cross-platform (SwiftUI + Compose + Web)"));
    box.addItem(QStringLiteral("Web"));
    box.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box.setMinimumContentsLength(16);
    box.resize(180, box.sizeHint().height());
    box.show();
    QApplication::processEvents();

    const QString shown = box.displayedText();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Cross-platform"))) << shown.toStdString();
    EXPECT_LE(box.fontMetrics().horizontalAdvance(shown), box.width());
    EXPECT_EQ(box.toolTip(), box.currentText());

    box.setCurrentIndex(1);
    EXPECT_EQ(box.displayedText(), QStringLiteral("Web"));
    EXPECT_TRUE(box.toolTip().isEmpty());
}

} // namespace
