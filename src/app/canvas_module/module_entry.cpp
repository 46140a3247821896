// The canvas module's one exported symbol: the application opens the module after its
// window's first paint and makes the engine through it.
#include <cstring>

#include "app/canvas_module/web_canvas_engine.h"

extern "C" __attribute__((visibility("default"))) norv::CanvasEngine* norv_canvas_engine(int interface, const char* version,
                                                                                        int sceneGraph)
{
    // A module of another build would read the interfaces otherwise: it is refused.
    if (interface != norv::kCanvasModuleInterface || !version || std::strcmp(version, NORV_VERSION) != 0)
        return nullptr;
    return norv::makeWebCanvasEngine(static_cast<norv::SceneGraphChoice>(sceneGraph)).release();
}
