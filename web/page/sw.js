// The page's service worker: each of the page's files from the server while
// there is one, so that a newer build is taken as soon as it is there, and a
// copy of each kept; with no network, the copies, so that a page played once
// plays again offline.
'use strict';
var store = 'gobbledot';
var files = ['./', 'index.html', 'controls.js', 'game.js', 'game.wasm', 'game.data',
  'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', function (e) {
  // The page registers it once its files are in: most come from the
  // browser's HTTP cache here.
  e.waitUntil(caches.open(store).then(function (c) { return c.addAll(files); }).then(function () {
    return self.skipWaiting();
  }));
});

self.addEventListener('activate', function (e) {
  e.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', function (e) {
  var req = e.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== location.origin) return;
  e.respondWith(fetch(req).then(function (r) {
    if (r.ok && r.status === 200) {
      var copy = r.clone();
      caches.open(store).then(function (c) { return c.put(req, copy); });
    }
    return r;
  }, function () {
    return caches.match(req, { ignoreSearch: true }).then(function (r) { return r || Response.error(); });
  }));
});
