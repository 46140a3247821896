#pragma once
// A renderer that takes whole files and carries each to the end itself (draws, encodes and
// writes every image), several at once, so that its caller neither draws nor waits between
// them: a batch run hands it the files it accepts and collects their outcomes in turn.
#include "export/export_types.h"
#include "export/route/raster_route.h"

#include <cstddef>
#include <exception>
#include <stop_token>
#include <string>

namespace norv {

class FileLane {
public:
    virtual ~FileLane() = default;

    // Whether it carries this document's plan whole: every job a PNG written straight into
    // plan.destination under a plain name, at a size within the export limits, drawn by
    // this lane's engine at each job's size. `route`: svg's raster route when the caller
    // judged it already (from the tree svg was written from), else nullptr.
    virtual bool accepts(const std::string& svg, const ExportPlan& plan, const RasterRoute* route) = 0;

    // Hands a file over without waiting: its (accepted) plan's images are written into
    // `folder`, an open descriptor of plan.destination that the caller keeps open until
    // the file's outcome is collected. `ticket` names it in the outcome. Throws what keeps
    // the lane from taking any file (its engine cannot be started): the caller then takes
    // the file the usual way.
    virtual void submit(int ticket, std::string svg, const ExportPlan& plan, int folder) = 0;

    // What became of the oldest file handed over: every image written (no error); the
    // document unreadable (loadFailed, with the engine's error); one image not drawn or not
    // written (an ExportError naming that image's file); or not started, when stop was
    // requested before it began (the one it was at may have written some of its images).
    struct Outcome {
        int ticket = 0;
        std::exception_ptr error;
        bool loadFailed = false;
        bool started = true;
        // The lane cannot carry this document after all (its engine could not read it, or
        // none could be started): the caller takes the file the usual way, nothing written.
        bool retry = false;
    };
    // Waits for it; call only while pending() > 0. A stop request ends the lane's engine
    // at once (every file still held comes back not started).
    virtual Outcome collect(std::stop_token stop) = 0;

    // How many files wait for their outcome.
    virtual std::size_t pending() const = 0;
};

} // namespace norv
