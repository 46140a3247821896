// Renders generated web components the way their users' toolchains would, one SVG file
// per component, so the C++ test can rasterise them beside their sources.
//   node web_check.cjs render-react <bundle> <out>   React TSX → react-dom/server markup
//   node web_check.cjs render-vue <bundle> <out>     Vue SFC → @vue/compiler-sfc → server render
// Prints "FAIL <file>: <reason>" for each component that does not compile or render and
// exits with status 1 when there was any.
"use strict";
const fs = require("fs");
const path = require("path");
const Module = require("module");
const ts = require("typescript");

function loadModule(source, filename) {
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
  m._compile(js.outputText, filename);
  return m.exports;
}

async function renderReact(bundle, out) {
  const React = require("react");
  const { renderToStaticMarkup } = require("react-dom/server");
  const dir = path.join(bundle, "react");
  let failures = 0;
  for (const file of fs.readdirSync(dir).filter((f) => f.endsWith(".tsx")).sort()) {
    const full = path.join(dir, file);
    try {
      const exports = loadModule(fs.readFileSync(full, "utf8"), full);
      const Component = exports.default;
      if (typeof Component !== "function") throw new Error("no default export component");
      const markup = renderToStaticMarkup(React.createElement(Component));
      fs.writeFileSync(path.join(out, file.replace(/\.tsx$/, ".svg")), markup);
    } catch (e) {
      failures++;
      console.log(`FAIL ${file}: ${String(e && e.message ? e.message : e).split("\n")[0]}`);
    }
  }
  return failures;
}

async function renderVue(bundle, out) {
  const { parse, compileScript } = require("vue/compiler-sfc");
  const { createSSRApp } = require("vue");
  const { renderToString } = require("vue/server-renderer");
  const dir = path.join(bundle, "vue");
  let failures = 0;
  for (const file of fs.readdirSync(dir).filter((f) => f.endsWith(".vue")).sort()) {
    const full = path.join(dir, file);
    try {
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
      const exports = loadModule(script.content, full + ".ts");
      const app = createSSRApp(exports.default);
      const warnings = [];
      app.config.warnHandler = (msg) => warnings.push(msg);
      const markup = await renderToString(app);
      if (warnings.length) throw new Error("Vue warned: " + warnings.join("; "));
      fs.writeFileSync(path.join(out, file.replace(/\.vue$/, ".svg")), markup);
    } catch (e) {
      failures++;
      console.log(`FAIL ${file}: ${String(e && e.message ? e.message : e).split("\n")[0]}`);
    }
  }
  return failures;
}

(async () => {
  const [command, bundle, out] = process.argv.slice(2);
  fs.mkdirSync(out, { recursive: true });
  const run = { "render-react": renderReact, "render-vue": renderVue }[command];
  if (!run) {
    console.log(`FAIL unknown command ${command}`);
    process.exit(2);
  }
  const failures = await run(bundle, out);
  process.exit(failures ? 1 : 0);
})().catch((e) => {
  console.log(`FAIL ${e && e.stack ? e.stack : e}`);
  process.exit(1);
});
