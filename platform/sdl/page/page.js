// The page around the game: the loading bar until the first frame, the debug log kept for the
// browser test, full screen on request, and the game's module settings.
(function () {
  "use strict";
  var started = performance.now();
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

  // A touch should never scroll, zoom or open a menu instead of playing.
  ["contextmenu", "touchmove", "gesturestart"].forEach(function (type) {
    canvas.addEventListener(type, function (e) { e.preventDefault(); }, { passive: false });
  });
  canvas.addEventListener("webglcontextlost", function (e) {
    e.preventDefault();
    fail("The browser lost the game's drawing surface");
  });

  var fullscreen = document.getElementById("fullscreen");
  fullscreen.addEventListener("click", function () {
    var done = function () {
      if (screen.orientation && screen.orientation.lock)
        screen.orientation.lock("landscape").catch(function () {});
    };
    var root = document.documentElement;
    var request = root.requestFullscreen || root.webkitRequestFullscreen;
    if (!request) return;
    var result = request.call(root);
    if (result && result.then) result.then(done, function () {});
    else done();
    canvas.focus();
  });

  window.Module = {
    canvas: canvas,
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
    },
  };
  // What the browser test reads.
  window.numbloomLog = log;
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
