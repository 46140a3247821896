/*
 * Holds the two JavaScript programs of the canvas page and hands each out as a view of a constant
 * literal. The first reads a document with XML rules into the element with id wrap, then searches,
 * marks, zooms, measures and rasterises the drawing there. The second sends late answers to the
 * application through window.__norvChannel, its promise of the web channel's norvPick object. The
 * first looks that promise up at each click and drops the pick when it is absent. The second calls
 * the first's raster functions when a raster is requested, so neither needs the other at load, but
 * a raster needs both.
 */
#include "canvas/canvas_page_script.h"

namespace norv {

namespace {

// Kept free of the sequence "</script" so that the page can carry it inline.
constexpr std::string_view kPageScript = R"JS((function () {
  'use strict';
  var XHTML = 'http://www.w3.org/1999/xhtml';
  var PAINT = ['fill', 'stroke', 'stop-color'];
  var SHAPES = ['rect', 'circle', 'ellipse', 'line', 'polygon', 'polyline', 'path', 'text', 'use', 'image', 'g'];

  function isBlank(c) {
    return c === ' ' || c === '\t' || c === '\n' || c === '\r' || c === '\f' || c === '\v';
  }

  // The value of one declaration ("prop: value") when the piece between two semicolons is
  // one for that property (any letter case), else null. Not trimmed.
  function declValue(piece, prop) {
    var i = 0, n = piece.length;
    while (i < n && isBlank(piece.charAt(i))) i++;
    if (piece.substr(i, prop.length).toLowerCase() !== prop.toLowerCase()) return null;
    i += prop.length;
    while (i < n && isBlank(piece.charAt(i))) i++;
    if (piece.charAt(i) !== ':') return null;
    var rest = piece.slice(i + 1);
    return rest.length >= 1 ? rest : null;
  }

  // The trimmed value of the first declaration of prop in a style text, or null.
  function firstDecl(style, prop) {
    if (!style) return null;
    var pieces = String(style).split(';');
    for (var i = 0; i < pieces.length; i++) {
      var v = declValue(pieces[i], prop);
      if (v !== null) return v.trim();
    }
    return null;
  }

  // The style text without any declaration of prop, each taken out with one joining
  // semicolon; null when only blanks remain.
  function withoutDecl(style, prop) {
    var kept = String(style).split(';').filter(function (p) { return declValue(p, prop) === null; });
    var out = kept.join(';');
    return out.trim() === '' ? null : out;
  }

  window.__norvCanon = function (v) {
    if (v === undefined || v === null || v === '') return null;
    var s = String(v).trim().toLowerCase();
    if (s === 'none' || s === 'transparent' || s === 'currentcolor') return null;
    if (s.indexOf('url(') === 0 || s.charAt(0) !== '#') return null;
    var hex = s.slice(1);
    for (var i = 0; i < hex.length; i++)
      if ('0123456789abcdef'.indexOf(hex.charAt(i)) < 0) return null;
    if (hex.length === 3)
      return '#' + hex.charAt(0) + hex.charAt(0) + hex.charAt(1) + hex.charAt(1) + hex.charAt(2) + hex.charAt(2);
    if (hex.length === 6) return '#' + hex;
    if (hex.length === 8) return '#' + hex.slice(0, 6);
    return null;
  };

  window.__norvStyleCanon = function (style, prop) {
    if (!style) return null;
    var v = firstDecl(style, prop);
    return v === null ? null : window.__norvCanon(v);
  };

  // The palette's canonical colour of a paint value: #rgb, #rrggbb, #rrggbbaa, 22 colour
  // names and rgb()/rgba() (what the browser writes back for a declaration), or a paint
  // server's fallback in one of them, else null.
  var NAMED = {
    black: '#000000', white: '#ffffff', red: '#ff0000', green: '#008000', blue: '#0000ff', yellow: '#ffff00',
    cyan: '#00ffff', magenta: '#ff00ff', gray: '#808080', grey: '#808080', silver: '#c0c0c0', maroon: '#800000',
    olive: '#808000', lime: '#00ff00', aqua: '#00ffff', teal: '#008080', navy: '#000080', fuchsia: '#ff00ff',
    purple: '#800080', orange: '#ffa500', pink: '#ffc0cb', brown: '#a52a2a'
  };
  function canonPaint(v) {
    if (v === undefined || v === null) return null;
    var s = String(v).replace(/^[ \t]+|[ \t]+$/g, '').toLowerCase();
    // A paint server's fallback colour is the colour of its place.
    var url = /^url\((?:"[^"]*"|'[^']*'|[^)]*)\)\s*/.exec(s);
    if (url) s = s.slice(url[0].length);
    if (s.charAt(0) === '#') return window.__norvCanon(s);
    if (Object.prototype.hasOwnProperty.call(NAMED, s)) return NAMED[s];
    if (s.indexOf('rgb') !== 0) return null;
    var open = s.indexOf('('), close = s.indexOf(')');
    if (open < 0 || close < open) return null;
    var parts = s.slice(open + 1, close).split(/[,\/ ]/).filter(function (p) { return p.length > 0; });
    if (parts.length < 3) return null;
    var out = '#';
    for (var i = 0; i < 3; i++) {
      var p = parts[i].replace(/^[ \t]+|[ \t]+$/g, ''), c = 0;
      if (p.charAt(p.length - 1) === '%') {
        var f = Number(p.slice(0, -1));
        c = isNaN(f) ? 0 : (f * 2.55 < 0 ? -Math.round(-f * 2.55) : Math.round(f * 2.55));
      } else {
        var n = Number(p);
        c = isNaN(n) ? 0 : Math.trunc(n);
      }
      c = Math.max(0, Math.min(255, c));
      out += (c < 16 ? '0' : '') + c.toString(16);
    }
    return out;
  }

  // Where a paint property paints (the palette's rules): fill, stroke and stop-color
  // anywhere; flood-color on feFlood and feDropShadow, lighting-color on the two lighting
  // primitives (in a sheet: when the drawing has them); color once some paint is
  // currentColor.
  var PLACES = ['fill', 'stroke', 'stop-color', 'flood-color', 'lighting-color', 'color'];
  var FLOODS = ['feFlood', 'feDropShadow'], LIGHTS = ['feDiffuseLighting', 'feSpecularLighting'];
  function paintsOn(prop, el, reach) {
    if (prop === 'flood-color') return el ? FLOODS.indexOf(el.localName) >= 0 : reach.floods;
    if (prop === 'lighting-color') return el ? LIGHTS.indexOf(el.localName) >= 0 : reach.lights;
    if (prop === 'color') return reach.currentColor;
    return true;
  }

  // The rules of the drawing's own style sheets, grouping rules opened.
  function drawingRules(svg) {
    var out = [];
    function take(list) {
      for (var i = 0; list && i < list.length; i++) {
        var r = list[i];
        if (r.selectorText !== undefined && r.style) out.push(r);
        else if (r.cssRules && r.type !== 7 /* keyframes: no elements */) take(r.cssRules);
      }
    }
    var styles = svg.getElementsByTagName('style');
    for (var i = 0; i < styles.length; i++) {
      try { take(styles[i].sheet ? styles[i].sheet.cssRules : null); } catch (e) { /* unreadable sheet */ }
    }
    return out;
  }

  function reachOf(svg, rules) {
    var reach = { currentColor: false, floods: false, lights: false };
    for (var f = 0; f < FLOODS.length; f++) reach.floods = reach.floods || svg.getElementsByTagNameNS(SVGNS, FLOODS[f]).length > 0;
    for (var l = 0; l < LIGHTS.length; l++) reach.lights = reach.lights || svg.getElementsByTagNameNS(SVGNS, LIGHTS[l]).length > 0;
    function isCurrent(v) { return v !== null && v !== undefined && String(v).trim().toLowerCase() === 'currentcolor'; }
    var all = [svg].concat(Array.prototype.slice.call(svg.querySelectorAll('*')));
    for (var i = 0; i < all.length && !reach.currentColor; i++) {
      for (var p = 0; p < PLACES.length - 1; p++) {
        if (isCurrent(all[i].getAttribute(PLACES[p])) || (all[i].style && isCurrent(all[i].style.getPropertyValue(PLACES[p])))) {
          reach.currentColor = true;
          break;
        }
      }
    }
    for (var r = 0; r < rules.length && !reach.currentColor; r++)
      for (var q = 0; q < PLACES.length - 1; q++)
        if (isCurrent(rules[r].style.getPropertyValue(PLACES[q]))) reach.currentColor = true;
    return reach;
  }

  // Whether el writes one of the set's colours where it paints, as an attribute or in its
  // style attribute (read by the browser: the declaration that takes effect).
  function paintMatches(el, set, reach) {
    if (el.namespaceURI !== SVGNS) return false;
    for (var i = 0; i < PLACES.length; i++) {
      if (!paintsOn(PLACES[i], el, reach)) continue;
      var a = canonPaint(el.getAttribute(PLACES[i]));
      if (a !== null && set[a] === true) return true;
      var s = el.style ? canonPaint(el.style.getPropertyValue(PLACES[i])) : null;
      if (s !== null && set[s] === true) return true;
    }
    return false;
  }

  // Every element of the drawing that paints one of the set's colours: by its own
  // attributes, or by a rule of the drawing's sheets that writes the colour and selects it.
  function elementsPainting(set) {
    var svg = drawing();
    if (!svg) return [];
    var rules = drawingRules(svg), reach = reachOf(svg, rules);
    var found = [], seen = new Set();
    function add(el) { if (!seen.has(el)) { seen.add(el); found.push(el); } }
    var all = [svg].concat(Array.prototype.slice.call(svg.querySelectorAll('*')));
    for (var i = 0; i < all.length; i++) if (paintMatches(all[i], set, reach)) add(all[i]);
    for (var r = 0; r < rules.length; r++) {
      var hit = false;
      for (var p = 0; p < PLACES.length && !hit; p++) {
        if (!paintsOn(PLACES[p], null, reach)) continue;
        var c = canonPaint(rules[r].style.getPropertyValue(PLACES[p]));
        hit = c !== null && set[c] === true;
      }
      if (!hit) continue;
      try {
        if (svg.matches(rules[r].selectorText)) add(svg);
        var selected = svg.querySelectorAll(rules[r].selectorText);
        for (var k = 0; k < selected.length; k++) add(selected[k]);
      } catch (e) { /* a selector the engine cannot match here */ }
    }
    return found;
  }

  function wrapEl() { return document.getElementById('wrap'); }
  function drawing() { var w = wrapEl(); return w ? w.querySelector('svg') : null; }

  var SVGNS = 'http://www.w3.org/2000/svg';

  // Empties the drawing area and forgets what the view added (pan, filter, zoom, base
  // size): a new document starts as a freshly loaded page does.
  function resetDrawingArea(wrap) {
    wrap.textContent = '';
    wrap.removeAttribute('style');
    delete wrap.dataset.baseW;
    delete wrap.dataset.baseH;
    viewOriginals = {};
  }

  // The appearance the window asked for (see __norvSetScheme), else the engine's own.
  function pageIsDark() {
    var asked = document.documentElement.dataset.norvScheme;
    if (asked) return asked === 'dark';
    return !!(window.matchMedia && window.matchMedia('(prefers-color-scheme: dark)').matches);
  }

  // The note sits, as the drawing does, in the part of the page the window's side panels
  // leave uncovered (__norvSetCovered: the stage keeps its content there).
  function styleProblem(note) {
    note.style.cssText = 'box-sizing:border-box;max-width:min(80%,440px,calc(100% - 24px));' +
      'padding:14px 18px;border-radius:10px;font:13px/1.45 system-ui,sans-serif;' +
      'text-align:center;white-space:pre-wrap;overflow-wrap:anywhere;' +
      (pageIsDark() ? 'background:rgba(44,44,48,0.92);color:#e5e5ea' : 'background:rgba(255,255,255,0.92);color:#3a3a3c');
  }

  // Shows one line of text in place of the drawing.
  function showProblem(wrap, text) {
    var note = document.createElement('div');
    note.id = 'norv-problem';
    note.setAttribute('role', 'alert');
    styleProblem(note);
    note.textContent = String(text);
    wrap.appendChild(note);
  }

  // How many CSS pixels of the page's left and right edges the window's panels cover.
  window.__norvSetCovered = function (left, right) {
    var root = document.documentElement;
    root.style.setProperty('--norv-covered-l', Math.max(0, Number(left) || 0) + 'px');
    root.style.setProperty('--norv-covered-r', Math.max(0, Number(right) || 0) + 'px');
    return true;
  };

  // The engine's preferred scheme is fixed when it starts; the window's appearance can
  // change at any time. Pins the checkerboard and the note to the given scheme.
  window.__norvSetScheme = function (dark) {
    var root = document.documentElement;
    root.dataset.norvScheme = dark ? 'dark' : 'light';
    root.style.setProperty('--norv-check-a', dark ? '#1e1e23' : '#f0f0f2');
    root.style.setProperty('--norv-check-b', dark ? '#29292f' : '#e2e2e7');
    var note = document.getElementById('norv-problem');
    if (note) styleProblem(note);
    return true;
  };

  // The XML parser's reason when it refused the text, else null. Blink reports a refusal
  // as an XHTML parsererror element inside the parsed document.
  function parseFailure(doc) {
    var found = doc.getElementsByTagNameNS(XHTML, 'parsererror');
    if (!found.length) return null;
    var detail = found[0].querySelector('div');
    var text = String((detail ? detail.textContent : found[0].textContent) || '').trim();
    return text || 'the XML parser gave no reason';
  }

  // A copy of a tree written without any namespace, with its unqualified elements in the
  // SVG namespace (how a browser shows such a file inline).
  function intoSVGNamespace(el) {
    var out = document.createElementNS(SVGNS, el.localName);
    for (var i = 0; i < el.attributes.length; i++) {
      var a = el.attributes[i];
      out.setAttributeNS(a.namespaceURI, a.name, a.value);
    }
    for (var n = el.firstChild; n; n = n.nextSibling)
      out.appendChild(n.nodeType === 1 && n.namespaceURI === null ? intoSVGNamespace(n) : document.importNode(n, true));
    return out;
  }

  // A document's text read with XML rules (never the page's HTML rules): {root} when it
  // holds an SVG drawing, else {problem} with the reason the page does not draw it.
  function readDocument(text) {
    var doc = new DOMParser().parseFromString(text, 'image/svg+xml');
    var failure = parseFailure(doc);
    if (failure !== null)
      return { root: null, problem: 'cannot display: the document is not well-formed XML (' + failure + ')' };
    var root = doc.documentElement;
    if (root && root.namespaceURI === null && root.localName === 'svg') root = intoSVGNamespace(root);
    if (!root || root.namespaceURI !== SVGNS || root.localName !== 'svg')
      return { root: null, problem: 'cannot display: the root element is not an SVG svg element' };
    return { root: root, problem: null };
  }

  // An image the page does not load (anything but inline data, which is all the canvas lets
  // through, or data the engine cannot decode) draws nothing, as in an exported image:
  // never the engine's broken-image sign. Marked images are hidden by the page's style
  // sheet; the mark never reaches the document's markup.
  var XLINKNS = 'http://www.w3.org/1999/xlink';
  var UNLOADED = 'data-norv-unloaded';
  function isImage(el) { return el && el.namespaceURI === SVGNS && el.localName === 'image'; }
  function markUnloadable(root) {
    var images = root.getElementsByTagNameNS(SVGNS, 'image');
    for (var i = 0; i < images.length; i++) {
      var href = images[i].getAttribute('href');
      if (href === null) href = images[i].getAttributeNS(XLINKNS, 'href');
      if (href === null || !/^\s*data:/i.test(href)) images[i].setAttribute(UNLOADED, '1');
    }
  }
  // In a copy drawn as an image of its own, which the page's style sheet does not reach.
  function hideUnloadedInCopy(copy) {
    var marked = copy.querySelectorAll('[' + UNLOADED + ']');
    for (var i = 0; i < marked.length; i++) {
      marked[i].removeAttribute(UNLOADED);
      marked[i].style.setProperty('visibility', 'hidden', 'important');
    }
  }
  // In a copy drawn as an image of its own, the inline images the engine cannot decode (a
  // gzipped or untyped SVG, say) hidden too: drawn as an image, the engine shows its
  // broken-image sign where the canvas shows nothing. Decided by decoding each one, not by
  // the canvas's load events, which may not have come yet. A promise.
  function hideUndecodableInCopy(copy) {
    var images = copy.getElementsByTagNameNS(SVGNS, 'image'), checks = [];
    for (var i = 0; i < images.length; i++) {
      var href = images[i].getAttribute('href');
      if (href === null) href = images[i].getAttributeNS(XLINKNS, 'href');
      if (href === null || !/^\s*data:/i.test(href)) continue;
      checks.push((function (image, source) {
        var probe = new Image();
        probe.src = source;
        return probe.decode().then(function () {}, function () {
          image.style.setProperty('visibility', 'hidden', 'important');
        });
      })(images[i], href.trim()));
    }
    return Promise.all(checks);
  }
  // The rule that hides them, once the page has a head (the script may run before it).
  function addUnloadedRule() {
    var head = document.head || document.documentElement;
    if (!head) return false;
    var rule = document.createElement('style');
    rule.textContent = 'image[' + UNLOADED + ']{visibility:hidden!important}';
    head.appendChild(rule);
    return true;
  }
  if (!addUnloadedRule()) document.addEventListener('DOMContentLoaded', addUnloadedRule);
  document.addEventListener('error', function (e) { if (isImage(e.target)) e.target.setAttribute(UNLOADED, '1'); }, true);
  document.addEventListener('load', function (e) { if (isImage(e.target)) e.target.removeAttribute(UNLOADED); }, true);

  // Puts a document into the drawing area, read with XML rules (never the page's HTML
  // rules): returns '' when it is drawn, else the reason it is not, which the area then
  // shows. Empty text leaves the area empty.
  window.__norvInsertDocument = function (text) {
    var view = window.__norvNextView || null;
    window.__norvNextView = null;
    var wrap = wrapEl();
    if (!wrap) return 'cannot display: the canvas page has no drawing area';
    resetDrawingArea(wrap);
    text = String(text);
    if (text.trim() === '') return '';
    var read = readDocument(text);
    if (read.problem !== null) {
      showProblem(wrap, read.problem);
      return read.problem;
    }
    markUnloadable(read.root);
    wrap.appendChild(document.adoptNode(read.root));
    if (view) {
      // Laid on before this task ends: the first frame with the drawing is the settled one.
      window.__norvSetCBMode(view.mode);
      window.__norvSetHiddenColors(view.hidden);
      window.setTransform(view.zoom, view.px, view.py);
    } else if (window.__norvHoldUntilTransform) {
      holdDrawing(wrap);
    }
    return '';
  };

  // A large document's text arrives in pieces, one page call each, then goes in whole.
  var pieces = null;
  window.__norvTakePiece = function (seq, text) {
    if (pieces === null || pieces.seq !== seq) pieces = { seq: seq, parts: [] };
    pieces.parts.push(String(text));
    return pieces.parts.length;
  };
  window.__norvInsertPieces = function (seq, count) {
    var held = pieces;
    pieces = null;
    if (held === null || held.seq !== seq || held.parts.length !== count) {
      window.__norvNextView = null;
      return 'cannot display: the document did not reach the canvas page whole';
    }
    return window.__norvInsertDocument(held.parts.join(''));
  };

  // The window's canvas lays a new drawing out at its zoom right after inserting it; until
  // then the drawing would show at the page's own size, so it stays hidden (never longer
  // than a moment, should no transform follow).
  var holdTimer = null;
  function holdDrawing(wrap) {
    wrap.style.visibility = 'hidden';
    if (holdTimer !== null) clearTimeout(holdTimer);
    holdTimer = setTimeout(releaseDrawing, 1000);
  }
  function releaseDrawing() {
    if (holdTimer !== null) clearTimeout(holdTimer);
    holdTimer = null;
    var wrap = wrapEl();
    if (wrap) wrap.style.removeProperty('visibility');
  }

  // Shows a reason in place of any drawing (a document the canvas refuses to draw).
  window.__norvShowProblem = function (text) {
    var wrap = wrapEl();
    if (!wrap) return false;
    resetDrawingArea(wrap);
    showProblem(wrap, text);
    return true;
  };

  // Whether an element bears a name as the page's tag-name lookup matches it: HTML
  // elements by lower-case name, every other element by its exact qualified name.
  function bearsName(el, name) {
    if (el.namespaceURI === XHTML) return el.localName === name.toLowerCase();
    return (el.prefix ? el.prefix + ':' + el.localName : el.localName) === name;
  }

  // Entry n (1-based) of a name's occurrence list: the drawing itself when it bears the
  // name, then its descendants of that name in document order.
  function occAt(name, n) {
    var svg = drawing();
    if (!svg || !name || !(n >= 1)) return null;
    var k = n - 1;
    if (bearsName(svg, name)) {
      if (k === 0) return svg;
      k -= 1;
    }
    return svg.getElementsByTagName(name)[k] || null;
  }

  // The 1-based position of el in a name's occurrence list, 0 when it is not there.
  function occIndexOf(name, el) {
    var svg = drawing();
    if (!svg || !name) return 0;
    var base = 0;
    if (bearsName(svg, name)) {
      if (el === svg) return 1;
      base = 1;
    }
    var list = svg.getElementsByTagName(name);
    for (var i = 0; i < list.length; i++)
      if (list[i] === el) return base + i + 1;
    return 0;
  }

  function truncOcc(v) { return (typeof v === 'number' && isFinite(v)) ? Math.trunc(v) : 0; }

  // Markers are written into the attribute text itself, never through the style or
  // class objects: those re-serialise the whole attribute (#F00 comes back as
  // rgb(255, 0, 0)), which would change the document and defeat the colour match.
  // What each marked element held before is kept here (this isolated world ends with
  // the page), so that taking a marker off gives back the exact earlier text.
  var outlineBefore = new WeakMap();
  var hiddenBefore = new WeakMap();

  // Sets or removes (null) an attribute.
  function putAttr(el, name, value) {
    if (value === null || value === undefined) el.removeAttribute(name);
    else el.setAttribute(name, value);
  }

  // The style text with one more declaration at its end.
  function appendDecl(style, decl) {
    if (style === null || style.trim() === '') return decl;
    return /;\s*$/.test(style) ? style + decl : style + ';' + decl;
  }

  function addOutline(el) {
    var before = el.getAttribute('class');
    var tokens = (before || '').split(/\s+/).filter(function (t) { return t.length > 0; });
    if (tokens.indexOf('norv-highlight') >= 0) return;
    var written = (before === null || before.trim() === '') ? 'norv-highlight' : before + ' norv-highlight';
    el.setAttribute('class', written);
    outlineBefore.set(el, { before: before, written: written });
  }

  // Takes the outline off el, judging by the record kept for source (el or its original).
  function dropOutline(el, source) {
    var rec = outlineBefore.get(source);
    if (rec && el.getAttribute('class') === rec.written) { putAttr(el, 'class', rec.before); return; }
    var kept = (el.getAttribute('class') || '').split(/\s+/).filter(function (t) {
      return t.length > 0 && t !== 'norv-highlight';
    });
    putAttr(el, 'class', kept.length ? kept.join(' ') : null);
  }

  function clearOutlines() {
    var marked = document.querySelectorAll('.norv-highlight');
    for (var i = 0; i < marked.length; i++) dropOutline(marked[i], marked[i]);
  }

  // Declarations a hidden element gets, each a [property, value] pair.
  var DISPLAY_NONE = [['display', 'none']];

  function hide(el, decls) {
    var before = el.getAttribute('style');
    var text = decls.map(function (d) { return d[0] + ':' + d[1]; }).join(';');
    var written = appendDecl(before, text);
    el.setAttribute('style', written);
    el.setAttribute('data-norv-color-hidden', '1');
    hiddenBefore.set(el, { before: before, written: written, decls: decls });
  }

  // Shows el again, judging by the record kept for source (el or its original).
  function showAgain(el, source) {
    el.removeAttribute('data-norv-color-hidden');
    var rec = hiddenBefore.get(source), now = el.getAttribute('style');
    if (rec && now === rec.written) { putAttr(el, 'style', rec.before); return; }
    if (now === null) return;
    // Patched since it was hidden: take out only the last declaration of each that hiding added.
    var pieces = now.split(';'), decls = rec ? rec.decls : DISPLAY_NONE;
    for (var d = decls.length - 1; d >= 0; d--) {
      for (var i = pieces.length - 1; i >= 0; i--) {
        var v = declValue(pieces[i], decls[d][0]);
        if (v !== null && v.trim().toLowerCase() === decls[d][1]) { pieces.splice(i, 1); break; }
      }
    }
    var rest = pieces.join(';');
    putAttr(el, 'style', rest.trim() === '' ? null : rest);
  }

  // A gradient stop paints even when it is not displayed, so a stop of a hidden colour is
  // drawn transparent too. The engine blends stops unpremultiplied: a transparent stop
  // would still tint its neighbours with its own colour, so it takes the colour the
  // gradient has at its offset without the hidden stops (that of the nearest shown stop
  // at an end); with no shown stop left the gradient paints nothing.
  function stopRGB(el) {
    var m = /rgba?\(\s*([\d.]+)[,\s]+([\d.]+)[,\s]+([\d.]+)/.exec(getComputedStyle(el).getPropertyValue('stop-color'));
    return m ? [Number(m[1]), Number(m[2]), Number(m[3])] : [0, 0, 0];
  }
  function stopOffset(el) {
    var t = String(el.getAttribute('offset') || '').trim(), f = parseFloat(t);
    if (!isFinite(f)) return 0;
    if (t.charAt(t.length - 1) === '%') f /= 100;
    return Math.max(0, Math.min(1, f));
  }
  function hiddenStopDecls(found, set) {
    var out = new Map();
    function ofColour(el) {
      if (el.namespaceURI !== SVGNS || el.localName !== 'stop') return false;
      var c = canonPaint(getComputedStyle(el).getPropertyValue('stop-color'));
      return c !== null && set[c] === true;
    }
    var hidden = new Set(found.filter(ofColour));
    hidden.forEach(function (el) {
      if (out.has(el) || !el.parentNode) return;
      var stops = Array.prototype.filter.call(el.parentNode.children, function (s) {
        return s.namespaceURI === SVGNS && s.localName === 'stop';
      });
      var offsets = [], last = 0;
      for (var i = 0; i < stops.length; i++) { last = Math.max(last, stopOffset(stops[i])); offsets.push(last); }
      for (var k = 0; k < stops.length; k++) {
        if (!hidden.has(stops[k])) continue;
        var l = k - 1, r = k + 1;
        while (l >= 0 && hidden.has(stops[l])) l--;
        while (r < stops.length && hidden.has(stops[r])) r++;
        var rgb = null;
        if (l >= 0 && r < stops.length) {
          var span = offsets[r] - offsets[l], t = span > 0 ? (offsets[k] - offsets[l]) / span : 0;
          var a = stopRGB(stops[l]), b = stopRGB(stops[r]);
          rgb = [0, 1, 2].map(function (c) { return Math.round(a[c] + (b[c] - a[c]) * t); });
        } else if (l >= 0 || r < stops.length) {
          rgb = stopRGB(stops[l >= 0 ? l : r]);
        }
        var decls = [['display', 'none']];
        if (rgb) decls.push(['stop-color', 'rgb(' + rgb.join(', ') + ')']);
        decls.push(['stop-opacity', '0']);
        out.set(stops[k], decls);
      }
    });
    return out;
  }

  window.__norvHighlightColor = function (color) {
    clearOutlines();
    var c = window.__norvCanon(color);
    if (c === null) return 0;
    var set = {};
    set[c] = true;
    var found = elementsPainting(set);
    for (var i = 0; i < found.length; i++) addOutline(found[i]);
    return found.length;
  };

  window.__norvSetHiddenColors = function (list) {
    var hidden = document.querySelectorAll('[data-norv-color-hidden="1"]');
    for (var i = 0; i < hidden.length; i++) showAgain(hidden[i], hidden[i]);
    if (!list || !list.length) return 0;
    var set = {}, any = false;
    for (var j = 0; j < list.length; j++) {
      var c = window.__norvCanon(list[j]);
      if (c !== null) { set[c] = true; any = true; }
    }
    if (!any) return 0;
    var found = elementsPainting(set);
    var stopDecls = hiddenStopDecls(found, set);
    for (var k = 0; k < found.length; k++) hide(found[k], stopDecls.get(found[k]) || DISPLAY_NONE);
    return found.length;
  };

  window.selectOccurrence = function (name, n) {
    clearOutlines();
    var k = truncOcc(n);
    if (!name || k === 0) return true;
    var el = occAt(String(name), k);
    if (!el) return false;
    addOutline(el);
    return true;
  };

  window.__norvSetAttrByOcc = function (name, occ, attr, value) {
    if (!name || !attr) return false;
    var el = occAt(String(name), truncOcc(occ));
    if (!el) return false;
    attr = String(attr);
    if (PAINT.indexOf(attr) >= 0 && el.hasAttribute('style')) {
      var rest = withoutDecl(el.getAttribute('style'), attr);
      if (rest === null) el.removeAttribute('style');
      else el.setAttribute('style', rest);
    }
    if (value === null || value === undefined || value === '') el.removeAttribute(attr);
    else el.setAttribute(attr, String(value));
    return true;
  };

  window.__norvBounds = function (name, occ) {
    if (!name) return null;
    var el = occAt(String(name), truncOcc(occ));
    if (!el) return null;
    var r = el.getBoundingClientRect();
    var m = typeof el.getScreenCTM === 'function' ? el.getScreenCTM() : null;
    if (!m) return null;
    var attrs = {};
    for (var i = 0; i < el.attributes.length; i++) attrs[el.attributes[i].name] = el.attributes[i].value;
    var t = el.getAttribute('transform');
    return {
      kind: el.tagName.toLowerCase(),
      rect: { x: r.x, y: r.y, width: r.width, height: r.height },
      ctm: { a: m.a, b: m.b, c: m.c, d: m.d, e: m.e, f: m.f },
      attrs: attrs,
      hasTransform: t !== null && t.trim() !== ''
    };
  };

  window.__norvAllBounds = function (excludeName, excludeOcc) {
    var out = [], svg = drawing();
    if (!svg) return out;
    for (var s = 0; s < SHAPES.length; s++) {
      // The drawing itself is an svg, so each list holds descendants only.
      var name = SHAPES[s], list = svg.getElementsByTagName(name);
      for (var i = 0; i < list.length; i++) {
        if (name === excludeName && i + 1 === excludeOcc) continue;
        var r;
        try { r = list[i].getBoundingClientRect(); } catch (e) { continue; }
        if (!r || !(r.width > 0) || !(r.height > 0)) continue;
        out.push({ x: r.x, y: r.y, width: r.width, height: r.height });
      }
    }
    return out;
  };

  window.__norvSetCBMode = function (mode) {
    var wrap = wrapEl();
    if (!wrap) return 0;
    if (!mode || mode === 'normal') wrap.style.filter = '';
    else wrap.style.filter = 'url(#norv-cb-' + mode + ')';
    return 1;
  };

  // The drawing's own width, height and style before the zoom first rewrote them, with
  // what the zoom wrote, so that the document markup can be given back without them.
  var viewOriginals = {};

  function beforeViewWrite(svg, attr) {
    var cur = svg.getAttribute(attr), rec = viewOriginals[attr];
    if (!rec || cur !== rec.written) viewOriginals[attr] = { original: cur, written: null };
  }

  function afterViewWrite(svg, attr) { viewOriginals[attr].written = svg.getAttribute(attr); }

  window.setTransform = function (zoom, px, py) {
    var wrap = wrapEl(), svg = drawing();
    if (!wrap || !svg) return 0;
    var ds = wrap.dataset;
    if (ds.baseW === undefined || ds.baseH === undefined) {
      var bw = NaN, bh = NaN;
      var vb = svg.getAttribute('viewBox');
      if (vb !== null) {
        var parts = vb.split(/[\s,]+/).filter(function (p) { return p.length > 0; });
        if (parts.length >= 4) { bw = parseFloat(parts[2]); bh = parseFloat(parts[3]); }
      }
      if (!bw) bw = parseFloat(svg.getAttribute('width'));
      if (!bh) bh = parseFloat(svg.getAttribute('height'));
      if (!bw || !bh) { bw = 256; bh = 256; }
      ds.baseW = String(bw);
      ds.baseH = String(bh);
      // A root sized without a view box (as editors often save it) would only grow its box:
      // the view box its size implies makes the drawing zoom with it, and stays out of the markup.
      beforeViewWrite(svg, 'viewBox');
      window.__norvViewBoxFromSize(svg);
      afterViewWrite(svg, 'viewBox');
    }
    var baseW = Number(ds.baseW), baseH = Number(ds.baseH);
    beforeViewWrite(svg, 'style');
    var style = svg.getAttribute('style');
    var rec = viewOriginals.style;
    // Zooming again: the declarations added last time are still at the end.
    if (rec.written !== null && style === rec.written) style = rec.original;
    svg.setAttribute('style', appendDecl(style, 'max-width:none;max-height:none'));
    afterViewWrite(svg, 'style');
    beforeViewWrite(svg, 'width');
    svg.setAttribute('width', String(baseW * zoom));
    afterViewWrite(svg, 'width');
    beforeViewWrite(svg, 'height');
    svg.setAttribute('height', String(baseH * zoom));
    afterViewWrite(svg, 'height');
    wrap.style.transform = 'translate(' + px + 'px,' + py + 'px)';
    releaseDrawing();
    return 1;
  };

  // The document as the page holds it (live patches included) without what only the
  // view added: outlines, colours hidden on the canvas, the zoomed size.
  window.__norvDocumentMarkup = function () {
    var svg = drawing();
    if (!svg) return '';
    var clone = svg.cloneNode(true);
    for (var attr in viewOriginals) {
      var rec = viewOriginals[attr];
      if (rec.written === null || clone.getAttribute(attr) !== rec.written) continue;
      if (rec.original === null) clone.removeAttribute(attr);
      else clone.setAttribute(attr, rec.original);
    }
    // The clone lists its marked elements in the same order as the drawing does.
    var hiddenSel = '[data-norv-color-hidden="1"]';
    var origHidden = svg.querySelectorAll(hiddenSel), cloneHidden = clone.querySelectorAll(hiddenSel);
    for (var i = 0; i < cloneHidden.length && i < origHidden.length; i++) showAgain(cloneHidden[i], origHidden[i]);
    var origOutlined = svg.querySelectorAll('.norv-highlight'), cloneOutlined = clone.querySelectorAll('.norv-highlight');
    for (var j = 0; j < cloneOutlined.length && j < origOutlined.length; j++)
      dropOutline(cloneOutlined[j], origOutlined[j]);
    if (clone.classList.contains('norv-highlight')) dropOutline(clone, svg);
    var unloaded = clone.querySelectorAll('[' + UNLOADED + ']');
    for (var k = 0; k < unloaded.length; k++) unloaded[k].removeAttribute(UNLOADED);
    return new XMLSerializer().serializeToString(clone);
  };

  // The drawing rasterised to w x h pixels: a promise of its RGBA bytes (straight alpha,
  // sRGB), row after row. The canvas is let go at once (rasters can be large).
  window.__norvRaster = function (w, h) {
    return new Promise(function (resolve, reject) {
      var svg = drawing();
      if (!svg) { reject(new Error('no svg')); return; }
      var clone = svg.cloneNode(true);
      clone.setAttribute('width', String(w));
      clone.setAttribute('height', String(h));
      hideUnloadedInCopy(clone);
      hideUndecodableInCopy(clone).then(function () {
        var xml = new XMLSerializer().serializeToString(clone);
        var img = new Image();
        img.onload = function () {
          var canvas = document.createElement('canvas');
          try {
            canvas.width = w;
            canvas.height = h;
            var context = canvas.getContext('2d');
            context.drawImage(img, 0, 0, w, h);
            resolve(context.getImageData(0, 0, w, h).data);
          } catch (e) {
            reject(e);
          } finally {
            canvas.width = 0;
            canvas.height = 0;
          }
        };
        img.onerror = function () { reject(new Error('svg image decode failed')); };
        img.src = 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(xml);
      });
    });
  };

  // A view box from the root's absolute width and height when it has none, so the drawing
  // scales to any asked size like the same document with a view box.
  window.__norvViewBoxFromSize = function (svg) {
    if (svg.hasAttribute('viewBox') || !svg.hasAttribute('width') || !svg.hasAttribute('height')) return;
    try {
      var w = svg.width.baseVal, h = svg.height.baseVal;
      if (w.unitType !== 2 && h.unitType !== 2 && w.value > 0 && h.value > 0 && isFinite(w.value) && isFinite(h.value))
        svg.setAttribute('viewBox', '0 0 ' + w.value + ' ' + h.value);
    } catch (e) { /* no measurable size: drawn as it is */ }
  };

  // Several documents rasterised into one w x h canvas in one pass, each in its cell
  // exactly as an export draws it alone (read, given its view box, sized and drawn as an
  // image of its own). Each document is an image: its scripts never run, it fetches
  // nothing, and its ids and styles reach no other cell; its drawing stays in its cell. cells: [{text, x, y, w, h}]. A promise of {pixels, problems}: the tile's RGBA
  // bytes (straight alpha) and per cell null when drawn, else [stage, reason] with stage
  // 'load' (the page refuses the document) or 'raster' (it could not be drawn).
  window.__norvRasterTile = function (w, h, cells) {
    var holder = document.getElementById('norv-tile-holder');
    if (!holder) {
      holder = document.createElement('div');
      holder.id = 'norv-tile-holder';
      holder.style.display = 'none';
      document.body.appendChild(holder);
    }
    var problems = [], sources = [], checked = [];
    cells.forEach(function (cell, i) {
      problems.push(null);
      sources.push(null);
      var text = String(cell.text);
      if (text.trim() === '') { problems[i] = ['raster', String(new Error('no svg'))]; return; }
      var read = readDocument(text);
      if (read.problem !== null) { problems[i] = ['load', read.problem]; return; }
      // Measured where the page measures a drawing it shows: in its own document, unseen.
      var root = document.adoptNode(read.root);
      holder.appendChild(root);
      try {
        window.__norvViewBoxFromSize(root);
        var clone = root.cloneNode(true);
        clone.setAttribute('width', String(cell.w));
        clone.setAttribute('height', String(cell.h));
        markUnloadable(clone);
        hideUnloadedInCopy(clone);
        checked.push(hideUndecodableInCopy(clone).then(function () {
          try {
            sources[i] = 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(new XMLSerializer().serializeToString(clone));
          } catch (e) {
            problems[i] = ['raster', String(e)];
          }
        }));
      } catch (e) {
        problems[i] = ['raster', String(e)];
      } finally {
        holder.removeChild(root);
      }
    });
    return Promise.all(checked).then(function () {
      return new Promise(function (resolve, reject) {
        var canvas = document.createElement('canvas'), context = null;
        // Each document is drawn on a canvas of its cell's size, as a raster of it alone is,
        // then copied into the tile unchanged: drawn at an offset on the large canvas, curves
        // would be smoothed a little differently. One such canvas serves each size.
        var scratch = {};
        var release = function () {
          canvas.width = 0;
          canvas.height = 0;
          for (var size in scratch) {
            scratch[size].canvas.width = 0;
            scratch[size].canvas.height = 0;
          }
        };
        try {
          canvas.width = w;
          canvas.height = h;
          context = canvas.getContext('2d');
        } catch (e) {
          release();
          reject(e);
          return;
        }
        var waiting = 1;
        var settle = function () {
          if (--waiting > 0) return;
          try {
            resolve({ pixels: context.getImageData(0, 0, w, h).data, problems: problems });
          } catch (e) {
            reject(e);
          } finally {
            release();
          }
        };
        var scratchFor = function (cw, ch) {
          var size = cw + 'x' + ch;
          if (!scratch[size]) {
            var c = document.createElement('canvas');
            c.width = cw;
            c.height = ch;
            scratch[size] = { canvas: c, context: c.getContext('2d') };
          }
          return scratch[size];
        };
        sources.forEach(function (source, i) {
          if (source === null) return;
          var cell = cells[i], img = new Image();
          ++waiting;
          img.onload = function () {
            try {
              var s = scratchFor(cell.w, cell.h);
              s.context.clearRect(0, 0, cell.w, cell.h);
              s.context.drawImage(img, 0, 0, cell.w, cell.h);
              context.drawImage(s.canvas, cell.x, cell.y);
            } catch (e) {
              problems[i] = ['raster', String(e)];
            }
            settle();
          };
          img.onerror = function () { problems[i] = ['raster', String(new Error('svg image decode failed'))]; settle(); };
          img.src = source;
        });
        settle();
      });
    });
  };

  function postPick(message) {
    var channel = window.__norvChannel;
    if (!channel) return;
    channel.then(function (bridge) {
      try { bridge.pick(message); } catch (e) { /* no handler: the pick is dropped */ }
    }, function () {});
  }

  document.addEventListener('click', function (ev) {
    var t = ev.target;
    if (!t || !t.tagName) return;
    var name = String(t.tagName).toLowerCase();
    if (name === 'body' || name === 'html') return;
    var wrap = wrapEl(), inside = false;
    for (var n = t; n && n !== document.body; n = n.parentNode) {
      if (wrap && n.localName === 'svg' && n.parentNode === wrap) { inside = true; break; }
    }
    if (!inside && !(wrap && wrap.contains(t))) return;
    var fill = t.getAttribute('fill'), stroke = t.getAttribute('stroke');
    var style = t.getAttribute('style');
    if (!fill && style) fill = firstDecl(style, 'fill');
    if (!stroke && style) stroke = firstDecl(style, 'stroke');
    // A drawing with style sheets may paint it from a rule: what the engine paints it with.
    var svg = drawing();
    var sheets = svg && t.namespaceURI === SVGNS && (!fill || !stroke) && drawingRules(svg).length > 0;
    var computed = sheets ? getComputedStyle(t) : null;
    if (computed && !fill && computed.fill && computed.fill.indexOf('url(') < 0) fill = computed.fill;
    if (computed && !stroke && computed.stroke && computed.stroke !== 'none' && computed.stroke.indexOf('url(') < 0) stroke = computed.stroke;
    var occurrence = (name !== '' && name !== 'svg') ? occIndexOf(name, t) : 0;
    postPick({ fill: fill || null, stroke: stroke || null, name: name || null, occurrence: occurrence });
  }, true);
})();
)JS";

// The guard at the top makes a second run do nothing, which keeps the channel and the held
// rasters. Connecting is retried 500 times at 10 ms, about five seconds, and QWebChannel must be
// defined once the transport appears. relay stores the pixels before it reports, so the receiver
// can take them at once. Pieces must be taken in ascending order, because reaching the end deletes
// the entry: a 100 by 50 raster has 20000 bytes, and taking 0 to 8000, 8000 to 16000 and 16000 to
// 24000 yields 4000 bytes last, after which another take throws.
constexpr std::string_view kChannelScript = R"JS((function () {
  'use strict';
  if (window.__norvChannel) return;
  window.__norvChannel = new Promise(function (resolve, reject) {
    function connect(tries) {
      if (typeof qt !== 'undefined' && qt.webChannelTransport) {
        new QWebChannel(qt.webChannelTransport, function (channel) { resolve(channel.objects.norvPick); });
      } else if (tries < 500) {
        setTimeout(function () { connect(tries + 1); }, 10);
      } else {
        reject(new Error('no message channel'));
      }
    }
    connect(0);
  });
  window.__norvChannel.catch(function () {});

  function thrownText(e) { return String(e); }

  // Rasters drawn and not yet taken, by id.
  var rasters = {};

  // Starts the raster and reports its outcome (with the in-page time in milliseconds)
  // through the channel: the engine cannot hand a promise's value back to the caller. The
  // pixels stay here until taken.
  function relay(id, start, held) {
    var t0 = performance.now();
    var report = function (ok, value) {
      window.__norvChannel.then(function (bridge) {
        bridge.rasterResult(id, ok, value, performance.now() - t0);
      }, function () { delete rasters[id]; });
    };
    var p;
    try { p = start(); } catch (e) { report(false, thrownText(e)); return true; }
    p.then(function (drawn) {
      var answer = held(drawn);
      rasters[id] = answer.pixels;
      report(true, answer.value);
    }, function (e) { report(false, thrownText(e)); });
    return true;
  }

  window.__norvRelayRaster = function (id, w, h) {
    return relay(id, function () { return window.__norvRaster(w, h); },
                 function (pixels) { return { pixels: pixels, value: String(pixels.length) }; });
  };

  // The same for a tile (window.__norvRasterTile): the report's value is the JSON of
  // {bytes, problems}.
  window.__norvRelayTile = function (id, w, h, cells) {
    return relay(id, function () { return window.__norvRasterTile(w, h, cells); }, function (tile) {
      return { pixels: tile.pixels, value: JSON.stringify({ bytes: tile.pixels.length, problems: tile.problems }) };
    });
  };

  // Bytes [start, end) of raster id's pixels, as an ArrayBuffer; the raster is let go once
  // its last byte is taken.
  window.__norvTakeRaster = function (id, start, end) {
    var pixels = rasters[id];
    if (!pixels) throw new Error('raster ' + id + ' is not held');
    if (start === 0 && end >= pixels.length) {
      delete rasters[id];
      return pixels.buffer;
    }
    var part = pixels.buffer.slice(start, Math.min(end, pixels.length));
    if (end >= pixels.length) delete rasters[id];
    return part;
  };

  // Reports drawn request id once the frame after this call has been drawn: the second
  // animation frame callback runs only after the first frame was produced.
  window.__norvRelayDrawn = function (id) {
    requestAnimationFrame(function () {
      requestAnimationFrame(function () {
        window.__norvChannel.then(function (bridge) { bridge.drawn(id); }, function () {});
      });
    });
    return true;
  };

  // Lets raster id go without taking it.
  window.__norvDropRaster = function (id) {
    delete rasters[id];
    return true;
  };
})();
)JS";

} // namespace

// Inserting a document clears the base size and the saved attribute values, so the zoom has to be
// set again after each insert unless __norvNextView was filled beforehand. The next insert uses
// that view up, even when it fails. Text sent in pieces must keep one seq and match the final
// count, since a piece with another seq discards what was gathered. setTransform fixes the base
// size at its first call and multiplies from there, so zooms do not compound: a viewBox of 0 0 200
// 100 gives 300 by 150 at zoom 1.5, then 400 by 200 at zoom 2.
std::string_view canvasPageScript()
{
    // The script undoes its own marks by comparison: a record keeps the text before and the text
    // written, and the old text comes back whole when the attribute still equals what was written,
    // so a patch made in between survives. A new kind of mark needs such a record and an undo step
    // in __norvDocumentMarkup, or it ends up in the document's markup. Hidden gradient stops get a
    // blended colour: a hidden stop at offset 0.25 between a shown red at 0 and a shown blue at 1
    // has t = 0.25 and becomes rgb(191, 0, 64) with opacity 0.
    return kPageScript;
}

// The relay functions return true as soon as the work is started, so the caller must wait for
// rasterResult or drawn with the same id to learn the outcome. A raster that throws at once also
// returns true and is reported with ok false and the thrown text. Ids must differ between rasters
// in flight, because a later one with the same id overwrites the held pixels. If the channel never
// connects, no report comes and the held pixels are deleted. The reported time is read when the
// channel delivers the report, so it includes any wait for the connection.
std::string_view canvasChannelScript()
{
    // A tile succeeds even when some of its cells do not: a 200 by 100 tile whose second of two
    // cells has blank text reports 80000 bytes and the problems null and ["raster","Error: no
    // svg"], and that cell stays transparent. The receiver therefore has to check problems as well
    // as ok. In __norvRasterTile the waiting count starts at one and the closing settle call takes
    // that one off, so the tile cannot resolve while images are still being registered, and one
    // without a drawable cell still resolves. The returned view points at static storage and stays
    // valid for the whole run.
    return kChannelScript;
}

} // namespace norv
