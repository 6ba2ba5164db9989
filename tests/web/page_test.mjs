// The web edition in Debian's chromium: the same pictures, sound log, score
// table and errors as the native game, through the page a player opens.
// ZQ_PAGE_DIR names the built page's folder (build/web/site), ZQ_NATIVE the native game.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {describe, test} from 'node:test';

import {
  differingPixels, fixturesDir, nativeShots, pagePicture, runEnds, runNative, playSteps,
  servedPage, storeTable, storedTable, toneDump, typedGame, waitForPicture,
} from './support.mjs';

const served = servedPage();
const {openPage} = served;

// A phone: the jump keys changed with K through the device's keyboard, a
// game started and QUIB sent off the pyramid by the up-left button, which
// now sends the key chosen.
const touchedGame = [
  ['title', 3400, 'SPACE BAR', 'key space'],
  ['menu', 4400, 'K', 'key k'],
  ['first key', 5400, 'type q', 'key q'],
  ['first key typed', 5700, 'ENTER', 'key enter'],
  ['second key', 6000, 'ENTER', 'key enter'],
  ['third key', 6300, 'ENTER', 'key enter'],
  ['fourth key', 6600, 'ENTER', 'key enter'],
  ['menu again', 7900, 'ESC', 'key escape'],
  ['round', 9900, 'SPACE BAR', 'key space'],
  ['ready', 11400, 'up-left', 'key q'],
  ['fell', 12900, null, null],
];

describe('the same game as the native build', {concurrency: true}, () => {
  test('the start-up picture at 2,000 ms', async () => {
    const native = runNative(['--until', '2000']);
    const {context, page, errors} = await openPage('?until=2000');
    assert.equal(await runEnds(page), native.status);
    assert.equal(differingPixels(await pagePicture(page), native.picture), 0);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('the sound log of the start-up tones and the title tune', async () => {
    const native = runNative(['--until', '4000']);
    assert.ok(native.sound.length > 20);
    const {context, page} = await openPage('?until=4000&soundlog=1');
    assert.equal(await runEnds(page), 0);
    assert.deepEqual(await page.evaluate(() => window.zqSoundLog), native.sound);
    await context.close();
  });

  test('the menu reached by a replay beside the page, with and without a stored table',
      async () => {
        const replay = ['--replay', path.join(fixturesDir, 'menu_default.replay'), '--until', '8000'];
        const table = fs.readFileSync(path.join(fixturesDir, 'menu_scores.sco'));
        const plain = runNative(replay);
        const withTable = runNative(replay, {table});
        assert.notEqual(differingPixels(plain.picture, withTable.picture), 0);

        const {context, page} = await openPage('?replay=menu_default.replay&until=8000');
        assert.equal(await runEnds(page), 0);
        assert.equal(differingPixels(await pagePicture(page), plain.picture), 0);

        await storeTable(page, table);
        await page.reload();
        assert.equal(await runEnds(page), 0);
        assert.equal(differingPixels(await pagePicture(page), withTable.picture), 0);
        assert.deepEqual(await storedTable(page), Array.from(table));
        await context.close();
      });

  test('a game typed with the keyboard ends in a high score, still there after a reload',
      async () => {
        const native = nativeShots(typedGame, 23000);
        assert.match(native.table.toString('latin1'), /^ANN\r\n 10 \r\n/);

        const {context, page, errors} = await openPage();
        await playSteps(page, typedGame, native);
        assert.deepEqual(await storedTable(page), Array.from(native.table));

        const menu = runNative(
            ['--replay', path.join(fixturesDir, 'menu_default.replay'), '--until', '8000'],
            {table: native.table});
        // The table reached IndexedDB through the game's own sync: a new
        // visit reads it from there.
        await page.goto(served.site.url + 'index.html?replay=menu_default.replay&until=8000');
        assert.equal(await runEnds(page), 0);
        assert.equal(differingPixels(await pagePicture(page), menu.picture), 0);
        assert.deepEqual(await storedTable(page), Array.from(native.table));
        assert.deepEqual(errors, []);
        await context.close();
      });

  test('on a touch screen, buttons beside the picture play the game, keys chosen with K',
      async () => {
        const native = nativeShots(touchedGame, 13100);
        const phone = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true,
          hasTouch: true};
        const {context, page, errors} = await openPage('', phone);
        const picture = await page.locator('#screen').boundingBox();
        for (const button of await page.locator('.pad button').all()) {
          assert.equal(await button.isVisible(), true);
          const b = await button.boundingBox();
          const apart = b.x >= picture.x + picture.width || b.x + b.width <= picture.x ||
              b.y >= picture.y + picture.height || b.y + b.height <= picture.y;
          assert.ok(apart, `${await button.textContent()} lies over the picture`);
        }
        assert.equal(await page.locator('#line').isVisible(), false);

        const buttons = {
          'SPACE BAR': page.getByRole('button', {name: 'SPACE BAR'}),
          'K': page.getByRole('button', {name: 'K', exact: true}),
          'ENTER': page.getByRole('button', {name: 'ENTER'}),
          'ESC': page.getByRole('button', {name: 'ESC'}),
          'up-left': page.locator('[data-jump="0"]'),
        };
        for (const [name, , action] of touchedGame) {
          await waitForPicture(page, native.shots[name.replace(/ /g, '_')], name);
          if (action === 'type q') {
            // The game asks for a line: the page brings up the device's keyboard.
            assert.equal(await page.locator('#line').isVisible(), true);
            assert.equal(await page.evaluate(() => document.activeElement.id), 'line');
            await page.keyboard.type('q');
          } else if (action) {
            await buttons[action].tap();
          }
          if (name === 'menu again') {
            assert.equal(await page.locator('#line').isVisible(), false);
            assert.equal(await page.locator('[data-jump="0"] span').textContent(), 'q');
          }
        }
        await page.screenshot({path: '/tmp/zq-touch-test.png'});
        assert.deepEqual(errors, []);
        await context.close();
      });

  test('the worklet renders the title tune sample for sample as the native renderer', async () => {
    // The tune as the game queues it, from the native sound log, in sound
    // time (59,659 steps a microsecond).
    const commands = runNative(['--until', '8000']).sound.map((line) => {
      const [ms, ...what] = line.split(' ');
      const at = Math.round(Number(ms) * 1000) * 59659;
      return what[0] === 'clear' ? `clear ${at}` : `add ${what[0]} ${what[1]} ${at}`;
    });
    assert.ok(commands.length > 50);
    const latencyUs = 30000;
    const samples = 128 * 3200;  // 8.5 s
    const dump = spawnSync(toneDump, [String(latencyUs), String(samples)],
        {input: commands.join('\n') + '\n', maxBuffer: 64 << 20});
    assert.equal(dump.status, 0);
    const native = new Float32Array(dump.stdout.buffer, dump.stdout.byteOffset, samples);

    const {context, page} = await openPage('?until=0');
    const rendered = await page.evaluate(async ({commands, latencyUs, samples}) => {
      const audio = new OfflineAudioContext({numberOfChannels: 1, length: samples,
        sampleRate: 48000});
      await audio.audioWorklet.addModule('zq_tone_worklet.js');
      const wasm = await (await fetch('zq_tone.wasm')).arrayBuffer();
      const node = new AudioWorkletNode(audio, 'zq-tone', {numberOfInputs: 0,
        outputChannelCount: [1], processorOptions: {wasm, latencyUs}});
      node.connect(audio.destination);
      node.port.postMessage(['origin', 0]);
      node.port.postMessage(['clock', 0]);
      for (const c of commands) {
        const [kind, ...n] = c.split(' ').map((w, i) => (i ? Number(w) : w));
        node.port.postMessage([kind, ...n]);
      }
      await new Promise((resolve) => {
        node.port.onmessage = resolve;
        node.port.postMessage(['ping']);
      });
      const bytes = new Uint8Array((await audio.startRendering()).getChannelData(0).buffer);
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) {
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      }
      return btoa(text);
    }, {commands, latencyUs, samples});
    const bytes = Buffer.from(rendered, 'base64');
    const page32 = new Float32Array(bytes.buffer, bytes.byteOffset, samples);
    let differing = 0;
    let sounding = 0;
    for (let i = 0; i < samples; ++i) {
      if (Object.is(page32[i], native[i]) === false) ++differing;
      if (native[i] !== 0) ++sounding;
    }
    assert.ok(sounding > samples / 4);
    assert.equal(differing, 0);
    await context.close();
  });

  test('keys reach the game as the window gives them; the page keeps its own', async () => {
    const {context, page} = await openPage('?record=1');
    await page.waitForFunction(() => window.Module.zqFrame);
    await page.evaluate(() => {
      window.prevented = [];
      window.addEventListener('keydown', (e) => {
        if (!/^(Shift|Control)/.test(e.code)) window.prevented.push(e.defaultPrevented);
      });
    });
    const keys = [
      // [what is pressed, what the game takes (null: nothing), browser's default prevented]
      ['Numpad7', 'key 7', true], ['Digit7', 'key 7', true], ['KeyA', 'key a', true],
      ['Shift+KeyA', 'key A', true], ['Space', 'key space', true], ['Escape', 'key escape', true],
      ['Enter', 'key enter', true], ['NumpadEnter', 'key enter', true],
      ['Backspace', 'key backspace', true], ['ArrowUp', 'key up', true],
      ['ArrowLeft', 'key left', true], ['Home', 'key home', true], ['PageDown', 'key pgdn', true],
      ['Delete', 'key del', true], ['F1', 'key f1', true], ['F5', 'key f5', true],
      ['F10', null, true], ['Control+ArrowUp', null, true], ['Control+KeyR', null, false],
      ['Tab', null, true], ['Shift+Digit1', 'key !', true],
    ];
    for (const [key] of keys) {
      await page.keyboard.press(key);
      // F10 muted the sound and Ctrl+Up turned it up (still muted); the
      // page's title says so for a while, as the window's does.
      if (key === 'Control+ArrowUp') assert.equal(await page.title(), 'zq - volume 60, muted');
      if (key === 'F10') {
        assert.equal(await page.locator('#mute').textContent(), 'Unmute (F10)');
        assert.equal(await page.title(), 'zq - muted');
      }
    }
    const taken = keys.map(([, line]) => line).filter((line) => line);
    await page.waitForFunction((n) => window.zqRecording.length > n, taken.length);
    const recorded = await page.evaluate(() =>
      window.zqRecording.slice(1).map((line) => line.replace(/^\S+ /, '')));
    assert.deepEqual(recorded, taken);
    const prevented = await page.evaluate(() => window.prevented);
    assert.deepEqual(prevented, keys.map(([, , p]) => p));
    await context.close();
  });

  test('a hidden page stops the game clock until it is shown again', async () => {
    const startUp = runNative(['--until', '2000']).picture;
    const native = runNative(['--until', '8000']);
    const {context, page} = await openPage('?until=8000&soundlog=1');
    // The tab goes to the background, as the browser tells a page, as soon
    // as the game has started.
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', {configurable: true, get: () => h});
      Object.defineProperty(document, 'visibilityState', {configurable: true,
        get: () => (h ? 'hidden' : 'visible')});
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await page.waitForFunction(() => window.Module && window.Module.zqFrame);
    await setHidden(true);
    await page.waitForFunction(() => document.title === 'zq - paused');
    // Longer than the start-up picture stands (2.5 s) before its first tone.
    await page.waitForTimeout(3000);
    await waitForPicture(page, startUp, 'the start-up picture, held');
    assert.deepEqual(await page.evaluate(() => window.zqSoundLog), []);
    await setHidden(false);
    assert.equal(await runEnds(page), 0);
    assert.equal(differingPixels(await pagePicture(page), native.picture), 0);
    assert.deepEqual(await page.evaluate(() => window.zqSoundLog), native.sound);
    assert.equal(await page.title(), 'zq');
    await context.close();
  });

  test('gamepads are joysticks A and B as they come and go, sticks mapped as the window maps them',
      async () => {
        const {context, page} = await openPage('?record=1');
        // Pads the test plugs in and moves, as navigator.getGamepads reports them.
        await page.evaluate(() => {
          window.testPads = [];
          navigator.getGamepads = () => window.testPads;
        });
        const pad = (index, axes = [0, 0], pressed = false) => page.evaluate(
            ([i, a, p]) => {
              window.testPads[i] = {index: i, connected: true, mapping: 'standard', axes: a,
                buttons: Array.from({length: 16}, (_, b) => ({pressed: b === 0 && p}))};
            }, [index, axes, pressed]);
        const unplug = (index) => page.evaluate((i) => { window.testPads[i] = null; }, index);
        const recorded = () => page.evaluate(() => window.zqRecording.slice(1)
            .map((line) => line.replace(/^\S+ /, '')));
        const expect = async (lines) => {
          await page.waitForFunction((n) => window.zqRecording.length > n, lines.length);
          assert.deepEqual(await recorded(), lines);
        };
        await page.waitForFunction(() => window.Module.zqFrame);
        await pad(0);
        await expect(['attach A', 'stick A 50 50']);
        await pad(0, [1, -1], true);
        await expect(['attach A', 'stick A 50 50', 'stick A 255 0', 'button A down']);
        await pad(1, [-0.5, 0.5]);
        const both = ['attach A', 'stick A 50 50', 'stick A 255 0', 'button A down', 'attach B',
          'stick B 25 153'];
        await expect(both);
        await pad(2);
        await unplug(0);
        // The third pad takes the place that became free.
        await expect([...both, 'detach A', 'attach A', 'stick A 50 50']);
        await context.close();
      });

  test('the picture fills the page sharp and in proportion, letterboxed, at its pixel density',
      async () => {
        const title = runNative(['--until', '8000']).picture;
        for (const [width, height, ratio] of [[1280, 800, 1], [800, 900, 2], [500, 1000, 1.5]]) {
          const {context, page} = await openPage('', {viewport: {width, height},
            deviceScaleFactor: ratio});
          await waitForPicture(page, title, 'the title');
          await page.waitForTimeout(100);  // a frame for the canvas to be drawn
          const look = await page.evaluate(() => {
            const canvas = document.getElementById('screen');
            const ctx = canvas.getContext('2d');
            const shown = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
            const frame = window.Module.zqFrame.getContext('2d').getImageData(0, 0, 320, 200).data;
            // The picture as large as fits in the 4:3 shape, centred.
            const fit = Math.min(canvas.width / 320, canvas.height / 240);
            const w = Math.round(320 * fit);
            const h = Math.round(240 * fit);
            const x0 = Math.floor((canvas.width - w) / 2);
            const y0 = Math.floor((canvas.height - h) / 2);
            const at = (x, y) => shown.subarray((y * canvas.width + x) * 4, (y * canvas.width + x) * 4 + 3);
            let blurred = 0;
            for (let y = 0; y < 200; ++y) {
              for (let x = 0; x < 320; ++x) {
                const p = at(Math.floor(x0 + ((x + 0.5) * w) / 320), Math.floor(y0 + ((y + 0.5) * h) / 200));
                const f = (y * 320 + x) * 4;
                if (p[0] !== frame[f] || p[1] !== frame[f + 1] || p[2] !== frame[f + 2]) ++blurred;
              }
            }
            // Between the centres of two neighbouring pixels of different
            // colours at most one shown pixel is of neither colour: whole
            // pixels, smoothed only at their edges.
            const same = (a, b, o) => a[0] === b[o] && a[1] === b[o + 1] && a[2] === b[o + 2];
            let soft = 0;
            for (let y = 0; y < 200; ++y) {
              for (let x = 0; x < 320; ++x) {
                for (const [nx, ny] of [[x + 1, y], [x, y + 1]]) {
                  if (nx >= 320 || ny >= 200) continue;
                  const a = (y * 320 + x) * 4;
                  const b = (ny * 320 + nx) * 4;
                  if (same(frame.subarray(a, a + 3), frame, b)) continue;
                  const cx = (u) => Math.floor(x0 + ((u + 0.5) * w) / 320);
                  const cy = (v) => Math.floor(y0 + ((v + 0.5) * h) / 200);
                  let between = 0;
                  if (nx > x) {
                    for (let px = cx(x); px <= cx(nx); ++px) {
                      const c = at(px, cy(y));
                      if (!same(c, frame, a) && !same(c, frame, b)) ++between;
                    }
                  } else {
                    for (let py = cy(y); py <= cy(ny); ++py) {
                      const c = at(cx(x), py);
                      if (!same(c, frame, a) && !same(c, frame, b)) ++between;
                    }
                  }
                  if (between > 1) ++soft;
                }
              }
            }
            // The letterbox, where there is one, is black.
            let lit = 0;
            for (let y = 0; y < canvas.height; y += 7) {
              for (const x of [0, x0 - 1, x0 + w, canvas.width - 1]) {
                if (x >= 0 && x < canvas.width && (x < x0 || x >= x0 + w) && at(x, y).some((c) => c)) {
                  ++lit;
                }
              }
            }
            for (let x = 0; x < canvas.width; x += 7) {
              for (const y of [0, y0 - 1, y0 + h, canvas.height - 1]) {
                if (y >= 0 && y < canvas.height && (y < y0 || y >= y0 + h) && at(x, y).some((c) => c)) {
                  ++lit;
                }
              }
            }
            return {width: canvas.width, cssWidth: canvas.clientWidth, height: canvas.height,
              cssHeight: canvas.clientHeight, blurred, soft, lit};
          });
          const what = `${width} x ${height} at ${ratio}`;
          assert.equal(look.width, Math.round(look.cssWidth * ratio), what);
          assert.equal(look.height, Math.round(look.cssHeight * ratio), what);
          assert.equal(look.blurred, 0, what);
          assert.equal(look.soft, 0, what);
          assert.equal(look.lit, 0, what);
          await context.close();
        }
      });

  test('a damaged stored table stops the game with the native error, shown in the page',
      async () => {
        const damaged = Buffer.from('ANN\r\n 12x \r\n\x1a', 'latin1');
        const native = runNative(['--until', '8000'], {table: damaged});
        assert.equal(native.status, 1);
        const report = native.stderr.trim().replace(/^zq: /, '');
        assert.match(report, /^error \d+: /);

        // A short first visit, so that the game has made its table before
        // the damaged one replaces it.
        const {context, page} = await openPage('?until=500');
        assert.equal(await runEnds(page), 0);
        await storeTable(page, damaged);
        await page.goto(served.site.url + 'index.html');
        assert.equal(await runEnds(page), 1);
        assert.equal(await page.locator('#error').isVisible(), true);
        assert.equal(await page.locator('#error-text').textContent(), report);
        await context.close();
      });
});
