// How long a player on a slow mobile network waits for the page's first
// picture, and how many bytes come before it: each page folder given is
// served by scripts/web_server.py and opened RUNS times (default 5),
// interleaved, in Debian's chromium with the network throttled to 400 kbit/s
// each way and 400 ms of latency. Prints medians, and ratios to the first
// folder.
// usage: node bench/web/first_picture.mjs FOLDER [FOLDER...]
import {spawn} from 'node:child_process';
import path from 'node:path';

import {launchBrowser, sourceDir} from '../../tests/web/support.mjs';

const folders = process.argv.slice(2).map((f) => path.resolve(f));
const runs = Number(process.env.RUNS || 5);
const network = {offline: false, latency: 400, downloadThroughput: 50000,
  uploadThroughput: 50000};

async function serve(folder) {
  const child = spawn('python3', [path.join(sourceDir, 'scripts/web_server.py'), folder, '0'],
      {stdio: ['ignore', 'pipe', 'inherit']});
  const url = await new Promise((resolve) => child.stdout.once('data', (d) => resolve(String(d).trim())));
  return {url, child};
}

async function once(browser, url) {
  const context = await browser.newContext();
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', {cacheDisabled: true});
  await cdp.send('Network.emulateNetworkConditions', network);
  let bytes = 0;
  cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
  const start = Date.now();
  await page.goto(url + 'index.html', {waitUntil: 'commit'});
  // The first picture: the game has drawn its screen into the page's canvas.
  await page.waitForFunction(() => {
    const frame = window.Module && window.Module.zqFrame;
    if (!frame) return false;
    const d = frame.getContext('2d').getImageData(0, 0, frame.width, frame.height).data;
    for (let i = 3; i < d.length; i += 4) if (d[i] !== 0) return true;
    return false;
  }, null, {polling: 20, timeout: 120000});
  const ms = Date.now() - start;
  await context.close();
  return {ms, bytes};
}

const median = (v) => {
  const s = [...v].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const browser = await launchBrowser();
const servers = await Promise.all(folders.map(serve));
const results = folders.map(() => ({ms: [], bytes: []}));
for (let r = 0; r < runs; ++r) {
  for (let i = 0; i < folders.length; ++i) {
    const {ms, bytes} = await once(browser, servers[i].url);
    results[i].ms.push(ms);
    results[i].bytes.push(bytes);
  }
}
await browser.close();
for (const s of servers) s.child.kill();
console.log(`first picture at 400 kbit/s, 400 ms latency, median of ${runs}:`);
const ref = median(results[0].ms);
folders.forEach((f, i) => {
  const ms = median(results[i].ms);
  console.log(`  ${path.relative(process.cwd(), f) || '.'}: ${ms} ms (${(ms / ref).toFixed(2)}x), ` +
      `${median(results[i].bytes)} bytes before it`);
});
