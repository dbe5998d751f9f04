// The page around the game: the loading bar until the first frame, the debug log kept for the
// browser test, full screen on request, the service worker that keeps the game for offline play,
// and the game's module settings.
(function () {
  "use strict";
  var started = performance.now();
  // The build this page belongs to: it asks for the files of that build only.
  var build = document.documentElement.getAttribute("data-build");
  var bar = document.getElementById("bar");
  var loading = document.getElementById("loading");
  var problem = document.getElementById("problem");
  var canvas = document.getElementById("canvas");
  var log = [];

  var line = function (text) {
    log.push(text);
    if (log.length > 5000) log.splice(0, 1000);
    console.log(text);
  };
  var fail = function (text) {
    line(text);
    loading.hidden = true;
    problem.hidden = false;
  };

  // A touch should never scroll, zoom, select or open a menu instead of playing, wherever on the
  // page it lands (the page's style says the same where the browser listens to it).
  ["contextmenu", "touchmove", "gesturestart", "dblclick", "selectstart"].forEach(function (type) {
    document.addEventListener(type, function (e) { e.preventDefault(); }, { passive: false });
  });
  // Two fingers at once pinch-zoom on some browsers whatever the style says.
  document.addEventListener("touchstart", function (e) {
    if (e.touches.length > 1) e.preventDefault();
  }, { passive: false });
  canvas.addEventListener("webglcontextlost", function (e) {
    e.preventDefault();
    fail("The browser lost the game's drawing surface");
  });

  var fullscreen = document.getElementById("fullscreen");
  // Where the full-screen button may go, in order of choice: corners, then the middles of the top
  // and bottom edges. It takes the first place that no control of the screen shown reaches (the
  // game tells where they are), keeps a place while it stays free, and hides when none is.
  var margin = 8, gap = 12;
  var spots = [[1, 0], [0, 0], [0, 1], [1, 1], [0.5, 0], [0.5, 1]];
  var spot = -1;
  var controls = function () {
    var list = Module.calledRun ? Module.ccall("numbloom_controls", "string", [], []) : "";
    var box = canvas.getBoundingClientRect();
    var sx = box.width / canvas.width, sy = box.height / canvas.height;
    return list ? list.split(";").map(function (r) {
      var v = r.split(" ").map(Number);
      return { x: box.left + v[0] * sx, y: box.top + v[1] * sy, w: v[2] * sx, h: v[3] * sy };
    }) : [];
  };
  var placeAt = function (i) {
    var box = canvas.getBoundingClientRect(), size = fullscreen.offsetWidth || 48;
    return {
      x: box.left + margin + spots[i][0] * (box.width - size - 2 * margin),
      y: box.top + margin + spots[i][1] * (box.height - size - 2 * margin),
      w: size, h: size,
    };
  };
  var free = function (place, list) {
    return list.every(function (c) {
      return c.x >= place.x + place.w + gap || place.x >= c.x + c.w + gap ||
             c.y >= place.y + place.h + gap || place.y >= c.y + c.h + gap;
    });
  };
  var standalone = window.matchMedia("(display-mode: fullscreen), (display-mode: standalone)");
  var request = document.documentElement.requestFullscreen || document.documentElement.webkitRequestFullscreen;
  var placeButton = function () {
    // Not while a finger is down: the landscape it scrolls would carry the button along.
    if (document.body.classList.contains("pressed")) return;
    if (!request || standalone.matches || document.fullscreenElement || !loading.hidden) {
      fullscreen.hidden = true;
      return;
    }
    var list = controls();
    var order = spot >= 0 ? [spot] : [];
    for (var i = 0; i < spots.length; i++) if (i !== spot) order.push(i);
    spot = -1;
    for (var k = 0; k < order.length && spot < 0; k++)
      if (free(placeAt(order[k]), list)) spot = order[k];
    fullscreen.hidden = spot < 0;
    if (spot < 0) return;
    var place = placeAt(spot);
    fullscreen.style.left = place.x + "px";
    fullscreen.style.top = place.y + "px";
  };
  // Screens change and their pieces fly in: the place is checked a few times a second.
  setInterval(placeButton, 250);
  window.addEventListener("resize", placeButton);
  document.addEventListener("fullscreenchange", placeButton);
  canvas.addEventListener("pointerdown", function () { document.body.classList.add("pressed"); });
  ["pointerup", "pointercancel"].forEach(function (type) {
    document.addEventListener(type, function () { document.body.classList.remove("pressed"); });
  });
  fullscreen.addEventListener("click", function () {
    var done = function () {
      if (screen.orientation && screen.orientation.lock)
        screen.orientation.lock("landscape").catch(function () {});
    };
    var result = request.call(document.documentElement);
    if (result && result.then) result.then(done, function () {});
    else done();
    canvas.focus();
  });

  // After the first visit the game starts with no network: the service worker keeps this build.
  // It is asked for once the game shows, so that its download finds the page's files already in
  // the browser's cache; saved progress is asked to be kept even when the device runs short.
  var keepForOffline = function () {
    if (!("serviceWorker" in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register("sw.js").then(function (r) {
      window.numbloomWorker = r;
    }, function (e) {
      line("The game cannot be kept for offline play: " + e.message);
    });
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function () {});
  };

  window.Module = {
    canvas: canvas,
    // The game's files of this page's build, never those of another.
    locateFile: function (name, prefix) { return (prefix || "") + name + "?v=" + build; },
    print: line,
    printErr: line,
    // "Downloading data... (3/20)" while the packed assets arrive.
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || "");
      if (m && Number(m[2]) > 0)
        bar.style.width = Math.round((90 * Number(m[1])) / Number(m[2])) + "%";
    },
    onRuntimeInitialized: function () {
      window.numbloomReadyMs = performance.now() - started;
    },
    onAbort: function (what) { fail("The game stopped: " + what); },
    numbloomFirstFrame: function () {
      bar.style.width = "100%";
      loading.hidden = true;
      window.numbloomFirstFrameMs = performance.now() - started;
      line("First frame after " + Math.round(window.numbloomFirstFrameMs) + " ms");
      placeButton();
      keepForOffline();
    },
  };
  // What the browser test reads.
  window.numbloomLog = log;
  window.numbloomBuild = build;
  window.numbloomControls = controls;
  window.numbloomLocate = function (name) {
    var at = Module.ccall("numbloom_locate", "string", ["string"], [name]);
    if (!at) return null;
    var xy = at.split(" ").map(Number);
    // Canvas pixels to page pixels.
    var box = canvas.getBoundingClientRect();
    return {
      x: box.left + (xy[0] * box.width) / canvas.width,
      y: box.top + (xy[1] * box.height) / canvas.height,
    };
  };
  window.numbloomFrameTimes = function () {
    var t = Module.ccall("numbloom_frame_times", "string", [], []).split(" ").map(Number);
    return { frames: t[0], meanMs: t[1], maxMs: t[2] };
  };
  window.addEventListener("error", function (e) { fail("The game stopped: " + e.message); });
})();
