// Measures a browser build as a first visitor meets it: bytes the server sent (bodies, as
// compressed; the service worker's fetches too) until the game has started and the service worker
// has kept the build, and the time from navigation to the game's first frame, in headless Chromium on the
// loopback address, each round in a fresh browser profile; then a second visit in the same profile
// (from the service worker's cache, where the build has one). Prints the median of the rounds.
//
//   NODE_PATH=build/web-test/node_modules node tools/web/figures.js [DIR] [--rounds N]
"use strict";
const path = require("path");
const fs = require("fs");
const puppeteer = require("puppeteer-core");
const { serve } = require("./serve.js");

const args = process.argv.slice(2);
let rounds = 5;
const r = args.indexOf("--rounds");
if (r >= 0) {
  rounds = Number(args[r + 1]);
  args.splice(r, 2);
}
const dir = path.resolve(args[0] || path.join(__dirname, "../../build/web/app"));
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

function chromium() {
  for (const d of (process.env.PATH || "").split(path.delimiter))
    for (const name of ["chromium", "chromium-browser"])
      if (fs.existsSync(path.join(d, name))) return path.join(d, name);
  throw new Error("no chromium on PATH");
}

async function firstFrame(page) {
  for (let i = 0; i < 600; i++) {
    const ms = await page.evaluate(() => window.numbloomFirstFrameMs).catch(() => null);
    if (ms) return ms;
    await sleep(50);
  }
  throw new Error("no first frame");
}

(async () => {
  const site = await serve(dir, 0);
  const browser = await puppeteer.launch({
    executablePath: chromium(),
    headless: true,
    args: [...(process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : []),
           "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-first-run"],
  });
  const first = [], again = [], bytes = [];
  for (let i = 0; i < rounds; i++) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 1280, height: 720 });
    const total = () => Object.values(site.sent).reduce((a, b) => a + b, 0);
    const before = total();
    await page.goto(site.url);
    first.push(await firstFrame(page));
    await sleep(6000);  // the service worker, where there is one, takes the build
    bytes.push(total() - before);
    await page.goto(site.url);
    again.push(await firstFrame(page));
    await context.close();
  }
  await browser.close();
  site.server.close();
  console.log(`${dir}: ${rounds} rounds, medians`);
  console.log(`  first visit: ${(median(bytes) / 1e6).toFixed(2)} MB transferred, first frame after ${Math.round(median(first))} ms`);
  console.log(`  second visit: first frame after ${Math.round(median(again))} ms`);
})().catch((e) => {
  console.error(`figures.js: ${e.message}`);
  process.exit(1);
});
