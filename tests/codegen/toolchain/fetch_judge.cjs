// Reads markup as a browser does and names everything in it that would request an address
// other than a fragment of the document itself: parse5 builds the tree an HTML page has,
// each style element's sheet is the text of its text children joined, and css-tree's
// tokenizer reads sheets and attribute values as CSS (escapes in names decoded here).
//   node fetch_judge.cjs <file or folder>...
// For every .svg file (folders searched whole) prints "FILE <path>", one "FETCH <what>" per
// request found, then "END".
"use strict";
const fs = require("fs");
const path = require("path");
const parse5 = require("parse5");
const tokenize = require("css-tree/lib/tokenizer");
const T = tokenize.TYPE;

// CSS escapes decoded: "\75 " is "u", "\r" is "r".
function unescapeCss(text) {
  return text.replace(/\\(?:([0-9a-fA-F]{1,6})[ \t\n\r\f]?|([^\n\r\f0-9a-fA-F]))/g, (m, hex, ch) =>
    hex ? String.fromCodePoint(Math.min(parseInt(hex, 16) || 0xfffd, 0x10ffff)) : ch
  );
}

const fetchingFunctions = new Set(["url", "image-set", "-webkit-image-set", "image", "src", "cross-fade", "-webkit-cross-fade"]);

// What a piece of CSS would request.
function cssFetches(css) {
  const found = [];
  const tokens = [];
  const stream = tokenize(css);
  while (!stream.eof) {
    tokens.push({ type: stream.tokenType, value: stream.getTokenValue() });
    stream.next();
  }
  for (let i = 0; i < tokens.length; ++i) {
    const { type, value } = tokens[i];
    if (type === T.AtKeyword && unescapeCss(value.slice(1)).toLowerCase() === "import") {
      found.push("@import");
    } else if (type === T.Url || type === T.BadUrl) {
      const target = unescapeCss(value.slice(4, value.endsWith(")") ? -1 : undefined)).trim();
      if (!target.startsWith("#")) found.push("url " + target);
    } else if (type === T.Function) {
      const name = unescapeCss(value.slice(0, -1)).toLowerCase();
      if (!fetchingFunctions.has(name)) continue;
      let j = i + 1;
      while (j < tokens.length && tokens[j].type === T.WhiteSpace) ++j;
      const arg = j < tokens.length ? tokens[j] : null;
      const target = arg && arg.type === T.String ? unescapeCss(arg.value.slice(1, -1)) : arg ? arg.value : "";
      if (!(name === "url" && target.startsWith("#"))) found.push(name + "( " + target);
    }
  }
  return found;
}

function judgeTree(nodes, found) {
  for (const node of nodes) {
    if (!node.tagName) continue;
    for (const a of node.attrs) {
      for (const f of cssFetches(a.value)) found.push(node.tagName + " " + a.name + ": " + f);
      const name = (a.prefix ? a.prefix + ":" : "") + a.name;
      if (name === "href" || name === "xlink:href" || name === "src") {
        const v = a.value.trim().toLowerCase();
        if (!v.startsWith("#") && !v.startsWith("data:image/")) found.push(node.tagName + " " + name + ": " + a.value);
      }
    }
    if (node.tagName === "style") {
      const sheet = node.childNodes.filter((n) => n.nodeName === "#text").map((n) => n.value).join("");
      for (const f of cssFetches(sheet)) found.push("style sheet: " + f);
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
  for (const f of found) console.log("FETCH " + f.replace(/[\r\n]/g, " "));
  console.log("END");
}
