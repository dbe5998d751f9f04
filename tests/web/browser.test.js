// Drives the browser build in the system's headless Chromium: the page loads and shows its first
// frame, stays silent until the first touch (under the autoplay rule of a real browser), the intro
// hands over to the home screen, a touch opens counting, the right number dragged with the mouse
// onto the box wins, a setting survives a reload, the pictures at 16:9 and 4:3 look like the game;
// the page is installable, plays offline after one visit, takes a new build at the next visit with
// progress kept, plays with touch on a phone, and its full-screen button covers no control. Run by
// tools/web/test.sh (NUMBLOOM_WEB_APP names the build's folder, NUMBLOOM_WEB_SHOTS where the
// screenshots go).
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const puppeteer = require("puppeteer-core");
const { serve } = require("../../tools/web/serve.js");
const { stamp } = require("../../tools/web/version.js");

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
    // Software WebGL (no GPU here), and the autoplay rule of a real browser: no sound before the
    // person has touched the page. Root needs --no-sandbox.
    args: [...(process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : []),
           "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
           "--autoplay-policy=document-user-activation-required", "--no-first-run"],
  });
  fs.mkdirSync(shots, { recursive: true });
});

after(async () => {
  if (browser) await browser.close();
  if (site) await new Promise((r) => site.server.close(r));
});

// A picture decoded by the browser's own decoder onto a canvas of its size: the drawing context.
// It runs in the page, where every function given to `inPage` may call it.
async function canvasOf(src) {
  const img = new Image();
  img.src = src;
  await img.decode();
  const c = document.createElement("canvas");
  c.width = img.width;
  c.height = img.height;
  const g = c.getContext("2d");
  g.drawImage(img, 0, 0);
  return g;
}

// Runs `fn(...args)` in the page as the page's own script would, without the user gesture that
// puppeteer's evaluate lends to what it runs: under the autoplay rule that alone would let the
// sound start before the first touch.
async function inPage(page, fn, ...args) {
  const cdp = page.cdp || (page.cdp = await page.createCDPSession());
  const { result, exceptionDetails } = await cdp.send("Runtime.evaluate", {
    expression: `(() => { const canvasOf = ${canvasOf}; return (${fn})(...${JSON.stringify(args)}); })()`,
    returnByValue: true,
    awaitPromise: true,
    userGesture: false,
  });
  if (exceptionDetails)
    throw new Error(exceptionDetails.exception ? exceptionDetails.exception.description : exceptionDetails.text);
  return result.value;
}

// Polls `fn` in the page until it returns something truthy; fails with `what` after `seconds`.
async function until(page, what, seconds, fn, ...args) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await inPage(page, fn, ...args).catch(() => null);
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out after ${seconds} s waiting for ${what}`);
    await sleep(100);
  }
}

const locate = (name) => window.numbloomLocate && window.Module.calledRun && window.numbloomLocate(name);
const logSince = (from) => window.numbloomLog.slice(from);

// A page of `context` (the browser's own by default) at that size; `phone` makes it a touch screen
// with a phone's pixel density.
async function open(width, height, { context = browser, url = site.url, phone = false } = {}) {
  const page = await context.newPage();
  await page.setViewport(phone ? { width, height, deviceScaleFactor: 2.6, isMobile: true, hasTouch: true }
                               : { width, height });
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  page.errors = errors;
  page.requests = [];
  page.on("request", (r) => page.requests.push(r.url()));
  await page.goto(url);
  return page;
}

const gone = (name) =>
  window.numbloomLocate && window.Module.calledRun && !window.numbloomLocate(name);

// Where `name` stands once it has stopped moving (a panel flies in), or null.
async function settled(page, name) {
  let last = null;
  for (let i = 0; i < 25; i++) {
    const at = await inPage(page, locate, name);
    if (at && last && Math.abs(at.x - last.x) < 0.5 && Math.abs(at.y - last.y) < 0.5) return at;
    last = at;
    await sleep(200);
  }
  return last;
}

async function reachHome(page) {
  await until(page, "the first frame", 30, () => window.numbloomFirstFrameMs);
  const home = await until(page, "the home screen", 40, locate, "Counting_btn");
  // A first start asks a grown-up to accept the privacy policy before anything else: tick the
  // box, then Accept (again, on a slow machine, until the panel goes; the box once more if that
  // did not take).
  await sleep(500);
  if (await inPage(page, locate, "AcceptClick")) {
    for (let round = 0; round < 2 && (await inPage(page, locate, "AcceptClick")); round++) {
      const tick = await settled(page, "privacyPolicy");
      if (tick) await page.touchscreen.tap(tick.x, tick.y);
      for (let i = 0; i < 3; i++) {
        await sleep(400);
        const accept = await settled(page, "AcceptClick");
        if (!accept) break;
        await page.touchscreen.tap(accept.x, accept.y);
        if (await until(page, "the privacy panel to close", 3, gone, "AcceptClick").catch(() => false)) break;
      }
    }
    await until(page, "the privacy panel to close", 3, gone, "AcceptClick");
  }
  return restingHome(page, home);
}

// The first home screen of a run glides along the landscape and back once no panel covers it
// (about 4.2 s in all): wait until the activity button has stood still for a good second after
// that, and take it where it rests.
async function restingHome(page, home) {
  const start = Date.now();
  let last = home, still = 0;
  while (Date.now() - start < 15000) {
    await sleep(250);
    const at = await inPage(page, locate, "Counting_btn");
    if (!at) continue;
    const moved = Math.abs(at.x - last.x) >= 0.5 || Math.abs(at.y - last.y) >= 0.5;
    still = moved ? 0 : still + 1;
    last = at;
    if (Date.now() - start > 4500 && still >= 5) break;
  }
  return last;
}

// A fresh page at that size, on the home screen once it has settled.
async function openHome(width, height, options) {
  const page = await open(width, height, options);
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
  return inPage(page, async (data) => {
    const g = await canvasOf("data:image/png;base64," + data);
    const c = g.canvas;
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
// A wrong drop freezes the pieces for 1.8 s of game time, and game time runs slower than the
// clock on a loaded machine, so a drop the game ignores is tried again, not taken as an answer.
async function answerUntilRight(page, names, box, dragWith = drag) {
  for (const name of names)
    for (let attempt = 0; attempt < 4; attempt++) {
      const piece = await inPage(page, locate, name);
      if (!piece) break;
      const from = await inPage(page, () => window.numbloomLog.length);
      await dragWith(page, piece, box);
      const verdict = await until(page, "the answer's verdict", 3, (n) =>
        window.numbloomLog.slice(n).find((l) => l === "CORRECT" || l === "WRONG"), from).catch(() => null);
      if (verdict === "CORRECT") return true;
      await sleep(verdict ? 2200 : 800);  // a wrong piece flies home and the pieces free again
      if (verdict) break;
    }
  return false;
}

// The loudest sample the game's audio sends to the speakers over `ms`: 0 for silence.
async function soundPeak(page, ms) {
  return inPage(page, async (ms) => {
    const sdl = Module.SDL2;
    if (!window.numbloomListener) {
      window.numbloomListener = sdl.audioContext.createAnalyser();
      window.numbloomListener.fftSize = 2048;
      sdl.audio.scriptProcessorNode.connect(window.numbloomListener);
    }
    const listener = window.numbloomListener;
    const samples = new Float32Array(listener.fftSize);
    let peak = 0;
    for (const end = performance.now() + ms; performance.now() < end;) {
      listener.getFloatTimeDomainData(samples);
      for (const v of samples) peak = Math.max(peak, Math.abs(v));
      await new Promise((r) => setTimeout(r, 40));
    }
    return peak;
  }, ms);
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
  // The intro speaks and bubbles, but nobody has touched the page yet: the browser keeps it quiet.
  assert.equal(await inPage(page, () => Module.SDL2.audioContext.state), "suspended");
  assert.equal(await soundPeak(page, 800), 0);
  const home = await reachHome(page);
  t.diagnostic(`first frame after ${Math.round(await inPage(page, () => window.numbloomFirstFrameMs))} ms`);
  t.diagnostic(`transferred: ${JSON.stringify(site.sent)}, ${Object.values(site.sent).reduce((a, b) => a + b, 0)} bytes`);

  await sleep(1500);  // the home screen settles
  await inPage(page, () => window.numbloomFrameTimes());
  await sleep(2000);
  const homeFrames = await inPage(page, () => window.numbloomFrameTimes());
  t.diagnostic(`home: ${homeFrames.frames} frames, ${homeFrames.meanMs} ms mean, ${homeFrames.maxMs} ms longest`);
  checkHomePicture(await screenshot(page, "home_16x9.png"));

  await page.touchscreen.tap(home.x, home.y);
  await until(page, "the sound to start", 5, () => Module.SDL2.audioContext.state === "running");
  const ans = await until(page, "the counting screen", 20, locate, "ans_obj");
  // The question is read out: the touch brought the sound.
  const peak = await soundPeak(page, 2500);
  assert.ok(peak > 0.02, `the game is heard after the first touch (peak ${peak})`);
  await sleep(2500);  // the question comes in
  await inPage(page, () => window.numbloomFrameTimes());
  await sleep(2000);
  const countFrames = await inPage(page, () => window.numbloomFrameTimes());
  t.diagnostic(`counting: ${countFrames.frames} frames, ${countFrames.meanMs} ms mean, ${countFrames.maxMs} ms longest`);
  const countShot = await screenshot(page, "counting_16x9.png");
  assert.ok(countShot.colours > 150, `counting is drawn (${countShot.colours} colours)`);

  // Which number is right depends on the question: try the pieces until one is taken.
  const won = await answerUntilRight(page, [...Array(10).keys()].map((k) => `mcq_countNo[${k}]`), ans);
  assert.ok(won, "one of the numbers wins");
  await until(page, "the win panel", 5, locate, "Win_Panel");
  await screenshot(page, "counting_won_16x9.png");

  // Behind another tab the game falls silent, its audio clock stopped; in front again it plays on.
  const other = await browser.newPage();
  await other.bringToFront();
  await until(page, "the sound paused", 5, () => document.hidden && Module.SDL2.audioContext.state === "suspended");
  const clock = await inPage(page, () => Module.SDL2.audioContext.currentTime);
  await sleep(600);
  assert.equal(await inPage(page, () => Module.SDL2.audioContext.currentTime), clock);
  await other.close();
  await page.bringToFront();
  await until(page, "the sound back", 5, () => !document.hidden && Module.SDL2.audioContext.state === "running");
  await sleep(300);
  assert.ok(await inPage(page, () => Module.SDL2.audioContext.currentTime) > clock, "the audio clock runs again");
  assert.deepEqual(page.errors, []);
  // The page's own files and nothing else.
  const elsewhere = page.requests.filter((u) => !u.startsWith(site.url) && !u.startsWith("data:"));
  assert.deepEqual(elsewhere, []);
  await page.close();
});

test("a setting survives a reload", async () => {
  const page = await openHome(1280, 720);
  assert.ok(await inPage(page, locate, "music_btn/on"), "music starts on");
  const saves = await inPage(page, () => Module.numbloomSaves || 0);
  const music = await inPage(page, locate, "music_btn");
  await page.mouse.click(music.x, music.y);
  await until(page, "music switched off", 5, locate, "music_btn/off");
  await until(page, "the setting saved", 5, (n) => (Module.numbloomSaves || 0) > n, saves);

  await page.reload();
  await reachHome(page);
  await sleep(500);
  assert.ok(await inPage(page, locate, "music_btn/off"), "music is still off after the reload");
  assert.equal(await inPage(page, locate, "music_btn/on"), null);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("at 4:3 the game fills the window", async () => {
  const page = await openHome(1024, 768);
  const size = await inPage(page, () => [canvas.width, canvas.height, devicePixelRatio]);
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
    button = await inPage(page, locate, "Compare_btn");
    if (button && button.x > 80 && button.x < 1200) break;
    await drag(page, { x: 900, y: 620 }, { x: 500, y: 620 });
    await sleep(600);
  }
  assert.ok(button && button.x > 80 && button.x < 1200, `compare button reachable (${JSON.stringify(button)})`);
  await sleep(600);
  button = await inPage(page, locate, "Compare_btn");
  await page.touchscreen.tap(button.x, button.y);
  const box = await until(page, "the compare screen", 20, locate, "ans_obj");
  await sleep(4500);  // both groups come in
  const shot = await screenshot(page, "compare_16x9.png");
  assert.ok(shot.colours > 150, `compare is drawn (${shot.colours} colours)`);
  assert.ok(await answerUntilRight(page, ["mcq1", "mcq2", "mcq3"], box), "one of the signs wins");
  assert.deepEqual(page.errors, []);
  await page.close();
});

// --- Installed, offline, updated --------------------------------------------------------------

// Resolves once this page's build is kept by the service worker, which controls the page.
async function keptForOffline(page) {
  await until(page, "the service worker in charge", 60, async () => {
    if (!navigator.serviceWorker.controller) return false;
    return (await caches.keys()).includes("numbloom-" + window.numbloomBuild);
  });
}

// Runs `play(context)` in a browser profile of its own (no saved progress, no service worker, no
// cache), closed afterwards whatever happens.
async function inFreshContext(play) {
  const context = await browser.createBrowserContext();
  try {
    return await play(context);
  } finally {
    await context.close();
  }
}

test("the page is installable, with a manifest that matches the loading screen", async () => {
  // The browser's own profile: a private one cannot install anything.
  const page = await open(1280, 720);
  await reachHome(page);
  await keptForOffline(page);
  const cdp = await page.createCDPSession();
  const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
  assert.deepEqual(installabilityErrors, []);
  const { url, data } = await cdp.send("Page.getAppManifest");
  assert.equal(url, site.url + "manifest.webmanifest");
  const manifest = JSON.parse(data);
  assert.equal(manifest.name, "Numbloom");
  assert.equal(manifest.short_name, "Numbloom");
  assert.equal(manifest.display, "fullscreen");
  assert.equal(manifest.orientation, "landscape");
  // The colours of the sky the loading screen starts from.
  assert.equal(manifest.theme_color, "#7ec8f0");
  assert.equal(manifest.background_color, "#7ec8f0");
  assert.equal(await inPage(page, () => getComputedStyle(document.body).backgroundColor), "rgb(126, 200, 240)");
  // Each icon is served, is the size it says, and the maskable one fills its square to the corner.
  const icons = await inPage(page, async (list) => {
    const out = [];
    for (const icon of list) {
      const g = await canvasOf(icon.src);
      out.push({ size: `${g.canvas.width}x${g.canvas.height}`, purpose: icon.purpose, cornerAlpha: g.getImageData(0, 0, 1, 1).data[3] });
    }
    return out;
  }, manifest.icons);
  assert.deepEqual(icons, [
    { size: "192x192", purpose: "any", cornerAlpha: 0 },
    { size: "512x512", purpose: "any", cornerAlpha: 0 },
    { size: "512x512", purpose: "maskable", cornerAlpha: 255 },
  ]);
  await page.close();
});

// Drags each number onto the box until one wins, then waits for the win panel.
async function winCounting(page, dragWith = drag) {
  const box = await until(page, "the counting screen", 20, locate, "ans_obj");
  await sleep(2500);  // the question comes in
  const names = [...Array(9).keys()].map((k) => `mcq_countNo[${k}]`);
  if (!(await answerUntilRight(page, names, box, dragWith))) return false;
  await until(page, "the win panel", 5, locate, "Win_Panel");
  return true;
}

test("after one visit the game starts and plays with the network gone", () => inFreshContext(playOffline));

async function playOffline(context) {
  const page = await open(1280, 720, { context });
  await reachHome(page);
  await keptForOffline(page);
  const build = await inPage(page, () => window.numbloomBuild);

  await page.setOfflineMode(true);
  page.requests.length = 0;
  await page.reload();
  assert.equal(await inPage(page, () => window.numbloomBuild), build);
  const home = await reachHome(page);
  await sleep(1500);
  await page.touchscreen.tap(home.x, home.y);
  assert.ok(await winCounting(page), "a counting question is won offline");
  assert.deepEqual(page.errors, []);
  // Everything came from the service worker's cache: with the network gone, nothing else could.
  assert.ok(page.requests.some((u) => u.includes("numbloom.data?v=" + build)), "the assets were asked for");
}

test("a new build served over the old one is taken at the next visit, progress kept", async () => {
  // A copy of the build, served on a port of its own, that the test can replace.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "numbloom-update-"));
  fs.cpSync(app, dir, { recursive: true });
  const own = await serve(dir, 0);
  try {
    await inFreshContext((context) => takeUpdate(context, own.url, dir));
  } finally {
    await new Promise((r) => own.server.close(r));
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

async function takeUpdate(context, url, dir) {
  const page = await openHome(1280, 720, { context, url });
  await keptForOffline(page);
  const first = await inPage(page, () => window.numbloomBuild);
  const saves = await inPage(page, () => Module.numbloomSaves || 0);
  const music = await inPage(page, locate, "music_btn");
  await page.mouse.click(music.x, music.y);
  await until(page, "music switched off", 5, locate, "music_btn/off");
  await until(page, "the setting saved", 5, (n) => (Module.numbloomSaves || 0) > n, saves);

  // The next build: a changed page script, stamped as the build does it.
  fs.appendFileSync(path.join(dir, "page.js"), "\n// the next build\n");
  const second = stamp(path.join(root, "platform/sdl/page"), dir).version;
  assert.notEqual(second, first);

  await page.goto(url);
  assert.equal(await inPage(page, () => window.numbloomBuild), second);
  await reachHome(page);
  await sleep(500);
  assert.ok(await inPage(page, locate, "music_btn/off"), "music is still off in the new build");
  // The new build replaces the old one whole: only its cache is left.
  await keptForOffline(page);
  await until(page, "the old build's cache gone", 10, async (v) =>
    JSON.stringify(await caches.keys()) === JSON.stringify(["numbloom-" + v]), second);

  // And it is the one that plays offline.
  await page.setOfflineMode(true);
  await page.reload();
  assert.equal(await inPage(page, () => window.numbloomBuild), second);
  await reachHome(page);
  assert.ok(await inPage(page, locate, "music_btn/off"), "music is still off offline");
  assert.deepEqual(page.errors, []);
}

// --- Touch on a phone ---------------------------------------------------------------------------

// Touch points go in as the touch screen sends them: finger `id` down, moved, up.
async function touch(cdp, type, points) {
  await cdp.send("Input.dispatchTouchEvent", {
    type,
    touchPoints: points.map(([id, p]) => ({ id, x: p.x, y: p.y, radiusX: 6, radiusY: 6, force: 1 })),
  });
}

// One finger from `from` to `to` in a few steps; `hold` is a second finger already down (or none).
async function touchDrag(page, from, to) {
  const cdp = page.cdp || (page.cdp = await page.createCDPSession());
  await touch(cdp, "touchStart", [[1, from]]);
  for (let s = 1; s <= 12; s++) {
    await touch(cdp, "touchMove", [[1, { x: from.x + ((to.x - from.x) * s) / 12, y: from.y + ((to.y - from.y) * s) / 12 }]]);
    await sleep(16);
  }
  await sleep(100);
  await touch(cdp, "touchEnd", []);
}

test("on a phone the game plays with touch, and nothing scrolls or zooms", () => inFreshContext(playOnPhone));

async function playOnPhone(context) {
  const page = await open(891, 411, { context, phone: true });
  const home = await reachHome(page);
  await sleep(1500);
  assert.ok(await inPage(page, () => matchMedia("(pointer: coarse)").matches), "a touch screen");
  await page.touchscreen.tap(home.x, home.y);
  const box = await until(page, "the counting screen", 20, locate, "ans_obj");
  await sleep(2500);

  // A finger resting on the screen (a hand holding the tablet): a second finger cannot drag a
  // number meanwhile, only the first finger down counts.
  const cdp = page.cdp || (page.cdp = await page.createCDPSession());
  const piece = await until(page, "a number to touch", 20, () => {
    for (let k = 0; k < 9; k++) if (window.numbloomLocate(`mcq_countNo[${k}]`)) return `mcq_countNo[${k}]`;
    return null;
  });
  const from = await inPage(page, locate, piece);
  await sleep(1000);  // the number has landed in its place
  const rest = await inPage(page, () => {
    const inside = (p, c) => p.x >= c.x - 10 && p.x <= c.x + c.w + 10 && p.y >= c.y - 10 && p.y <= c.y + c.h + 10;
    const controls = window.numbloomControls();
    for (let y = 0.2; y < 0.9; y += 0.1)
      for (let x = 0.05; x < 0.95; x += 0.1) {
        const p = { x: x * innerWidth, y: y * innerHeight };
        if (!controls.some((c) => inside(p, c))) return p;
      }
    return null;
  });
  assert.ok(rest, "a place with no control for the resting finger");
  await touch(cdp, "touchStart", [[1, rest]]);
  await touch(cdp, "touchStart", [[1, rest], [2, from]]);
  for (let s = 1; s <= 10; s++) {
    await touch(cdp, "touchMove", [[1, rest], [2, { x: from.x + s * 8, y: from.y - s * 12 }]]);
    await sleep(16);
  }
  await sleep(200);
  const stayed = await inPage(page, locate, piece);
  assert.ok(Math.abs(stayed.x - from.x) < 2 && Math.abs(stayed.y - from.y) < 2,
    `the second finger moved nothing (${JSON.stringify(from)} -> ${JSON.stringify(stayed)})`);
  await touch(cdp, "touchEnd", []);
  await sleep(1500);

  assert.ok(await winCounting(page, touchDrag), "a counting question is won by touch");
  const view = await inPage(page, () => ({ x: scrollX, y: scrollY, scale: visualViewport.scale,
    selected: String(getSelection()) }));
  assert.deepEqual(view, { x: 0, y: 0, scale: 1, selected: "" });
  await screenshot(page, "counting_won_phone.png");
  assert.deepEqual(page.errors, []);
}

// --- The full-screen button ---------------------------------------------------------------------

// The button's box in page pixels, or null while it is hidden.
const buttonBox = () => {
  const b = document.getElementById("fullscreen");
  if (b.hidden || getComputedStyle(b).display === "none") return null;
  const r = b.getBoundingClientRect();
  return { x: r.left, y: r.top, w: r.width, h: r.height };
};

// Fails if the button overlaps a control of the screen shown; each control's middle must reach
// the game, not the button.
async function checkNothingCovered(page, where) {
  const { button, controls, hits } = await inPage(page, () => {
    const controls = window.numbloomControls();
    const hits = controls.map((c) => document.elementFromPoint(c.x + c.w / 2, c.y + c.h / 2)?.id || null);
    const b = document.getElementById("fullscreen");
    const r = b.getBoundingClientRect();
    const shown = !b.hidden && getComputedStyle(b).display !== "none";
    return { button: shown ? { x: r.left, y: r.top, w: r.width, h: r.height } : null, controls, hits };
  });
  assert.ok(controls.length > 0, `${where}: the game lists its controls`);
  if (button)
    for (const c of controls)
      assert.ok(c.x >= button.x + button.w || button.x >= c.x + c.w || c.y >= button.y + button.h || button.y >= c.y + c.h,
        `${where}: the button ${JSON.stringify(button)} covers a control ${JSON.stringify(c)}`);
  for (const [i, id] of hits.entries())
    if (id !== null) assert.equal(id, "canvas", `${where}: a touch on control ${JSON.stringify(controls[i])} reaches the game`);
  return button;
}

test("the full-screen button covers no control from 4:3 to 21:9, and goes in full screen", () => inFreshContext(checkButtonPlaces));

async function checkButtonPlaces(context) {
  const sizes = [[1024, 768, false, "4x3"], [1280, 720, false, "16x9"], [1680, 720, false, "21x9"], [891, 411, true, "phone"]];
  let shown = 0;
  for (const [w, h, phone, name] of sizes) {
    const page = await openHome(w, h, { context, phone });
    if (await checkNothingCovered(page, `home ${name}`)) shown++;
    const home = await inPage(page, locate, "Counting_btn");
    await page.touchscreen.tap(home.x, home.y);
    await until(page, "the counting screen", 20, locate, "ans_obj");
    await sleep(3000);  // the question and the boy come in
    const button = await checkNothingCovered(page, `counting ${name}`);
    if (button) shown++;
    // Nor over the boy who cheers the child on.
    const boy = await inPage(page, locate, "Count_Charecter");
    if (button && boy)
      assert.ok(!(boy.x >= button.x - 40 && boy.x <= button.x + button.w + 40 && boy.y >= button.y - 40 && boy.y <= button.y + button.h + 40),
        `counting ${name}: the button ${JSON.stringify(button)} sits on the boy ${JSON.stringify(boy)}`);
    await screenshot(page, `counting_${name}.png`);
    await page.close();
  }
  assert.ok(shown > 0, "the button has a free place somewhere");

  // In full screen it is not needed, and goes.
  const page = await openHome(1280, 720, { context });
  const button = await until(page, "the button shown", 5, buttonBox);
  await page.mouse.click(button.x + button.w / 2, button.y + button.h / 2);
  await until(page, "full screen", 5, () => !!document.fullscreenElement);
  await sleep(600);
  const after = await inPage(page, () => {
    const b = document.getElementById("fullscreen");
    return { hidden: b.hidden, display: getComputedStyle(b).display, pressed: document.body.className };
  });
  assert.deepEqual(after, { hidden: true, display: "none", pressed: "" });
}
