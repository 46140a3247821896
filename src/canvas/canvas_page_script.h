#pragma once
// The scripts the canvas page runs. They run in the engine's isolated application world,
// never in the page's own world: an opened SVG's scripts cannot see them or the bridge.
#include <string_view>

namespace norv {

// The page side of the bridge: the window functions the canvas calls and the click
// listener that reports picks. Defines functions only; changes nothing on its own.
std::string_view canvasPageScript();

// Connects the page to the application's message channel ("norvPick") and relays the
// raster promise over it. Needs the channel library (qwebchannel.js) in the same world.
std::string_view canvasChannelScript();

} // namespace norv
