// Serves the browser build on the loopback address, for a person to try it and for the browser
// test. Only the page's own files are served, compressed when the browser accepts it.
//
//   node tools/web/serve.js [DIR] [--port N]     (DIR defaults to build/web/app, N to 8080)
"use strict";
const http = require("http");
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
};
const FILES = ["index.html", "page.js", "numbloom.js", "numbloom.wasm", "numbloom.data"];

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
    if (hit && hit.mtime === stat.mtimeMs) return hit.data;
    let data = fs.readFileSync(full);
    if (encoding === "br")
      data = zlib.brotliCompressSync(data, {
        params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 9, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length },
      });
    else if (encoding === "gzip") data = zlib.gzipSync(data, { level: 9 });
    cache.set(key, { mtime: stat.mtimeMs, data });
    return data;
  };
  const server = http.createServer((req, res) => {
    let name = decodeURIComponent(new URL(req.url, "http://localhost").pathname).replace(/^\/+/, "");
    if (name === "") name = "index.html";
    if (!FILES.includes(name) || (req.method !== "GET" && req.method !== "HEAD")) {
      res.writeHead(404, { "Content-Type": "text/plain" });
      res.end("not found\n");
      return;
    }
    const accepts = String(req.headers["accept-encoding"] || "");
    const encoding = /\bbr\b/.test(accepts) ? "br" : /\bgzip\b/.test(accepts) ? "gzip" : "identity";
    let data;
    try {
      data = body(name, encoding);
    } catch (e) {
      res.writeHead(404, { "Content-Type": "text/plain" });
      res.end("not built\n");
      return;
    }
    const headers = {
      "Content-Type": TYPES[path.extname(name)],
      "Content-Length": data.length,
      "Cache-Control": "no-cache",
      "X-Content-Type-Options": "nosniff",
    };
    if (encoding !== "identity") headers["Content-Encoding"] = encoding;
    res.writeHead(200, headers);
    if (req.method === "HEAD") return res.end();
    sent[name] = (sent[name] || 0) + data.length;
    res.end(data);
  });
  // Compressed once before the first visitor, so that the first load measures the transfer.
  for (const file of FILES)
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

module.exports = { serve };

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
