#pragma once
// How the canvas's web view is drawn. Qt Quick (which the web view draws through) normally
// renders with OpenGL and composes the whole window as one texture on every frame. Where
// OpenGL is itself a rasteriser on the processor (virtual machines, remote desktops, Xvfb),
// every frame of the window is then drawn twice in software and the window waits on it, so
// there the view is drawn with Qt Quick's own software renderer and the window keeps its
// ordinary partial repaints. Where OpenGL can only be such a rasteriser (no graphics card
// to render on), that is known without loading OpenGL at all, and it never is.
#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace norv {

enum class SceneGraphChoice {
    kept,     // the user chose (QT_QUICK_BACKEND, QSG_RHI_BACKEND): left as it is
    hardware, // OpenGL runs on a graphics processor: Qt Quick's default
    software, // OpenGL is a software rasteriser, or missing: Qt Quick's software renderer
};

// What the process's environment says about drawing, read without loading OpenGL.
struct GraphicsEnvironment {
    QByteArray quickBackend;     // QT_QUICK_BACKEND, else QMLSCENE_DEVICE
    QByteArray rhiBackend;       // QSG_RHI_BACKEND
    bool softwareOpenGL = false; // LIBGL_ALWAYS_SOFTWARE asks Mesa for its rasteriser
    bool graphicsCard = false;   // a graphics card's device (/dev/dri/renderD*, …) this user may open

    static GraphicsEnvironment current();
};

// True for an OpenGL renderer string that names a rasteriser running on the processor
// (Mesa's llvmpipe and softpipe, the classic swrast, Windows' basic render driver).
bool isSoftwareRenderer(QByteArrayView renderer);

// The choice for a user's explicit setting (when any), and the OpenGL renderer string
// (nothing when no OpenGL context could be made).
SceneGraphChoice sceneGraphFor(bool userChose, const std::optional<QByteArray>& renderer);

// Whether the user chose how Qt Quick draws.
bool userChoseSceneGraph(const GraphicsEnvironment& environment);
// Whether the web view is drawn in software whatever OpenGL would say: the user chose Qt
// Quick's software renderer, or OpenGL here can only be a rasteriser on the processor
// (Mesa is told to be one, or there is no graphics card to render on).
bool drawsInSoftwareUnprobed(const GraphicsEnvironment& environment);

// The choice for this process: the user's, software where drawsInSoftwareUnprobed holds
// (OpenGL is not loaded), else from probing OpenGL. GUI thread, after the QApplication
// exists; the canvas module tells Qt Quick before any web view, profile or Qt Quick window.
SceneGraphChoice chooseSceneGraph();

} // namespace norv
