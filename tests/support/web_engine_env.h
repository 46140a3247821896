#pragma once
// Start-up shared by every test and benchmark program that runs the real web engine.
#include "base/raster_memory.h"
#include "canvas/svg_canvas.h"

#include <QCoreApplication>
#include <QtGlobal>

namespace norv::test {

// Headless and root-safe unless the caller chose otherwise, raster buffers kept for reuse
// as the application keeps them, and the canvas scheme registered; call before the
// QApplication exists.
inline void prepareHeadlessWebEngine()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                "--disable-gpu --disable-background-networking --disable-component-update");
    keepRasterBuffersForReuse();
    SVGCanvas::registerUrlScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

} // namespace norv::test
