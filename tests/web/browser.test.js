// Drives the browser build in the system's headless Chromium: the page loads and shows its first
// frame, the intro hands over to the home screen, a touch opens counting, the right number dragged
// with the mouse onto the box wins, a setting survives a reload, and the pictures at 16:9 and 4:3
// look like the game. Run by tools/web/test.sh (NUMBLOOM_WEB_APP names the build's folder,
// NUMBLOOM_WEB_SHOTS where the screenshots go).
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const puppeteer = require("puppeteer-core");
const { serve } = require("../../tools/web/serve.js");

const root = path.resolve(__dirname, "../..");
const app = process.env.NUMBLOOM_WEB_APP || path.join(root, "build/web/app");
const shots = process.env.NUMBLOOM_WEB_SHOTS || path.join(root, "build/web-test/shots");
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function chromiumOnPath() {
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const file = path.join(dir, name);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch (e) {
        // not here
      }
    }
  }
  throw new Error("no chromium on PATH (apt-get install chromium)");
}

let site, browser;

before(async () => {
  site = await serve(app, 0);
  browser = await puppeteer.launch({
    executablePath: chromiumOnPath(),
    headless: true,
    // Software WebGL (no GPU here), and the autoplay rule of a real browser: no sound before a
    // gesture. Root needs --no-sandbox.
    args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
           "--autoplay-policy=user-gesture-required", "--no-first-run"],
  });
  fs.mkdirSync(shots, { recursive: true });
});

after(async () => {
  if (browser) await browser.close();
  if (site) await new Promise((r) => site.server.close(r));
});

// Polls `fn` in the page until it returns something truthy; fails with `what` after `seconds`.
async function until(page, what, seconds, fn, ...args) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await page.evaluate(fn, ...args).catch(() => null);
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out after ${seconds} s waiting for ${what}`);
    await sleep(100);
  }
}

const locate = (name) => window.numbloomLocate && window.Module.calledRun && window.numbloomLocate(name);
const logSince = (from) => window.numbloomLog.slice(from);

async function open(width, height) {
  const page = await browser.newPage();
  await page.setViewport({ width, height });
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  page.errors = errors;
  page.requests = [];
  page.on("request", (r) => page.requests.push(r.url()));
  await page.goto(site.url);
  return page;
}

const gone = (name) =>
  window.numbloomLocate && window.Module.calledRun && !window.numbloomLocate(name);

async function reachHome(page) {
  await until(page, "the first frame", 30, () => window.numbloomFirstFrameMs);
  const home = await until(page, "the home screen", 40, locate, "Counting_btn");
  // A first start asks a grown-up to accept the privacy policy before anything else.
  await sleep(500);
  const accept = await page.evaluate(locate, "AcceptClick");
  if (accept) {
    const tick = await page.evaluate(locate, "privacyPolicy");
    if (tick) await page.touchscreen.tap(tick.x, tick.y);
    await sleep(300);
    await page.touchscreen.tap(accept.x, accept.y);
    await until(page, "the privacy panel to close", 5, gone, "AcceptClick");
  }
  return home;
}

// A fresh page at that size, on the home screen once it has settled.
async function openHome(width, height) {
  const page = await open(width, height);
  await reachHome(page);
  await sleep(1500);
  return page;
}

// The home screen: a whole picture, sky above, hills below.
function checkHomePicture(shot) {
  assert.ok(shot.colours > 150, `a real picture, not a blank page (${shot.colours} colours)`);
  assert.ok(shot.sky > 0.5, `sky at the top (${shot.sky})`);
  assert.ok(shot.green > 0.3, `green hills below (${shot.green})`);
}

// Colour statistics of a screenshot, worked out by the browser's own image decoder.
async function pictureStats(page, png) {
  return page.evaluate(async (data) => {
    const img = new Image();
    img.src = "data:image/png;base64," + data;
    await img.decode();
    const c = document.createElement("canvas");
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, c.width, c.height).data;
    const colours = new Set();
    const band = (y0, y1, test) => {
      let hit = 0, all = 0;
      for (let y = Math.floor(y0 * c.height); y < y1 * c.height; y += 2)
        for (let x = 0; x < c.width; x += 2) {
          const i = (y * c.width + x) * 4;
          all++;
          if (test(px[i], px[i + 1], px[i + 2])) hit++;
        }
      return hit / all;
    };
    for (let i = 0; i < px.length; i += 4 * 7) colours.add((px[i] >> 4) * 256 + (px[i + 1] >> 4) * 16 + (px[i + 2] >> 4));
    return {
      width: c.width,
      height: c.height,
      colours: colours.size,
      sky: band(0, 0.25, (r, g, b) => b > 180 && b > r + 25),
      green: band(0.5, 0.85, (r, g, b) => g > r && g > b + 20),
      dark: band(0, 1, (r, g, b) => r + g + b < 60),
    };
  }, png.toString("base64"));
}

// Mouse down on `from`, a few moves to `to`, up.
async function drag(page, from, to) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  for (let s = 1; s <= 12; s++) {
    await page.mouse.move(from.x + ((to.x - from.x) * s) / 12, from.y + ((to.y - from.y) * s) / 12);
    await sleep(16);
  }
  await sleep(100);
  await page.mouse.up();
}

// Drags each shown piece of `names` onto `box` until the game says "CORRECT"; false when none is.
// A drop the game ignores (pieces still arriving on a slow machine) is tried again once.
async function answerUntilRight(page, names, box) {
  for (let round = 0; round < 2; round++)
    for (const name of names) {
      const piece = await page.evaluate(locate, name);
      if (!piece) continue;
      const from = await page.evaluate(() => window.numbloomLog.length);
      await drag(page, piece, box);
      const verdict = await until(page, "the answer's verdict", 5, (n) =>
        window.numbloomLog.slice(n).find((l) => l === "CORRECT" || l === "WRONG"), from).catch(() => null);
      if (verdict === "CORRECT") return true;
      await sleep(1200);  // the wrong piece flies home
    }
  return false;
}

async function screenshot(page, name) {
  const png = await page.screenshot({ type: "png" });
  fs.writeFileSync(path.join(shots, name), png);
  return pictureStats(page, png);
}

test("the page plays from the intro through a won counting question", async (t) => {
  const page = await open(1280, 720);
  await until(page, "the first frame", 30, () => window.numbloomFirstFrameMs);
  await until(page, "the intro's bubbles", 10, locate, "bubble_objj");
  const home = await reachHome(page);
  t.diagnostic(`first frame after ${Math.round(await page.evaluate(() => window.numbloomFirstFrameMs))} ms`);
  t.diagnostic(`transferred: ${JSON.stringify(site.sent)}`);
  // A browser keeps a page silent until it is touched. Headless Chromium does not, so the page's
  // audio is put in that state here; the first touch must bring the sound.
  await page.evaluate(() => Module.SDL2.audioContext.suspend());
  assert.equal(await page.evaluate(() => Module.SDL2.audioContext.state), "suspended");

  await sleep(1500);  // the home screen settles
  await page.evaluate(() => window.numbloomFrameTimes());
  await sleep(2000);
  const homeFrames = await page.evaluate(() => window.numbloomFrameTimes());
  t.diagnostic(`home: ${homeFrames.frames} frames, ${homeFrames.meanMs} ms mean, ${homeFrames.maxMs} ms longest`);
  checkHomePicture(await screenshot(page, "home_16x9.png"));

  await page.touchscreen.tap(home.x, home.y);
  await until(page, "the sound to start", 5, () => Module.SDL2.audioContext.state === "running");
  const ans = await until(page, "the counting screen", 20, locate, "ans_obj");
  await sleep(2500);  // the question comes in
  await page.evaluate(() => window.numbloomFrameTimes());
  await sleep(2000);
  const countFrames = await page.evaluate(() => window.numbloomFrameTimes());
  t.diagnostic(`counting: ${countFrames.frames} frames, ${countFrames.meanMs} ms mean, ${countFrames.maxMs} ms longest`);
  const countShot = await screenshot(page, "counting_16x9.png");
  assert.ok(countShot.colours > 150, `counting is drawn (${countShot.colours} colours)`);

  // Which number is right depends on the question: try the pieces until one is taken.
  const won = await answerUntilRight(page, [...Array(10).keys()].map((k) => `mcq_countNo[${k}]`), ans);
  assert.ok(won, "one of the numbers wins");
  await until(page, "the win panel", 5, locate, "Win_Panel");
  await screenshot(page, "counting_won_16x9.png");
  assert.deepEqual(page.errors, []);
  // The page's own files and nothing else.
  const elsewhere = page.requests.filter((u) => !u.startsWith(site.url) && !u.startsWith("data:"));
  assert.deepEqual(elsewhere, []);
  await page.close();
});

test("a setting survives a reload", async () => {
  const page = await openHome(1280, 720);
  assert.ok(await page.evaluate(locate, "music_btn/on"), "music starts on");
  const saves = await page.evaluate(() => Module.numbloomSaves || 0);
  const music = await page.evaluate(locate, "music_btn");
  await page.mouse.click(music.x, music.y);
  await until(page, "music switched off", 5, locate, "music_btn/off");
  await until(page, "the setting saved", 5, (n) => (Module.numbloomSaves || 0) > n, saves);

  await page.reload();
  await reachHome(page);
  await sleep(500);
  assert.ok(await page.evaluate(locate, "music_btn/off"), "music is still off after the reload");
  assert.equal(await page.evaluate(locate, "music_btn/on"), null);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("at 4:3 the game fills the window", async () => {
  const page = await openHome(1024, 768);
  const size = await page.evaluate(() => [canvas.width, canvas.height, devicePixelRatio]);
  assert.deepEqual(size, [1024 * size[2], 768 * size[2], size[2]]);
  checkHomePicture(await screenshot(page, "home_4x3.png"));
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("compare opens from the scrolled home screen and takes the right sign", async () => {
  const page = await openHome(1280, 720);
  // The landscape scrolls sideways; drag it until the compare button is well inside the window.
  let button = null;
  for (let i = 0; i < 8; i++) {
    button = await page.evaluate(locate, "Compare_btn");
    if (button && button.x > 80 && button.x < 1200) break;
    await drag(page, { x: 900, y: 620 }, { x: 500, y: 620 });
    await sleep(600);
  }
  assert.ok(button && button.x > 80 && button.x < 1200, `compare button reachable (${JSON.stringify(button)})`);
  await sleep(600);
  button = await page.evaluate(locate, "Compare_btn");
  await page.touchscreen.tap(button.x, button.y);
  const box = await until(page, "the compare screen", 20, locate, "ans_obj");
  await sleep(4500);  // both groups come in
  const shot = await screenshot(page, "compare_16x9.png");
  assert.ok(shot.colours > 150, `compare is drawn (${shot.colours} colours)`);
  assert.ok(await answerUntilRight(page, ["mcq1", "mcq2", "mcq3"], box), "one of the signs wins");
  assert.deepEqual(page.errors, []);
  await page.close();
});
