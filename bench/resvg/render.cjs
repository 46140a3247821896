// The peer side of the batch PNG export benchmark: every SVG file of a folder rendered by
// resvg-js to a PNG 256 pixels wide (its height by the drawing's aspect), written to the
// output folder. Prints the number of files and the seconds taken, as JSON.
//
// As its users run it for icons: the system's fonts are loaded only for an icon that has
// text (loading them costs far more than drawing an icon, and changes nothing without text).
'use strict';
const fs = require('fs');
const path = require('path');
const { Resvg } = require('@resvg/resvg-js');

const [inDir, outDir, widthText] = process.argv.slice(2);
const width = Number(widthText || 256);
fs.mkdirSync(outDir, { recursive: true });
const files = fs.readdirSync(inDir).filter((f) => f.endsWith('.svg')).sort();
const started = process.hrtime.bigint();
let written = 0;
let withText = 0;
for (const file of files) {
  const svg = fs.readFileSync(path.join(inDir, file));
  const hasText = /<(?:[A-Za-z_][\w.-]*:)?text[\s>\/]/.test(svg.toString('utf8'));
  withText += hasText ? 1 : 0;
  try {
    const png = new Resvg(svg, { fitTo: { mode: 'width', value: width }, font: { loadSystemFonts: hasText } })
      .render()
      .asPng();
    fs.writeFileSync(path.join(outDir, file.replace(/\.svg$/, '.png')), png);
    written++;
  } catch (e) {
    // A file resvg cannot read is left out of the count.
  }
}
const seconds = Number(process.hrtime.bigint() - started) / 1e9;
process.stdout.write(JSON.stringify({ files: files.length, written, withText, seconds }) + '\n');
