// Renders generated web components the way their users' toolchains would, one SVG file
// per component, so the C++ test can rasterise them beside their sources, and reads markup
// the way a browser's HTML parser does.
//   node web_check.cjs render-react <bundle> <out> [props]          React TSX → react-dom/server markup
//   node web_check.cjs render-react-native <bundle> <out> [props]   React Native → react-dom/server markup
//                                                                   (react-native-svg's components as the SVG elements they draw)
//   node web_check.cjs render-vue <bundle> <out> [props]            Vue SFC → @vue/compiler-sfc → server render
//   node web_check.cjs render-<framework>-each <bundle> <out> <props list>
//                                                                   every component with each props object of a
//                                                                   JSON list, into <out>/<index>/<Name>.svg
//   node web_check.cjs render-runs <framework> <bundle> <out> <props> [<framework> <bundle> <out> <props>]...
//                                                                   render-<framework> of each run in one node process,
//                                                                   failures named "<framework folder>/<file>"
//   node web_check.cjs render-<framework>-page <bundle> <out file> <props> <Name>...
//                                                                   the named components side by side in one render
//   node web_check.cjs html-tree <file>...                          each file's tree as an HTML5 parser builds it
// `props` is a JSON object handed to every component ("{}" for none).
// Prints "FAIL <file>: <reason>" for each component that does not compile or render and
// exits with status 1 when there was any.
"use strict";
const fs = require("fs");
const path = require("path");
const Module = require("module");

// react-native-svg's components, drawn as the SVG elements they stand for (as its web
// implementation does): the props keep their React names, which react-dom writes as SVG.
function reactNativeSvgShim() {
  const React = require("react");
  // Props of a native view that no SVG element has: the web implementation leaves them out.
  const nativeOnly = { accessible: null };
  const make = (tag, renamed = {}, fixed = {}) => {
    const component = (props) => {
      const out = { ...fixed };
      for (const [k, v] of Object.entries(props)) {
        const name = k in renamed ? renamed[k] : k in nativeOnly ? nativeOnly[k] : k;
        if (name !== null) out[name] = v;
      }
      return React.createElement(tag, out);
    };
    component.displayName = tag;
    return component;
  };
  const Svg = make("svg", {}, { xmlns: "http://www.w3.org/2000/svg" });
  return {
    __esModule: true,
    default: Svg,
    Svg,
    Path: make("path"),
    Defs: make("defs"),
    Stop: make("stop"),
    G: make("g"),
    LinearGradient: make("linearGradient"),
    // react-native-svg takes a radial gradient's radius as rx and ry.
    RadialGradient: make("radialGradient", { rx: "r", ry: null }),
  };
}

function loadModule(source, filename) {
  // Loaded here, not above: the HTML parser's runs need no compiler, and loading it costs
  // more than their parsing.
  const ts = require("typescript");
  const js = ts.transpileModule(source, {
    fileName: filename,
    reportDiagnostics: true,
    compilerOptions: {
      module: ts.ModuleKind.CommonJS,
      target: ts.ScriptTarget.ES2020,
      jsx: ts.JsxEmit.React,
      esModuleInterop: true,
    },
  });
  const errors = (js.diagnostics || []).filter((d) => d.category === ts.DiagnosticCategory.Error);
  if (errors.length)
    throw new Error(errors.map((d) => ts.flattenDiagnosticMessageText(d.messageText, " ")).join("; "));
  const m = new Module(filename);
  m.filename = filename;
  m.paths = Module._nodeModulePaths(path.dirname(filename));
  m.require = (id) => (id === "react-native-svg" ? reactNativeSvgShim() : Module.prototype.require.call(m, id));
  m._compile(js.outputText, filename);
  return m.exports;
}

function reactComponent(full) {
  const exports = loadModule(fs.readFileSync(full, "utf8"), full);
  const Component = exports.default;
  if (typeof Component !== "function") throw new Error("no default export component");
  return Component;
}

async function reactMarkup(components, props) {
  const React = require("react");
  const { renderToStaticMarkup } = require("react-dom/server");
  // React reports misuse (unknown props, bad values) on the console while rendering.
  const warnings = [];
  const error = console.error;
  console.error = (...args) => warnings.push(args.join(" "));
  try {
    const markup = renderToStaticMarkup(
      React.createElement(React.Fragment, null, ...components.map((C, i) => React.createElement(C, { key: i, ...props })))
    );
    if (warnings.length) throw new Error("React warned: " + warnings.join("; ").slice(0, 300));
    return markup;
  } finally {
    console.error = error;
  }
}

function vueComponent(full) {
  const { parse, compileScript } = require("vue/compiler-sfc");
  const file = path.basename(full);
  const { descriptor, errors } = parse(fs.readFileSync(full, "utf8"), { filename: full });
  if (errors.length) throw new Error(errors.map((e) => e.message).join("; "));
  // The compiler reports misuse (such as props that lose reactivity) as warnings.
  const compilerWarnings = [];
  const warn = console.warn;
  console.warn = (...args) => compilerWarnings.push(args.join(" "));
  let script;
  try {
    script = compileScript(descriptor, { id: file, inlineTemplate: true });
  } finally {
    console.warn = warn;
  }
  if (compilerWarnings.length)
    throw new Error("compiler warned: " + compilerWarnings.join("; ").replace(/\x1b\[[0-9;]*m/g, "").slice(0, 300));
  return loadModule(script.content, full + ".ts").default;
}

async function vueMarkup(components, props) {
  const { createSSRApp, h, Fragment } = require("vue");
  const { renderToString } = require("vue/server-renderer");
  const app = createSSRApp({ render: () => h(Fragment, components.map((C) => h(C, props))) });
  const warnings = [];
  app.config.warnHandler = (msg) => warnings.push(msg);
  const markup = await renderToString(app);
  if (warnings.length) throw new Error("Vue warned: " + warnings.join("; "));
  // Vue marks fragments with empty comments for hydration; a page sees only the components.
  return markup.replace(/<!--\[-->|<!--\]-->/g, "");
}

const frameworks = {
  react: { folder: "react", extension: ".tsx", load: reactComponent, markup: reactMarkup },
  "react-native": { folder: "react-native", extension: ".tsx", load: reactComponent, markup: reactMarkup },
  vue: { folder: "vue", extension: ".vue", load: vueComponent, markup: vueMarkup },
};

async function renderEach(framework, bundle, out, props, named = (file) => file) {
  const dir = path.join(bundle, framework.folder);
  fs.mkdirSync(out, { recursive: true });
  let failures = 0;
  for (const file of fs.readdirSync(dir).filter((f) => f.endsWith(framework.extension)).sort()) {
    try {
      const markup = await framework.markup([framework.load(path.join(dir, file))], props);
      fs.writeFileSync(path.join(out, file.slice(0, -framework.extension.length) + ".svg"), markup);
    } catch (e) {
      failures++;
      console.log(`FAIL ${named(file)}: ${String(e && e.message ? e.message : e).split("\n")[0]}`);
    }
  }
  return failures;
}

async function renderWithEachProps(framework, bundle, out, propsList) {
  const dir = path.join(bundle, framework.folder);
  let failures = 0;
  for (const file of fs.readdirSync(dir).filter((f) => f.endsWith(framework.extension)).sort()) {
    const name = file.slice(0, -framework.extension.length);
    try {
      const component = framework.load(path.join(dir, file));
      for (let i = 0; i < propsList.length; ++i) {
        const folder = path.join(out, String(i));
        fs.mkdirSync(folder, { recursive: true });
        fs.writeFileSync(path.join(folder, name + ".svg"), await framework.markup([component], propsList[i]));
      }
    } catch (e) {
      failures++;
      console.log(`FAIL ${file}: ${String(e && e.message ? e.message : e).split("\n")[0]}`);
    }
  }
  return failures;
}

async function renderPage(framework, bundle, outFile, props, names) {
  const dir = path.join(bundle, framework.folder);
  const markup = await framework.markup(
    names.map((n) => framework.load(path.join(dir, n + framework.extension))),
    props
  );
  fs.writeFileSync(outFile, markup);
  return 0;
}

// The tree as lines: "E <namespace> <name>", "A <name>=<value>" (sorted), "T <text>",
// "C <comment>", "/" after an element's children. Text that is only white space is left
// out; line breaks and backslashes in text are written as \n, \r and \\.
function treeLines(nodes, out) {
  const escape = (s) => s.replace(/\\/g, "\\\\").replace(/\n/g, "\\n").replace(/\r/g, "\\r");
  const namespaces = {
    "http://www.w3.org/2000/svg": "svg",
    "http://www.w3.org/1999/xhtml": "html",
    "http://www.w3.org/1998/Math/MathML": "math",
  };
  let text = "";
  const flush = () => {
    if (/[^ \t\r\n\f]/.test(text)) out.push("T " + escape(text));
    text = "";
  };
  for (const node of nodes) {
    if (node.nodeName === "#text") {
      text += node.value;
      continue;
    }
    flush();
    if (node.nodeName === "#comment") {
      out.push("C " + escape(node.data));
    } else if (node.tagName) {
      out.push("E " + (namespaces[node.namespaceURI] || "?") + " " + node.tagName);
      const attrs = node.attrs.map((a) => (a.prefix ? a.prefix + ":" : "") + a.name + "=" + escape(a.value));
      attrs.sort();
      for (const a of attrs) out.push("A " + a);
      treeLines(node.tagName === "template" && node.content ? node.content.childNodes : node.childNodes, out);
      out.push("/");
    }
  }
  flush();
}

function htmlTree(files) {
  const parse5 = require("parse5");
  for (const file of files) {
    const document = parse5.parse("<!DOCTYPE html><html><head></head><body>" + fs.readFileSync(file, "utf8"));
    const html = document.childNodes.find((n) => n.tagName === "html");
    const body = html.childNodes.find((n) => n.tagName === "body");
    const lines = [];
    treeLines(body.childNodes, lines);
    console.log("TREE " + file);
    for (const line of lines) console.log(line);
    console.log("END");
  }
  return 0;
}

(async () => {
  const [command, ...args] = process.argv.slice(2);
  let failures;
  if (command === "html-tree") {
    failures = htmlTree(args);
  } else if (command === "render-runs") {
    // One process for several frameworks: node's start and the compiler's loading once.
    failures = 0;
    for (let i = 0; i + 3 < args.length; i += 4) {
      const framework = frameworks[args[i]];
      if (!framework) {
        console.log(`FAIL unknown framework ${args[i]}`);
        process.exit(2);
      }
      failures += await renderEach(framework, args[i + 1], args[i + 2], JSON.parse(args[i + 3] || "{}"),
        (file) => framework.folder + "/" + file);
    }
  } else {
    const match = /^render-(react-native|react|vue)(-page|-each)?$/.exec(command || "");
    if (!match) {
      console.log(`FAIL unknown command ${command}`);
      process.exit(2);
    }
    const framework = frameworks[match[1]];
    if (match[2] === "-each") {
      const [bundle, out, propsList] = args;
      failures = await renderWithEachProps(framework, bundle, out, JSON.parse(propsList || "[]"));
    } else if (match[2]) {
      const [bundle, outFile, props, ...names] = args;
      failures = await renderPage(framework, bundle, outFile, JSON.parse(props || "{}"), names);
    } else {
      const [bundle, out, props] = args;
      failures = await renderEach(framework, bundle, out, JSON.parse(props || "{}"));
    }
  }
  process.exit(failures ? 1 : 0);
})().catch((e) => {
  console.log(`FAIL ${e && e.stack ? e.stack : e}`);
  process.exit(1);
});
