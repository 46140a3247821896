#pragma once
// Exports allocate and free buffers of a few megabytes many times a second in this process
// and in the web engine's page processes (a page's pixels, a tile, their copies on the way).
// By default the C library hands each freed one back to the system and the next is faulted
// in and zeroed page by page again, which cost more CPU than drawing the icons.

namespace norv {

// Keeps freed buffers of up to 32 MB in the heap for reuse (and up to 128 MB of free heap
// before any is returned), in this process and in the web engine processes it starts
// afterwards (unless the environment already tunes their allocator). Call once at start-up,
// before the application object exists.
void keepRasterBuffersForReuse();

// The same for this process only: the environment is left alone, so it may be called while
// other threads run (by programs that draw many pictures and start no web engine).
void keepRasterBuffersForReuseHere();

} // namespace norv
