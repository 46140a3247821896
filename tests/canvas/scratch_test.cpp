/*
 * Loads a half-red drawing into a canvas and checks that "#f00" matches the one element written
 * "#ff0000" and that a raster comes back exactly 17 by 9; pixel colours and markup are only
 * printed.
 */
#include "canvas/svg_canvas.h"
#include "canvas_test_support.h"

#include <QWebEnginePage>
#include <QWebEngineScript>
#include <gtest/gtest.h>

using namespace norv;
using namespace norv::test;

TEST(Scratch, LoadAndRaster)
{
    SVGCanvas canvas;
    await(canvas.load(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 2 1\"><rect width=\"1\" height=\"1\" fill=\"#ff0000\"/></svg>")));
    EXPECT_EQ(await(canvas.highlight(QStringLiteral("#f00"))), 1);
    QImage img = await(canvas.rasterPNG(17, 9));
    EXPECT_EQ(img.width(), 17);
    EXPECT_EQ(img.height(), 9);
    qDebug() << img.pixelColor(2, 2) << img.pixelColor(15, 2);
    qDebug() << await(canvas.currentSVG());
}
