// What the browser tests share: the site served on 127.0.0.1, Debian's chromium driven by
// playwright-core, the terminal's buffer read through window.term, and the native program
// played on a pseudo-terminal (pty_play) for the same keys. The functions that run in the page
// (freezeClock, readScreen, isReady, isSettled) are exported for the other engines' drivers.
import { execFileSync, spawn } from 'node:child_process';
import { createReadStream, existsSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, resolve } from 'node:path';
import { after, before } from 'node:test';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

export const site = resolve(process.env.RT_SITE || 'build-web/site');
export const ptyPlay = resolve(process.env.RT_PTY_PLAY || 'build/tests/terminal/pty_play');
const browserPath = process.env.RT_CHROMIUM || '/usr/bin/chromium';

// The frozen clock of the drills: noon local time, in the time zone given (UTC by default);
// `instants` holds that noon as a moment for the page's clock. The native program's clock is
// frozen at the same local time, in the same zone.
export const frozenAt = '2026-12-23 12:00:00';
export const instants = { UTC: Date.UTC(2026, 11, 23, 12, 0, 0),
                   'America/St_Johns': Date.UTC(2026, 11, 23, 15, 30, 0) };  // UTC-3:30

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
                '.webmanifest': 'application/manifest+json', '.png': 'image/png',
                '.svg': 'image/svg+xml' };

// The Content-Security-Policy a careful host sends for the page, and a common default that
// forbids it.
export const allowingPolicy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; " +
                              "style-src 'self' 'unsafe-inline'; img-src 'self'";
export const strictPolicy = "default-src 'self'";

// A plain static server: what any web host does with the folder, with the headers given.
export async function serve(root = site, headers = {}) {
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = join(root, path === '/' ? 'index.html' : path);
    if (!file.startsWith(root) || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { ...headers,
                              'content-type': types[extname(file)] || 'application/octet-stream' });
    createReadStream(file).pipe(response);
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

export const fileUrl = (name = 'index.html') => pathToFileURL(join(site, name)).href;

export async function launch(args = [], { headless = true, env } = {}) {
  return chromium.launch({ executablePath: browserPath, headless, args, env });
}

// One chromium and one static server for a file's tests: started before them and handed to
// `take(browser, server)`, ended after them.
export function shareBrowserAndServer(take) {
  let browser;
  let server;
  before(async () => {
    browser = await launch();
    server = await serve();
    take(browser, server);
  });
  after(async () => {
    await browser?.close();
    server?.close();
  });
}

// In the page, before its scripts: `new Date()` and `Date.now()` give the instant `fixed`.
export function freezeClock(fixed) {
  const RealDate = Date;
  class FrozenDate extends RealDate {
    constructor(...args) { if (args.length === 0) super(fixed); else super(...args); }
    static now() { return fixed; }
  }
  window.Date = FrozenDate;
}

// A page with the clock frozen (optional), collecting every console error; `device` holds
// further options of the browser context (window size, touch, scale, reduced motion).
export async function openPage(browser, url,
                               { frozen = false, zone = 'UTC', device = {}, wait = true } = {}) {
  const context = await browser.newContext({
    viewport: { width: 1024, height: 768 },
    timezoneId: zone,
    ...device,
  });
  if (frozen) await context.addInitScript(freezeClock, instants[zone]);
  const page = await context.newPage();
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(url);
  if (wait) await ready(page);
  return { page, context, errors, close: () => context.close() };
}

// The program waits for a key and the emulator has parsed everything it was sent.
export const isReady = () => Boolean(window.trainer && window.trainer.waiting &&
                                     window.trainer.pendingWrites === 0);
// Ready, or ended: the last key may end the program.
export const isSettled = () => window.trainer.pendingWrites === 0 &&
                               (window.trainer.waiting || window.trainer.status !== null);

export async function ready(page) {
  await page.waitForFunction(isReady, null, { timeout: 10000 });
}

export async function ended(page) {
  await page.waitForFunction(() => window.trainer.status !== null, null, { timeout: 10000 });
  return page.evaluate(() => window.trainer.status);
}

// The screen as the emulator holds it: rows without trailing blanks, the cursor (1-based),
// and the first cell that is not light grey on black.
export function readScreen() {
  const buffer = window.term.buffer.active;
  const rows = [];
  let colours = 'OK';
  for (let y = 0; y < 25; ++y) {
    const line = buffer.getLine(y);
    rows.push(line.translateToString(true).replace(/ +$/, ''));
    for (let x = 0; x < 80 && colours === 'OK'; ++x) {
      const cell = line.getCell(x);
      // An erased cell keeps only the background (the emulator's way): its foreground
      // shows nowhere.
      const blank = cell.getChars() === '' || cell.getChars() === ' ';
      const fg = blank || (cell.isFgPalette() && cell.getFgColor() === 7);
      const bg = cell.isBgPalette() && cell.getBgColor() === 0;
      if (!fg || !bg) colours = `${y + 1},${x + 1}`;
    }
  }
  return { cursor: [buffer.cursorY + 1, buffer.cursorX + 1], rows, colours };
}

export const screenOf = (page) => page.evaluate(readScreen);

// The bytes the emulator sends for the keys the tests use (xterm, normal cursor mode).
export const keyBytes = {
  Enter: '\r', Backspace: '\x7f', Escape: '\x1b', Insert: '\x1b[2~', Delete: '\x1b[3~',
  ArrowLeft: '\x1b[D', ArrowRight: '\x1b[C', Home: '\x1b[H', End: '\x1b[F', 'Control+c': '\x03',
};

// A step is text to type, or a key name of keyBytes in braces: 'r{Enter}', '{Home}'.
export function parseKeys(keys) {
  const parts = [];
  for (const match of keys.matchAll(/\{([^}]+)\}|([^{]+)/g)) {
    if (match[1]) parts.push({ key: match[1], bytes: keyBytes[match[1]] });
    else parts.push({ text: match[2], bytes: match[2] });
  }
  return parts;
}

export async function typeOnPage(page, keys) {
  for (const part of parseKeys(keys)) {
    if (part.key) await page.keyboard.press(part.key);
    else await page.keyboard.type(part.text);
  }
}

// The preload the faketime command sets itself, as the loader takes it ($LIB is expanded by the
// loader to the architecture's folder).
let preload;
function faketimeLibrary() {
  preload ??= execFileSync('faketime', ['-f', frozenAt, 'sh', '-c', 'printf %s "$LD_PRELOAD"'],
                           { encoding: 'utf8' });
  return preload;
}

// The native program played with the same steps; every screen after each step, and its exit
// status when `end` is set.
export async function playNative(steps, { frozen = false, end = false, zone = 'UTC' } = {}) {
  const script = ['ready', 'dump'];
  for (const keys of steps) {
    script.push('keys ' + Buffer.from(parseKeys(keys).map((p) => p.bytes).join('')).toString('hex'));
    script.push('ready', 'dump');
  }
  if (end) script.push('end');
  const env = { ...process.env, TZ: zone };
  if (frozen) {
    Object.assign(env, {
      LD_PRELOAD: faketimeLibrary(),
      FAKETIME: frozenAt, FAKETIME_DONT_FAKE_MONOTONIC: '1',
    });
  }
  const child = spawn(ptyPlay, [], { env, stdio: ['pipe', 'pipe', 'inherit'] });
  let output = '';
  child.stdout.on('data', (chunk) => { output += chunk; });
  child.stdin.end(script.join('\n') + '\n');
  const code = await new Promise((done) => child.on('close', done));
  if (code !== 0) throw new Error(`pty_play failed (${code}):\n${output}`);
  return parseNative(output);
}

function parseNative(output) {
  const lines = output.split('\n');
  const screens = [];
  let status = null;
  for (let i = 0; i < lines.length; ++i) {
    const [word, a, b] = lines[i].split(' ');
    if (word === 'screen') {
      const rows = lines.slice(i + 1, i + 26);
      const colours = lines[i + 26].slice('colours '.length);
      screens.push({ cursor: [Number(a), Number(b)], rows, colours });
      i += 26;
    } else if (word === 'status') {
      status = Number(a);
    }
  }
  return { screens, status };
}

// The same steps on the page: every screen after each step.
export async function playPage(page, steps) {
  const screens = [await screenOf(page)];
  for (const keys of steps) {
    await typeOnPage(page, keys);
    await settle(page);
    screens.push(await screenOf(page));
  }
  return screens;
}

export async function settle(page) {
  await page.waitForFunction(isSettled, null, { timeout: 10000 });
}
