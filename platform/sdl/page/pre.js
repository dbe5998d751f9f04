// Runs inside the game's module, before the game starts: the saved folder kept in the browser's
// database, the audio unlocked by the first touch, and what the game asks of the page.

var numbloomSync = { busy: false, again: false, after: [] };

Module["preRun"] = [].concat(Module["preRun"] || [], function () {
  // The folder the front end keeps its preferences in (SDL's preference path in a browser).
  var dir = "/libsdl";
  FS.mkdir(dir);
  FS.mount(IDBFS, {}, dir);
  addRunDependency("saved-progress");
  FS.syncfs(true, function (e) {
    if (e) err("Saved progress could not be read (" + e + "): starting afresh");
    removeRunDependency("saved-progress");
  });
});

// Copies the saved folder out to the database; a write while a copy is on its way is folded into
// one more copy after it, so the last write always lands.
Module["numbloomPersist"] = function () {
  if (numbloomSync.busy) {
    numbloomSync.again = true;
    return;
  }
  numbloomSync.busy = true;
  FS.syncfs(false, function (e) {
    if (e) err("Progress could not be saved: " + e);
    numbloomSync.busy = false;
    if (numbloomSync.again) {
      numbloomSync.again = false;
      Module["numbloomPersist"]();
      return;
    }
    Module["numbloomSaves"] = (Module["numbloomSaves"] || 0) + 1;
    var after = numbloomSync.after;
    numbloomSync.after = [];
    after.forEach(function (f) { f(); });
  });
};

// Quitting the game starts the page over, once the last save has landed.
Module["numbloomRestart"] = function () {
  var restart = function () { location.reload(); };
  if (numbloomSync.busy) numbloomSync.after.push(restart);
  else restart();
};

// Browsers keep a page's audio silent until the person touches it; every touch, click or key
// resumes it (some browsers suspend it again when the page is hidden). A hidden page stops its
// frames, so its sound stops too until the page is shown again.
(function () {
  var context = function () {
    var sdl = Module["SDL2"];
    return sdl && sdl.audioContext;
  };
  var unlocked = false;
  var resume = function () {
    var c = context();
    if (!c || document.hidden) return;
    unlocked = true;
    if (c.state !== "running") c.resume();
  };
  ["pointerdown", "touchend", "mousedown", "keydown"].forEach(function (type) {
    document.addEventListener(type, resume, true);
  });
  document.addEventListener("visibilitychange", function () {
    var c = context();
    if (!c) return;
    if (document.hidden) c.suspend();
    else if (unlocked) c.resume();
  });
})();
