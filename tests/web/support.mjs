// What the browser tests share: a static server for the built page (with
// the test fixtures beside it, as a player's replays would be), Debian's
// chromium, the native game for reference, and the page's picture.
import {execFileSync, spawn, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before} from 'node:test';
import {fileURLToPath} from 'node:url';
import assert from 'node:assert/strict';
import {chromium} from 'playwright-core';

import {readPng, writePng} from './png.mjs';

export const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const pageDir = path.resolve(process.env.ZQ_PAGE_DIR || path.join(sourceDir, 'build/web/site'));
export const nativeZq = path.resolve(process.env.ZQ_NATIVE || path.join(sourceDir, 'build/ci/zq'));
export const toneDump = path.resolve(process.env.ZQ_TONE_DUMP ||
    path.join(path.dirname(nativeZq), 'zq_tone_dump'));
export const fixturesDir = path.join(sourceDir, 'tests/fixtures');

// Serves a copy of the page's folder with the fixtures beside it (as a
// player's replays would be), by the server scripts/web.sh runs, on
// 127.0.0.1. Other names reach it through the browser's host mapping.
export async function startServer() {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'zq-site-'));
  fs.cpSync(pageDir, root, {recursive: true});
  for (const name of fs.readdirSync(fixturesDir)) {
    const file = path.join(fixturesDir, name);
    if (fs.statSync(file).isFile()) fs.copyFileSync(file, path.join(root, name));
  }
  const child = spawn('python3', [path.join(sourceDir, 'scripts/web_server.py'), root, '0'],
      {stdio: ['ignore', 'pipe', 'inherit']});
  const url = await new Promise((resolve, reject) => {
    child.on('exit', (code) => reject(new Error(`the server ended with status ${code}`)));
    child.stdout.once('data', (data) => resolve(String(data).trim()));
  });
  const port = new URL(url).port;
  return {
    url,
    root,
    // The same server under a name that is not this machine's: no secure context.
    insecureUrl: `http://${insecureHost}:${port}/`,
    server: {close: () => {
      child.kill();
      fs.rmSync(root, {recursive: true, force: true});
    }},
  };
}

// A name the browser maps to the loopback address, as a LAN address would be.
export const insecureHost = 'zq.test';

export function chromiumPath() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('which', [name], {encoding: 'utf8'}).trim();
    } catch {
      // not this name
    }
  }
  return '/usr/bin/chromium';
}

export function launchBrowser() {
  return chromium.launch({executablePath: chromiumPath(), args: [
    '--autoplay-policy=no-user-gesture-required',
    `--host-resolver-rules=MAP ${insecureHost} 127.0.0.1`,
  ]});
}

// Runs the native game headless in a fresh folder (with `table` as its
// ZQ.SCO and `replay` as the recording it plays, when given); returns its
// status, output, last picture, sound log, table and the pictures that
// the recording's `shot NAME.png` lines took, by NAME.
export function runNative(args, {table, replay} = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zq-native-'));
  try {
    if (table) fs.writeFileSync(path.join(dir, 'ZQ.SCO'), table);
    if (replay) {
      fs.writeFileSync(path.join(dir, 'play.replay'), replay);
      args = ['--replay', 'play.replay', ...args];
    }
    const run = spawnSync(nativeZq, ['--headless', ...args, '--screenshot', 'shot.png',
      '--sound-log', 'sound.txt'], {cwd: dir, encoding: 'latin1', timeout: 60000});
    const shot = path.join(dir, 'shot.png');
    const scores = path.join(dir, 'ZQ.SCO');
    const shots = {};
    for (const name of fs.readdirSync(dir)) {
      if (name.endsWith('.png') && name !== 'shot.png') {
        shots[name.slice(0, -4)] = readPng(path.join(dir, name));
      }
    }
    return {
      shots,
      status: run.status,
      stderr: run.stderr,
      picture: fs.existsSync(shot) ? readPng(shot) : null,
      sound: fs.readFileSync(path.join(dir, 'sound.txt'), 'latin1').split('\n').filter((l) => l),
      table: fs.existsSync(scores) ? fs.readFileSync(scores) : null,
    };
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

// The page's picture as the game drew it, 320 x 200, three bytes a pixel.
export async function pagePicture(page) {
  const rgba = await page.evaluate(() => {
    const frame = window.Module && window.Module.zqFrame;
    if (!frame) return [];  // the game has not opened its screen yet
    return Array.from(frame.getContext('2d').getImageData(0, 0, frame.width, frame.height).data);
  });
  const rgb = Buffer.alloc((rgba.length / 4) * 3);
  for (let i = 0, o = 0; i < rgba.length; i += 4, o += 3) {
    rgb[o] = rgba[i];
    rgb[o + 1] = rgba[i + 1];
    rgb[o + 2] = rgba[i + 2];
  }
  return {width: 320, height: 200, rgb};
}

export function differingPixels(a, b) {
  if (a.rgb.length !== a.width * a.height * 3) return a.width * a.height;
  if (a.width !== b.width || a.height !== b.height) return a.width * a.height;
  let n = 0;
  for (let i = 0; i < a.rgb.length; i += 3) {
    if (a.rgb[i] !== b.rgb[i] || a.rgb[i + 1] !== b.rgb[i + 1] || a.rgb[i + 2] !== b.rgb[i + 2]) ++n;
  }
  return n;
}

// Waits for the run to end; the page then holds the native exit status.
export async function runEnds(page, timeout = 60000) {
  await page.waitForFunction(() => window.zqStatus !== undefined, null, {timeout});
  return page.evaluate(() => window.zqStatus);
}

// Waits until the page shows exactly `picture` (a state where the game
// waits for the player, so the picture holds still). The page compares.
export async function waitForPicture(page, picture, what, timeout = 30000) {
  try {
    await page.waitForFunction((wanted) => {
      const frame = window.Module && window.Module.zqFrame;
      if (!frame) return false;
      if (!window.zqWanted || window.zqWanted.text !== wanted) {
        window.zqWanted = {text: wanted, rgb: Uint8Array.from(atob(wanted), (c) => c.charCodeAt(0))};
      }
      const rgb = window.zqWanted.rgb;
      const rgba = frame.getContext('2d').getImageData(0, 0, frame.width, frame.height).data;
      for (let i = 0, o = 0; i < rgba.length; i += 4, o += 3) {
        if (rgba[i] !== rgb[o] || rgba[i + 1] !== rgb[o + 1] || rgba[i + 2] !== rgb[o + 2]) {
          return false;
        }
      }
      return true;
    }, picture.rgb.toString('base64'), {polling: 50, timeout});
  } catch (e) {
    // Both pictures are left for a look at what went otherwise.
    const shown = await pagePicture(page);
    const stem = path.join(os.tmpdir(), `zq-web-${what.replace(/\W+/g, '_')}`);
    if (shown.rgb.length === picture.rgb.length) writePng(`${stem}.page.png`, shown);
    writePng(`${stem}.native.png`, picture);
    throw new Error(`the page never showed ${what} (${differingPixels(shown, picture)} pixels ` +
        `differ; see ${stem}.page.png and .native.png)`);
  }
}

// The page's table as stored: the bytes of /zq/ZQ.SCO in the page's files.
export function storedTable(page) {
  return page.evaluate(() => {
    const fs = window.Module.FS;
    try {
      return Array.from(fs.readFile('/zq/ZQ.SCO'));
    } catch {
      return null;
    }
  });
}

// Puts `bytes` into the page's storage as its ZQ.SCO, as an earlier visit
// would have left it (null: no table). The page's run must have ended, or
// the game might be saving its own table at the same time.
export async function storeTable(page, bytes) {
  await page.evaluate((data) => zqStore.save(data && new Uint8Array(data)),
      bytes && Array.from(bytes));
}

// The table in the page's storage, as the next visit will find it.
export function keptTable(page) {
  return page.evaluate(() => zqStore.load().then((bytes) => bytes && Array.from(bytes)));
}

// A game as a player types it: one scoring jump, three falls off the
// pyramid, and a name for the new high score. The native game plays it
// from this recording; the page gets the same keys from the keyboard, each
// once the game shows the picture it waits in.
export const typedGame = [
  ['title', 3400, 'Space', 'key space'],
  ['menu', 4400, 'Escape', 'key escape'],
  ['round', 6400, 'Space', 'key space'],
  ['ready', 7900, 'Digit5', 'key 5'],
  ['scored', 9450, 'Digit8', 'key 8'],
  ['fell', 11450, 'Space', 'key space'],
  ['ready again', 12900, 'Digit7', 'key 7'],
  ['fell again', 14450, 'Space', 'key space'],
  ['last life', 15900, 'Digit7', 'key 7'],
  ['fell last', 17450, 'Space', 'key space'],
  ['high score', 19400, 'KeyY', 'key y'],
  ['name', 20400, 'ANN', 'text ANN'],
  ['name typed', 20900, 'Enter', 'key enter'],
  ['table', 22400, null, null],
];

export function nativeShots(steps, untilMs) {
  const replay = steps.map(([name, ms, , line]) =>
    `${ms} shot ${name.replace(/ /g, '_')}.png\n` + (line ? `${ms + 100} ${line}\n` : ''));
  const native = runNative(['--until', String(untilMs)], {replay: replay.join('')});
  assert.equal(native.status, 0);
  return native;
}

// Plays `steps` on the page with the keyboard, each key once the page shows
// the picture the native game showed before it.
export async function playSteps(page, steps, native) {
  for (const [name, , key] of steps) {
    await waitForPicture(page, native.shots[name.replace(/ /g, '_')], name);
    if (key === 'ANN') {
      await page.keyboard.type(key);
    } else if (key) {
      await page.keyboard.press(key);
    }
  }
}

// Chromium and the page's server for the tests of one file: started before
// them and stopped after. `openPage` opens the page in a fresh context (an
// init script first, when given), collecting the page's errors.
export function servedPage() {
  const served = {browser: null, site: null};
  before(async () => {
    served.browser = await launchBrowser();
    served.site = await startServer();
  });
  after(async () => {
    await served.browser.close();
    served.site.server.close();
  });
  served.openPage = async (query = '', {init, url = served.site.url, ...options} = {}) => {
    const context = await served.browser.newContext(options);
    if (init) await context.addInitScript(init);
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(url + 'index.html' + query);
    return {context, page, errors};
  };
  return served;
}
