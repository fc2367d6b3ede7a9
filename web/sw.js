// Keeps the whole page in the browser so that Cannonix starts with no
// network once it has been opened. The build writes the version and the list
// of files in (cmake/web_site.cmake); the version is a digest of every file,
// so any change to the page makes a new cache, and the old one goes.
'use strict';

var version = '@CX_VERSION@';
var files = [@CX_FILES@];
var prefix = 'cannonix-';
var cacheName = prefix + version;

self.addEventListener('install', function(event) {
  // Fresh from the server, not from the browser's HTTP cache, so that a new
  // version never keeps an old file.
  event.waitUntil(caches.open(cacheName).then(function(cache) {
    return cache.addAll(files.map(function(name) { return new Request(name, {cache: 'reload'}); }));
  }).then(function() { return self.skipWaiting(); }));
});

self.addEventListener('activate', function(event) {
  event.waitUntil(caches.keys().then(function(names) {
    var old = names.filter(function(name) { return name.indexOf(prefix) === 0 && name !== cacheName; });
    return Promise.all(old.map(function(name) { return caches.delete(name); })).then(function() {
      return self.clients.claim();
    }).then(function() {
      return self.clients.matchAll({type: 'window'});
    }).then(function(clients) {
      // Only a page that ran an older version has something to learn.
      clients.forEach(function(client) {
        client.postMessage({cannonix: 'active', version: version, replaced: old.length > 0});
      });
    });
  }));
});

self.addEventListener('fetch', function(event) {
  var request = event.request;
  if (request.method !== 'GET') return;
  var scope = new URL(self.registration.scope);
  var url = new URL(request.url);
  if (url.origin !== scope.origin) return;
  // Every address of the page itself, whatever its options (?seed=7), is index.html.
  var key = request.mode === 'navigate' && url.pathname === scope.pathname ? 'index.html' : request;
  event.respondWith(caches.open(cacheName).then(function(cache) {
    return cache.match(key, {ignoreSearch: key === 'index.html'});
  }).then(function(cached) {
    return cached || fetch(request);
  }));
});
