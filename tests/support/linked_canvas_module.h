#pragma once
// Programs that link the canvas module's code (to drive the page directly) use it in place
// of the module's file: one copy of the canvas and its page scheme per process.
#include "app/canvas_module.h"
#include "app/canvas_module/web_canvas_engine.h"

namespace norv::test {

// Before anything asks for the process's canvas module.
inline void useLinkedCanvasModule()
{
    CanvasModule::setShared(CanvasModule::linked([](SceneGraphChoice sceneGraph) { return makeWebCanvasEngine(sceneGraph); }));
}

} // namespace norv::test
