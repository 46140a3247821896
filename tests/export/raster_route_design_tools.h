/*
 * Supplies five small SVG documents as in-memory text, each labelled with the tool whose output it
 * imitates, so a test can draw them without touching the disk. Data runs one way: a single
 * function builds the whole list, and the caller walks it, taking the label for messages and the
 * text for the engine. Nothing is shared or cached between calls, so tests may run in any order.
 * Each document packs in the habits of its tool (odd namespaces, sheets, filters, masks,
 * transforms that cancel out), which makes it the counterpart of the hunted cases, where one trait
 * is shrunk to its bare minimum.
 */
#pragma once
// Documents as design tools export them (written here, small): each stays with librsvg,
// and the probe test draws each with both engines.
#include <string>
#include <vector>

namespace norv::test {

// A plain aggregate: the entries below are brace lists matched to the fields by position, label
// first and text second, so swapping the fields or adding a constructor means revisiting each
// entry. A new field is easiest added last with a default value, as HuntedCase does with
// onTheBorder, since the existing two-part entries then still compile. It must also stay copyable,
// because a vector filled from a brace list copies its elements.
struct DesignToolDocument {
    // Holds a bare pointer and owns nothing. That works because each entry passes a string
    // literal, which lives as long as the program; a pointer into a temporary std::string would
    // dangle once the list is returned. Compare it by content, not with ==, which would compare
    // addresses. One label contains a space, which matters if it ever becomes part of a file name
    // or a test name.
    const char* tool;
    // A whole document, not a fragment. Paints, clips, masks, filters and images refer to ids or
    // data: URIs within the same text, so renaming an id means changing its references too. The
    // size is not always stated: Figma's, Sketch's and Inkscape's roots give pixels (48, 40 and 64
    // a side), Affinity Designer's gives 100%, and Illustrator's gives only a view box of 64 by
    // 64. A caller that needs a pixel size should therefore choose one rather than read it from
    // the root.
    std::string svg;
};

// Builds the list afresh on each call and returns it by value, so a caller may alter its copy
// without affecting another test. It is inline because it is defined in a header that several
// sources may include; without that, linking them together would fail on duplicate definitions.
// The list is never empty, and the labels are distinct, so a label is enough to tell which
// document failed. Keep it distinct when adding an entry, and bind the result to a variable before
// keeping references to its elements, since they die with the vector.
inline std::vector<DesignToolDocument> designToolDocuments()
{
    // The raw strings need the ~ delimiter: attributes such as "url(#pattern0)" contain a
    // parenthesis followed by a quote, which would end a plain raw string early. Text starts right
    // after the opening parenthesis because an XML declaration must be the very first thing in a
    // document; a line break before it makes the document malformed. Numbers depend on each other.
    // Figma's tile scales an 8 by 6 image by 0.125 and 0.166667, giving 1 by 1, exactly the
    // shape's box. Its filter region, 2 to 46, holds a shadow whose bottom is 40 + 2 + 3
    // deviations of 1 = 45; enlarging the rectangle alone would let the region cut it.
    return {
        // a frame clip, a drop shadow filter (a result named BackgroundImageFix), an alpha mask, a pattern of a data: PNG
        {"Figma", R"~(<svg width="48" height="48" viewBox="0 0 48 48" fill="none" xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink">
<g clip-path="url(#clip0_12_34)">
<g filter="url(#filter0_d_12_34)">
<rect x="6" y="4" width="36" height="36" rx="8" fill="url(#paint0_linear_12_34)"/>
</g>
<mask id="mask0_12_34" style="mask-type:alpha" maskUnits="userSpaceOnUse" x="12" y="10" width="24" height="24">
<circle cx="24" cy="22" r="12" fill="#D9D9D9"/>
</mask>
<g mask="url(#mask0_12_34)">
<rect x="12" y="10" width="24" height="24" fill="url(#pattern0)"/>
<path d="M12 22C12 15.3726 17.3726 10 24 10V22H12Z" fill="white" fill-opacity="0.4"/>
</g>
<path fill-rule="evenodd" clip-rule="evenodd" d="M20 28.5L28 28.5C28.8284 28.5 29.5 29.1716 29.5 30C29.5 30.8284 28.8284 31.5 28 31.5H20C19.1716 31.5 18.5 30.8284 18.5 30C18.5 29.1716 19.1716 28.5 20 28.5Z" fill="#1E1E1E" stroke="white" stroke-width="0.5" stroke-linecap="round" stroke-linejoin="round"/>
</g>
<defs>
<filter id="filter0_d_12_34" x="2" y="2" width="44" height="44" filterUnits="userSpaceOnUse" color-interpolation-filters="sRGB">
<feFlood flood-opacity="0" result="BackgroundImageFix"/>
<feColorMatrix in="SourceAlpha" type="matrix" values="0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 127 0" result="hardAlpha"/>
<feOffset dy="2"/>
<feGaussianBlur stdDeviation="1"/>
<feComposite in2="hardAlpha" operator="out"/>
<feColorMatrix type="matrix" values="0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0.25 0"/>
<feBlend mode="normal" in2="BackgroundImageFix" result="effect1_dropShadow_12_34"/>
<feBlend mode="normal" in="SourceGraphic" in2="effect1_dropShadow_12_34" result="shape"/>
</filter>
<pattern id="pattern0" patternContentUnits="objectBoundingBox" width="1" height="1">
<use xlink:href="#image0_12_34" transform="scale(0.125 0.166667)"/>
</pattern>
<linearGradient id="paint0_linear_12_34" x1="6" y1="4" x2="42" y2="40" gradientUnits="userSpaceOnUse">
<stop stop-color="#7B61FF"/>
<stop offset="1" stop-color="#FF61A6"/>
</linearGradient>
<clipPath id="clip0_12_34">
<rect width="48" height="48" fill="white"/>
</clipPath>
<image id="image0_12_34" width="8" height="6" xlink:href="data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAgAAAAGCAYAAAD+Bd/7AAAAJ0lEQVR4nGO4Iyf3H4hPwGg5uTv/gRhOM9BBAcMChv9AfAInTUgBALifV6n3ba6BAAAAAElFTkSuQmCC"/>
</defs>
</svg>
)~"},
        // classes in a text/css sheet, x="0px", enable-background, a clip path through a use
        {"Illustrator", R"~(<?xml version="1.0" encoding="utf-8"?>
<!-- Generator: Adobe Illustrator 27.0.0, SVG Export Plug-In . SVG Version: 6.00 Build 0)  -->
<svg version="1.1" id="Layer_1" xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" x="0px" y="0px"
	 viewBox="0 0 64 64" style="enable-background:new 0 0 64 64;" xml:space="preserve">
<style type="text/css">
	.st0{fill:#FFFFFF;}
	.st1{fill:url(#SVGID_1_);}
	.st2{fill:none;stroke:#231F20;stroke-width:2;stroke-linecap:round;stroke-linejoin:round;stroke-miterlimit:10;}
	.st3{opacity:0.5;fill:#EF4136;}
	.st4{clip-path:url(#SVGID_00000012_);fill:#2B3990;}
</style>
<g>
	<linearGradient id="SVGID_1_" gradientUnits="userSpaceOnUse" x1="8" y1="32" x2="56" y2="32">
		<stop  offset="0" style="stop-color:#F7941D"/>
		<stop  offset="0.5" style="stop-color:#EF4136"/>
		<stop  offset="1" style="stop-color:#BE1E2D"/>
	</linearGradient>
	<circle class="st1" cx="32" cy="32" r="24"/>
	<path class="st0" d="M32,16c-8.8,0-16,7.2-16,16s7.2,16,16,16s16-7.2,16-16S40.8,16,32,16z M32,44c-6.6,0-12-5.4-12-12
		s5.4-12,12-12s12,5.4,12,12S38.6,44,32,44z"/>
	<polyline class="st2" points="24,33 30,39 41,26 	"/>
	<rect x="4" y="4" class="st3" width="12" height="12"/>
	<g>
		<defs>
			<rect id="SVGID_00000011_" x="48" y="48" width="12" height="12"/>
		</defs>
		<clipPath id="SVGID_00000012_">
			<use xlink:href="#SVGID_00000011_"  style="overflow:visible;"/>
		</clipPath>
		<circle class="st4" cx="54" cy="54" r="8"/>
	</g>
</g>
</svg>
)~"},
        // title and desc, sketch: attributes, a shadow filter in the box, a mask through a use
        {"Sketch", R"~(<?xml version="1.0" encoding="UTF-8"?>
<svg width="40px" height="40px" viewBox="0 0 40 40" version="1.1" xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:sketch="http://www.bohemiancoding.com/sketch/ns">
    <!-- Generator: Sketch 52.6 (67491) - http://www.bohemiancoding.com/sketch -->
    <title>icon/check</title>
    <desc>Created with Sketch.</desc>
    <defs>
        <path d="M20,36 C11.163444,36 4,28.836556 4,20 C4,11.163444 11.163444,4 20,4 C28.836556,4 36,11.163444 36,20 C36,28.836556 28.836556,36 20,36 Z" id="path-1"></path>
        <filter x="-15.6%" y="-12.5%" width="131.2%" height="131.2%" filterUnits="objectBoundingBox" id="filter-2">
            <feOffset dx="0" dy="1" in="SourceAlpha" result="shadowOffsetOuter1"></feOffset>
            <feGaussianBlur stdDeviation="1.5" in="shadowOffsetOuter1" result="shadowBlurOuter1"></feGaussianBlur>
            <feColorMatrix values="0 0 0 0 0   0 0 0 0 0   0 0 0 0 0  0 0 0 0.2 0" type="matrix" in="shadowBlurOuter1"></feColorMatrix>
        </filter>
        <linearGradient x1="50%" y1="0%" x2="50%" y2="100%" id="linearGradient-3">
            <stop stop-color="#4CD964" offset="0%"></stop>
            <stop stop-color="#2EB24A" offset="100%"></stop>
        </linearGradient>
    </defs>
    <g id="Page-1" stroke="none" stroke-width="1" fill="none" fill-rule="evenodd" sketch:type="MSPage">
        <g id="Artboard" transform="translate(-100.000000, -200.000000)" sketch:type="MSArtboardGroup">
            <g id="icon/check" transform="translate(100.000000, 200.000000)">
                <g id="Oval">
                    <use fill="black" fill-opacity="1" filter="url(#filter-2)" xlink:href="#path-1"></use>
                    <use fill="url(#linearGradient-3)" fill-rule="evenodd" xlink:href="#path-1"></use>
                </g>
                <mask id="mask-4" fill="white">
                    <use xlink:href="#path-1"></use>
                </mask>
                <polyline id="Path" stroke="#FFFFFF" stroke-width="3" stroke-linecap="round" stroke-linejoin="round" mask="url(#mask-4)" points="13 20.5 18 25.5 27.5 15"></polyline>
            </g>
        </g>
    </g>
</svg>
)~"},
        // sodipodi:namedview, metadata in RDF, layers, style attributes written out in full, a blurred copy, an embedded PNG
        {"Inkscape", R"~(<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<!-- Created with Inkscape (http://www.inkscape.org/) -->

<svg
   width="64"
   height="64"
   viewBox="0 0 16.933333 16.933333"
   version="1.1"
   id="svg5"
   inkscape:version="1.2.2 (b0a8486541, 2022-12-01)"
   sodipodi:docname="icon.svg"
   xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape"
   xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd"
   xmlns:xlink="http://www.w3.org/1999/xlink"
   xmlns="http://www.w3.org/2000/svg"
   xmlns:svg="http://www.w3.org/2000/svg"
   xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"
   xmlns:cc="http://creativecommons.org/ns#"
   xmlns:dc="http://purl.org/dc/elements/1.1/">
  <sodipodi:namedview
     id="namedview7"
     pagecolor="#ffffff"
     bordercolor="#666666"
     borderopacity="1.0"
     inkscape:showpageshadow="2"
     inkscape:pageopacity="0.0"
     inkscape:pagecheckerboard="0"
     inkscape:deskcolor="#d1d1d1"
     inkscape:document-units="mm"
     showgrid="true"
     inkscape:zoom="11.313708"
     inkscape:cx="32"
     inkscape:cy="32"
     inkscape:current-layer="layer1">
    <inkscape:grid
       type="xygrid"
       id="grid132" />
  </sodipodi:namedview>
  <defs
     id="defs2">
    <linearGradient
       inkscape:collect="always"
       id="linearGradient1234">
      <stop
         style="stop-color:#3465a4;stop-opacity:1;"
         offset="0"
         id="stop1230" />
      <stop
         style="stop-color:#729fcf;stop-opacity:1"
         offset="1"
         id="stop1232" />
    </linearGradient>
    <linearGradient
       inkscape:collect="always"
       xlink:href="#linearGradient1234"
       id="linearGradient1236"
       x1="2.1166666"
       y1="2.1166666"
       x2="14.816667"
       y2="14.816667"
       gradientUnits="userSpaceOnUse" />
    <filter
       inkscape:collect="always"
       style="color-interpolation-filters:sRGB"
       id="filter1300"
       x="-0.2"
       y="-0.2"
       width="1.4"
       height="1.4">
      <feGaussianBlur
         inkscape:collect="always"
         stdDeviation="0.3"
         id="feGaussianBlur1302" />
    </filter>
  </defs>
  <metadata
     id="metadata5">
    <rdf:RDF>
      <cc:Work
         rdf:about="">
        <dc:format>image/svg+xml</dc:format>
        <dc:type
           rdf:resource="http://purl.org/dc/dcmitype/StillImage" />
        <dc:title>icon</dc:title>
      </cc:Work>
    </rdf:RDF>
  </metadata>
  <g
     inkscape:label="Layer 1"
     inkscape:groupmode="layer"
     id="layer1">
    <rect
       style="opacity:0.5;fill:#000000;fill-opacity:1;stroke:none;stroke-width:0.264583;filter:url(#filter1300)"
       id="rect1400"
       width="10.583333"
       height="10.583333"
       x="3.7041667"
       y="3.7041667"
       ry="1.5875" />
    <rect
       style="fill:url(#linearGradient1236);fill-opacity:1;stroke:#204a87;stroke-width:0.529167;stroke-linecap:round;stroke-linejoin:round;stroke-dasharray:none;stroke-opacity:1;paint-order:normal"
       id="rect234"
       width="12.7"
       height="12.7"
       x="2.1166666"
       y="2.1166666"
       ry="2.1166666" />
    <path
       style="fill:none;stroke:#ffffff;stroke-width:1.05833;stroke-linecap:round;stroke-linejoin:round;stroke-miterlimit:4;stroke-dasharray:none;stroke-opacity:1"
       d="M 5.2916666,8.4666666 7.4083333,10.583333 11.641667,6.35"
       id="path456"
       inkscape:connector-curvature="0"
       sodipodi:nodetypes="ccc" />
    <circle
       style="color:#000000;overflow:visible;fill:#fce94f;fill-opacity:1;fill-rule:nonzero;stroke:none;stroke-width:0.264583;stroke-linecap:round;stroke-linejoin:round;stroke-dasharray:none;stroke-opacity:1;-inkscape-stroke:none;paint-order:markers stroke fill;stop-color:#000000"
       id="path789"
       cx="13.229167"
       cy="3.7041667"
       r="1.3229166" />
    <image
       width="4"
       height="3"
       preserveAspectRatio="none"
       xlink:href="data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAgAAAAGCAYAAAD+Bd/7AAAAJ0lEQVR4nGO4Iyf3H4hPwGg5uTv/gRhOM9BBAcMChv9AfAInTUgBALifV6n3ba6BAAAAAElFTkSuQmCC"
       id="image999"
       x="1"
       y="12.5" />
  </g>
</svg>
)~"},
        // a DOCTYPE, serif: ids, a root style with fill-rule, a gradient under a matrix
        {"Affinity Designer", R"~(<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.1//EN" "http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd">
<svg width="100%" height="100%" viewBox="0 0 32 32" version="1.1" xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" xml:space="preserve" xmlns:serif="http://www.serif.com/" style="fill-rule:evenodd;clip-rule:evenodd;stroke-linejoin:round;stroke-miterlimit:2;">
    <g id="Artboard1" transform="matrix(1,0,0,1,-64,0)">
        <rect x="64" y="0" width="32" height="32" style="fill:none;"/>
        <g id="Layer-1" serif:id="Layer 1" transform="matrix(1,0,0,1,64,0)">
            <path d="M16,3C23.175,3 29,8.825 29,16C29,23.175 23.175,29 16,29C8.825,29 3,23.175 3,16C3,8.825 8.825,3 16,3ZM16,8C11.585,8 8,11.585 8,16C8,20.415 11.585,24 16,24C20.415,24 24,20.415 24,16C24,11.585 20.415,8 16,8Z" style="fill:url(#_Linear1);"/>
            <circle cx="16" cy="16" r="4" style="fill:rgb(235,87,87);stroke:white;stroke-width:1.5px;"/>
        </g>
    </g>
    <defs>
        <linearGradient id="_Linear1" x1="0" y1="0" x2="1" y2="0" gradientUnits="userSpaceOnUse" gradientTransform="matrix(26,26,-26,26,3,3)"><stop offset="0" style="stop-color:rgb(86,204,242);stop-opacity:1"/><stop offset="1" style="stop-color:rgb(47,128,237);stop-opacity:1"/></linearGradient>
    </defs>
</svg>
)~"},
    };
}

} // namespace norv::test
