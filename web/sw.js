// The service worker: keeps this build's files, and the packages of the picture set its page's screen
// uses, so the game starts and plays offline. Each build has its own cache; a new build's worker waits
// until the page takes it (the page offers a reload), then the old caches go. A worker of the same build
// for another set (a turned phone) is no new build: the page lets it take over at once.
'use strict';
const VERSION = '@HOOPSTREAK_SITE_VERSION@';
const CORE = @HOOPSTREAK_SITE_FILES@;
const SETS = @HOOPSTREAK_SITE_SETS@;
const CACHE = 'hoopstreak-' + VERSION;
// The page registers sw.js?set=N for its screen; another screen registers again with its own set.
const SET = new URL(self.location.href).searchParams.get('set');
const FILES = [...CORE, ...(SETS[SET] || SETS[Object.keys(SETS)[0]])];

// Names with a content hash never change what they hold, so the HTTP cache (which the page has just
// filled) may give them; everything else is asked of the server, so no stale copy passes for this build.
const kHashed = /\.[0-9a-f]{12}\.[a-z]+$/;
const request = (f) => new Request(f, {cache: kHashed.test(f) ? 'default' : 'reload'});

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES.map(request))));
});

// The page asks which build a waiting worker keeps: one of its own build (another screen's set) is no
// new version, and takes over without a reload.
self.addEventListener('message', (event) => {
  if (event.data === 'hoopstreak-take-over') self.skipWaiting();
  else if (event.data === 'hoopstreak-version' && event.ports[0]) event.ports[0].postMessage(VERSION);
});

// Other builds' caches go; in this build's own, the other set's packages a worker of this build for
// another screen put there.
const keep = new Set(FILES.map((f) => new URL(f, self.location.href).href));
self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith('hoopstreak-') && k !== CACHE)
                                      .map((k) => caches.delete(k))))
      .then(() => caches.open(CACHE))
      .then((cache) => cache.keys().then((reqs) => Promise.all(reqs.filter((r) => !keep.has(r.url))
                                                                   .map((r) => cache.delete(r)))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  // The page's own query (?drive, ?seed) does not change the file.
  event.respondWith(caches.open(CACHE)
                      .then((cache) => cache.match(req, {ignoreSearch: true}))
                      .then((hit) => hit || fetch(req)));
});
