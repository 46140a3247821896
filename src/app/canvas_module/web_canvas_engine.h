#pragma once
// The canvas module's engine: live pages on the web view, the off-screen page's renderers,
// and what the process must do before its first web page (how Qt Quick draws, the canvas's
// page scheme).
#include <memory>

#include "app/canvas_engine.h"

namespace norv {

// Tells Qt Quick how to draw (software: its own software renderer; otherwise left as it
// is). Before any web view, web profile or Qt Quick window.
void applySceneGraph(SceneGraphChoice choice);

// Prepares the process for web pages (the scene graph, the page scheme), once, and makes
// the engine. GUI thread.
std::unique_ptr<CanvasEngine> makeWebCanvasEngine(SceneGraphChoice sceneGraph);

} // namespace norv
