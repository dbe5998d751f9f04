#!/usr/bin/env node
// Prepares one SVG for rsvg-convert and writes it to stdout.
//   node svg-prep.js IN.svg [--flip] [--slash]
// Text in Andika is turned into outlines so the result never depends on the
// fonts or fontconfig set-up of the machine that renders it. --flip mirrors
// the picture left-to-right (the game wants sprites facing right); --slash
// draws a "switched off" bar across it.
// ANDIKA_DIR names the folder holding Andika-Regular.ttf and Andika-Bold.ttf.
'use strict';
const fs = require('fs');
const path = require('path');
const opentype = require('opentype.js');

function fail(msg) {
  process.stderr.write(`svg-prep: ${msg}\n`);
  process.exit(1);
}

const args = process.argv.slice(2);
const input = args.find((a) => !a.startsWith('--'));
if (!input) fail('usage: svg-prep.js IN.svg [--flip] [--slash]');
const flip = args.includes('--flip');
const slash = args.includes('--slash');

let svg = fs.readFileSync(input, 'utf8');

const fonts = {};
function font(bold) {
  const file = bold ? 'Andika-Bold.ttf' : 'Andika-Regular.ttf';
  if (!fonts[file]) {
    const dir = process.env.ANDIKA_DIR;
    if (!dir) fail(`${input} has Andika text but ANDIKA_DIR is not set`);
    const p = path.join(dir, file);
    if (!fs.existsSync(p)) fail(`missing font ${p}`);
    fonts[file] = opentype.loadSync(p);
  }
  return fonts[file];
}

function attrs(s) {
  const out = {};
  for (const m of s.matchAll(/([\w:-]+)\s*=\s*"([^"]*)"/g)) out[m[1]] = m[2];
  return out;
}

function unescape(t) {
  return t.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"')
    .replace(/&#(\d+);/g, (_, n) => String.fromCodePoint(+n)).replace(/&amp;/g, '&');
}

// Only the simple form our own art uses: one line, no tspans. data-vcenter
// centres the ink vertically on y instead of putting the baseline there,
// which keeps digits optically centred on their tiles.
svg = svg.replace(/<text\b([^>]*)>([^<]*)<\/text>/g, (whole, a, content) => {
  const at = attrs(a);
  if (!/andika/i.test(at['font-family'] || '')) fail(`${input}: text not in Andika: ${whole}`);
  const bold = /bold|[6-9]00/.test(at['font-weight'] || '');
  const f = font(bold);
  const size = parseFloat(at['font-size'] || '16');
  const text = unescape(content.trim());
  let x = parseFloat(at.x || '0');
  let y = parseFloat(at.y || '0');
  const width = f.getAdvanceWidth(text, size);
  const anchor = at['text-anchor'] || 'start';
  if (anchor === 'middle') x -= width / 2;
  else if (anchor === 'end') x -= width;
  if ('data-vcenter' in at) {
    const bb = f.getPath(text, 0, 0, size).getBoundingBox();
    y -= (bb.y1 + bb.y2) / 2;
  }
  const d = f.getPath(text, x, y, size).toPathData(2);
  const keep = Object.entries(at)
    .filter(([k]) => !/^(x|y|font-.*|text-anchor|data-vcenter|dominant-baseline)$/.test(k))
    .map(([k, v]) => ` ${k}="${v}"`).join('');
  return `<path d="${d}"${keep}/>`;
});

if (flip || slash) {
  const open = svg.match(/<svg\b[^>]*>/);
  if (!open) fail(`${input}: no <svg> element`);
  const at = attrs(open[0]);
  let vb = (at.viewBox || '').split(/[\s,]+/).map(Number);
  if (vb.length !== 4 || vb.some(isNaN)) {
    vb = [0, 0, parseFloat(at.width), parseFloat(at.height)];
    if (vb.some(isNaN)) fail(`${input}: cannot tell the picture size`);
  }
  const [vx, vy, vw, vh] = vb;
  // The original becomes a nested <svg>, so its ids and viewBox keep working.
  const inner = svg.replace(/<\?xml[^>]*>/, '').trim();
  let body = flip
    ? `<g transform="translate(${2 * vx + vw} 0) scale(-1 1)">${inner}</g>`
    : inner;
  if (slash) {
    const s = Math.min(vw, vh);
    const m = s * 0.14;
    const x1 = vx + m, y1 = vy + m, x2 = vx + vw - m, y2 = vy + vh - m;
    const line = (w, c) => `<line x1="${x1}" y1="${y1}" x2="${x2}" y2="${y2}" stroke="${c}" stroke-width="${w}" stroke-linecap="round"/>`;
    body += line(s * 0.12, '#ffffff') + line(s * 0.07, '#f4477a');
  }
  svg = `<svg xmlns="http://www.w3.org/2000/svg" width="${vw}" height="${vh}" viewBox="${vx} ${vy} ${vw} ${vh}">${body}</svg>`;
}

process.stdout.write(svg);
