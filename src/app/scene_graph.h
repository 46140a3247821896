#pragma once
// How the canvas's web view is drawn. Qt Quick (which the web view draws through) normally
// renders with OpenGL and composes the whole window as one texture on every frame. Where
// OpenGL is itself a rasteriser on the processor (virtual machines, remote desktops, Xvfb),
// every frame of the window is then drawn twice in software and the window waits on it, so
// there the view is drawn with Qt Quick's own software renderer and the window keeps its
// ordinary partial repaints.
#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace norv {

enum class SceneGraphChoice {
    kept,     // the user chose (QT_QUICK_BACKEND, QSG_RHI_BACKEND): left as it is
    hardware, // OpenGL runs on a graphics processor: Qt Quick's default
    software, // OpenGL is a software rasteriser, or missing: Qt Quick's software renderer
};

// True for an OpenGL renderer string that names a rasteriser running on the processor
// (Mesa's llvmpipe and softpipe, the classic swrast, Windows' basic render driver).
bool isSoftwareRenderer(QByteArrayView renderer);

// The choice for a user's explicit setting (when any), and the OpenGL renderer string
// (nothing when no OpenGL context could be made).
SceneGraphChoice sceneGraphFor(bool userChose, const std::optional<QByteArray>& renderer);

// Probes OpenGL and sets Qt Quick's renderer accordingly. Call once, after the
// QApplication exists and before any web view, web profile or Qt Quick window is made.
SceneGraphChoice chooseSceneGraph();

} // namespace norv
