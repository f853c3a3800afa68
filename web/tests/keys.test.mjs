// Keys in headless chromium beyond the plain keyboard: an input method's compositions, an
// on-screen keyboard's Backspace, and leaving the page while the program runs.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  ended, openPage, ready, screenOf, settle, shareBrowserAndServer, typeOnPage,
} from './harness.mjs';

let browser;
let server;
shareBrowserAndServer((b, s) => {
  browser = b;
  server = s;
});

const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true,
                hasTouch: true };
const prompt = 'What would you like to do today Master ? ';

// An on-screen keyboard's Backspace: key code 229, then the input event that deletes.
async function softBackspace(page) {
  await page.evaluate(() => {
    const area = window.term.textarea;
    const key = (kind) => {
      const event = new KeyboardEvent(kind, { key: 'Unidentified', bubbles: true, cancelable: true });
      Object.defineProperty(event, 'keyCode', { value: 229 });
      area.dispatchEvent(event);
    };
    key('keydown');
    area.dispatchEvent(new InputEvent('beforeinput', { inputType: 'deleteContentBackward',
                                                       bubbles: true, cancelable: true }));
    area.value = area.value.slice(0, -1);
    area.dispatchEvent(new InputEvent('input', { inputType: 'deleteContentBackward', bubbles: true }));
    key('keyup');
  });
}

// The line typed at the menu, with the cursor's column: trailing blanks count.
async function line(page) {
  await settle(page);
  const { rows, cursor } = await screenOf(page);
  return { text: rows[23].slice(prompt.length), column: cursor[1] - prompt.length - 1 };
}

describe('compositions and on-screen keys', () => {
  test('a cancelled composition sends nothing; a committed one is typed', async () => {
    const { page, errors, close } = await openPage(browser, server.url, { device: phone });
    try {
      const cdp = await page.context().newCDPSession(page);
      await cdp.send('Input.insertText', { text: 'help ' });
      assert.deepEqual(await line(page), { text: 'help', column: 5 });
      // A word composed, then abandoned: its text goes, and nothing of the line.
      for (const text of ['m', 'me']) {
        await cdp.send('Input.imeSetComposition', { text, selectionStart: text.length,
                                                    selectionEnd: text.length });
      }
      await cdp.send('Input.imeSetComposition', { text: '', selectionStart: 0, selectionEnd: 0 });
      await page.waitForTimeout(100);
      assert.deepEqual(await line(page), { text: 'help', column: 5 }, 'nothing erased');
      assert.equal(await page.evaluate(() => window.trainer.received), 5, 'nothing sent');
      // Composed and committed.
      await cdp.send('Input.imeSetComposition', { text: 'me', selectionStart: 2, selectionEnd: 2 });
      await cdp.send('Input.insertText', { text: 'me' });
      assert.deepEqual(await line(page), { text: 'help me', column: 7 });
      // The keyboard's Backspace after the committed word erases, once each.
      await softBackspace(page);
      assert.deepEqual(await line(page), { text: 'help m', column: 6 });
      await softBackspace(page);
      assert.deepEqual(await line(page), { text: 'help', column: 5 });
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });
});

describe('leaving the page', () => {
  // Whether a reload asks first; the question is answered by leaving.
  async function reloadAsks(page) {
    let asked = false;
    const answer = (dialog) => {
      asked = dialog.type() === 'beforeunload';
      dialog.accept();
    };
    page.once('dialog', answer);
    await page.reload();
    page.off('dialog', answer);
    return asked;
  }

  test('a reload asks first once keys reached the running program, not before nor after',
       async () => {
    const { page, errors, close } = await openPage(browser, server.url);
    try {
      assert.equal(await reloadAsks(page), false, 'no key yet');
      await ready(page);
      await typeOnPage(page, '1');
      await ready(page);
      assert.equal(await reloadAsks(page), true, 'a key typed');
      await ready(page);
      await typeOnPage(page, '4{Enter}');
      assert.equal(await ended(page), 0);
      assert.equal(await reloadAsks(page), false, 'after the end');
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });
});
