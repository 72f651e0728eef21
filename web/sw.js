// Keeps one whole version of the game for play without a network. The build fills in VERSION and
// FILES (the page, its content-hashed parts, manifest and icons). The page is asked from the network
// first, so a rebuilt game is what the next start gets; without a network the kept page starts.
// A page names its parts by content hash, so it only ever loads its own version's files.
"use strict";
const VERSION = /*@VERSION@*/null;
const FILES = /*@FILES@*/null;
const CACHE = "pelmora-" + VERSION;

self.addEventListener("install", (event) => {
  // Everything or nothing: a version with a missing part is never kept.
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith("pelmora-") && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

async function page(request) {
  try {
    const response = await fetch(request);  // the server has the page revalidated
    if (response.ok) return response;
    const kept = await caches.match("./", { cacheName: CACHE });
    return kept || response;
  } catch (offline) {
    const kept = await caches.match("./", { cacheName: CACHE });
    if (kept) return kept;
    throw offline;
  }
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === "navigate") {
    event.respondWith(page(request));
    return;
  }
  // Hashed parts never change under their name: any kept copy is right.
  event.respondWith(caches.match(request, { ignoreSearch: true }).then((kept) => kept || fetch(request)));
});
