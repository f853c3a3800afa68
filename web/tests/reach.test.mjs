// The page as its learners meet it, in headless chromium: phones, tablets and zoom; touch keys
// and on-screen keyboards; screen readers; strict hosts, old browsers and no network.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { appendFileSync, cpSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, test } from 'node:test';

import {
  allowingPolicy, ended, fileUrl, launch, openPage, playNative, ready, screenOf, serve, settle,
  shareBrowserAndServer, site, strictPolicy, typeOnPage,
} from './harness.mjs';

let browser;
let server;
shareBrowserAndServer((b, s) => {
  browser = b;
  server = s;
});

const touch = { isMobile: true, hasTouch: true };
const devices = {
  'phone portrait': { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, ...touch },
  'phone landscape': { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, ...touch },
  tablet: { viewport: { width: 820, height: 1180 }, deviceScaleFactor: 2, ...touch },
};

// The font in CSS px, the cursor's cell and what of it the window shows (the screen's box
// within the visual viewport).
function layout() {
  const box = window.term.element.querySelector('.xterm-screen').getBoundingClientRect();
  const buffer = window.term.buffer.active;
  const width = box.width / 80;
  const height = box.height / 25;
  const cell = { left: box.left + buffer.cursorX * width, top: box.top + buffer.cursorY * height };
  cell.right = cell.left + width;
  cell.bottom = cell.top + height;
  const room = document.getElementById('screen').getBoundingClientRect();
  const v = window.visualViewport;
  const seen = { left: Math.max(room.left, v.offsetLeft), top: Math.max(room.top, v.offsetTop),
                 right: Math.min(room.right, v.offsetLeft + v.width),
                 bottom: Math.min(room.bottom, v.offsetTop + v.height) };
  const inView = cell.left >= seen.left - 0.5 && cell.right <= seen.right + 0.5 &&
                 cell.top >= seen.top - 0.5 && cell.bottom <= seen.bottom + 0.5;
  return { font: window.term.options.fontSize, dpr: devicePixelRatio, cell, seen, inView,
           cols: window.term.cols, rows: window.term.rows,
           focused: document.activeElement === window.term.textarea };
}
const layoutOf = async (page) => {
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  return page.evaluate(layout);
};

// What an on-screen keyboard sends: text as input events with no key (as an input method's
// commit), and its Backspace and Enter as key code 229 followed by an input event.
async function softText(page, text) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.insertText', { text });
  await cdp.detach();
}
async function softKey(page, inputType) {
  await page.evaluate((type) => {
    const area = window.term.textarea;
    const key = (kind) => {
      const event = new KeyboardEvent(kind, { key: 'Unidentified', bubbles: true, cancelable: true });
      Object.defineProperty(event, 'keyCode', { value: 229 });
      area.dispatchEvent(event);
    };
    key('keydown');
    area.dispatchEvent(new InputEvent('beforeinput', { inputType: type, bubbles: true, cancelable: true }));
    if (type === 'deleteContentBackward') area.value = area.value.slice(0, -1);
    area.dispatchEvent(new InputEvent('input', { inputType: type, bubbles: true }));
    key('keyup');
  }, inputType);
}

// Plays actions (functions of the page), compares every screen with the native program's for
// the same keys, and gives the page's screens.
async function againstNative(page, steps) {
  const native = await playNative(steps.map(([keys]) => keys));
  const screens = [await screenOf(page)];
  for (const [, act] of steps) {
    await act();
    await settle(page);
    screens.push(await screenOf(page));
  }
  screens.forEach((screen, i) => {
    const step = i === 0 ? 'at start' : `after ${JSON.stringify(steps[i - 1][0])}`;
    assert.deepEqual(screen.rows, native.screens[i].rows, `rows ${step}`);
    assert.deepEqual(screen.cursor, native.screens[i].cursor, `cursor ${step}`);
  });
  return screens;
}

describe('phones and tablets', () => {
  for (const [name, device] of Object.entries(devices)) {
    test(`${name}: readable font, the cursor in view after each prompt, help folded`, async (t) => {
      const { page, errors, close } = await openPage(browser, server.url, { frozen: true, device });
      try {
        const steps = ['c{Enter}', '2{Enter}', 'green{Enter}', '3{Enter}', '{Enter}'];
        const first = await layoutOf(page);
        t.diagnostic(`font ${first.font} CSS px, ${first.font * first.dpr} device px`);
        assert.ok(first.font >= 12, `font ${first.font}`);
        assert.deepEqual([first.cols, first.rows], [80, 25]);
        assert.ok(first.inView, `cursor in view at the menu: ${JSON.stringify(first)}`);
        for (const keys of steps) {
          await typeOnPage(page, keys);
          await settle(page);
          const now = await layoutOf(page);
          assert.ok(now.inView, `cursor in view after ${keys}: ${JSON.stringify(now)}`);
        }
        // Touch keys on a touch screen; the help folds away where the room is short.
        assert.ok(await page.isVisible('#touch-keys'), 'touch keys shown');
        const narrow = device.viewport.width < 720 || device.viewport.height < 560;
        assert.equal(await page.isVisible('#help'), !narrow, 'help shown only with room');
        if (narrow) {
          await page.tap('#help-button');
          assert.ok(await page.isVisible('#help'), 'help opened');
          assert.equal(await page.getAttribute('#help-button', 'aria-expanded'), 'true');
        }
        assert.deepEqual(errors, []);
      } finally {
        await close();
      }
    });

    test(`${name}: the touch keys edit a line as the keys do, keeping the focus`, async () => {
      const { page, errors, close } = await openPage(browser, server.url, { device });
      try {
        const tap = (key) => async () => {
          await page.tap(`[data-key=${key}]`);
          assert.ok((await page.evaluate(layout)).focused, `focus kept after ${key}`);
        };
        const type = (text) => () => softText(page, text);
        const screens = await againstNative(page, [
          ['12345', type('12345')], ['{ArrowLeft}', tap('left')], ['{ArrowLeft}', tap('left')],
          ['{Backspace}', tap('backspace')], ['{Home}', tap('home')], ['9', type('9')],
          ['{Insert}', tap('insert')], ['8', type('8')], ['{End}', tap('end')],
          ['{Delete}', tap('delete')], ['{Escape}', tap('escape')], ['c', type('c')],
          ['{Enter}', tap('enter')], ['{Control+c}', tap('break')],
        ]);
        assert.equal(screens[8].rows[23], 'What would you like to do today Master ? 98245');
        assert.ok(screens.at(-1).rows.some((row) => row.endsWith('*Break*')));
        assert.deepEqual(errors, []);
      } finally {
        await close();
      }
    });
  }

  test('an on-screen keyboard\'s text, Backspace and Enter, and a composition', async () => {
    const { page, errors, close } = await openPage(browser, server.url,
                                                   { device: devices['phone portrait'] });
    try {
      const cdp = await page.context().newCDPSession(page);
      const screens = await againstNative(page, [
        ['123', () => softText(page, '123')],
        ['{Backspace}', () => softKey(page, 'deleteContentBackward')],
        ['{Backspace}', () => softKey(page, 'deleteContentBackward')],
        ['4', async () => {
          // An input method composes, then commits.
          await cdp.send('Input.imeSetComposition', { text: '4', selectionStart: 1, selectionEnd: 1 });
          await cdp.send('Input.insertText', { text: '4' });
        }],
        ['{Enter}', () => softKey(page, 'insertLineBreak')],
      ]);
      assert.equal(screens[2].rows[23], 'What would you like to do today Master ? 12');
      assert.equal(screens[3].rows[23], 'What would you like to do today Master ? 1');
      assert.equal(screens[4].rows[23], 'What would you like to do today Master ? 14');
      // The accessible copy of the screen was there all along, and follows it.
      await page.waitForFunction((rows) => [...document.querySelectorAll('#rows div')]
        .map((row) => row.textContent.trimEnd()).join('\n') === rows.join('\n'),
                                 screens.at(-1).rows, { timeout: 2000 });
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });

  test('the keyboard opening keeps the cursor\'s row in view; a pan is not a tap', async () => {
    const device = devices['phone portrait'];
    const { page, errors, close } = await openPage(browser, server.url, { device });
    try {
      // The window's height shrinks as it does for an on-screen keyboard.
      await page.setViewportSize({ width: 390, height: 844 - 340 });
      const small = await layoutOf(page);
      assert.ok(small.inView, `cursor in view above the keyboard: ${JSON.stringify(small)}`);

      await page.evaluate(() => window.term.blur());
      const before = await page.evaluate(() => document.getElementById('screen').scrollLeft);
      const cdp = await page.context().newCDPSession(page);
      const at = (x) => [{ x, y: 250 }];
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(300) });
      for (let x = 280; x >= 40; x -= 20) {
        await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(x) });
      }
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
      await page.waitForTimeout(300);
      const panned = await page.evaluate(() => document.getElementById('screen').scrollLeft);
      assert.ok(panned > before, `the grid panned: ${before} to ${panned}`);
      assert.equal((await page.evaluate(layout)).focused, false, 'a pan does not refocus');
      // The next key brings the cursor back.
      await page.evaluate(() => window.term.focus());
      await typeOnPage(page, '1');
      await settle(page);
      assert.ok((await layoutOf(page)).inView, 'cursor back in view after a key');
      await page.touchscreen.tap(200, 200);
      assert.ok((await page.evaluate(layout)).focused, 'a tap refocuses');
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });
});

describe('zoom and text size', () => {
  test('zoom at 100, 200 and 300 % never makes the text smaller; the cursor stays in view',
       async (t) => {
    const fonts = {};
    for (const zoom of [1, 2, 3]) {
      const device = { viewport: { width: Math.round(1024 / zoom), height: Math.round(768 / zoom) },
                       deviceScaleFactor: zoom };
      const { page, errors, close } = await openPage(browser, server.url, { frozen: true, device });
      try {
        for (const keys of ['', 'r{Enter}', '2{Enter}']) {
          if (keys) {
            await typeOnPage(page, keys);
            await settle(page);
          }
          const now = await layoutOf(page);
          assert.ok(now.inView, `cursor in view at ${zoom * 100} % after "${keys}": ${JSON.stringify(now)}`);
          fonts[zoom] = now.font * zoom;
        }
        assert.deepEqual(errors, []);
      } finally {
        await close();
      }
    }
    t.diagnostic(`font in device px: ${JSON.stringify(fonts)}`);
    assert.ok(fonts[2] >= fonts[1] && fonts[3] >= fonts[1], JSON.stringify(fonts));
  });

  test('the text-size control: larger than fits pans, remembered, never below 12 px', async () => {
    const { page, errors, close } = await openPage(browser, server.url);
    try {
      assert.equal(await page.isVisible('#touch-keys'), false, 'no touch keys with a mouse');
      const sizes = [(await layoutOf(page)).font];
      for (let i = 0; i < 4; ++i) {
        await page.click('#larger');
        sizes.push((await layoutOf(page)).font);
      }
      assert.ok(sizes.every((size, i) => i === 0 || size > sizes[i - 1]), `larger: ${sizes}`);
      const large = await layoutOf(page);
      assert.ok(large.cell.right <= large.seen.right && large.inView, JSON.stringify(large));
      assert.ok(large.focused, 'the keys stay with the terminal');
      await page.reload();
      await ready(page);
      assert.equal((await layoutOf(page)).font, sizes.at(-1), 'remembered');
      for (let i = 0; i < 20; ++i) await page.click('#smaller');
      assert.equal((await layoutOf(page)).font, 12, 'the floor');
      // One step up from the floor is larger at once.
      await page.click('#larger');
      assert.ok((await layoutOf(page)).font > 12, 'larger again');
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });
});

// The accessibility tree's nodes with their roles and names, and the text inside each.
async function axTree(page) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Accessibility.enable');
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  await cdp.detach();
  const byId = new Map(nodes.map((node) => [node.nodeId, node]));
  const textOf = (node) => (node.role?.value === 'StaticText' ? String(node.name?.value ?? '') : '') +
    (node.childIds ?? []).map((id) => byId.get(id)).filter(Boolean).map(textOf).join('');
  return nodes.filter((node) => !node.ignored)
    .map((node) => ({ role: node.role?.value, name: String(node.name?.value ?? ''),
                      text: textOf(node) }));
}
const said = (page) => page.textContent('#said');

describe('assistive technology', () => {
  test('the screen\'s text in the accessibility tree; a status region after the end', async () => {
    const { page, errors, close } = await openPage(browser, server.url);
    try {
      await page.waitForFunction(() => document.getElementById('rows').textContent.includes('Master'));
      const menu = await screenOf(page);
      const names = (await axTree(page)).map((node) => node.name).join('\n');
      for (const row of menu.rows.filter((r) => r.trim())) assert.ok(names.includes(row.trim()), row);
      await typeOnPage(page, '4{Enter}');
      assert.equal(await ended(page), 0);
      const status = (await axTree(page)).filter((node) => node.role === 'status');
      assert.equal(status.length, 1, JSON.stringify(status));
      assert.match(status[0].text, /exit status 0/);
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });

  test('one live region: the newest line after an answer, insert and overwrite, the bell',
       async () => {
    const { page, errors, close } = await openPage(browser, server.url, { frozen: true });
    try {
      assert.equal(await page.locator('[aria-live]').count(), 1, 'one live region');
      assert.match(await said(page), /What would you like to do today Master \?/);
      for (const keys of ['r{Enter}', '2{Enter}', 'yel vio red{Enter}']) {
        await typeOnPage(page, keys);
        await ready(page);
      }
      const rows = (await screenOf(page)).rows;
      const answer = rows.find((row) => row.includes('the awnser is'));
      assert.ok(answer, rows.join('\n'));
      await page.waitForFunction((line) => document.getElementById('said').textContent.includes(line),
                                 answer.trim(), { timeout: 2000 });
      // Typing alone is left to the screen reader's own echo.
      await typeOnPage(page, '12');
      await ready(page);
      await page.waitForTimeout(100);
      assert.ok(!(await said(page)).includes('12'), await said(page));
      // The line editor starts in overwrite mode (the underline cursor).
      for (const mode of ['Insert', 'Overwrite']) {
        await typeOnPage(page, '{Insert}');
        await page.waitForFunction((m) => document.getElementById('said').textContent === m, mode,
                                   { timeout: 2000 });
      }
      await page.keyboard.press('Shift+F6');
      await page.waitForFunction(() => /Bell/.test(document.getElementById('said').textContent));
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });

  test('F6 and F11 are the browser\'s; with Shift they go to the program', async () => {
    const { page, errors, close } = await openPage(browser, server.url);
    try {
      // Seen first, on the way down; whether the page took it is known once it has gone by.
      await page.evaluate(() => {
        window.keysSeen = [];
        window.addEventListener('keydown', (event) => window.keysSeen.push(event), true);
      });
      const seen = () => page.evaluate(() => window.keysSeen.map(
        (event) => [event.key, event.shiftKey, event.defaultPrevented]));
      const before = await page.evaluate(() => window.trainer.received);
      for (const key of ['F6', 'F11', 'F5']) await page.keyboard.press(key);
      await page.waitForTimeout(100);
      assert.equal(await page.evaluate(() => window.trainer.received), before, 'nothing sent');
      await page.keyboard.press('Shift+F6');
      await ready(page);
      assert.ok(await page.evaluate(() => window.trainer.received) > before, 'Shift+F6 sent');
      assert.deepEqual(await seen(),
                       [['F6', false, false], ['F11', false, false], ['F5', false, false],
                        ['Shift', true, false], ['F6', true, true]]);
      assert.match(await page.textContent('#leave'), /F6/);
      assert.equal(await page.getAttribute('.xterm-helper-textarea', 'aria-describedby'), 'leave');
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });

  for (const reduce of [true, false]) {
    test(`${reduce ? 'reduced' : 'normal'} motion: the cursor's blink and the bell`, async () => {
      const device = { reducedMotion: reduce ? 'reduce' : 'no-preference' };
      const { page, errors, close } = await openPage(browser, server.url, { device });
      try {
        assert.equal(await page.evaluate(() => window.term.options.cursorBlink), !reduce);
        await page.keyboard.press('Shift+F6');
        await page.waitForFunction(() => /bell/.test(document.getElementById('screen').className));
        const animation = await page.evaluate(
          () => getComputedStyle(document.querySelector('#screen .xterm')).animationName);
        assert.equal(animation, reduce ? 'none' : 'bell');
        if (reduce) {
          assert.notEqual(await page.evaluate(
            () => getComputedStyle(document.querySelector('#screen .xterm')).outlineStyle), 'none');
        }
        assert.deepEqual(errors, []);
      } finally {
        await close();
      }
    });
  }

  test('page controls and text meet WCAG AA contrast', async () => {
    const { page, errors, close } = await openPage(browser, server.url, { device: devices.tablet });
    try {
      const check = () => page.evaluate(() => {
        const rgb = (text) => text.match(/[\d.]+/g).map(Number);
        const lum = ([r, g, b]) => [r, g, b].map((v) => {
          const c = v / 255;
          return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
        }).reduce((sum, c, i) => sum + c * [0.2126, 0.7152, 0.0722][i], 0);
        const ratio = (a, b) => (Math.max(lum(a), lum(b)) + 0.05) / (Math.min(lum(a), lum(b)) + 0.05);
        const background = (element) => {
          for (let e = element; e; e = e.parentElement) {
            const c = rgb(getComputedStyle(e).backgroundColor);
            if (c.length === 3 || c[3] > 0) return c.slice(0, 3);
          }
          return [255, 255, 255];
        };
        const low = [];
        for (const element of document.querySelectorAll('h1, p, kbd, button, #status')) {
          if (!element.offsetParent) continue;
          const style = getComputedStyle(element);
          const text = ratio(rgb(style.color).slice(0, 3), background(element));
          if (text < 4.5) low.push(`${element.id || element.textContent.trim()}: text ${text.toFixed(2)}`);
          if (element.tagName === 'BUTTON') {
            const edge = ratio(rgb(style.borderTopColor).slice(0, 3), background(element.parentElement));
            if (edge < 3) low.push(`${element.id || element.textContent.trim()}: edge ${edge.toFixed(2)}`);
          }
        }
        return low;
      });
      assert.deepEqual(await check(), []);
      await typeOnPage(page, '4{Enter}');
      await ended(page);
      assert.deepEqual(await check(), [], 'after the end');
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });
});

describe('focus and pointer', () => {
  test('a click on the title or the help gives the keys back; the wheel sends nothing', async () => {
    const { page, errors, close } = await openPage(browser, server.url);
    try {
      for (const target of ['h1', '#help p', 'footer']) {
        await page.evaluate(() => window.term.blur());
        assert.equal((await page.evaluate(layout)).focused, false);
        await page.click(target);
        assert.ok((await page.evaluate(layout)).focused, `focused after a click on ${target}`);
      }
      const before = await screenOf(page);
      const sent = await page.evaluate(() => window.trainer.received);
      const box = await page.locator('.xterm-screen').boundingBox();
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      for (let i = 0; i < 5; ++i) await page.mouse.wheel(0, i % 2 ? 200 : -200);
      await page.waitForTimeout(200);
      assert.equal(await page.evaluate(() => window.trainer.received), sent, 'the wheel sent nothing');
      assert.deepEqual((await screenOf(page)).rows, before.rows);
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });
});

describe('strict hosts and old browsers', () => {
  test('a policy that forbids WebAssembly: the page names what the host must allow', async () => {
    const strict = await serve(site, { 'content-security-policy': strictPolicy });
    const { page, close } = await openPage(browser, strict.url, { wait: false });
    try {
      await page.waitForSelector('#status.failed', { timeout: 5000 });
      const text = await page.textContent('#status');
      assert.match(text, /script-src 'self' 'wasm-unsafe-eval'/);
      assert.match(text, /style-src 'self' 'unsafe-inline'/);
      const status = (await axTree(page)).filter((node) => node.role === 'status');
      assert.match(status[0].text, /wasm-unsafe-eval/);
    } finally {
      await close();
      strict.close();
    }
  });

  test('the allowing policy: the page runs with no console error', async () => {
    const allowing = await serve(site, { 'content-security-policy': allowingPolicy });
    const { page, errors, close } = await openPage(browser, allowing.url);
    try {
      await typeOnPage(page, '12{Backspace}');
      await ready(page);
      assert.equal((await screenOf(page)).rows[23], 'What would you like to do today Master ? 1');
      await page.waitForFunction(() => window.trainer.worker);
      // A registration, not the text of an error.
      assert.equal(await page.evaluate(() => window.trainer.worker.then((r) => typeof r)), 'object');
      await page.evaluate(() => navigator.serviceWorker.ready);
      assert.deepEqual(errors, []);
    } finally {
      await close();
      allowing.close();
    }
  });

  test('a browser without WebAssembly gets a plain message and no error', async () => {
    // V8 without its compilers has no WebAssembly object at all.
    const old = await launch(['--js-flags=--jitless']);
    try {
      const { page, errors, close } = await openPage(old, fileUrl(), { wait: false });
      await page.waitForSelector('#status.failed', { timeout: 5000 });
      assert.match(await page.textContent('#status'), /does not run WebAssembly/);
      assert.deepEqual(errors, []);
      await close();
    } finally {
      await old.close();
    }
  });
});

describe('installable and offline', () => {
  test('served: a manifest, and the page starts offline; a new build replaces the cache',
       async () => {
    const folder = mkdtempSync(join(tmpdir(), 'trainer-site-'));
    cpSync(site, folder, { recursive: true });
    const copy = await serve(folder);
    const { page, context, errors, close } = await openPage(browser, copy.url);
    try {
      const manifest = await page.evaluate(async () => {
        const link = document.querySelector('link[rel=manifest]');
        return (await fetch(link.href)).json();
      });
      assert.equal(manifest.display, 'standalone');
      assert.deepEqual(manifest.icons.filter((i) => i.type === 'image/png').map((i) => i.sizes),
                       ['192x192', '512x512']);
      const cachesNow = () => page.evaluate(() => caches.keys());
      await page.waitForFunction(() => window.trainer.worker);
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.waitForFunction(() => caches.keys().then((k) => k.length === 1));
      const [first] = await cachesNow();
      assert.match(first, /^trainer-[0-9a-f]{16}$/);

      await context.setOffline(true);
      await page.reload();
      await ready(page);
      assert.equal((await screenOf(page)).rows[23], 'What would you like to do today Master ?');
      await context.setOffline(false);

      // A new build: one file changes, and the worker is made again.
      appendFileSync(join(folder, 'page.css'), '\n#status { font-weight: normal; }\n');
      const names = readdirSync(folder).filter((name) => name !== 'sw.js');
      execFileSync('node', [new URL('../tools/site.mjs', import.meta.url).pathname, 'worker',
                            folder, new URL('../page/sw.js', import.meta.url).pathname, ...names]);
      await page.reload();
      await ready(page);
      await page.waitForFunction((old) => caches.keys().then((k) => k.length === 1 && k[0] !== old),
                                 first, { timeout: 10000, polling: 200 });
      const css = await page.evaluate(async () => {
        const cache = await caches.open((await caches.keys())[0]);
        return (await cache.match('page.css')).text();
      });
      assert.match(css, /font-weight: normal/);
      assert.deepEqual(errors, []);
    } finally {
      await close();
      copy.close();
      rmSync(folder, { recursive: true, force: true });
    }
  });

  test('from a file: no manifest, no worker, no error', async () => {
    const { page, errors, close } = await openPage(browser, fileUrl());
    try {
      await typeOnPage(page, '1');
      await ready(page);
      assert.equal(await page.locator('link[rel=manifest]').count(), 0);
      assert.equal(await page.evaluate(() => window.trainer.worker), null);
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });
});
