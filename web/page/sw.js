// The page's service worker: each of the page's files from the server while
// there is one, so that a newer build is taken as soon as it is there, and a
// copy of each kept; with no network, the copies, so that a page played once
// plays again offline.
'use strict';
var store = 'gobbledot';
var files = ['./', 'index.html', 'controls.js', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

// A copy of each of the URLs not kept yet (a file that is not there is left
// out: the page tells which it used).
function keep(urls) {
  return caches.open(store).then(function (c) {
    return Promise.all(urls.map(function (url) {
      return c.match(url).then(function (r) { return r || c.add(url); }).catch(function () {});
    }));
  });
}

self.addEventListener('install', function (e) {
  // The page registers it once its files are in: most come from the
  // browser's HTTP cache here.
  e.waitUntil(keep(files).then(function () { return self.skipWaiting(); }));
});

// The page names every file of its own it has loaded, so that those loaded
// before this worker took the page are kept too.
self.addEventListener('message', function (e) {
  if (e.data && Array.isArray(e.data.keep)) e.waitUntil(keep(e.data.keep));
});

self.addEventListener('activate', function (e) {
  e.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', function (e) {
  var req = e.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== location.origin) return;
  // Asked of the server each time (no-cache: the browser's HTTP cache may
  // only answer once the server says its copy stands), else a server that
  // sends no caching headers leaves an older build in use for a while.
  e.respondWith(fetch(req, { cache: 'no-cache' }).then(function (r) {
    if (r.ok && r.status === 200) {
      var copy = r.clone();
      caches.open(store).then(function (c) { return c.put(req, copy); });
    }
    return r;
  }, function () {
    return caches.match(req, { ignoreSearch: true }).then(function (r) { return r || Response.error(); });
  }));
});
