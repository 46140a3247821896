#pragma once
// Documents written the way vector editors write them that drawing targets once drew unlike
// a browser: the causes found on designers' icon themes, and the finds of the browser
// judge's hunt over generated documents (tools/code_judge_hunt.cpp), each shrunk to what
// shows the fault. Every target must draw each as the browser does.
#include <string>
#include <vector>

namespace norv::test {

// Filled by position in the table below, in the order name, document, origin. All three are
// strings, so swapping two members, or two values in a row, still compiles and merely puts the
// text in the wrong place. Keep the order, or change every row with it.
struct EditorFixedCase {
    // Lower-case words joined by hyphens, different in each row, so a failure can be traced to one
    // document. It tells which feature is at stake, not where the document was found. Keep new
    // names distinct, since nothing here checks for duplicates.
    std::string name;
    // A complete document, kept byte for byte because the spelling is often the point. In
    // "translate(-100-100)" the second sign starts a new number, which moves the rectangle from
    // 102 to 2, inside the 16-unit view; "-50e-2-1 49 49" reads as -0.5, -1, 49, 49. Tidying such
    // text would remove what the row tests. The raw strings need the ~ delimiter, as an attribute
    // such as fill="url(#g)" contains the two characters that would end a plain one.
    std::string svg;
    // Free text for the reader of a failure; no code here parses it. Rows from generated documents
    // mostly give the seed and document number, which lead back to the larger original, and many
    // also state the browser's rule that the drawing has to follow.
    std::string found; // where it came from
};

// A function rather than a global, so the table exists as soon as anyone asks for it, even while
// other globals are still being set up, as when tests are registered. Being inline, it can be
// included in several source files and they still share one table.
inline const std::vector<EditorFixedCase>& editorFixedCases()
{
    // Sizes are chosen to hit a boundary, so recompute before changing one. The 22.759 by 23.69
    // rectangle has an outline of 92.898; its 6 3 dashes repeat every 9, leaving 2.898, so the
    // last dash is still running at the start. The turned 20 by 20 one leaves 8 of 80 and ends in
    // a gap. In "M2 2H14L14 14 8C" the lone 8 has no partner, so drawing stops at 14 14. The 25%
    // and 75% gradient runs from 4 to 12 in a view 16 wide.
    static const std::vector<EditorFixedCase> cases = {
        {"compact-translate",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><g transform="translate(-100-100)"><rect x="102" y="102" width="12" height="12"/></g></svg>)~",
         "a theme: a sign starts the next number of a transform"},
        {"compact-scale-and-matrix",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><g transform="matrix(.5 0 0-.48276 0 0)"><rect x="4" y="-28" width="20" height="20" fill="#3366cc"/></g><g transform="translate(8 8)scale(1-1)"><path d="M0 0H7V7Z" fill="#cc3333"/></g></svg>)~",
         "a theme: scale(1-1) and matrix(.5 0 0-.48276 0 0)"},
        {"style-width-over-attribute",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><path d="M2 8H14" stroke="#000" stroke-width="4" style="stroke:#c00;stroke-width:1"/></svg>)~",
         "a theme: the style attribute's width over the presentation attribute's"},
        {"class-colour-behind-currentcolor",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><style>.ColorScheme-Highlight{color:#3daee9}</style><circle class="ColorScheme-Highlight" fill="currentColor" cx="8" cy="8" r="6"/></svg>)~",
         "a theme: a class's colour behind currentColor"},
        {"editor-leftovers-in-style",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><path d="M2 2H14V14H2Z" style="fill:#3f5aa9;enable-background:accumulate;writing-mode:lr-tb"/></svg>)~",
         "a theme: style keys React's types refuse"},
        {"foreign-namespace-elements",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:x="http://example.com/x" viewBox="0 0 16 16"><rect x="2" y="2" width="12" height="12" fill="#3366cc"/><x:g><rect x="4" y="4" width="8" height="8" fill="#ff00ff"/></x:g><path xmlns="http://example.com/x" d="M0 0H8V8Z" fill="#00ff00"/></svg>)~",
         "the issue: elements of another namespace, by prefix and by a default namespace"},
        {"foreign-by-doctype-default",
         "<!DOCTYPE svg [\n  <!ATTLIST polygon xmlns CDATA \"http://example.com/x\">\n]>\n"
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><rect x="2" y="2" width="12" height="12" fill="#3366cc"/><polygon points="0,0 16,0 16,16" fill="#ff00ff"/></svg>)~",
         "the issue: an element made foreign only by the doctype's default namespace"},
        {"paint-fallback",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path fill="url(#gpa:foreground) #555761" d="M4 4H20V20H4Z"/></svg>)~",
         "elementary: a reference to no paint falls back on its colour"},
        {"reflected-gradient",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 16 16"><defs><linearGradient id="s"><stop offset="0" style="stop-color:#cc3b02"/><stop offset="1" style="stop-color:#3daee9"/></linearGradient><linearGradient xlink:href="#s" id="g" x1="8" y1="8" x2="8" y2="4" gradientUnits="userSpaceOnUse" spreadMethod="reflect"/></defs><rect width="16" height="16" fill="url(#g)"/></svg>)~",
         "elementary: a gradient that reflects past its ends"},
        {"sheet-naming-ids-twice",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><style>#L .a{fill:#3366cc} #L .b{fill:#cc3333}</style><g id="L"><rect class="a" width="8" height="16"/><rect class="b" x="8" width="8" height="16"/></g></svg>)~",
         "the judge's hunt (seed 66, document 7): React's expression for a sheet naming two ids lacked a +"},
        {"style-declared-twice",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><path d="M2 2H14V14H2Z" style="fill:#3366cc;fill-opacity:1;stroke:#cc3333;stroke-width:2;fill:#33aa55;fill-opacity:1"/></svg>)~",
         "the toolchain check of generated documents (seed 67): a React style object with one key twice"},
        {"dashes-round-a-closed-outline",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="-50e-2-1 49 49"><g transform="matrix(-1 0 0 1 26 0)"><polygon points="-8 37 14 31-13 18" style="stroke:#ffff00;stroke-width:7.5px !important;" stroke-dasharray="15 8"/></g></svg>)~",
         "the judge's hunt (seed 14, document 59): the dash over a closed outline's start drawn as two"},
        {"dashed-rectangles-from-their-start",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="-1 -1 49 49"><rect x="10" y="5" width="20" height="20" fill="none" stroke="#7744aa" stroke-width="3" stroke-dasharray="6 3"/><path d="M36 28V44H46V28Z" fill="none" stroke="#2a7" stroke-width="3" stroke-dasharray="6 3" stroke-dashoffset="1" stroke-linejoin="round"/><path d="M15 28L25 38L15 48L5 38Z" fill="none" stroke="#c33" stroke-width="3" stroke-dasharray="6 3"/></svg>)~",
         "the judge's hunt (seed 9402, documents 365 and 390): a browser dashes a rectangle otherwise at its start"},
        {"dashed-rectangle-running-on-to-its-start",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="-1-1 49 49"><style>#r { stroke:#7744aa; } #g .c7 { stroke-dasharray:6 3 !important; }</style><g id="g"><rect id="r" width="22.759" height="23.69" class="c3 c7" style="stroke-width:3"/></g></svg>)~",
         "the judge's hunt (seed 9402, document 365): the last dash of a rectangle runs on into the first, which a browser keeps apart"},
        {"dashed-rectangles-running-on-joined-at-their-start",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 50 30"><rect x="5" y="5" width="19" height="17" fill="none" stroke="#c33" stroke-width="2.5" stroke-dasharray="5 2.5"/><path d="M28 6H46V24H28Z" fill="none" stroke="#36c" stroke-width="2" stroke-dasharray="2 6 16 6"/></svg>)~",
         "rectangles whose last dash runs on into the first: a browser keeps the two apart, yet draws the start's join when its length and the first dash's end in a dash"},
        {"dashed-rectangle-turned",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 30 30"><rect x="5" y="5" width="20" height="20" transform="rotate(30 15 15)" fill="none" stroke="#36c" stroke-width="3" stroke-dasharray="6 3"/></svg>)~",
         "a rectangle turned by its own transform, written turned in root space, was no rectangle to a browser"},
        {"dashed-rectangle-skewed",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 40 30"><rect x="4" y="5" width="24" height="20" transform="skewX(-12)translate(5 0)" fill="#fc6" stroke="#36c" stroke-width="1.5" stroke-dasharray="5 2"/></svg>)~",
         "a skewed rectangle: its dashes fall along its own sides' lengths, not the skewed ones"},
        {"dashed-rectangle-in-a-turned-group",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 40 40"><g transform="matrix(.94 -.342 .342 .94 -5.6 8)"><path d="M10 10V30H32V10Z" fill="none" stroke="#c33" stroke-width="3" stroke-dasharray="6 3" stroke-linejoin="round"/></g></svg>)~",
         "a rectangle drawn the other way round in a turned group, its last dash running on into its first"},
        {"path-data-ending-in-an-error",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><path d="M2 2H14L14 14 8C2 14 2 8 2 2Z" fill="#3366cc"/><path d="m8 9 4c-2 1 0-8 0-10z" stroke="#cc3333"/></svg>)~",
         "the judge's hunt (seed 9403, documents 69 and 89): a browser draws path data up to its first error, nothing after"},
        {"user-space-gradients-by-percentage",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><radialGradient id="r" gradientUnits="userSpaceOnUse"><stop offset=".5" stop-color="#3366cc"/><stop offset="1" stop-color="#ffcc00"/></radialGradient><linearGradient id="l" gradientUnits="userSpaceOnUse" x1="25%" x2="75%"><stop stop-color="#cc3333"/><stop offset="1" stop-color="#33aa55"/></linearGradient><rect width="16" height="9" fill="url(#r)"/><rect y="10" width="16" height="6" fill="url(#l)"/></svg>)~",
         "the judge's hunt (seed 9402, document 82): a user-space gradient's percentages, given or by default, are of the viewport"},
        {"closing-piece-of-a-rounding-error",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><path d="m8.703299 4.087264c-1.366455 1.889673-4.099364 5.669018-5.465818 7.558691-.980903.279362-2.94271.838087-3.923614 1.11745-1.189646-.873597-3.568939-2.620792-4.758586-3.494389.564732-1.799311 1.694195-5.397932 2.258927-7.197243 2.023554-.895246 6.070662-2.685738 8.094216-3.580983.948719 1.399119 2.846156 4.197356 3.794875 5.596474z" stroke="#3daee9"/></svg>)~",
         "the judge's hunt (seeds 9403 and 9503): relative steps back to the start leave a closing piece of a rounding error, which turns no corner"},
        {"far-gradients-under-matrices",
         R"~(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><radialGradient id="f" cx="955" cy="622" r="20" gradientUnits="userSpaceOnUse" gradientTransform="matrix(.3586842 .5270754 -.2635377 .1793421 -166.6229616 -602.9077932)"><stop offset="0" stop-color="#fdd835"/><stop offset=".5" stop-color="#e53935"/><stop offset=".5" stop-color="#1e88e5"/></radialGradient><radialGradient id="g" cx="955" cy="622" r="3" gradientUnits="userSpaceOnUse" gradientTransform="translate(12 18) rotate(30) scale(3 1.5) translate(-955 -622)"><stop offset="0" stop-color="#fdd835"/><stop offset=".5" stop-color="#e53935"/><stop offset="1" stop-color="#1e88e5"/></radialGradient><rect x="2" y="2" width="20" height="12" fill="url(#f)"/><rect x="2" y="15" width="20" height="8" fill="url(#g)"/></svg>)~",
         "the judge's hunt (seeds 9402, 9504 and 9505): elliptical gradients whose own coordinates lie far off, their matrices written rounded"},
    };
    // Hands out the table itself, not a copy. It is const and never grows after it is built, so
    // references to its rows and strings stay valid until static objects are destroyed at program
    // exit.
    return cases;
}

} // namespace norv::test
