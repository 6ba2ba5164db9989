// What the browser tests share: a static server for the built page (with
// the test fixtures beside it, as a player's replays would be), Debian's
// chromium, the native game for reference, and the page's picture.
import {execFileSync, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {chromium} from 'playwright-core';

import {readPng, writePng} from './png.mjs';

export const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const pageDir = path.resolve(process.env.ZQ_PAGE_DIR || path.join(sourceDir, 'build/web'));
export const nativeZq = path.resolve(process.env.ZQ_NATIVE || path.join(sourceDir, 'build/ci/zq'));
export const toneDump = path.resolve(process.env.ZQ_TONE_DUMP ||
    path.join(path.dirname(nativeZq), 'zq_tone_dump'));
export const fixturesDir = path.join(sourceDir, 'tests/fixtures');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
};

// Serves the page's folder, then the fixtures, on 127.0.0.1.
export async function startServer() {
  const roots = [pageDir, fixturesDir];
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://here').pathname).slice(1) ||
        'index.html';
    for (const root of roots) {
      const file = path.join(root, name);
      if (!file.startsWith(root + path.sep)) break;
      if (fs.existsSync(file) && fs.statSync(file).isFile()) {
        response.writeHead(200, {'content-type': types[path.extname(file)] ||
            'application/octet-stream'});
        response.end(fs.readFileSync(file));
        return;
      }
    }
    response.writeHead(404);
    response.end();
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {server, url: `http://127.0.0.1:${server.address().port}/`};
}

function chromiumPath() {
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
  return chromium.launch({executablePath: chromiumPath(), args: ['--autoplay-policy=no-user-gesture-required']});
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

// Puts `bytes` into the page's IndexedDB as its ZQ.SCO, as an earlier
// visit would have left it. The page's run must have ended, or the game
// might be writing its own table at the same time.
export async function storeTable(page, bytes) {
  await page.evaluate((data) => new Promise((resolve, reject) => {
    const fs = window.Module.FS;
    fs.writeFile('/zq/ZQ.SCO', new Uint8Array(data));
    fs.syncfs(false, (err) => (err ? reject(err) : resolve()));
  }), Array.from(bytes));
}
