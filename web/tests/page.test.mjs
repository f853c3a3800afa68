// The web build in headless chromium, opened from a file and from a static server, compared
// with the native program on a pseudo-terminal for the same keys.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  ended, fileUrl, openPage, playNative, playPage, ready, screenOf, shareBrowserAndServer,
  typeOnPage,
} from './harness.mjs';

let browser;
let server;
shareBrowserAndServer((b, s) => {
  browser = b;
  server = s;
});

const origins = { file: () => fileUrl(), http: () => server.url };

// Plays `steps` on the page and natively, and compares every screen between the steps.
// `ends`: the last step ends the program, whose exit status is compared too.
async function compareWithNative(url, steps, { frozen = false, ends = false, zone = 'UTC' } = {}) {
  const native = await playNative(steps, { frozen, end: ends, zone });
  const opened = await openPage(browser, url, { frozen, zone });
  try {
    const screens = await playPage(opened.page, steps);
    assert.equal(screens.length, native.screens.length);
    screens.forEach((screen, i) => {
      const after = i === 0 ? 'at start' : `after ${JSON.stringify(steps[i - 1])}`;
      assert.deepEqual(screen.rows, native.screens[i].rows, `rows ${after}`);
      assert.deepEqual(screen.cursor, native.screens[i].cursor, `cursor ${after}`);
      assert.equal(screen.colours, native.screens[i].colours, `colours ${after}`);
    });
    if (ends) {
      const status = await opened.page.evaluate(() => window.trainer.status);
      assert.equal(status, native.status, 'exit status');
    }
    assert.deepEqual(opened.errors, []);
    return screens;
  } finally {
    await opened.close();
  }
}

for (const [origin, url] of Object.entries(origins)) {
  describe(`opened from ${origin}`, () => {
    // Small windows, where the font's floor makes the grid pan, are in reach.test.mjs.
    test('the grid stays 80x25 and fills a large window', async () => {
      const { page, errors, close } = await openPage(browser, url());
      try {
        // The keyboard goes to the terminal from the start.
        assert.ok(await page.evaluate(
          () => window.term.element.contains(document.activeElement)), 'focused on load');
        for (const [width, height] of [[1920, 1080], [1024, 600], [2560, 1440], [800, 600]]) {
          await page.setViewportSize({ width, height });
          // The font is fitted over a few frames.
          const measure = () => {
            const cells = window.term.element.querySelector('.xterm-screen').getBoundingClientRect();
            const room = document.getElementById('screen').getBoundingClientRect();
            return { cols: window.term.cols, rows: window.term.rows, width: cells.width,
                     height: cells.height, roomWidth: room.width, roomHeight: room.height };
          };
          const fitted = (f) => f.width <= f.roomWidth && f.height <= f.roomHeight &&
                                (f.width >= 0.9 * f.roomWidth || f.height >= 0.9 * f.roomHeight);
          await page.waitForFunction(`(${fitted})((${measure})())`, null, { timeout: 5000 })
            .catch(() => {});  // the assertions below tell what is wrong
          const fit = await page.evaluate(measure);
          const size = `${width}x${height}`;
          assert.deepEqual([fit.cols, fit.rows], [80, 25], size);
          assert.ok(fit.width <= fit.roomWidth && fit.height <= fit.roomHeight, `fits at ${size}`);
          assert.ok(fit.width >= 0.9 * fit.roomWidth || fit.height >= 0.9 * fit.roomHeight,
                    `fills at ${size}: ${JSON.stringify(fit)}`);
        }
        assert.deepEqual(errors, []);
      } finally {
        await close();
      }
    });

    test('the menu, cell for cell as the native program draws it', async () => {
      const [menu] = await compareWithNative(url(), []);
      assert.equal(menu.rows[23], 'What would you like to do today Master ?');
      assert.deepEqual(menu.cursor, [24, 42]);
      assert.equal(menu.colours, 'OK');
    });

    // Each drill with the clock frozen, so that both programs ask the same questions; one
    // right and one wrong answer in each, then the summary, back to the menu, and the end.
    const drills = {
      colours: ['c{Enter}', '2{Enter}', 'green{Enter}', '3{Enter}', '{Enter}'],
      resistors: ['r{Enter}', '2{Enter}', '3300000{Enter}', 'yel vio red{Enter}', '{Enter}'],
      tolerances: ['t{Enter}', '2{Enter}', 'silver{Enter}', 'gold{Enter}', '{Enter}'],
    };
    for (const [name, steps] of Object.entries(drills)) {
      test(`the ${name} drill with a frozen clock, screen by screen as natively`, async () => {
        const screens = await compareWithNative(url(), [...steps, 'w{Enter}'],
                                               { frozen: true, ends: true });
        assert.ok(screens.some((s) => s.rows.some((row) => row.includes('you got  1 out of  2  right'))),
                  'the summary was shown');
      });
    }

    // The page's clock is the browser's local time: noon in another zone than UTC asks the
    // same questions as noon in UTC, and as the native program there.
    test('the colours drill at noon local time in a zone 3.5 hours behind UTC', async () => {
      const steps = [...drills.colours, 'w{Enter}'];
      const screens = await compareWithNative(url(), steps,
                                              { frozen: true, ends: true, zone: 'America/St_Johns' });
      assert.ok(screens.some((s) => s.rows.some((row) => row.includes('you got  1 out of  2  right'))));
    });

    test('line editing: Left, Backspace, Home, End, Insert, Esc, as natively', async () => {
      const steps = ['12345', '{ArrowLeft}{ArrowLeft}{Backspace}', '{Home}9', '{Insert}8',
                     '{End}7', '{Escape}', '4{Enter}'];
      const screens = await compareWithNative(url(), steps, { ends: true });
      assert.equal(screens[1].rows[23], 'What would you like to do today Master ? 12345');
      assert.equal(screens[2].rows[23], 'What would you like to do today Master ? 1245');
      assert.equal(screens[3].rows[23], 'What would you like to do today Master ? 9245');
      assert.equal(screens[4].rows[23], 'What would you like to do today Master ? 98245');
      assert.equal(screens[5].rows[23], 'What would you like to do today Master ? 982457');
      assert.equal(screens[6].rows[23], 'What would you like to do today Master ?');
    });

    test('Ctrl-C breaks off, a key ends, and the page starts a fresh instance', async () => {
      const steps = ['c{Enter}', '{Control+c}', 'x'];
      const screens = await compareWithNative(url(), steps, { ends: true });
      assert.ok(screens[2].rows.some((row) => row.endsWith('*Break*')));
      assert.ok(screens[2].rows.includes('Hit any key to return to system'));

      const { page, errors, close } = await openPage(browser, url());
      try {
        // Keys typed during the program's pause are dropped, as on a terminal: wait for each.
        for (const keys of steps.slice(0, -1)) {
          await typeOnPage(page, keys);
          await ready(page);
        }
        await typeOnPage(page, steps.at(-1));
        assert.equal(await ended(page), 0);
        assert.match(await page.textContent('#status'), /exit status 0/);
        // Nothing is left running: keys now go nowhere.
        const before = await screenOf(page);
        await typeOnPage(page, '1');
        assert.deepEqual((await screenOf(page)).rows, before.rows);

        // The restart button has the focus: Enter starts again.
        await typeOnPage(page, '{Enter}');
        await ready(page);
        const again = await screenOf(page);
        assert.equal(again.rows[23], 'What would you like to do today Master ?');
        assert.equal(await page.evaluate(() => window.trainer.instances), 2);
        assert.equal(await page.evaluate(() => window.trainer.status), null);
        assert.deepEqual(errors, []);
      } finally {
        await close();
      }
    });

    test('the fourth entry ends with status 0 and the button sends the key-label line', async () => {
      const { page, errors, close } = await openPage(browser, url());
      try {
        const menu = await screenOf(page);
        await page.click('#labels');
        await ready(page);
        const labelled = await screenOf(page);
        assert.notDeepEqual(labelled.rows, menu.rows, 'Ctrl-T changed the screen');
        const native = await playNative(['\x14']);
        assert.deepEqual(labelled.rows, native.screens[1].rows);
        await typeOnPage(page, '4{Enter}');
        assert.equal(await ended(page), 0);
        await page.click('#restart');
        await ready(page);
        assert.deepEqual((await screenOf(page)).rows, menu.rows);
        assert.deepEqual(errors, []);
      } finally {
        await close();
      }
    });
  });
}
