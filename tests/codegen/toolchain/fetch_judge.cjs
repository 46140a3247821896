// Reads markup as a browser does and names everything in it that would request an address,
// the page itself included: parse5 builds the tree an HTML page has, each style element's
// sheet is the text of its text children joined, css-tree's tokenizer reads sheets and
// attribute values as CSS (escapes in names decoded here), and the WHATWG URL parser (node's
// URL) says what each link and url() resolves to against a page address.
// A link or url() only names an element of the page, without a request, where the place
// references (a use, text path, motion path, gradient, pattern or filter link; the fill,
// stroke, clip-path, mask, filter and marker properties) and the value as written starts with
// "#" (a reader tells a fragment by its text before it resolves it). Anywhere else, a
// fragment is a request of the page itself.
//   node fetch_judge.cjs <file or folder>...
// For every .svg file (folders searched whole) prints "FILE <path>", one "FETCH <what>" per
// request found and one "REF <what>" per element named, then "END".
"use strict";
const fs = require("fs");
const path = require("path");
const parse5 = require("parse5");
const tokenize = require("css-tree/lib/tokenizer");
const T = tokenize.TYPE;

const pageAddress = "http://host.test/dir/page.html";
const referencingProperties = new Set(["fill", "stroke", "clip-path", "mask", "filter", "marker", "marker-start",
  "marker-mid", "marker-end"]);
const referencingLinks = new Set(["use", "textpath", "mpath", "lineargradient", "radialgradient", "pattern", "filter"]);
const ruleAtRules = new Set(["media", "supports", "container", "layer", "document", "-moz-document", "scope",
  "starting-style"]);
const fetchingFunctions = new Set(["url", "image-set", "-webkit-image-set", "image", "src", "cross-fade", "-webkit-cross-fade"]);

// CSS escapes decoded: "\75 " is "u", "\r" is "r".
function unescapeCss(text) {
  return text.replace(/\\(?:([0-9a-fA-F]{1,6})[ \t\n\r\f]?|([^\n\r\f0-9a-fA-F]))/g, (m, hex, ch) =>
    hex ? String.fromCodePoint(Math.min(parseInt(hex, 16) || 0xfffd, 0x10ffff)) : ch
  );
}

// CSS white space only: a tokenizer trims nothing else around an unquoted url.
function trimCss(text) {
  return text.replace(/^[ \t\n\r\f]+|[ \t\n\r\f]+$/g, "");
}

// What the URL parser makes of a value against the page address.
function resolved(value) {
  try {
    return new URL(value, pageAddress).href;
  } catch (e) {
    return "(no URL: " + JSON.stringify(value) + ")";
  }
}

// A link or url() target: a reference where the place references and the text is a
// fragment as written, a request of what it resolves to anywhere else (data: excepted).
function judgeTarget(where, target, references, found) {
  if (references && target.startsWith("#")) {
    found.push({ ref: true, text: where + ": " + target });
    return;
  }
  const href = resolved(target);
  if (href.startsWith("data:")) return;
  found.push({ ref: false, text: where + ": " + href });
}

// The url()s and other fetches of CSS text read as `kind` ("value" of `property`,
// "declarations" of a style attribute, or a "sheet"), each with the property it stands in.
function judgeCss(css, kind, property, where, found) {
  const tokens = [];
  const stream = tokenize(css);
  while (!stream.eof) {
    tokens.push({ type: stream.tokenType, value: stream.getTokenValue() });
    stream.next();
  }
  const blocks = []; // whether each open block holds declarations
  const inDeclarations = () => (blocks.length ? blocks[blocks.length - 1] : kind !== "sheet");
  let current = kind === "value" ? property.toLowerCase() : null;
  let prelude = [];
  const restart = () => {
    prelude = [];
    if (kind !== "value" || blocks.length) current = null;
  };
  for (let i = 0; i < tokens.length; ++i) {
    const { type, value } = tokens[i];
    const place = () => where + (current ? " " + current : "");
    if (type === T.LeftCurlyBracket) {
      const head = prelude.find((t) => t.type !== T.WhiteSpace && t.type !== T.Comment);
      const rules = head && head.type === T.AtKeyword && ruleAtRules.has(unescapeCss(head.value.slice(1)).toLowerCase());
      blocks.push(!rules);
      restart();
    } else if (type === T.RightCurlyBracket) {
      blocks.pop();
      restart();
    } else if (type === T.Semicolon && (kind !== "value" || blocks.length)) {
      restart();
    } else if (type === T.Colon && current === null && inDeclarations()) {
      const named = prelude.filter((t) => t.type !== T.WhiteSpace && t.type !== T.Comment);
      current = named.length === 1 && named[0].type === T.Ident ? unescapeCss(named[0].value).toLowerCase() : "";
    } else if (type === T.AtKeyword && unescapeCss(value.slice(1)).toLowerCase() === "import") {
      found.push({ ref: false, text: where + ": @import" });
    } else if (type === T.Url || type === T.BadUrl) {
      const target = unescapeCss(trimCss(value.slice(4, value.endsWith(")") ? -1 : undefined)));
      judgeTarget(place(), target, inDeclarations() && referencingProperties.has(current), found);
    } else if (type === T.Function) {
      const name = unescapeCss(value.slice(0, -1)).toLowerCase();
      if (fetchingFunctions.has(name)) {
        let j = i + 1;
        while (j < tokens.length && tokens[j].type === T.WhiteSpace) ++j;
        const arg = j < tokens.length ? tokens[j] : null;
        const target = arg && (arg.type === T.String || arg.type === T.BadString)
          ? unescapeCss(arg.value.slice(1, arg.value.endsWith(arg.value[0]) && arg.value.length > 1 ? -1 : undefined))
          : arg ? arg.value : "";
        if (name === "url") judgeTarget(place(), target, inDeclarations() && referencingProperties.has(current), found);
        else found.push({ ref: false, text: place() + ": " + name + "( " + target });
      }
    }
    if (type !== T.LeftCurlyBracket && type !== T.RightCurlyBracket && type !== T.Semicolon) prelude.push(tokens[i]);
  }
}

function judgeTree(nodes, found) {
  for (const node of nodes) {
    if (!node.tagName) continue;
    const tag = node.tagName.toLowerCase();
    const animated = node.attrs.find((a) => a.name.toLowerCase() === "attributename");
    for (const a of node.attrs) {
      const name = (a.prefix ? a.prefix + ":" : "") + a.name;
      const where = node.tagName + " " + name;
      if (name === "href" || name === "xlink:href" || name === "src") {
        judgeTarget(where, a.value, name !== "src" && referencingLinks.has(tag), found);
      } else if (name === "style") {
        judgeCss(a.value, "declarations", "", where, found);
      } else if (animated && ["from", "to", "by", "values"].includes(name)) {
        judgeCss(a.value, "value", animated.value, where, found);
      } else {
        judgeCss(a.value, "value", name, where, found);
      }
    }
    if (tag === "style") {
      const sheet = node.childNodes.filter((n) => n.nodeName === "#text").map((n) => n.value).join("");
      judgeCss(sheet, "sheet", "", "style sheet", found);
    }
    judgeTree(node.tagName === "template" && node.content ? node.content.childNodes : node.childNodes, found);
  }
}

function files(where, out) {
  if (fs.statSync(where).isDirectory()) {
    for (const entry of fs.readdirSync(where).sort()) files(path.join(where, entry), out);
  } else if (where.endsWith(".svg")) {
    out.push(where);
  }
  return out;
}

const all = [];
for (const arg of process.argv.slice(2)) files(arg, all);
for (const file of all) {
  const document = parse5.parse("<!DOCTYPE html><html><head></head><body>" + fs.readFileSync(file, "utf8"));
  const found = [];
  judgeTree(document.childNodes, found);
  console.log("FILE " + file);
  for (const f of found) console.log((f.ref ? "REF " : "FETCH ") + f.text.replace(/[\r\n]/g, " "));
  console.log("END");
}
