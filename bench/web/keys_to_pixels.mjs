// How soon a key's picture reaches the page's canvas: the page in PAGE_DIR
// (build/web/site, say) against another build of it (an earlier one) in
// REFERENCE_DIR, in Debian's chromium (headless), side by side in one run,
// ROUNDS rounds (default 2) alternating which goes first.
//
//   node bench/web/keys_to_pixels.mjs PAGE_DIR REFERENCE_DIR [ROUNDS]
//
// Each page plays: space to the menu, C to the colour screen (where only a
// key changes the picture), then 40 presses of B, each stepping the
// background, 150 to 300 ms apart. For each press, the time from the key
// event (its timeStamp) to the screen canvas being drawn next, in ms; the
// browser shows what the canvas holds at its next repaint. Prints medians,
// p90 and maxima, and the ratio. Uses the browser tests' server and
// browser (tests/web/support.mjs and its npm packages).
import {spawnSync} from 'node:child_process';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const self = fileURLToPath(import.meta.url);
const presses = 40;

// One page's presses, as JSON on stdout (run with ZQ_PAGE_DIR set).
async function measureOne() {
  const {launchBrowser, startServer} = await import('../../tests/web/support.mjs');
  const {server, url} = await startServer();
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    await page.addInitScript(() => {
      window.benchKeys = [];
      window.benchDraws = [];
      window.addEventListener('keydown', (e) => {
        if (e.code === 'KeyB') window.benchKeys.push(e.timeStamp);
      }, true);
      const drawImage = CanvasRenderingContext2D.prototype.drawImage;
      CanvasRenderingContext2D.prototype.drawImage = function(...args) {
        const result = drawImage.apply(this, args);
        if (this.canvas.id === 'screen') window.benchDraws.push(performance.now());
        return result;
      };
    });
    await page.goto(url + '?nopause');
    await page.waitForFunction(() => window.Module && window.Module.zqFrame);
    await page.waitForTimeout(4000);
    await page.keyboard.press('Space');
    await page.waitForTimeout(1000);
    await page.keyboard.press('c');
    await page.waitForTimeout(1000);
    for (let i = 0; i < presses; ++i) {
      await page.keyboard.press('b');
      await page.waitForTimeout(150 + Math.random() * 150);
    }
    const {keys, draws} = await page.evaluate(() => ({keys: window.benchKeys,
      draws: window.benchDraws}));
    const shown = [];
    for (const k of keys) {
      const next = draws.find((d) => d >= k);
      if (next !== undefined) shown.push(next - k);
    }
    process.stdout.write(JSON.stringify(shown));
  } finally {
    await browser.close();
    server.close();
  }
}

const median = (v) => {
  const s = [...v].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const pct = (v, q) => {
  const s = [...v].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(q * s.length))];
};

function main() {
  const [pageDir, referenceDir, rounds = '2'] = process.argv.slice(2);
  if (!referenceDir) {
    console.error('usage: node bench/web/keys_to_pixels.mjs PAGE_DIR REFERENCE_DIR [ROUNDS]');
    process.exit(2);
  }
  const builds = {page: path.resolve(pageDir), reference: path.resolve(referenceDir)};
  const shown = {page: [], reference: []};
  for (let r = 0; r < Number(rounds); ++r) {
    const order = r % 2 === 0 ? ['page', 'reference'] : ['reference', 'page'];
    for (const name of order) {
      const run = spawnSync(process.execPath, [self, '--one'], {encoding: 'utf8',
        env: {...process.env, ZQ_PAGE_DIR: builds[name]}});
      if (run.status !== 0) throw new Error(`${name}: ${run.stderr}`);
      shown[name].push(...JSON.parse(run.stdout));
    }
  }
  console.log(`${''.padEnd(10)}${'presses'.padStart(8)}${'canvas ms'.padStart(11)}` +
      `${'p90'.padStart(8)}${'max'.padStart(8)}`);
  for (const name of ['page', 'reference']) {
    const v = shown[name];
    console.log(`${name.padEnd(10)}${String(v.length).padStart(8)}` +
        `${median(v).toFixed(2).padStart(11)}${pct(v, 0.9).toFixed(2).padStart(8)}` +
        `${Math.max(...v).toFixed(2).padStart(8)}`);
  }
  console.log(`page / reference: canvas median ${(median(shown.page) /
      median(shown.reference)).toFixed(3)}`);
}

if (process.argv[2] === '--one') {
  await measureOne();
} else {
  main();
}
