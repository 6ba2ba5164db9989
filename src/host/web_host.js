// The browser's side of the page host (web_host.cpp): the canvas, keys,
// touches, gamepads, sound and the error box. The page (index.html) lays
// the canvas out and hands it over as Module.canvas; it learns of the game
// only through the hooks Module.zqOn... below.

mergeInto(LibraryManager.library, {
  $zqWeb: {
    width: 320,
    height: 200,
    pixelAspect: 1.2,
    events: [],  // each [kind, character, scanCode, stick, x, y, down]
    wake: null,  // ends the current sleep early
    frame: null,  // the 320 x 200 picture, pixel for pixel
    image: null,
    big: null,  // the picture enlarged by whole pixels
    bigScale: 0,
    drawPending: false,
    pads: [null, null],  // the gamepads that are joysticks A and B, by index
    padState: [null, null],
    muted: false,
    volume: 50,
    gain: null,

    // Keys without a character, as the game knows them: their PC scan codes.
    scanCodes: {
      ArrowUp: 72, ArrowDown: 80, ArrowLeft: 75, ArrowRight: 77,
      Home: 71, End: 79, PageUp: 73, PageDown: 81, Insert: 82, Delete: 83,
      F1: 59, F2: 60, F3: 61, F4: 62, F5: 63, F6: 64, F7: 65, F8: 66, F9: 67,
    },

    post: function(kind, character, scanCode, stick, x, y, down) {
      zqWeb.events.push([kind, character, scanCode, stick, x, y, down ? 1 : 0]);
      if (zqWeb.wake) zqWeb.wake();
    },

    // The game's key for a browser key press: [character, scan code], or
    // null for a key the game never sees.
    gameKey: function(e) {
      var pad = /^Numpad([0-9])$/.exec(e.code);
      // The keypad's digits type digits whatever the Num Lock state.
      if (pad) return [48 + Number(pad[1]), 0];
      if (e.code === 'Escape') return [27, 0];
      if (e.code === 'Enter' || e.code === 'NumpadEnter') return [13, 0];
      if (e.code === 'Backspace') return [8, 0];
      if (Object.prototype.hasOwnProperty.call(zqWeb.scanCodes, e.code)) {
        return [0, zqWeb.scanCodes[e.code]];
      }
      // Shortcuts with Ctrl or the system key stay the browser's; AltGr
      // (Ctrl and Alt together on some systems) still types.
      if ((e.ctrlKey && !e.altKey) || e.metaKey) return null;
      if (typeof e.key === 'string' && e.key.length === 1) {
        var c = e.key.charCodeAt(0);
        // The game's characters are those of its font; others cannot be typed.
        if (c >= 32 && c <= 126) return [c, 0];
      }
      return null;
    },

    isWindowKey: function(e) {
      return e.code === 'F10' || e.code === 'F11' ||
          ((e.code === 'Enter' || e.code === 'NumpadEnter') && e.altKey) ||
          ((e.code === 'ArrowUp' || e.code === 'ArrowDown') && e.ctrlKey);
    },

    keyDown: function(e) {
      if (Module.zqLineField && e.target === Module.zqLineField &&
          e.code !== 'Enter' && e.code !== 'NumpadEnter' && e.code !== 'Escape' &&
          e.code !== 'Backspace') {
        return;  // the field's own input events carry what it types
      }
      if (zqWeb.isWindowKey(e)) {
        e.preventDefault();
        // The volume follows a held key; the rest act once a press.
        if (e.code === 'ArrowUp' || e.code === 'ArrowDown') {
          zqWeb.changeVolume(e.code === 'ArrowUp' ? 10 : -10);
          return;
        }
        if (e.repeat) return;
        if (e.code === 'F10') {
          zqWeb.toggleMute();
        } else {
          zqWeb.toggleFullscreen();
        }
        return;
      }
      var key = zqWeb.gameKey(e);
      if (!key) return;
      e.preventDefault();
      zqWeb.startAudio();
      zqWeb.post(0, key[0], key[1], 0, 0, 0, false);
      if (Module.zqOnKey) Module.zqOnKey();
    },

    // Text typed into the page's line field (the device's own keyboard).
    typed: function(text) {
      zqWeb.startAudio();
      for (var i = 0; i < text.length; ++i) {
        var c = text.charCodeAt(i);
        if (c >= 32 && c <= 126) zqWeb.post(0, c, 0, 0, 0, 0, false);
      }
    },

    toggleMute: function() {
      zqWeb.muted = !zqWeb.muted;
      if (zqWeb.sound) zqWeb.sound.port.postMessage(['mute', zqWeb.muted]);
      if (Module.zqOnMute) Module.zqOnMute(zqWeb.muted);
    },

    changeVolume: function(by) {
      zqWeb.volume = Math.max(0, Math.min(100, zqWeb.volume + by));
      zqWeb.applyVolume();
      zqWeb.notice('volume ' + zqWeb.volume);
    },

    applyVolume: function() {
      if (!zqWeb.gain) return;
      // A change of volume glides over a few milliseconds, so as not to click.
      zqWeb.gain.gain.setTargetAtTime(zqWeb.volume / 100, zqWeb.soundContext.currentTime, 0.005);
    },

    // The page's title says "zq", with the pause or the latest notice beside it.
    paused: false,
    noticeText: '',
    noticeTimer: null,
    notice: function(text) {
      zqWeb.noticeText = text;
      clearTimeout(zqWeb.noticeTimer);
      zqWeb.noticeTimer = setTimeout(function() {
        zqWeb.noticeText = '';
        zqWeb.showTitle();
      }, 3000);
      zqWeb.showTitle();
    },
    showTitle: function() {
      document.title = zqWeb.paused ? 'zq - paused' :
          zqWeb.noticeText ? 'zq - ' + zqWeb.noticeText : 'zq';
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
    soundStarted: false,
    originUs: 0,
    // From a sound's start on the game clock to its samples: the game
    // hands a sound over a little after the clock reached its start, and
    // the message takes a moment to reach the worklet.
    soundLatencyUs: 30000,

    startAudio: function() {
      if (zqWeb.soundStarted) return;
      zqWeb.soundStarted = true;
      if (!window.AudioContext || !window.AudioWorkletNode) return;
      var ctx;
      try {
        ctx = new AudioContext({sampleRate: 48000, latencyHint: 'interactive'});
      } catch (e) {
        console.warn('zq: no sound, playing silently: ' + e);
        return;
      }
      var wasm = fetch('zq_tone.wasm').then(function(r) {
        if (!r.ok) throw new Error('zq_tone.wasm: ' + r.status);
        return r.arrayBuffer();
      });
      Promise.all([ctx.audioWorklet.addModule('zq_tone_worklet.js'), wasm]).then(function(done) {
        var node = new AudioWorkletNode(ctx, 'zq-tone', {
          numberOfInputs: 0, outputChannelCount: [1],
          processorOptions: {wasm: done[1], latencyUs: zqWeb.soundLatencyUs},
        });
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
          setInterval(zqWeb.readClock, 200);
        }, 20);
        zqWeb.readClock();
        return zqWeb.paused ? ctx.suspend() : ctx.resume();
      }).catch(function(e) {
        console.warn('zq: no sound, playing silently: ' + e);
      });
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

    // Where the picture goes: as large as fits, in its shape, centred; the
    // rest of the canvas is the letterbox.
    destination: function(outW, outH) {
      var shownHeight = zqWeb.height * zqWeb.pixelAspect;
      var fit = Math.min(outW / zqWeb.width, outH / shownHeight);
      var w = Math.max(1, Math.round(zqWeb.width * fit));
      var h = Math.max(1, Math.round(shownHeight * fit));
      return {x: Math.floor((outW - w) / 2), y: Math.floor((outH - h) / 2), w: w, h: h};
    },

    draw: function() {
      zqWeb.drawPending = false;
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
      var dest = zqWeb.destination(outW, outH);
      // Blown up by whole pixels to at least the destination's size, so
      // that the smoothed step only ever shrinks it a little and no row
      // comes out thicker than its neighbour.
      var k = Math.max(Math.ceil(dest.w / zqWeb.width), Math.ceil(dest.h / zqWeb.height));
      if (!zqWeb.big || zqWeb.bigScale !== k) {
        zqWeb.big = document.createElement('canvas');
        zqWeb.big.width = zqWeb.width * k;
        zqWeb.big.height = zqWeb.height * k;
        zqWeb.bigScale = k;
      }
      var bigCtx = zqWeb.big.getContext('2d');
      bigCtx.imageSmoothingEnabled = false;
      bigCtx.drawImage(zqWeb.frame, 0, 0, zqWeb.big.width, zqWeb.big.height);
      ctx.imageSmoothingEnabled = true;
      ctx.imageSmoothingQuality = 'low';
      ctx.drawImage(zqWeb.big, dest.x, dest.y, dest.w, dest.h);
    },

    redraw: function() {
      if (zqWeb.drawPending) return;
      zqWeb.drawPending = true;
      requestAnimationFrame(zqWeb.draw);
    },

    // SDL's axis range onto the game port's counts 0..50..255, linear on
    // each side of the centre, as the window maps its controllers.
    axisCount: function(v) {
      var raw = Math.max(-32768, Math.min(32767, Math.round(v * (v < 0 ? 32768 : 32767))));
      return Math.round(raw <= 0 ? 50 + raw * 50 / 32768 : 50 + raw * 205 / 32767);
    },

    // Gamepads as joysticks A and B: the first two plugged in, a third one
    // taking a place that becomes free.
    pollPads: function() {
      if (!navigator.getGamepads) return;
      var list = navigator.getGamepads();
      var present = {};
      for (var i = 0; i < list.length; ++i) {
        if (list[i] && list[i].connected) present[list[i].index] = list[i];
      }
      for (var s = 0; s < 2; ++s) {
        if (zqWeb.pads[s] !== null && !present[zqWeb.pads[s]]) {
          zqWeb.pads[s] = null;
          zqWeb.padState[s] = null;
          zqWeb.post(4, 0, 0, s, 0, 0, false);
        }
      }
      for (var index in present) {
        var n = Number(index);
        if (zqWeb.pads[0] === n || zqWeb.pads[1] === n) continue;
        var free = zqWeb.pads[0] === null ? 0 : zqWeb.pads[1] === null ? 1 : -1;
        if (free < 0) break;
        zqWeb.pads[free] = n;
        zqWeb.padState[free] = {x: -1, y: -1, down: false};
        zqWeb.post(3, 0, 0, free, 0, 0, false);
      }
      for (var slot = 0; slot < 2; ++slot) {
        if (zqWeb.pads[slot] === null) continue;
        var pad = present[zqWeb.pads[slot]];
        var state = zqWeb.padState[slot];
        var ax = pad.axes.length >= 2 ? pad.axes[0] : 0;
        var ay = pad.axes.length >= 2 ? pad.axes[1] : 0;
        // A held D-pad puts the stick at the end of its travel.
        if (pad.mapping === 'standard' && pad.buttons.length >= 16) {
          var held = function(b) { return pad.buttons[b].pressed; };
          var up = held(12), down = held(13), left = held(14), right = held(15);
          if (up || down || left || right) {
            ax = left === right ? 0 : left ? -1 : 1;
            ay = up === down ? 0 : up ? -1 : 1;
          }
        }
        var x = zqWeb.axisCount(ax);
        var y = zqWeb.axisCount(ay);
        if (x !== state.x || y !== state.y) {
          state.x = x;
          state.y = y;
          zqWeb.post(1, 0, 0, slot, x, y, false);
        }
        var down = pad.buttons.length >= 1 && pad.buttons[0].pressed;
        if (down !== state.down) {
          state.down = down;
          zqWeb.post(2, 0, 0, slot, 0, 0, down);
        }
      }
    },
  },

  zq_web_open__deps: ['$zqWeb'],
  zq_web_open: function(volume, squarePixels) {
    zqWeb.volume = volume;
    if (squarePixels) zqWeb.pixelAspect = 1;
    // main goes to sleep in the host's waits and its return comes after
    // the last one: its status reaches the page as if the program exited.
    addOnPostRun(function() {
      if (!Asyncify.currData) return;
      Asyncify.whenDone().then(function(status) {
        if (Module.onExit) Module.onExit(status);
      });
    });
    zqWeb.frame = document.createElement('canvas');
    zqWeb.frame.width = zqWeb.width;
    zqWeb.frame.height = zqWeb.height;
    zqWeb.image = zqWeb.frame.getContext('2d').createImageData(zqWeb.width, zqWeb.height);
    Module.zqFrame = zqWeb.frame;
    window.addEventListener('keydown', zqWeb.keyDown);
    window.addEventListener('resize', zqWeb.redraw);
    // The pixel density changes without a resize when the window moves to
    // another screen.
    var watchDensity = function() {
      if (!window.matchMedia) return;
      matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)').addEventListener(
          'change', function() {
            zqWeb.redraw();
            watchDensity();
          }, {once: true});
    };
    watchDensity();
    if (window.ResizeObserver && Module.canvas) {
      new ResizeObserver(zqWeb.redraw).observe(Module.canvas);
    }
    // The page's focus and its tab's visibility, as a window's focus and
    // minimising (the numbers of WindowChange, after 100).
    var change = function(c) { zqWeb.post(100 + c, 0, 0, 0, 0, 0, false); };
    window.addEventListener('focus', function() { change(0); });
    window.addEventListener('blur', function() { change(1); });
    document.addEventListener('visibilitychange', function() {
      change(document.hidden ? 2 : 3);
    });
    if (document.hasFocus()) change(0);
    if (document.hidden) change(2);
    window.addEventListener('gamepadconnected', function() {
      if (zqWeb.wake) zqWeb.wake();
    });
    window.addEventListener('gamepaddisconnected', function() {
      if (zqWeb.wake) zqWeb.wake();
    });
    Module.zqPress = function(character, scanCode) {
      zqWeb.startAudio();
      zqWeb.post(0, character, scanCode, 0, 0, 0, false);
    };
    Module.zqType = zqWeb.typed;
    Module.zqToggleMute = zqWeb.toggleMute;
    Module.zqToggleFullscreen = zqWeb.toggleFullscreen;
    zqWeb.redraw();
  },

  zq_web_present__deps: ['$zqWeb'],
  zq_web_present: function(rgba) {
    var bytes = zqWeb.width * zqWeb.height * 4;
    zqWeb.image.data.set(HEAPU8.subarray(rgba, rgba + bytes));
    zqWeb.frame.getContext('2d').putImageData(zqWeb.image, 0, 0);
    zqWeb.redraw();
  },

  zq_web_take__deps: ['$zqWeb'],
  zq_web_take: function(out, capacity) {
    zqWeb.pollPads();
    var n = Math.min(capacity, zqWeb.events.length);
    for (var i = 0; i < n; ++i) {
      var e = zqWeb.events[i];
      for (var f = 0; f < 7; ++f) HEAP32[(out >> 2) + i * 7 + f] = e[f];
    }
    zqWeb.events.splice(0, n);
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
    zqWeb.showTitle();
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

  zq_web_notice__deps: ['$zqWeb'],
  zq_web_notice: function(text) {
    zqWeb.notice(UTF8ToString(text));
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

  zq_web_jump_keys: function(keys) {
    if (Module.zqOnJumpKeys) Module.zqOnJumpKeys(UTF8ToString(keys));
  },
});
