// The high-score table kept in the browser's IndexedDB: the bytes of ZQ.SCO,
// stored where the page has always kept them. Every failure comes back as
// an Error whose message a player can read.
'use strict';
var zqStore = (function() {
  var dbName = '/zq';
  var storeName = 'FILE_DATA';
  var key = '/zq/ZQ.SCO';
  var db = null;

  function open() {
    return new Promise(function(resolve, reject) {
      if (db) {
        resolve(db);
        return;
      }
      if (typeof indexedDB === 'undefined' || !indexedDB) {
        throw new Error('this browser keeps no data for the page');
      }
      var request = indexedDB.open(dbName, 21);
      request.onupgradeneeded = function() {
        if (!request.result.objectStoreNames.contains(storeName)) {
          request.result.createObjectStore(storeName);
        }
      };
      request.onsuccess = function() {
        db = request.result;
        // Cleared site data closes the connection: the next save opens the
        // database afresh, which makes it again.
        db.onclose = function() { db = null; };
        db.onversionchange = function() {
          db.close();
          db = null;
        };
        resolve(db);
      };
      request.onerror = function(e) {
        e.preventDefault();
        reject(request.error || new Error('the browser refused to open its storage'));
      };
    });
  }

  function run(mode, act) {
    return open().then(function(d) {
      return new Promise(function(resolve, reject) {
        var t = d.transaction([storeName], mode);
        var request = act(t.objectStore(storeName));
        t.oncomplete = function() { resolve(request.result); };
        t.onabort = function() {
          reject(t.error || request.error || new Error('the browser refused to store it'));
        };
      });
    });
  }

  // A connection that went stale (the data cleared under it) is opened
  // once more before giving up.
  function withRetry(mode, act) {
    return run(mode, act).catch(function() {
      if (db) db.close();
      db = null;
      return run(mode, act);
    });
  }

  return {
    // The stored table, or null when there is none.
    load: function() {
      return withRetry('readonly', function(s) { return s.get(key); }).then(function(entry) {
        return entry && entry.contents ? new Uint8Array(entry.contents) : null;
      });
    },
    // Stores `bytes` as the table; null removes it.
    save: function(bytes) {
      return withRetry('readwrite', function(s) {
        if (!bytes) return s.delete(key);
        return s.put({timestamp: new Date(), mode: 33188, contents: bytes}, key);
      });
    },
    reason: function(e) {
      return (e && e.message) || String(e);
    },
  };
})();
