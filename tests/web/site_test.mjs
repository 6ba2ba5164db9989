// The page as players really open it: from the folder that goes on a web
// server, on plain http away from this machine, offline, installed, on
// phones and touch laptops, with storage missing or failing.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {describe, test} from 'node:test';
import zlib from 'node:zlib';

import {chromium} from 'playwright-core';

import {
  chromiumPath, fixturesDir, keptTable, nativeShots, pageDir, playSteps, runEnds, runNative,
  servedPage, storeTable, storedTable, typedGame, waitForPicture,
} from './support.mjs';

const served = servedPage();
const {openPage} = served;

const recorded = (page) => page.evaluate(() =>
  window.zqRecording.slice(1).map((line) => line.replace(/^\S+ /, '')));

const phone = {viewport: {width: 390, height: 844}, deviceScaleFactor: 3, isMobile: true,
  hasTouch: true};

// The native game's first table: five empty entries.
const freshTable = runNative(['--until', '500']).table;
const title = runNative(['--until', '8000']).picture;

describe('the folder that goes on a web server', {concurrency: true}, () => {
  test('holds only the page\'s files, served compressed, with no folder listings', async () => {
    const listed = fs.readdirSync(pageDir, {recursive: true}).sort();
    const pageFiles = ['icons', 'icons/zq-192.png', 'icons/zq-32.png', 'icons/zq-512.png',
      'index.html', 'zq.webmanifest', 'zq_page.js', 'zq_page.wasm', 'zq_store.js', 'zq_sw.js',
      'zq_tone.wasm', 'zq_tone_worklet.js'];
    const large = listed.filter((name) => name.endsWith('.gz')).map((name) => name.slice(0, -3));
    assert.deepEqual(listed.filter((name) => !/\.(gz|br)$/.test(name)), pageFiles);
    assert.deepEqual(listed.filter((name) => name.endsWith('.br')).map((name) => name.slice(0, -3)),
        large);
    assert.ok(large.includes('zq_page.wasm') && large.includes('zq_page.js') &&
        large.includes('index.html'), large.join(' '));
    for (const name of large) {
      const bytes = fs.readFileSync(path.join(pageDir, name));
      assert.deepEqual(zlib.gunzipSync(fs.readFileSync(path.join(pageDir, name + '.gz'))), bytes);
      assert.deepEqual(zlib.brotliDecompressSync(fs.readFileSync(path.join(pageDir, name + '.br'))),
          bytes);
    }

    const get = (name, encodings) => fetch(served.site.url + name,
        {headers: {'accept-encoding': encodings}});
    // [what the browser takes, what it gets]
    for (const [taken, sent] of [['gzip, deflate, br', 'br'], ['gzip, deflate', 'gzip'],
      ['identity', null]]) {
      const response = await get('zq_page.wasm', taken);
      assert.equal(response.headers.get('content-encoding'), sent, taken);
      assert.equal(response.headers.get('content-type'), 'application/wasm');
      // fetch undoes the compression: the bytes are the file's.
      assert.deepEqual(Buffer.from(await response.arrayBuffer()),
          fs.readFileSync(path.join(pageDir, 'zq_page.wasm')), taken);
    }
    assert.equal((await get('', 'br')).headers.get('content-type'), 'text/html; charset=utf-8');
    for (const name of ['icons/', 'icons', 'zq_page.wasm.gz', 'zq_page.wasm.br', 'nothing.html',
      '../README.md']) {
      const response = await get(name, 'gzip, br');
      assert.equal(response.status, 404, name);
      assert.doesNotMatch(await response.text(), /zq-192/, name);
    }
  });

  test('after one visit the page plays offline; Chromium finds it installable', async () => {
    // Installability is judged outside incognito: a profile of its own.
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zq-profile-'));
    const context = await chromium.launchPersistentContext(profile, {
      executablePath: chromiumPath(), args: ['--autoplay-policy=no-user-gesture-required'],
    });
    try {
      const page = context.pages()[0] || await context.newPage();
      await page.goto(served.site.url);
      await waitForPicture(page, title, 'the title, online');
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
      const cdp = await context.newCDPSession(page);
      const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);
      const manifest = await (await fetch(served.site.url + 'zq.webmanifest')).json();
      assert.deepEqual(manifest.icons.map((i) => i.sizes), ['192x192', '512x512']);

      await context.setOffline(true);
      await page.reload();
      await waitForPicture(page, title, 'the title, offline');
      assert.equal(await page.evaluate(() => navigator.onLine), false);
    } finally {
      await context.close();
      fs.rmSync(profile, {recursive: true, force: true});
    }
  });
});

describe('sound on any address', {concurrency: true}, () => {
  // Every buffer the page plays, as [start, has sound].
  const watchBuffers = () => {
    window.zqBuffers = [];
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function(when) {
      window.zqBuffers.push([when, this.buffer.getChannelData(0).some((s) => s !== 0),
        this.buffer.length / this.buffer.sampleRate]);
      return start.apply(this, arguments);
    };
  };

  test('on plain http away from this machine the first key reaches the game, and the tunes ' +
      'play from buffers on the audio clock', async () => {
    const {context, page, errors} = await openPage('?record=1',
        {url: served.site.insecureUrl, init: watchBuffers});
    assert.equal(await page.evaluate(() => isSecureContext), false);
    await page.waitForFunction(() => window.Module.zqFrame);
    await page.keyboard.press('KeyA');
    await page.waitForFunction(() => window.zqRecording.length > 1);
    assert.deepEqual(await recorded(page), ['key a']);
    // The start-up tones (2.5 s on), then a few seconds of the title tune.
    await page.waitForFunction(() => window.zqBuffers.filter((b) => b[1]).length > 20, null,
        {timeout: 15000});
    const buffers = await page.evaluate(() => window.zqBuffers);
    // Back to back, no gap and no overlap.
    for (let i = 1; i < buffers.length; ++i) {
      assert.ok(Math.abs(buffers[i][0] - buffers[i - 1][0] - buffers[i - 1][2]) < 1e-9, `${i}`);
    }
    assert.equal(await page.locator('#says').isVisible(), false);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a browser that plays no sound for pages: the page says so, the key reaches the game',
      async () => {
        const {context, page, errors} = await openPage('?record=1', {init: () => {
          delete window.AudioContext;
          delete window.webkitAudioContext;
        }});
        await page.waitForFunction(() => window.Module.zqFrame);
        await page.keyboard.press('KeyA');
        await page.keyboard.press('KeyB');
        await page.waitForFunction(() => window.zqRecording.length > 2);
        assert.deepEqual(await recorded(page), ['key a', 'key b']);
        assert.match(await page.locator('#says').textContent(), /^No sound: .+\.$/);
        assert.deepEqual(errors, []);
        await context.close();
      });
});

describe('the high scores with storage missing, failing or damaged', {concurrency: true}, () => {
  // [case, init script, what the page says]
  const faults = [
    ['no IndexedDB, no local storage', () => {
      Object.defineProperty(window, 'indexedDB', {value: undefined});
      Object.defineProperty(window, 'localStorage', {get: () => {
        throw new DOMException('denied', 'SecurityError');
      }});
    }, /^The high scores cannot be kept in this browser \(.+\): they last only until/],
    ['IndexedDB refuses to open', () => {
      IDBFactory.prototype.open = () => {
        throw new DOMException('storage is disabled', 'UnknownError');
      };
    }, /^The high scores cannot be kept in this browser \(storage is disabled\)/],
    ['IndexedDB refuses every write', () => {
      const transaction = IDBDatabase.prototype.transaction;
      IDBDatabase.prototype.transaction = function(names, mode) {
        if (mode === 'readwrite') throw new DOMException('the disk is full', 'QuotaExceededError');
        return transaction.apply(this, arguments);
      };
    }, /^The high scores could not be stored in this browser \(the disk is full\)/],
  ];
  for (const [what, init, said] of faults) {
    test(`${what}: the game plays with its table for the visit, and the page says so`,
        async () => {
          const {context, page, errors} = await openPage('', {init});
          await waitForPicture(page, title, 'the title');
          assert.match(await page.locator('#says').textContent(), said);
          assert.deepEqual(await storedTable(page), Array.from(freshTable));
          assert.deepEqual(errors, []);
          await context.close();
        });
  }

  test('storage cleared in the middle of a game is made again by the next save', async () => {
    const native = nativeShots(typedGame, 23000);
    const {context, page, errors} = await openPage();
    await waitForPicture(page, native.shots.title, 'title');
    assert.deepEqual(await keptTable(page), Array.from(freshTable));
    const cdp = await context.newCDPSession(page);
    await cdp.send('Storage.clearDataForOrigin',
        {origin: served.site.url.replace(/\/$/, ''), storageTypes: 'indexeddb'});
    assert.equal(await keptTable(page), null);
    await playSteps(page, typedGame, native);
    assert.deepEqual(await keptTable(page), Array.from(native.table));
    assert.equal(await page.locator('#says').isVisible(), false);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a damaged stored table: the native error, and a button that clears it after asking',
      async () => {
        const damaged = Buffer.from('ANN\n 12 \n', 'latin1');
        const report = runNative(['--until', '500'], {table: damaged}).stderr.trim()
            .replace(/^zq: /, '');
        const {context, page} = await openPage('?until=500');
        assert.equal(await runEnds(page), 0);
        await storeTable(page, damaged);
        await page.goto(served.site.url + 'index.html');
        assert.equal(await runEnds(page), 1);
        assert.equal(await page.locator('#error-text').textContent(), report);
        const reset = page.getByRole('button', {name: 'Clear the stored table and play'});
        // Asked first: a refusal keeps the table.
        page.once('dialog', (d) => d.dismiss());
        await reset.click();
        assert.deepEqual(await keptTable(page), Array.from(damaged));
        page.once('dialog', (d) => d.accept());
        await reset.click();
        await waitForPicture(page, title, 'the title after the reset');
        assert.deepEqual(await keptTable(page), Array.from(freshTable));
        assert.equal(await page.locator('#error').isVisible(), false);
        await context.close();
      });

  test('the table downloaded as ZQ.SCO, and loaded only when the game can read it', async () => {
    const scores = fs.readFileSync(path.join(fixturesDir, 'menu_scores.sco'));
    const damaged = Buffer.from('ANN\r\n 12x \r\n\x1a', 'latin1');
    const report = runNative(['--until', '500'], {table: damaged}).stderr.trim()
        .replace(/^zq: /, '');
    const {context, page, errors} = await openPage();
    await waitForPicture(page, title, 'the title');
    const [download] = await Promise.all([page.waitForEvent('download'),
      page.locator('#bar [data-save-table]').click()]);
    assert.equal(download.suggestedFilename(), 'ZQ.SCO');
    assert.deepEqual(fs.readFileSync(await download.path()), freshTable);

    const loadTable = async (bytes) => {
      const [chooser] = await Promise.all([page.waitForEvent('filechooser'),
        page.locator('#bar [data-load-table]').click()]);
      await chooser.setFiles({name: 'ZQ.SCO', mimeType: 'application/octet-stream', buffer: bytes});
    };
    await loadTable(damaged);
    await page.waitForFunction(() => !document.getElementById('says').hidden);
    assert.equal(await page.locator('#says').textContent(), `That table cannot be used: ${report}`);
    assert.deepEqual(await keptTable(page), Array.from(freshTable));

    page.once('dialog', (d) => d.accept());
    await Promise.all([page.waitForNavigation(), loadTable(scores)]);
    await waitForPicture(page, title, 'the title with the loaded table');
    assert.deepEqual(await storedTable(page), Array.from(scores));
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('phones, touch laptops and the keys a page must keep', {concurrency: true}, () => {
  test('the touch buttons follow a coarse pointer, the key line a fine one; both get both',
      async () => {
        // A touch laptop: a touch screen (coarse) and a touchpad (fine).
        const laptop = () => {
          Object.defineProperty(navigator, 'maxTouchPoints', {get: () => 10});
          const matchMedia = window.matchMedia;
          window.matchMedia = (q) => (/pointer/.test(q) ?
            {matches: /any-pointer: (coarse|fine)|[^-]pointer: fine/.test(' ' + q),
              addEventListener() {}} : matchMedia.call(window, q));
        };
        // [device, context options, touch buttons shown, key line shown]
        const devices = [
          ['a desktop', {}, false, true],
          ['a phone', phone, true, false],
          ['a touch laptop', {init: laptop}, true, true],
        ];
        for (const [device, options, pad, keys] of devices) {
          const {context, page} = await openPage('', options);
          await page.waitForFunction(() => window.Module.zqFrame);
          assert.equal(await page.locator('#pad-jump').isVisible(), pad, device);
          assert.equal(await page.locator('#keys').isVisible(), keys, device);
          await context.close();
        }
      });

  test('a phone\'s field: Enter by key, and it shows what the game has after Backspace',
      async () => {
        const {context, page} = await openPage('?record=1', phone);
        await waitForPicture(page, title, 'the title');
        await page.getByRole('button', {name: 'SPACE BAR'}).tap();
        await page.getByRole('button', {name: 'K', exact: true}).tap();
        await page.locator('#line').waitFor({state: 'visible'});
        await page.keyboard.type('tapx');
        await page.keyboard.press('Backspace');
        await page.keyboard.type('p');
        assert.equal(await page.locator('#line').inputValue(), 'tapp');
        // Android's on-screen Enter: the key, but no key code.
        const cdp = await context.newCDPSession(page);
        for (const type of ['keyDown', 'keyUp']) {
          await cdp.send('Input.dispatchKeyEvent',
              {type, key: 'Enter', code: '', windowsVirtualKeyCode: 13});
        }
        const lines = ['key space', 'key K', 'key t', 'key a', 'key p', 'key x', 'key backspace',
          'key p', 'key enter'];
        await page.waitForFunction((n) => window.zqRecording.length > n, lines.length);
        assert.deepEqual(await recorded(page), lines);
        await context.close();
      });

  test('the pad\'s Q asks first; a game that has ended offers to play again, in the same page',
      async () => {
        const {context, page, errors} = await openPage('?record=1', phone);
        await page.evaluate(() => { window.samePage = true; });
        await waitForPicture(page, title, 'the title');
        await page.getByRole('button', {name: 'SPACE BAR'}).tap();
        const quit = page.getByRole('button', {name: 'Q', exact: true});
        const asked = [];
        page.once('dialog', (d) => {
          asked.push(d.message());
          d.dismiss();
        });
        await quit.tap();
        assert.deepEqual(asked, ['Quit the game?']);
        page.once('dialog', (d) => d.accept());
        await quit.tap();
        assert.equal(await runEnds(page), 0);
        assert.deepEqual(await recorded(page), ['key space', 'key Q']);
        await page.getByRole('button', {name: 'Play again'}).click();
        await waitForPicture(page, title, 'the title again');
        assert.equal(await page.evaluate(() => window.samePage), true);
        assert.equal(await page.locator('#error').isVisible(), false);
        // The new run alone takes the keys, each once.
        await page.keyboard.press('Space');
        await page.waitForFunction(() => window.zqRecording.length > 1);
        assert.deepEqual(await recorded(page), ['key space']);
        assert.deepEqual(errors, []);
        await context.close();
      });

  test('Tab keeps the focus in the game; ESC in full screen is the game\'s', async () => {
    const {context, page} = await openPage('?record=1');
    await page.waitForFunction(() => window.Module.zqFrame);
    await page.locator('#screen').focus();
    await page.keyboard.press('Tab');
    await page.keyboard.press('Shift+Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    await page.locator('#full').dispatchEvent('pointerdown');
    await page.waitForFunction(() => document.fullscreenElement !== null);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.zqRecording.length > 1);
    assert.deepEqual(await recorded(page), ['key escape']);
    assert.equal(await page.evaluate(() => document.fullscreenElement !== null), true);
    assert.match(await page.locator('#keys').textContent(), /F11 leaves full screen/);
    await context.close();
  });

  test('mute and volume are remembered across visits; a gamepad plugged in is said',
      async () => {
        const {context, page} = await openPage();
        await page.waitForFunction(() => window.Module.zqFrame);
        await page.keyboard.press('F10');
        await page.keyboard.press('Control+ArrowUp');
        assert.equal(await page.title(), 'zq - volume 60, muted');
        await page.reload();
        await page.waitForFunction(() => window.Module.zqFrame);
        await page.locator('#mute', {hasText: 'Unmute (F10)'}).waitFor();
        await page.keyboard.press('Control+ArrowUp');
        assert.equal(await page.title(), 'zq - volume 70, muted');

        await page.evaluate(() => {
          const e = new Event('gamepadconnected');
          e.gamepad = {id: 'Test pad (STANDARD GAMEPAD)', index: 0};
          window.dispatchEvent(e);
        });
        assert.match(await page.locator('#says').textContent(),
            /^Gamepad connected: Test pad \(STANDARD GAMEPAD\)/);
        await context.close();
      });

  test('the key line fades while the keys are played and comes back at the menu', async () => {
    const steps = [
      ['title', 3400, 'Space', 'key space'],
      ['menu', 4400, 'KeyC', 'key c'],
      ['colours', 5400, 'Escape', 'key escape'],
      ['menu again', 6400, null, null],
    ];
    const native = nativeShots(steps, 6500);
    const {context, page} = await openPage();
    const fading = () => page.evaluate(() => document.getElementById('bar').classList.contains('playing'));
    for (const [name, , key] of steps) {
      await waitForPicture(page, native.shots[name.replace(/ /g, '_')], name);
      if (name === 'colours') assert.equal(await fading(), true, name);
      if (name.startsWith('menu')) assert.equal(await fading(), false, name);
      if (key) await page.keyboard.press(key);
    }
    await context.close();
  });

  test('until the first picture a line says how much of the game has come', async () => {
    const {context, page} = await openPage('', {init: () => {
      window.zqLoading = [];
      new MutationObserver(() => {
        const line = document.getElementById('loading');
        if (line) window.zqLoading.push([line.textContent, line.hidden]);
      }).observe(document, {subtree: true, childList: true, characterData: true,
        attributes: true});
    }});
    await page.waitForFunction(() => window.Module.zqFrame);
    await page.locator('#loading').waitFor({state: 'hidden'});
    const seen = await page.evaluate(() => window.zqLoading);
    const counts = seen.map(([text]) => /^Loading the game: (\d+) KB/.exec(text))
        .filter((m) => m).map((m) => Number(m[1]));
    assert.ok(counts.length > 0, JSON.stringify(seen.slice(0, 5)));
    assert.ok(counts.at(-1) >= Math.floor(fs.statSync(path.join(pageDir, 'zq_page.wasm')).size /
        1024) - 1, String(counts.at(-1)));
    await context.close();
  });
});
