#!/usr/bin/env node
// How fast and how high a voice clip speaks, as a listener hears it.
//
//   node voice_stats.js < LINES     each line: FILE <tab> WORDS
//       prints one line per clip: FILE <tab> SYLLABLES <tab> PACED <tab> SPEECH_S <tab> RATE <tab>
//       MEDIAN_HZ
//
// SPEECH_S runs from the first to the last sample within 40 dB of the clip's peak (the pads and
// the quiet ends of the fades left out), RATE is SYLLABLES / SPEECH_S, and MEDIAN_HZ the median
// fundamental of the voiced 40 ms frames (normalised autocorrelation, 90 to 600 Hz, the shortest
// period that is nearly as good as the best, so that a doubled period does not halve the pitch).
// SYLLABLES are counted from the written words: groups of vowels, a silent final "e" left out,
// at least one per word. PACED is 1 for a line spoken at a listener's pace (two words or more, or
// three syllables or more) and 0 for a single short word, which keeps its own. Decoding goes through sox, which must be on the PATH.
'use strict';

const { spawnSync } = require('child_process');

const RATE = 16000;
const FRAME = 0.04 * RATE;
const HOP = 0.01 * RATE;
const MIN_LAG = Math.floor(RATE / 600);
const MAX_LAG = Math.ceil(RATE / 90);

function fail(message) {
  process.stderr.write(`voice_stats.js: ${message}\n`);
  process.exit(2);
}

function samples(file) {
  const r = spawnSync('sox', [file, '-t', 'raw', '-e', 'floating-point', '-b', '32', '-c', '1', '-',
    'rate', '-v', String(RATE)], { maxBuffer: 1 << 28 });
  if (r.error) fail(`cannot run sox: ${r.error.message}`);
  if (r.status !== 0) fail(`cannot read ${file}: ${r.stderr.toString().trim()}`);
  return new Float32Array(r.stdout.buffer, r.stdout.byteOffset, Math.floor(r.stdout.length / 4));
}

const words_of = (text) => text.toLowerCase().split(/[^a-z']+/).map((w) => w.replace(/'/g, '')).filter(Boolean);

function syllables(words) {
  let n = 0;
  for (const w of words) {
    let groups = (w.match(/[aeiouy]+/g) || []).length;
    if (w.length > 2 && w.endsWith('e') && !w.endsWith('le') && !/[aeiouy]e$/.test(w)) --groups;
    n += Math.max(1, groups);
  }
  return n;
}

function speech_span(x) {
  let peak = 0;
  for (const v of x) peak = Math.max(peak, Math.abs(v));
  const floor = peak * 0.01;
  let first = -1, last = -1;
  for (let i = 0; i < x.length; ++i) {
    if (Math.abs(x[i]) >= floor) {
      if (first < 0) first = i;
      last = i;
    }
  }
  return first < 0 ? 0 : (last - first + 1) / RATE;
}

function median_pitch(x) {
  let loudest = 0;
  const energies = [];
  for (let s = 0; s + FRAME + MAX_LAG <= x.length; s += HOP) {
    let e = 0;
    for (let i = s; i < s + FRAME; ++i) e += x[i] * x[i];
    energies.push(e);
    loudest = Math.max(loudest, e);
  }
  const pitches = [];
  energies.forEach((e, k) => {
    // Frames more than 25 dB under the loudest are breath and fades, not voice.
    if (e < loudest * Math.pow(10, -2.5)) return;
    const s = k * HOP;
    const r = new Float64Array(MAX_LAG + 1);
    let best = 0;
    for (let lag = MIN_LAG; lag <= MAX_LAG; ++lag) {
      let xy = 0, yy = 0;
      for (let i = s; i < s + FRAME; ++i) {
        xy += x[i] * x[i + lag];
        yy += x[i + lag] * x[i + lag];
      }
      r[lag] = yy > 0 ? xy / Math.sqrt(e * yy) : 0;
      best = Math.max(best, r[lag]);
    }
    if (best < 0.6) return;  // unvoiced
    for (let lag = MIN_LAG + 1; lag < MAX_LAG; ++lag) {
      if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
        // A parabola through the peak and its neighbours places it between two samples.
        const d = r[lag - 1] - 2 * r[lag] + r[lag + 1];
        const shift = d < 0 ? (0.5 * (r[lag - 1] - r[lag + 1])) / d : 0;
        pitches.push(RATE / (lag + shift));
        return;
      }
    }
  });
  if (pitches.length === 0) return 0;
  pitches.sort((a, b) => a - b);
  const mid = pitches.length >> 1;
  return pitches.length % 2 ? pitches[mid] : 0.5 * (pitches[mid - 1] + pitches[mid]);
}

const input = require('fs').readFileSync(0, 'utf8');
for (const line of input.split('\n')) {
  if (!line.trim()) continue;
  const tab = line.indexOf('\t');
  if (tab < 0) fail(`want FILE<tab>WORDS, got "${line}"`);
  const file = line.slice(0, tab), words = line.slice(tab + 1);
  const x = samples(file);
  const n = syllables(words_of(words));
  const paced = words_of(words).length >= 2 || n >= 3 ? 1 : 0;
  const span = speech_span(x);
  const rate = span > 0 ? n / span : 0;
  process.stdout.write(`${file}\t${n}\t${paced}\t${span.toFixed(3)}\t${rate.toFixed(2)}\t${median_pitch(x).toFixed(0)}\n`);
}
