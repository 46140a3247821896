#include "app/scene_graph.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <filesystem>
#include <string>
#include <unistd.h>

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

// A set flag in Mesa's reading: anything but nothing, "0", "false" and "no".
bool flagSet(const QByteArray& value)
{
    const QByteArray lower = value.trimmed().toLower();
    return !lower.isEmpty() && lower != "0" && lower != "false" && lower != "no";
}

// Whether this user may open a graphics card's device to render on: a DRM render or card
// node (every open driver, and NVIDIA's with its DRM module), or NVIDIA's own control node.
bool graphicsCardPresent()
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        const std::string name = entry.path().filename().string();
        if ((name.starts_with("renderD") || name.starts_with("card")) && ::access(entry.path().c_str(), R_OK | W_OK) == 0)
            return true;
    }
    return ::access("/dev/nvidiactl", R_OK | W_OK) == 0;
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

GraphicsEnvironment GraphicsEnvironment::current()
{
    GraphicsEnvironment environment;
    environment.quickBackend = qgetenv("QT_QUICK_BACKEND");
    if (environment.quickBackend.isEmpty())
        environment.quickBackend = qgetenv("QMLSCENE_DEVICE");
    environment.rhiBackend = qgetenv("QSG_RHI_BACKEND");
    environment.softwareOpenGL = flagSet(qgetenv("LIBGL_ALWAYS_SOFTWARE"));
    environment.graphicsCard = graphicsCardPresent();
    return environment;
}

bool userChoseSceneGraph(const GraphicsEnvironment& environment)
{
    return !environment.quickBackend.isEmpty() || !environment.rhiBackend.isEmpty();
}

bool drawsInSoftwareUnprobed(const GraphicsEnvironment& environment)
{
    if (userChoseSceneGraph(environment))
        return environment.quickBackend == "software";
    return environment.softwareOpenGL || !environment.graphicsCard;
}

SceneGraphChoice chooseSceneGraph()
{
    const GraphicsEnvironment environment = GraphicsEnvironment::current();
    if (userChoseSceneGraph(environment))
        return SceneGraphChoice::kept;
    if (drawsInSoftwareUnprobed(environment))
        return SceneGraphChoice::software;
    return sceneGraphFor(false, openGLRenderer());
}

} // namespace norv
