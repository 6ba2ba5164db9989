// The browser's side of the page host (web_host.cpp): the page's elements
// and devices only. What a key, a gamepad or the picture's place means is
// decided by the game's own code, through the zq_web_... functions it
// exports. The page (index.html) lays the canvas out and hands it over as
// Module.canvas; it learns of the game only through the hooks Module.zqOn...

mergeInto(LibraryManager.library, {
  $zqWeb: {
    wake: null,  // ends the current sleep early
    frame: null,  // the screen, pixel for pixel
    image: null,
    big: null,  // the screen enlarged by whole pixels
    bigScale: 0,
    drawPending: 0,  // the animation frame that draws next
    volume: 0,
    gain: null,

    // Hands an event to the game's code and wakes the game for it.
    send: function(name, args) {
      var result = Module['_' + name].apply(null, args);
      if (zqWeb.wake) zqWeb.wake();
      return result;
    },

    keyDown: function(e) {
      var character = typeof e.key === 'string' && e.key.length === 1 ? e.key.charCodeAt(0) : 0;
      var inField = Module.zqLineField !== undefined && e.target === Module.zqLineField;
      var sp = stackSave();
      var taken = zqWeb.send('zq_web_key', [allocateUTF8OnStack(e.code || ''), character,
        e.ctrlKey ? 1 : 0, e.altKey ? 1 : 0, e.metaKey ? 1 : 0, e.repeat ? 1 : 0, inField ? 1 : 0]);
      stackRestore(sp);
      if (taken) e.preventDefault();
    },

    toggleFullscreen: function() {
      var d = document;
      if (d.fullscreenElement) {
        d.exitFullscreen();
      } else if (d.documentElement.requestFullscreen) {
        d.documentElement.requestFullscreen().catch(function() {});
      }
    },

    // The sound: the game's tone renderer in an audio worklet, started by
    // the first key (a page may sound only after a gesture). Sounds before
    // that are not heard.
    sound: null,  // the worklet's node, once it runs
    timers: [],  // the sound's clock readings
    soundStarted: false,
    muted: false,
    paused: false,
    originUs: 0,
    // From a sound's start on the game clock to its samples: the game
    // hands a sound over a little after the clock reached its start, and
    // the message takes a moment to reach the worklet.
    soundLatencyUs: 30000,

    // The key that starts the sound has reached the game before: whatever
    // goes wrong with the sound, the game goes on silently and the page
    // says why.
    startAudio: function() {
      if (zqWeb.soundStarted) return;
      zqWeb.soundStarted = true;
      try {
        zqWeb.openSound();
      } catch (e) {
        zqWeb.noSound(e);
      }
    },

    noSound: function(e) {
      console.warn('zq: no sound, playing silently: ' + e);
      if (Module.zqOnNoSound) Module.zqOnNoSound(String(e && e.message || e));
    },

    // Without an audio worklet (no secure context), the same renderer runs
    // in the page, from the worklet's own file (ToneBuffers there).
    pageSound: function(ctx, wasm) {
      var loaded = typeof ToneBuffers !== 'undefined' ? Promise.resolve() :
          new Promise(function(resolve, reject) {
            var script = document.createElement('script');
            script.src = 'zq_tone_worklet.js';
            script.onload = resolve;
            script.onerror = function() { reject(new Error('zq_tone_worklet.js cannot be read')); };
            document.head.appendChild(script);
          });
      return Promise.all([loaded, wasm]).then(function(done) {
        return new ToneBuffers(ctx, done[1], zqWeb.soundLatencyUs);
      });
    },

    openSound: function() {
      if (!window.AudioContext) throw new Error('this browser plays no sound for pages');
      var ctx = new AudioContext({sampleRate: 48000, latencyHint: 'interactive'});
      var wasm = fetch('zq_tone.wasm').then(function(r) {
        if (!r.ok) throw new Error('zq_tone.wasm: ' + r.status);
        return r.arrayBuffer();
      });
      var made;
      if (ctx.audioWorklet && window.AudioWorkletNode) {
        made = Promise.all([ctx.audioWorklet.addModule('zq_tone_worklet.js'), wasm]).then(
            function(done) {
              return new AudioWorkletNode(ctx, 'zq-tone', {
                numberOfInputs: 0, outputChannelCount: [1],
                processorOptions: {wasm: done[1], latencyUs: zqWeb.soundLatencyUs},
              });
            });
      } else {
        made = zqWeb.pageSound(ctx, wasm);
      }
      made.then(function(node) {
        zqWeb.gain = ctx.createGain();
        zqWeb.gain.gain.value = zqWeb.volume / 100;
        node.connect(zqWeb.gain).connect(ctx.destination);
        zqWeb.sound = node;
        zqWeb.soundContext = ctx;
        node.port.postMessage(['origin', zqWeb.originUs]);
        node.port.postMessage(['mute', zqWeb.muted]);
        // Ten quick readings first, for a good mapping by the first notes.
        var quick = setInterval(function() {
          zqWeb.readClock();
          if (zqWeb.clockReadings.length < 10) return;
          clearInterval(quick);
          zqWeb.timers.push(setInterval(zqWeb.readClock, 200));
        }, 20);
        zqWeb.timers.push(quick);
        zqWeb.readClock();
        return zqWeb.paused ? ctx.suspend() : ctx.resume();
      }).catch(zqWeb.noSound);
    },

    // Where the audio clock stands against the page's clock. The audio
    // clock as the page reads it lags now and then by up to a device
    // buffer, never leads: the smallest of the last readings is the truest.
    clockReadings: [],
    readClock: function() {
      var ctx = zqWeb.soundContext;
      var readings = zqWeb.clockReadings;
      // A paired reading where the browser has one: the moment a sample is
      // heard, less the output's latency, is the moment it is made.
      var paired = ctx.getOutputTimestamp ? ctx.getOutputTimestamp() : null;
      if (paired && paired.performanceTime > 0) {
        readings.push(paired.performanceTime * 1000 - paired.contextTime * 1e6 -
            (ctx.outputLatency || 0) * 1e6);
      } else {
        readings.push(performance.now() * 1000 - ctx.currentTime * 1e6);
      }
      if (readings.length > 10) readings.shift();
      if (readings.length === 1 || readings.length === 10 && zqWeb.clockTicks++ % 10 === 0) {
        zqWeb.sendClock();
      }
    },
    clockTicks: 0,
    sendClock: function() {
      zqWeb.sound.port.postMessage(['clock', Math.min.apply(null, zqWeb.clockReadings)]);
    },

    draw: function() {
      if (zqWeb.drawPending) cancelAnimationFrame(zqWeb.drawPending);
      zqWeb.drawPending = 0;
      var canvas = Module.canvas;
      if (!canvas) return;
      var ratio = window.devicePixelRatio || 1;
      var outW = Math.max(1, Math.round(canvas.clientWidth * ratio));
      var outH = Math.max(1, Math.round(canvas.clientHeight * ratio));
      if (canvas.width !== outW) canvas.width = outW;
      if (canvas.height !== outH) canvas.height = outH;
      var ctx = canvas.getContext('2d');
      ctx.fillStyle = '#000';
      ctx.fillRect(0, 0, outW, outH);
      if (!zqWeb.frame) return;
      // x, y, width, height, and the whole-pixel factor.
      var at = Module._zq_web_place(outW, outH) >> 2;
      var place = HEAP32.subarray(at, at + 5);
      var k = place[4];
      if (!zqWeb.big || zqWeb.bigScale !== k) {
        zqWeb.big = document.createElement('canvas');
        zqWeb.big.width = zqWeb.frame.width * k;
        zqWeb.big.height = zqWeb.frame.height * k;
        zqWeb.bigScale = k;
      }
      var bigCtx = zqWeb.big.getContext('2d');
      bigCtx.imageSmoothingEnabled = false;
      bigCtx.drawImage(zqWeb.frame, 0, 0, zqWeb.big.width, zqWeb.big.height);
      ctx.imageSmoothingEnabled = true;
      ctx.imageSmoothingQuality = 'low';
      ctx.drawImage(zqWeb.big, place[0], place[1], place[2], place[3]);
    },

    redraw: function() {
      if (!zqWeb.drawPending) zqWeb.drawPending = requestAnimationFrame(zqWeb.draw);
    },
  },

  // The page keeps the files of /zq (the high scores) in the browser's
  // storage: a sync hands them to the page, which says itself when they
  // could not be kept, so the game goes on with its table in memory.
  fd_sync__deps: ['$zqWeb'],
  fd_sync: function(fd) {
    return Asyncify.handleSleep(function(wakeUp) {
      if (!Module.zqOnSync) {
        wakeUp(0);
        return;
      }
      Module.zqOnSync().then(function() { wakeUp(0); }, function() { wakeUp(0); });
    });
  },

  zq_web_open__deps: ['$zqWeb'],
  zq_web_open: function(width, height) {
    // main goes to sleep in the host's waits and its return comes after
    // the last one: its status reaches the page as if the program exited.
    addOnPostRun(function() {
      if (!Asyncify.currData) return;
      Asyncify.whenDone().then(function(status) {
        zqWeb.end();
        if (Module.onExit) Module.onExit(status);
      });
    });
    // Everything the run listens to goes with it, so that the page can
    // start another one.
    var ending = new AbortController();
    var until = {signal: ending.signal};
    var resized = window.ResizeObserver && Module.canvas ? new ResizeObserver(zqWeb.redraw) : null;
    zqWeb.end = function() {
      ending.abort();
      if (resized) resized.disconnect();
      zqWeb.timers.forEach(clearInterval);
      if (zqWeb.soundContext) zqWeb.soundContext.close();
    };
    zqWeb.frame = document.createElement('canvas');
    zqWeb.frame.width = width;
    zqWeb.frame.height = height;
    zqWeb.image = zqWeb.frame.getContext('2d').createImageData(width, height);
    Module.zqFrame = zqWeb.frame;
    window.addEventListener('keydown', zqWeb.keyDown, until);
    window.addEventListener('resize', zqWeb.redraw, until);
    // The pixel density changes without a resize when the window moves to
    // another screen.
    var watchDensity = function() {
      if (!window.matchMedia) return;
      matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)').addEventListener(
          'change', function() {
            zqWeb.redraw();
            watchDensity();
          }, {once: true, signal: ending.signal});
    };
    watchDensity();
    if (resized) resized.observe(Module.canvas);
    window.addEventListener('focus', function() { zqWeb.send('zq_web_focus', [1]); }, until);
    window.addEventListener('blur', function() { zqWeb.send('zq_web_focus', [0]); }, until);
    document.addEventListener('visibilitychange', function() {
      zqWeb.send('zq_web_shown', [document.hidden ? 0 : 1]);
    }, until);
    if (document.hasFocus()) zqWeb.send('zq_web_focus', [1]);
    if (document.hidden) zqWeb.send('zq_web_shown', [0]);
    window.addEventListener('gamepadconnected', function() {
      if (zqWeb.wake) zqWeb.wake();
    }, until);
    window.addEventListener('gamepaddisconnected', function() {
      if (zqWeb.wake) zqWeb.wake();
    }, until);
    Module.zqPress = function(character, scanCode) {
      zqWeb.send('zq_web_press', [character, scanCode]);
    };
    Module.zqType = function(text) {
      for (var i = 0; i < text.length; ++i) zqWeb.send('zq_web_press', [text.charCodeAt(i), 0]);
    };
    Module.zqToggleMute = function() { zqWeb.send('zq_web_toggle_mute', []); };
    Module.zqToggleFullscreen = zqWeb.toggleFullscreen;
    zqWeb.redraw();
    if (Module.zqOnOpen) Module.zqOnOpen();
  },

  zq_web_present__deps: ['$zqWeb'],
  zq_web_present: function(rgba, now) {
    var bytes = zqWeb.image.data.length;
    zqWeb.image.data.set(HEAPU8.subarray(rgba, rgba + bytes));
    zqWeb.frame.getContext('2d').putImageData(zqWeb.image, 0, 0);
    if (now) {
      zqWeb.draw();
    } else {
      zqWeb.redraw();
    }
    if (Module.zqOnPicture) Module.zqOnPicture();
  },

  zq_web_pads: function(out, capacity) {
    if (!navigator.getGamepads) return 0;
    var list = navigator.getGamepads();
    var n = 0;
    for (var i = 0; i < list.length && n < capacity; ++i) {
      var pad = list[i];
      if (!pad || !pad.connected) continue;
      var held = function(b) {
        return pad.mapping === 'standard' && pad.buttons.length >= 16 && pad.buttons[b].pressed;
      };
      var two = pad.axes.length >= 2;
      var fields = [pad.index, two ? pad.axes[0] : 0, two ? pad.axes[1] : 0, held(14), held(15),
        held(12), held(13), pad.buttons.length >= 1 && pad.buttons[0].pressed];
      for (var f = 0; f < fields.length; ++f) HEAPF64[(out >> 3) + n * fields.length + f] = +fields[f];
      ++n;
    }
    return n;
  },

  zq_web_now_us: function() {
    return performance.now() * 1000;
  },

  zq_web_sleep__deps: ['$zqWeb'],
  zq_web_sleep: function(ms) {
    return Asyncify.handleSleep(function(wakeUp) {
      var done = false;
      var finish = function() {
        if (done) return;
        done = true;
        zqWeb.wake = null;
        clearTimeout(timer);
        wakeUp();
      };
      var timer = setTimeout(finish, ms);
      zqWeb.wake = finish;
    });
  },

  zq_web_paused__deps: ['$zqWeb'],
  zq_web_paused: function(paused) {
    zqWeb.paused = paused !== 0;
    var ctx = zqWeb.soundContext;
    if (!ctx) return;
    if (zqWeb.paused) {
      ctx.suspend();
    } else {
      // The audio clock stood still: the readings before are no longer true.
      ctx.resume().then(function() {
        zqWeb.clockReadings = [];
        zqWeb.readClock();
      });
    }
  },

  zq_web_title: function(text) {
    document.title = UTF8ToString(text);
  },

  zq_web_mute__deps: ['$zqWeb'],
  zq_web_mute: function(muted) {
    zqWeb.muted = muted !== 0;
    if (zqWeb.sound) zqWeb.sound.port.postMessage(['mute', zqWeb.muted]);
    if (Module.zqOnMute) Module.zqOnMute(zqWeb.muted);
  },

  zq_web_volume__deps: ['$zqWeb'],
  zq_web_volume: function(volume) {
    zqWeb.volume = volume;
    if (Module.zqOnVolume) Module.zqOnVolume(volume);
    if (!zqWeb.gain) return;
    // A change of volume glides over a few milliseconds, so as not to click.
    zqWeb.gain.gain.setTargetAtTime(volume / 100, zqWeb.soundContext.currentTime, 0.005);
  },

  zq_web_fullscreen__deps: ['$zqWeb'],
  zq_web_fullscreen: function() {
    zqWeb.toggleFullscreen();
  },

  zq_web_game_key__deps: ['$zqWeb'],
  zq_web_game_key: function() {
    zqWeb.startAudio();
    if (Module.zqOnKey) Module.zqOnKey();
  },

  zq_web_clock_origin__deps: ['$zqWeb'],
  zq_web_clock_origin: function(originUs) {
    zqWeb.originUs = originUs;
    if (zqWeb.sound) zqWeb.sound.port.postMessage(['origin', originUs]);
  },

  zq_web_queue_sound__deps: ['$zqWeb'],
  zq_web_queue_sound: function(frequency, units, start) {
    if (zqWeb.sound) zqWeb.sound.port.postMessage(['add', frequency, units, start]);
  },

  zq_web_clear_sound__deps: ['$zqWeb'],
  zq_web_clear_sound: function(at) {
    if (zqWeb.sound) zqWeb.sound.port.postMessage(['clear', at]);
  },

  zq_web_error: function(title, message) {
    var t = UTF8ToString(title);
    var m = UTF8ToString(message);
    if (Module.zqOnError) {
      Module.zqOnError(t, m);
    } else {
      alert(t + ': ' + m);
    }
  },

  zq_web_reading_line: function(reading) {
    if (Module.zqOnReadingLine) Module.zqOnReadingLine(reading !== 0);
  },

  zq_web_at_menu: function() {
    if (Module.zqOnMenu) Module.zqOnMenu();
  },

  zq_web_jump_keys: function(keys) {
    if (Module.zqOnJumpKeys) Module.zqOnJumpKeys(UTF8ToString(keys));
  },
});
