#include "app/scene_graph.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace norv {

bool isSoftwareRenderer(QByteArrayView renderer)
{
    const QByteArray lower = renderer.toByteArray().toLower();
    for (const char* name : {"llvmpipe", "softpipe", "software rasterizer", "swrast", "basic render driver"}) {
        if (lower.contains(name))
            return true;
    }
    return false;
}

SceneGraphChoice sceneGraphFor(bool userChose, const std::optional<QByteArray>& renderer)
{
    if (userChose)
        return SceneGraphChoice::kept;
    if (!renderer || renderer->isEmpty() || isSoftwareRenderer(*renderer))
        return SceneGraphChoice::software;
    return SceneGraphChoice::hardware;
}

namespace {

bool userChoseSceneGraph()
{
    for (const char* name : {"QT_QUICK_BACKEND", "QMLSCENE_DEVICE", "QSG_RHI_BACKEND"}) {
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    }
    return false;
}

// The renderer string of the application's shared OpenGL context (made with the
// application object), else of a throwaway one; nothing when none can be made.
std::optional<QByteArray> openGLRenderer()
{
    QOpenGLContext own;
    QOpenGLContext* context = QOpenGLContext::globalShareContext();
    if (!context || !context->isValid()) {
        if (!own.create())
            return std::nullopt;
        context = &own;
    }
    QOffscreenSurface surface;
    surface.setFormat(context->format());
    surface.create();
    if (!surface.isValid() || !context->makeCurrent(&surface))
        return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(context->functions()->glGetString(GL_RENDERER));
    std::optional<QByteArray> renderer = text ? std::optional<QByteArray>(QByteArray(text)) : std::nullopt;
    context->doneCurrent();
    return renderer;
}

} // namespace

SceneGraphChoice chooseSceneGraph()
{
    const bool userChose = userChoseSceneGraph();
    const SceneGraphChoice choice = sceneGraphFor(userChose, userChose ? std::nullopt : openGLRenderer());
    if (choice == SceneGraphChoice::software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return choice;
}

} // namespace norv
