// Stamps a browser build with its version: writes APP/index.html from the page's template with
// the version in its file addresses, and APP/sw.js, the service worker, with the version and the
// SHA-256 of every file the page needs (every file of APP that is served, but the worker itself). The
// version is a hash of those files, so the same files always give the same version and any
// change gives a new one.
//
//   node tools/web/version.js PAGE_DIR APP_DIR     (PAGE_DIR holds index.html and sw.js templates)
"use strict";
const crypto = require("crypto");
const fs = require("fs");
const path = require("path");
const { servable } = require("./serve.js");

const sha256 = (data) => crypto.createHash("sha256").update(data).digest("hex");

function stamp(pageDir, appDir) {
  const template = fs.readFileSync(path.join(pageDir, "index.html"), "utf8");
  const worker = fs.readFileSync(path.join(pageDir, "sw.js"), "utf8");
  if (!template.includes("@VERSION@")) throw new Error("index.html has no @VERSION@ to fill in");
  const slot = /^const build = "@BUILD@";$/m;
  if (!slot.test(worker)) throw new Error('sw.js has no const build = "@BUILD@"; to fill in');
  const names = fs
    .readdirSync(appDir, { withFileTypes: true })
    .filter((e) => e.isFile() && servable(e.name) && e.name !== "sw.js" && e.name !== "index.html")
    .map((e) => e.name)
    .sort();
  const files = {};
  for (const name of names) files[name] = sha256(fs.readFileSync(path.join(appDir, name)));
  // The page's template stands in for the page, which holds the version and so cannot be in it.
  const version = sha256(JSON.stringify([sha256(template), sha256(worker), files])).slice(0, 16);
  const index = template.replace(/@VERSION@/g, version);
  files["index.html"] = sha256(index);
  const list = JSON.stringify({ version, files }, null, 2);
  writeIfChanged(path.join(appDir, "index.html"), index);
  writeIfChanged(path.join(appDir, "sw.js"), worker.replace(slot, () => `const build = ${list};`));
  return { version, files };
}

// Leaves an unchanged file alone, so that its time stamp tells when it last changed.
function writeIfChanged(file, text) {
  try {
    if (fs.readFileSync(file, "utf8") === text) return;
  } catch (e) {
    // not there yet
  }
  fs.writeFileSync(file + ".tmp", text);
  fs.renameSync(file + ".tmp", file);
}

module.exports = { stamp };

if (require.main === module) {
  const [pageDir, appDir] = process.argv.slice(2);
  if (!pageDir || !appDir) {
    console.error("usage: node tools/web/version.js PAGE_DIR APP_DIR");
    process.exit(2);
  }
  try {
    const { version, files } = stamp(pageDir, appDir);
    console.log(`version.js: build ${version}, ${Object.keys(files).length} files`);
  } catch (e) {
    console.error(`version.js: ${e.message}`);
    process.exit(1);
  }
}
