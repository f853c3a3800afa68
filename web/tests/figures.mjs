// Figures of the web build, printed by scripts/web-figures: the page weight gzipped, and two
// times as ratios to a reference page measured in the same run (the same emulator with the
// same settings, the menu's rows written from script, typed keys echoed straight back):
// load to the first prompt, and key to echo (from the key event to the echo in the buffer).
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { launch, playNative, serve, site } from './harness.mjs';

const trials = Number(process.env.RT_TRIALS || 25);
const keys = Number(process.env.RT_KEYS || 40);
const prompt = 'What would you like to do today Master ?';

// The reference page: the page's emulator settings, without the program.
function writeReference(folder, rows) {
  mkdirSync(folder, { recursive: true });
  for (const file of ['xterm.js', 'xterm.css']) copyFileSync(join(site, file), join(folder, file));
  // From the page's source: the site's copy has no comments, so no markers.
  const options = readFileSync(new URL('../page/page.js', import.meta.url), 'utf8');
  const settings = options.slice(options.indexOf('  // -- The emulator'), options.indexOf('  // -- End'));
  writeFileSync(join(folder, 'index.html'), `<!doctype html>
<html><head><meta charset="utf-8"><link rel="icon" href="data:,">
<link rel="stylesheet" href="xterm.css"></head>
<body style="margin:0;background:#000"><div id="screen"></div>
<script src="xterm.js"></script>
<script>
${settings}
  const term = new Terminal({ ...options, fontSize: 20 });
  window.term = term;
  term.open(document.getElementById('screen'));
  term.focus();
  term.write('\\x1b[0;37;40m\\x1b[2J' + ${JSON.stringify(rows)}.join('\\r\\n'));
  term.onData((data) => term.write(data));
</script></body></html>
`);
}

// Before the page's own script: the time of the first prompt, and of each echo after a key.
function instrument(promptText) {
  const times = { prompt: null, keys: [], echoes: [] };
  window.__times = times;
  let term;
  Object.defineProperty(window, 'term', {
    configurable: true,
    get: () => term,
    set: (value) => {
      term = value;
      term.onWriteParsed(() => {
        const now = performance.now();
        const buffer = term.buffer.active;
        if (times.prompt === null &&
            buffer.getLine(23)?.translateToString(true).startsWith(promptText)) {
          times.prompt = now;
        }
        if (times.keys.length > times.echoes.length) times.echoes.push(now);
      });
    },
  });
  document.addEventListener('keydown', (event) => times.keys.push(event.timeStamp), true);
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

async function measure(browser, url, isTrainer) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  await context.addInitScript(instrument, prompt);
  const page = await context.newPage();
  const loaded = [];
  page.on('response', (response) => loaded.push(response.url()));
  await page.goto(url);
  await page.waitForFunction(() => window.__times.prompt !== null, null, { timeout: 10000 });
  const load = await page.evaluate(() => window.__times.prompt);
  const echoes = [];
  for (let i = 0; i < keys; ++i) {
    if (isTrainer) {
      await page.waitForFunction(() => window.trainer.waiting && window.trainer.pendingWrites === 0);
    }
    const count = await page.evaluate(() => window.__times.echoes.length);
    await page.keyboard.press(i % 2 === 0 ? 'a' : 'Backspace');
    await page.waitForFunction((n) => window.__times.echoes.length > n, count);
    echoes.push(await page.evaluate(() => {
      const t = window.__times;
      return t.echoes[t.echoes.length - 1] - t.keys[t.keys.length - 1];
    }));
  }
  await context.close();
  return { load, echoes, loaded };
}

const native = await playNative([]);
const referenceFolder = join(site, '..', 'reference');
writeReference(referenceFolder, native.screens[0].rows);

const browser = await launch();
const trainerServer = await serve(site);
const referenceServer = await serve(referenceFolder);
const results = { trainer: { load: [], echo: [] }, reference: { load: [], echo: [] } };
let loadedFiles = [];
try {
  // Alternated, so that both see the same machine load.
  for (let i = 0; i < trials; ++i) {
    const t = await measure(browser, trainerServer.url, true);
    const r = await measure(browser, referenceServer.url, false);
    results.trainer.load.push(t.load);
    results.trainer.echo.push(...t.echoes);
    results.reference.load.push(r.load);
    results.reference.echo.push(...r.echoes);
    loadedFiles = t.loaded;
  }
} finally {
  await browser.close();
  trainerServer.close();
  referenceServer.close();
}

let weight = 0;
const lines = [];
for (const url of loadedFiles) {
  const name = new URL(url).pathname.slice(1) || 'index.html';
  const gzipped = gzipSync(readFileSync(join(site, name)), { level: 9 }).length;
  weight += gzipped;
  lines.push(`  ${name.padEnd(12)} ${(gzipped / 1024).toFixed(1).padStart(7)} KB`);
}
console.log(`page weight, gzipped, everything loaded: ${(weight / 1024).toFixed(1)} KB (goal 200 KB)`);
console.log(lines.join('\n'));
const ratio = (a, b) => (median(a) / median(b)).toFixed(2);
console.log(`load to the first prompt: ${ratio(results.trainer.load, results.reference.load)}x the ` +
            `reference (goal 1.3x); medians ${median(results.trainer.load).toFixed(1)} ms and ` +
            `${median(results.reference.load).toFixed(1)} ms over ${trials} loads each`);
console.log(`key to echo: median ${ratio(results.trainer.echo, results.reference.echo)}x the ` +
            `reference (goal 2x); medians ${median(results.trainer.echo).toFixed(2)} ms and ` +
            `${median(results.reference.echo).toFixed(2)} ms over ${results.trainer.echo.length} keys each`);
