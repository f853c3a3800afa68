// The grid on the screen, in headless chromium: the browser's zoom (emulated as chromium's
// zoom behaves: the window's size in device pixels kept, the CSS viewport divided by the zoom
// and the device pixel ratio multiplied by it), a keyboard drawn over the page (a visual
// viewport shorter than the window), the pan, and nothing that scrolls without need.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { openPage, ready, settle, shareBrowserAndServer, typeOnPage } from './harness.mjs';

let browser;
let server;
shareBrowserAndServer((b, s) => {
  browser = b;
  server = s;
});

const sized = (width, height) => ({ device: { viewport: { width, height } } });
const frames = (page) => page.evaluate(() => new Promise(
  (done) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 50)))));

// The font in CSS and device px, whether the grid overflows the room, and whether the cursor's
// cell is inside the screen's box and the visual viewport.
async function view(page) {
  await frames(page);
  await frames(page);
  return page.evaluate(() => {
    const box = window.term.element.querySelector('.xterm-screen').getBoundingClientRect();
    const buffer = window.term.buffer.active;
    const width = box.width / 80;
    const height = box.height / 25;
    const left = box.left + buffer.cursorX * width;
    const top = box.top + buffer.cursorY * height;
    const screen = document.getElementById('screen');
    const room = screen.getBoundingClientRect();
    const v = window.visualViewport;
    const inView = left >= Math.max(room.left, v.offsetLeft) - 0.5 &&
                   left + width <= Math.min(room.right, v.offsetLeft + v.width) + 0.5 &&
                   top >= Math.max(room.top, v.offsetTop) - 0.5 &&
                   top + height <= Math.min(room.bottom, v.offsetTop + v.height) + 0.5;
    const font = window.term.options.fontSize;
    return { font, device: font * devicePixelRatio, inView, top, gridLeft: box.left - room.left,
             fits: box.width <= room.width + 0.5 && box.height <= room.height + 0.5,
             scrollLeft: screen.scrollLeft, scrollTop: screen.scrollTop };
  });
}

// The page's CSS viewport and pixel ratio as a zoom (or another screen) makes them.
async function metrics(page, cdp, width, height, ratio) {
  await cdp.send('Emulation.setDeviceMetricsOverride', {
    width: Math.round(width), height: Math.round(height), deviceScaleFactor: ratio, mobile: false });
  return view(page);
}
const zoomed = (page, cdp, zoom, [width, height] = [1280, 800], base = 1) =>
  metrics(page, cdp, width / zoom, height / zoom, base * zoom);

describe('zoom', () => {
  test('each step in enlarges the text, each step out shrinks it, the cursor in view',
       async (t) => {
    const { page, errors, close } = await openPage(browser, server.url, sized(1280, 800));
    try {
      const cdp = await page.context().newCDPSession(page);
      const steps = [1, 1.1, 1.25, 1.5, 1.75, 2, 1.75, 1.5, 1.25, 1.1, 1, 0.9, 0.8, 2 / 3];
      const seen = [];
      for (const zoom of steps) {
        const now = await zoomed(page, cdp, zoom);
        seen.push(now);
        assert.ok(now.inView, `cursor in view at ${Math.round(zoom * 100)} %: ${JSON.stringify(now)}`);
        const before = seen.at(-2);
        if (before) {
          const inward = zoom > steps[seen.length - 2];
          assert.ok(inward ? now.device > before.device : now.device < before.device,
                    `${inward ? 'larger' : 'smaller'} at ${Math.round(zoom * 100)} %: ` +
                    `${before.device} to ${now.device}`);
        }
      }
      const table = steps.map((z, i) => `${Math.round(z * 100)} % ${seen[i].device.toFixed(2)}`);
      t.diagnostic(`device px: ${table.join(', ')}`);
      assert.ok(seen[5].device >= 1.8 * seen[0].device,
                `200 %: ${seen[5].device} of ${seen[0].device}`);
      assert.equal(seen[10].device, seen[0].device, 'back at 100 %, as it was');

      // Typing on the zoomed page: the pan follows the cursor.
      await zoomed(page, cdp, 2);
      await typeOnPage(page, 'abcdefghijklmnopqrstuvwxyz0123456789');
      await settle(page);
      assert.ok((await view(page)).inView, 'cursor in view after typing at 200 %');
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });

  test('a resize while zoomed refits at the zoom; another screen\'s ratio is no zoom', async () => {
    const { page, errors, close } = await openPage(browser, server.url, sized(1024, 768));
    try {
      const cdp = await page.context().newCDPSession(page);
      const plain = await view(page);
      assert.ok(plain.fits);
      // Zoomed to 200 % on a 1280x800 window, then the window is made 1024x768: the font is
      // fitted again, twice the size on the screen of the unzoomed fit there.
      await zoomed(page, cdp, 1, [1280, 800]);
      await zoomed(page, cdp, 2, [1280, 800]);
      const resized = await zoomed(page, cdp, 2, [1024, 768]);
      assert.ok(!resized.fits && resized.inView, JSON.stringify(resized));
      assert.ok(resized.device >= 1.8 * plain.device, `${resized.device} against ${plain.device}`);
      // Back to 100 %: as unzoomed.
      const back = await zoomed(page, cdp, 1, [1024, 768]);
      assert.ok(Math.abs(back.device - plain.device) <= 0.5,
                `${back.device} against ${plain.device}`);

      // The window moves to a screen of twice the ratio, where it is a little smaller in CSS
      // px (chromium's emulation tells a page of a change of the ratio alone by no event): no
      // zoom, the font fits the window again.
      const denser = await metrics(page, cdp, 1000, 700, 2);
      assert.ok(denser.fits, `fits on the denser screen: ${JSON.stringify(denser)}`);
      assert.ok(denser.font <= back.font && denser.font >= 0.85 * back.font,
                `${denser.font} against ${back.font}`);
      // A zoom there still enlarges.
      const there = await zoomed(page, cdp, 1.5, [1000, 700], 2);
      assert.ok(there.device > denser.device && there.font === denser.font, JSON.stringify(there));
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });

  test('a page loaded at a zoom starts no smaller on the screen than at 100 %', async (t) => {
    const { page, errors, close } = await openPage(browser, server.url, sized(1280, 800));
    try {
      const cdp = await page.context().newCDPSession(page);
      const plain = await view(page);
      const sizes = [];
      for (const zoom of [1.1, 1.25, 1.5, 2, 3]) {
        await zoomed(page, cdp, zoom);
        await page.reload();
        await ready(page);
        const now = await view(page);
        sizes.push(`${Math.round(zoom * 100)} % ${now.device.toFixed(2)}`);
        assert.ok(now.device >= plain.device, `${Math.round(zoom * 100)} %: ${now.device} against ${plain.device}`);
        assert.ok(now.inView, `cursor in view at ${Math.round(zoom * 100)} %`);
      }
      t.diagnostic(`loaded zoomed, device px: 100 % ${plain.device}, ${sizes.join(', ')}`);
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });
});

describe('the cursor in view', () => {
  // A keyboard drawn over the page, as iOS does: the visual viewport (replaced here before the
  // page's script runs) shrinks or scrolls while the window keeps its size.
  const overlay = () => {
    const real = window.visualViewport;
    const fake = new EventTarget();
    const set = { offsetTop: 0, height: null };
    for (const name of ['width', 'offsetLeft', 'pageLeft', 'scale']) {
      Object.defineProperty(fake, name, { get: () => real[name] });
    }
    Object.defineProperty(fake, 'offsetTop', { get: () => set.offsetTop });
    Object.defineProperty(fake, 'pageTop', { get: () => set.offsetTop + scrollY });
    Object.defineProperty(fake, 'height', { get: () => set.height ?? real.height });
    Object.defineProperty(window, 'visualViewport', { value: fake });
    window.overlay = (offsetTop, height, kind) => {
      Object.assign(set, { offsetTop, height });
      fake.dispatchEvent(new Event(kind));
    };
  };

  test('a keyboard over the page: the cursor\'s row is lifted above it after each key',
       async () => {
    const device = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true,
                     hasTouch: true };
    const { page, context, errors, close } = await openPage(browser, 'about:blank',
                                                            { device, wait: false });
    try {
      await context.addInitScript(overlay);
      await page.goto(server.url);
      await ready(page);
      const open = await view(page);
      assert.ok(open.top > 422, `the menu's prompt lies where the keyboard will be: ${open.top}`);
      await page.evaluate(() => window.overlay(0, 422, 'resize'));
      assert.ok((await view(page)).inView, 'lifted when the keyboard opens');
      for (const keys of ['c', '{Enter}', '2{Enter}', 'green{Enter}']) {
        await typeOnPage(page, keys);
        await settle(page);
        const now = await view(page);
        assert.ok(now.inView, `cursor in view after ${keys}: ${JSON.stringify(now)}`);
      }
      // The visual viewport scrolled down over the page: the cursor comes back into it.
      await page.evaluate(() => window.overlay(380, 422, 'scroll'));
      await typeOnPage(page, '1');
      await settle(page);
      assert.ok((await view(page)).inView, 'cursor in view with the viewport scrolled');
      // The keyboard closes: no room is kept below the grid.
      await page.evaluate(() => window.overlay(0, null, 'resize'));
      await view(page);
      assert.equal(await page.evaluate(() => window.term.element.style.marginBottom), '');
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });

  test('the pan comes back to column 1 once the cursor\'s line fits', async () => {
    const { page, errors, close } = await openPage(browser, server.url, sized(320, 480));
    try {
      for (const keys of ['c{Enter}', '2{Enter}']) {
        await typeOnPage(page, keys);
        await settle(page);
      }
      assert.equal((await view(page)).scrollLeft, 0);
      await typeOnPage(page, 'x'.repeat(76));
      await settle(page);
      const right = await view(page);
      assert.ok(right.scrollLeft > 0 && right.inView, JSON.stringify(right));
      await typeOnPage(page, '{Escape}');
      await settle(page);
      const back = await view(page);
      assert.ok(back.scrollLeft === 0 && back.gridLeft >= 0 && back.inView, JSON.stringify(back));
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });

  test('nothing scrolls where the grid fits, the emulator\'s text field past it included',
       async () => {
    const { page, errors, close } = await openPage(browser, server.url);
    try {
      for (const [width, height] of [[1280, 800], [1024, 768]]) {
        await page.setViewportSize({ width, height });
        assert.ok((await view(page)).fits);
        // Firefox places the field lower than the cursor's cell; here it is made taller.
        await page.evaluate(() => { window.term.textarea.style.height = '80px'; });
        const scrolls = await page.evaluate(() => {
          const screen = document.getElementById('screen');
          return [screen.scrollWidth - screen.clientWidth, screen.scrollHeight - screen.clientHeight];
        });
        assert.deepEqual(scrolls, [0, 0], `at ${width}x${height}`);
      }
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });
});
