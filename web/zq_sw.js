// Keeps the page's files for play without a network. Each build has its own
// cache, named by a digest of its files, so that a new build on the server
// replaces the kept one at the next visit; while the network answers, its
// files are used, so a page and its game are always of one build.
'use strict';
const version = '@ZQ_SITE_VERSION@';
const files = [@ZQ_SITE_FILES@];
const cacheName = 'zq-' + version;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(files))
      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(names
      .filter((name) => name.startsWith('zq-') && name !== cacheName)
      .map((name) => caches.delete(name)))).then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith(fetch(request).catch(() => caches.open(cacheName)
      .then((cache) => cache.match(request, {ignoreSearch: true}))
      .then((kept) => kept || Response.error())));
});
