#pragma once
// Letting go of objects that own a web page.
#include <memory>

namespace norv {

// Releases the owner on a later turn of the main event loop, never inside one of its page's
// callbacks. Owners still waiting when the application object goes are released before the
// web engine shuts down; without an application object the owner is left to the process.
void releasePageLater(std::shared_ptr<void> owner);

} // namespace norv
