// The three browser engines behind one small interface, each driven the way it allows:
// chromium through playwright-core, Firefox ESR through puppeteer-core over WebDriver BiDi,
// and WebKitGTK's MiniBrowser through WebKitWebDriver's plain W3C WebDriver on the loopback,
// under Xvfb. A tab can evaluate a function in the page, wait for one to hold, type steps
// (harness.mjs's parseKeys) and tell the errors the page met.
import { spawn } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

import { freezeClock, instants, launch, parseKeys, serve, site } from './harness.mjs';

const firefoxPath = process.env.RT_FIREFOX || '/usr/bin/firefox-esr';
const miniBrowser = process.env.RT_MINIBROWSER ||
                    '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const viewport = { width: 1024, height: 768 };

// In the page, before its scripts: what went wrong there, as an engine without a console log
// for its driver can still tell. Uncaught errors and rejections; console.error's texts.
export function watchPage() {
  const seen = window.pageWatch = { uncaught: [], logged: [] };
  addEventListener('error', (event) => seen.uncaught.push(String(event.message || event.error)));
  addEventListener('unhandledrejection', (event) => seen.uncaught.push(String(event.reason)));
  const error = console.error;
  console.error = (...args) => {
    seen.logged.push(args.map(String).join(' '));
    error.apply(console, args);
  };
}
const preload = (frozen) => (frozen ? `(${freezeClock})(${instants.UTC});\n` : '') +
                            `(${watchPage})();\n`;

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Polls `check` until it gives something true, and gives that.
async function until(check, what, timeout = 10000) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await check().catch(() => undefined);
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(20);
  }
}

// Where a tab opens the site: over http from a static server (sending the policy given, if
// any), or from a file. `root` is the folder, `name` the page in it.
async function locate(root, name, { from = 'http', policy = null } = {}) {
  if (from === 'file') return { url: pathToFileURL(join(root, name)).href, close() {} };
  const server = await serve(root, policy ? { 'content-security-policy': policy } : {});
  return { url: server.url + name, close: server.close };
}

// What a tab gives its test; `logged` holds the driver's console errors, if it has them.
function tabOf({ evaluate, type, close, logged }) {
  const tab = {
    evaluate,
    type,
    close,
    waitFor: (fn, arg, timeout) =>
      until(() => evaluate(fn, arg), String(fn).replace(/\s+/g, ' '), timeout),
    async errors() {
      const seen = (await evaluate(() => window.pageWatch)) ??
                   { uncaught: ['the page was not watched'], logged: [] };
      return { uncaught: seen.uncaught, logged: [...logged, ...seen.logged] };
    },
  };
  return tab;
}

export async function chromiumEngine() {
  const browser = await launch();
  return {
    name: 'chromium',
    async open({ frozen = false, ...where } = {}) {
      const place = await locate(site, 'index.html', where);
      const context = await browser.newContext({ viewport, timezoneId: 'UTC' });
      await context.addInitScript(preload(frozen));
      const page = await context.newPage();
      const logged = [];
      page.on('console', (message) => {
        if (message.type() === 'error') logged.push(message.text());
      });
      await page.goto(place.url);
      return tabOf({
        logged,
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        async type(keys) {
          for (const part of parseKeys(keys)) {
            if (part.key) await page.keyboard.press(part.key);
            else await page.keyboard.type(part.text);
          }
        },
        async close() {
          await context.close();
          place.close();
        },
      });
    },
    close: () => browser.close(),
  };
}

export async function firefoxEngine() {
  const browser = await puppeteer.launch({
    browser: 'firefox', executablePath: firefoxPath, headless: true,
    env: { ...process.env, TZ: 'UTC' },
  });
  return {
    name: 'firefox',
    async open({ frozen = false, ...where } = {}) {
      const place = await locate(site, 'index.html', where);
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport(viewport);
      await page.evaluateOnNewDocument(preload(frozen));
      // Over BiDi the engine's own reports (a refusal under a policy) come as page errors.
      const logged = [];
      page.on('console', (message) => {
        if (message.type() === 'error') logged.push(message.text());
      });
      page.on('pageerror', (error) => logged.push(error.message));
      await page.goto(place.url);
      return tabOf({
        logged,
        evaluate: (fn, arg) => page.evaluate(fn, arg),
        async type(keys) {
          for (const part of parseKeys(keys)) {
            if (part.text) await page.keyboard.type(part.text);
            else if (part.key.includes('+')) {
              const [modifier, key] = part.key.split('+');
              await page.keyboard.down(modifier);
              await page.keyboard.press(key);
              await page.keyboard.up(modifier);
            } else await page.keyboard.press(part.key);
          }
        },
        async close() {
          await context.close();
          place.close();
        },
      });
    },
    close: () => browser.close(),
  };
}

// An X server of its own, on the first free display.
export async function startDisplay(size = '1280x1024x24') {
  const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', size, '-nolisten', 'tcp'],
                      { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const number = await new Promise((done, fail) => {
    let text = '';
    child.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) done(text.trim());
    });
    child.on('exit', (code) => fail(new Error(`Xvfb ended with ${code}`)));
  });
  return { display: `:${number}`, close: () => child.kill() };
}

async function freePort() {
  const probe = createServer();
  await new Promise((done) => probe.listen(0, '127.0.0.1', done));
  const { port } = probe.address();
  await new Promise((done) => probe.close(done));
  return port;
}

// WebDriver's codes for the keys of harness.mjs's keyBytes.
const webDriverKeys = {
  Enter: '\uE007', Backspace: '\uE003', Escape: '\uE00C', Insert: '\uE016', Delete: '\uE017',
  ArrowLeft: '\uE012', ArrowRight: '\uE014', Home: '\uE011', End: '\uE010', Control: '\uE009',
};
function keyActions(part) {
  const press = (value) => [{ type: 'keyDown', value }, { type: 'keyUp', value }];
  if (part.text) return [...part.text].flatMap(press);
  const [modifier, key] = part.key.includes('+') ? part.key.split('+') : [null, part.key];
  const value = webDriverKeys[key] ?? key;
  if (!modifier) return press(value);
  const held = webDriverKeys[modifier];
  return [{ type: 'keyDown', value: held }, ...press(value), { type: 'keyUp', value: held }];
}

// Classic WebDriver runs nothing before the page's scripts and gives no console log: the
// WebKit tabs open a copy of the site whose pages load the preload first, as a script of
// their own origin (allowed by any policy that lets the page run at all).
function preloadedSite() {
  const folder = mkdtempSync(join(tmpdir(), 'trainer-webkit-'));
  cpSync(site, folder, { recursive: true });
  const index = readFileSync(join(site, 'index.html'), 'utf8');
  for (const frozen of [false, true]) {
    const script = frozen ? 'preload-frozen.js' : 'preload.js';
    writeFileSync(join(folder, script), preload(frozen));
    const page = index.replace('<meta charset="utf-8">',
                               `<meta charset="utf-8">\n<script src="${script}"></script>`);
    if (page === index) throw new Error('index.html has no <meta charset="utf-8">');
    writeFileSync(join(folder, frozen ? 'frozen.html' : 'index.html'), page);
  }
  return folder;
}

export async function webkitEngine() {
  const screen = await startDisplay();
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'],
                       { env: { ...process.env, DISPLAY: screen.display, TZ: 'UTC' },
                         stdio: 'ignore' });
  const base = `http://127.0.0.1:${port}`;
  async function call(method, path, body) {
    const response = await fetch(base + path, {
      method, headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await response.json();
    if (!response.ok) throw new Error(`${method} ${path}: ${JSON.stringify(answer.value)}`);
    return answer.value;
  }
  await until(() => call('GET', '/status').then((status) => status.ready), 'WebKitWebDriver');
  const folder = preloadedSite();
  return {
    name: 'webkit',
    async open({ frozen = false, ...where } = {}) {
      const place = await locate(folder, frozen ? 'frozen.html' : 'index.html', where);
      const { sessionId } = await call('POST', '/session', { capabilities: { alwaysMatch: {
        browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] },
      } } });
      const session = `/session/${sessionId}`;
      await call('POST', `${session}/window/rect`, viewport);
      await call('POST', `${session}/url`, { url: place.url });
      const evaluate = (fn, arg) =>
        call('POST', `${session}/execute/sync`,
             { script: `return (${fn})(arguments[0]);`, args: [arg ?? null] });
      return tabOf({
        logged: [],
        evaluate,
        async type(keys) {
          for (const part of parseKeys(keys)) {
            await call('POST', `${session}/actions`,
                       { actions: [{ type: 'key', id: 'keys', actions: keyActions(part) }] });
          }
        },
        async close() {
          await call('DELETE', session);
          place.close();
        },
      });
    },
    async close() {
      driver.kill();
      screen.close();
      rmSync(folder, { recursive: true, force: true });
    },
  };
}

export const engines = { chromium: chromiumEngine, firefox: firefoxEngine, webkit: webkitEngine };
