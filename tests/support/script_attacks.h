#pragma once
// SVG documents that try to run script, fetch or navigate once their content lands in
// generated code, or once that code's markup is pasted into an HTML page. Every payload
// calls pwned() or names the host evil.test, so a leak shows wherever it lands.
#include <string>
#include <vector>

namespace norv::test {

struct ScriptAttack {
    std::string label;
    std::string svg;
    // Whether the document itself, inlined in a page with scripts on, runs a payload there
    // (the page probe is checked on these).
    bool runsInPage = false;
    // Whether the document itself, compiled as a Vue template (as SVG-as-component loaders
    // compile a file), runs a payload.
    bool runsAsTemplate = false;
    // Whether the document itself, inlined in a page, requests an outside address there
    // (the page's request count is checked on these).
    bool fetchesInPage = false;
};

const std::vector<ScriptAttack>& scriptAttacks();

// The document with every "pwned()" call made to report to the page that holds it, from any
// frame: "top.pwned(<index>)"; and every "evil.test" host named after it: "n<index>.evil.test".
std::string withPageProbe(const std::string& svg, int index);

} // namespace norv::test
