// Serves the browser build on the loopback address, for a person to try it and for the browser
// test. Only the files of the build's folder are served (no folder below it, no hidden file),
// compressed when the browser accepts it, each with a tag of its content so that a browser that
// has it already is told so instead of being sent it again.
//
//   node tools/web/serve.js [DIR] [--port N]     (DIR defaults to build/web/app, N to 8080)
"use strict";
const http = require("http");
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const crypto = require("crypto");

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".webmanifest": "application/manifest+json",
  ".png": "image/png",
  ".svg": "image/svg+xml",
};
// The page's files: what is served, and what the service worker keeps (tools/web/version.js).
const servable = (name) => /^[A-Za-z0-9_-][A-Za-z0-9_.-]*$/.test(name) && path.extname(name) in TYPES;

// Starts serving `dir`; resolves to { server, url, sent } once listening. `sent` counts the bytes
// of each response body as transferred.
function serve(dir, port = 0) {
  const cache = new Map();
  const sent = {};
  const body = (file, encoding) => {
    const full = path.join(dir, file);
    const stat = fs.statSync(full);
    const key = file + " " + encoding;
    const hit = cache.get(key);
    if (hit && hit.mtime === stat.mtimeMs && hit.size === stat.size) return hit;
    let data = fs.readFileSync(full);
    const tag = `"${crypto.createHash("sha256").update(data).digest("hex").slice(0, 24)}-${encoding}"`;
    if (encoding === "br")
      data = zlib.brotliCompressSync(data, {
        params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 9, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length },
      });
    else if (encoding === "gzip") data = zlib.gzipSync(data, { level: 9 });
    const entry = { mtime: stat.mtimeMs, size: stat.size, data, tag };
    cache.set(key, entry);
    return entry;
  };
  const server = http.createServer((req, res) => {
    let name = "";
    try {
      name = decodeURIComponent(new URL(req.url, "http://localhost").pathname).replace(/^\/+/, "");
    } catch (e) {
      name = "?";  // a malformed address: not found
    }
    if (name === "") name = "index.html";
    if (!servable(name) || (req.method !== "GET" && req.method !== "HEAD")) {
      res.writeHead(404, { "Content-Type": "text/plain" });
      res.end("not found\n");
      return;
    }
    const accepts = String(req.headers["accept-encoding"] || "");
    const encoding = /\bbr\b/.test(accepts) ? "br" : /\bgzip\b/.test(accepts) ? "gzip" : "identity";
    let entry;
    try {
      entry = body(name, encoding);
    } catch (e) {
      res.writeHead(404, { "Content-Type": "text/plain" });
      res.end("not built\n");
      return;
    }
    const { data, tag } = entry;
    // Always asked again (a new build may have come), answered in a few bytes when unchanged.
    const headers = {
      "Content-Type": TYPES[path.extname(name)],
      "Cache-Control": "no-cache",
      ETag: tag,
      Vary: "Accept-Encoding",
      "X-Content-Type-Options": "nosniff",
    };
    const known = String(req.headers["if-none-match"] || "").split(/\s*,\s*/);
    if (known.includes(tag)) {
      res.writeHead(304, headers);
      res.end();
      return;
    }
    headers["Content-Length"] = data.length;
    if (encoding !== "identity") headers["Content-Encoding"] = encoding;
    res.writeHead(200, headers);
    if (req.method === "HEAD") return res.end();
    sent[name] = (sent[name] || 0) + data.length;
    res.end(data);
  });
  // Compressed once before the first visitor, so that the first load measures the transfer.
  const files = fs.existsSync(dir) ? fs.readdirSync(dir).filter(servable) : [];
  for (const file of files)
    for (const encoding of ["br", "gzip"])
      try {
        body(file, encoding);
      } catch (e) {
        // not built (yet): answered with 404 when asked for
      }
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => {
      const url = `http://127.0.0.1:${server.address().port}/`;
      resolve({ server, url, sent });
    });
  });
}

module.exports = { serve, servable };

if (require.main === module) {
  const args = process.argv.slice(2);
  let port = 8080;
  const p = args.indexOf("--port");
  if (p >= 0) {
    port = Number(args[p + 1]);
    args.splice(p, 2);
    if (!Number.isInteger(port) || port < 0 || port > 65535) {
      console.error("serve.js: bad port");
      process.exit(2);
    }
  }
  const dir = path.resolve(args[0] || path.join(__dirname, "../../build/web/app"));
  if (!fs.existsSync(path.join(dir, "numbloom.wasm"))) {
    console.error(`serve.js: no browser build in ${dir} (run: bash tools/web/build.sh)`);
    process.exit(1);
  }
  serve(dir, port).then(
    ({ url }) => console.log(`Serving ${dir} at ${url} (Ctrl+C stops)`),
    (e) => {
      console.error(`serve.js: cannot listen on 127.0.0.1:${port}: ${e.message}`);
      process.exit(1);
    },
  );
}
