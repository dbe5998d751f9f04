// The page's service worker: keeps one whole build of the game so that it starts and plays with
// no network. The build writes its list in place of "@BUILD@": its version (a hash of its files)
// and each file's SHA-256. A build is kept only once every file has arrived and matches its
// hash, in a cache of its own; only then does it replace the build kept before, which goes at
// once. The page asks for its files by version ("numbloom.data?v=…"), so a page always gets the
// files of its own build, from the cache of that build or else from the network. Requests for
// anything else, or to any other origin, are left to the browser and never kept.
"use strict";
const build = "@BUILD@";
const prefix = "numbloom-";
const cacheName = prefix + build.version;
const scope = new URL(self.registration.scope);

// Where a file is kept: its name and the build it belongs to, whatever the request's own query.
const keyOf = (name, version) => new URL(name + "?v=" + version, scope).href;

const hex = (buffer) =>
  Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, "0")).join("");

async function fetchChecked(name) {
  // Revalidated, never taken blindly from the browser's cache: it may hold another build's file.
  const response = await fetch(keyOf(name, build.version), { cache: "no-cache" });
  if (!response.ok) throw new Error(name + ": " + response.status);
  const body = await response.arrayBuffer();
  if (hex(await crypto.subtle.digest("SHA-256", body)) !== build.files[name])
    throw new Error(name + " is not the one of build " + build.version);
  const type = response.headers.get("Content-Type") || "application/octet-stream";
  return new Response(body, { headers: { "Content-Type": type } });
}

self.addEventListener("install", (event) => {
  event.waitUntil(
    (async () => {
      // Everything arrives and checks out before anything is kept: a build is kept whole or not
      // at all, and a failed install leaves the build kept before in charge.
      const names = Object.keys(build.files);
      const responses = await Promise.all(names.map(fetchChecked));
      const cache = await caches.open(cacheName);
      try {
        await Promise.all(names.map((name, i) => cache.put(keyOf(name, build.version), responses[i])));
      } catch (e) {
        await caches.delete(cacheName);
        throw e;
      }
      // Pages load every file at their start and ask by version, so an open page of the old
      // build is not disturbed when this one takes over.
      await self.skipWaiting();
    })(),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    (async () => {
      const names = await caches.keys();
      await Promise.all(
        names.filter((n) => n.startsWith(prefix) && n !== cacheName).map((n) => caches.delete(n)),
      );
      await self.clients.claim();
    })(),
  );
});

// The page from the network when it answers within a few seconds, so that a new build is picked
// up on the next visit; otherwise the kept one.
async function page(request) {
  const kept = () => caches.match(keyOf("index.html", build.version), { cacheName });
  try {
    const response = await Promise.race([
      fetch(request),
      new Promise((_, reject) => setTimeout(() => reject(new Error("slow network")), 4000)),
    ]);
    if (response.ok) return response;
    return (await kept()) || response;
  } catch (e) {
    const hit = await kept();
    if (hit) return hit;
    throw e;
  }
}

async function file(request, name, version) {
  const hit = await caches.match(keyOf(name, version), { cacheName: prefix + version });
  return hit || fetch(request);
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  if (request.mode === "navigate") {
    event.respondWith(page(request));
    return;
  }
  const name = url.pathname.slice(scope.pathname.length);
  if (!Object.prototype.hasOwnProperty.call(build.files, name) || name === "index.html") return;
  // The manifest and icons come unversioned: the build in charge serves them.
  const version = url.searchParams.get("v") || build.version;
  if (!/^[0-9a-f]{1,64}$/.test(version)) return;
  event.respondWith(file(request, name, version));
});
