#!/usr/bin/env node
// Loudness as a listener hears it: integrated loudness after EBU R128 (ITU-R BS.1770:
// K-weighting, 400 ms blocks every 100 ms, the absolute gate at -70 LUFS and the relative gate
// 10 LU down) and the true peak (the sample peak of a 4x oversampled copy).
//
//   node loudness.js FILE...
//       prints one line per file: FILE <tab> LUFS <tab> dBTP
//   node loudness.js --to LUFS --ceiling DBTP IN OUT.wav
//       writes IN at that loudness as a 32-bit float WAV, a limiter holding its true peak at the
//       ceiling (the loudness is met again after limiting)
//
// The game plays a mono clip on both speakers, so a mono clip counts on two channels. A clip
// shorter than one block (a click, a pop) is measured as one block of its own length. Decoding
// and resampling go through sox, which must be on the PATH. Same input, same bytes out.
'use strict';

const { spawnSync } = require('child_process');

const METER_RATE = 48000;
const BLOCK = 0.4 * METER_RATE;
const STEP = 0.1 * METER_RATE;

// Two biquads at 48 kHz: the head's high shelf, then the RLB high pass.
const K_WEIGHTING = [
  { b: [1.53512485958697, -2.69169618940638, 1.19839281085285], a: [-1.69065929318241, 0.73248077421585] },
  { b: [1.0, -2.0, 1.0], a: [-1.99004745483398, 0.99007225036621] },
];

function fail(message) {
  process.stderr.write(`loudness.js: ${message}\n`);
  process.exit(2);
}

function sox(args, input) {
  const r = spawnSync('sox', args, { maxBuffer: 1 << 30, input });
  if (r.error) fail(`cannot run sox: ${r.error.message}`);
  if (r.status !== 0) fail(`sox ${args.join(' ')}: ${r.stderr.toString().trim()}`);
  return r.stdout;
}

function soxi(flag, file) {
  const r = spawnSync('soxi', [flag, file]);
  if (r.error || r.status !== 0) fail(`cannot read ${file}`);
  return parseInt(r.stdout.toString(), 10);
}

const RAW = ['-t', 'raw', '-e', 'floating-point', '-b', '32'];
const floats = (buf) => new Float32Array(buf.buffer, buf.byteOffset, Math.floor(buf.length / 4));

// A clip in memory: interleaved samples, channels, rate.
function read(file) {
  return { samples: floats(sox([file, ...RAW, '-'])), channels: soxi('-c', file), rate: soxi('-r', file) };
}

function resampled(clip, rate) {
  const input = Buffer.from(clip.samples.buffer, clip.samples.byteOffset, clip.samples.length * 4);
  const format = [...RAW, '-r', String(clip.rate), '-c', String(clip.channels)];
  return floats(sox([...format, '-', ...RAW, '-', 'rate', '-v', String(rate)], input));
}

function k_weighted(samples, channels) {
  const frames = samples.length / channels;
  const out = [];
  for (let c = 0; c < channels; ++c) {
    let x = new Float64Array(frames);
    for (let i = 0; i < frames; ++i) x[i] = samples[i * channels + c];
    for (const { b, a } of K_WEIGHTING) {
      const y = new Float64Array(frames);
      let x1 = 0, x2 = 0, y1 = 0, y2 = 0;
      for (let i = 0; i < frames; ++i) {
        const v = b[0] * x[i] + b[1] * x1 + b[2] * x2 - a[0] * y1 - a[1] * y2;
        x2 = x1; x1 = x[i]; y2 = y1; y1 = v;
        y[i] = v;
      }
      x = y;
    }
    out.push(x);
  }
  return out;
}

const lufs = (power) => -0.691 + 10 * Math.log10(power);

function integrated(clip) {
  const weighted = k_weighted(resampled(clip, METER_RATE), clip.channels);
  const frames = weighted[0].length;
  // A mono clip sounds on both speakers.
  const weight = clip.channels === 1 ? 2 : 1;
  const power_of = (start, length) => {
    let sum = 0;
    for (const ch of weighted) {
      let s = 0;
      for (let i = start; i < start + length; ++i) s += ch[i] * ch[i];
      sum += (weight * s) / length;
    }
    return sum;
  };
  const blocks = [];
  if (frames < BLOCK) {
    if (frames > 0) blocks.push(power_of(0, frames));
  } else {
    for (let start = 0; start + BLOCK <= frames; start += STEP) blocks.push(power_of(start, BLOCK));
  }
  const loud = blocks.filter((p) => p > 0 && lufs(p) > -70);
  if (loud.length === 0) return -Infinity;
  const mean = (xs) => xs.reduce((s, p) => s + p, 0) / xs.length;
  const relative = lufs(mean(loud)) - 10;
  return lufs(mean(loud.filter((p) => lufs(p) > relative)));
}

// The 4x oversampled copy, as one peak per frame of the clip.
function frame_peaks(clip) {
  const up = resampled(clip, 4 * clip.rate);
  const frames = clip.samples.length / clip.channels;
  const peaks = new Float64Array(frames);
  for (let i = 0; i < up.length; ++i) {
    const f = Math.min(frames - 1, Math.floor(i / (4 * clip.channels)));
    peaks[f] = Math.max(peaks[f], Math.abs(up[i]));
  }
  return peaks;
}

const db = (v) => (v > 0 ? 20 * Math.log10(v) : -Infinity);
const true_peak = (clip) => db(frame_peaks(clip).reduce((m, v) => Math.max(m, v), 0));

// Gain, then a look-ahead limiter: each frame's gain is the smallest any frame within 3 ms
// ahead or behind needs, averaged over that window so it never steps, and released slowly.
function limited(clip, gain, ceiling) {
  const peaks = frame_peaks(clip);
  const frames = peaks.length;
  const limit = Math.pow(10, ceiling / 20);
  const need = new Float64Array(frames);
  for (let i = 0; i < frames; ++i) need[i] = Math.min(1, limit / Math.max(peaks[i] * gain, 1e-12));
  const w = Math.max(1, Math.round(0.003 * clip.rate));
  const floor = new Float64Array(frames);
  for (let i = 0; i < frames; ++i) {
    let m = 1;
    for (let j = Math.max(0, i - w); j <= Math.min(frames - 1, i + w); ++j) m = Math.min(m, need[j]);
    floor[i] = m;
  }
  const release = Math.exp(-1 / (0.08 * clip.rate));
  const smooth = new Float64Array(frames);
  let g = 1;
  for (let i = 0; i < frames; ++i) {
    g = floor[i] < g ? floor[i] : floor[i] - (floor[i] - g) * release;
    smooth[i] = g;
  }
  const out = new Float32Array(clip.samples.length);
  for (let i = 0; i < frames; ++i) {
    let s = 0, n = 0;
    for (let j = Math.max(0, i - w); j <= Math.min(frames - 1, i + w); ++j) s += smooth[j], ++n;
    const f = Math.min(s / n, floor[i]);
    for (let c = 0; c < clip.channels; ++c) {
      const k = i * clip.channels + c;
      out[k] = clip.samples[k] * gain * f;
    }
  }
  return { samples: out, channels: clip.channels, rate: clip.rate };
}

function normalise(input, output, target, ceiling) {
  const clip = read(input);
  const start = integrated(clip);
  if (!isFinite(start)) fail(`${input}: silent, cannot be brought to ${target} LUFS`);
  let gain = Math.pow(10, (target - start) / 20);
  let out = limited(clip, gain, ceiling);
  // Limiting takes a little loudness away; give it back, a few times over.
  for (let round = 0; round < 6; ++round) {
    const off = target - integrated(out);
    if (Math.abs(off) < 0.05) break;
    gain *= Math.pow(10, off / 20);
    out = limited(clip, gain, ceiling);
  }
  const data = Buffer.from(out.samples.buffer);
  const format = [...RAW, '-r', String(out.rate), '-c', String(out.channels)];
  sox([...format, '-', '-e', 'floating-point', '-b', '32', output], data);
}

const args = process.argv.slice(2);
if (args[0] === '--to') {
  if (args.length !== 6 || args[2] !== '--ceiling') fail('usage: loudness.js --to LUFS --ceiling DBTP IN OUT.wav');
  normalise(args[4], args[5], parseFloat(args[1]), parseFloat(args[3]));
} else {
  if (args.length === 0) fail('usage: loudness.js FILE...');
  for (const f of args) {
    const clip = read(f);
    process.stdout.write(`${f}\t${integrated(clip).toFixed(2)}\t${true_peak(clip).toFixed(2)}\n`);
  }
}
