// Builds a DTCG tokens file with style-dictionary for four platforms (CSS variables, ES
// module, Android colours, Swift class) the way a design-system pipeline would, with name
// collisions treated as errors, then prints each CSS variable as "name value".
//   node tokens_check.mjs <tokens.json> <out folder>
import StyleDictionary from "style-dictionary";
import fs from "node:fs";
import path from "node:path";

const [source, out] = process.argv.slice(2);
const sd = new StyleDictionary({
  source: [source],
  usesDtcg: true,
  log: { warnings: "error", verbosity: "verbose" },
  platforms: {
    css: { transformGroup: "css", buildPath: out + "/css/", files: [{ destination: "variables.css", format: "css/variables" }] },
    js: { transformGroup: "js", buildPath: out + "/js/", files: [{ destination: "tokens.js", format: "javascript/es6" }] },
    android: { transformGroup: "android", buildPath: out + "/android/", files: [{ destination: "colors.xml", format: "android/colors" }] },
    ios: {
      transformGroup: "ios-swift",
      buildPath: out + "/ios/",
      files: [{ destination: "Tokens.swift", format: "ios-swift/class.swift", options: { className: "Tokens" } }],
    },
  },
});
await sd.buildAllPlatforms();
const css = fs.readFileSync(path.join(out, "css", "variables.css"), "utf8");
for (const m of css.matchAll(/^\s*--([^:]+):\s*([^;]+);/gm)) console.log("VAR " + m[1] + " " + m[2]);
