// What the page's live region says after each key, in headless chromium: the new lines only,
// the same whether the keys come at once, as typed or a quarter second apart.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  openPage, parseKeys, screenOf, settle, shareBrowserAndServer, typeOnPage,
} from './harness.mjs';

let browser;
let server;
shareBrowserAndServer((b, s) => {
  browser = b;
  server = s;
});

const menuPrompt = 'What would you like to do today Master ?';
const colours = ['black', 'brown', 'red', 'orange', 'yellow', 'green', 'blue', 'violet', 'gray',
                 'white'];

// Every text the live region is given, from the first screen's on.
async function listen(page) {
  await page.waitForFunction(() => document.getElementById('said').textContent !== '');
  await page.evaluate(() => {
    const region = document.getElementById('said');
    window.saidTexts = [region.textContent];
    new MutationObserver(() => window.saidTexts.push(region.textContent))
      .observe(region, { childList: true, characterData: true, subtree: true });
  });
}
const raw = async (page) => page.evaluate(() => window.saidTexts.splice(0));
// What a listener hears: the texts as lines, without the no-break space a repeat adds.
const heard = (texts) => texts.map((text) => text.replace(/\u00a0$/, '').split('\n'));

// The paces: every key of a step in one piece of input (as a fast typist on a slow machine
// gives them), key by key as typed, and a quarter second apart.
const paces = {
  'at once': (page, keys) => page.evaluate(
    (bytes) => window.term.input(bytes), parseKeys(keys).map((part) => part.bytes).join('')),
  typed: (page, keys) => typeOnPage(page, keys),
  paced: async (page, keys) => {
    for (const part of keys.match(/\{[^}]+\}|[^{]/g)) {
      await typeOnPage(page, part);
      await page.waitForTimeout(250);
    }
  },
};

// Plays a step and gives what was said meanwhile, as lines.
async function step(page, pace, keys) {
  await raw(page);
  await pace(page, keys);
  await settle(page);
  // The announcement follows the program's wait by a task.
  await page.waitForTimeout(50);
  return raw(page);
}

const nonEmpty = (rows) => rows.map((row) => row.trim()).filter((row) => row);

// The question on the screen and an answer to it, right or wrong.
function answerFor(rows, right) {
  const question = rows.findLast((row) => row.startsWith('what is'));
  const digit = question.match(/^what is the colour of the value +(\d) +\?$/);
  if (digit) {
    const n = Number(digit[1]);
    return { question, answer: colours[right ? n : (n + 1) % 10], truth: colours[n] };
  }
  const name = question.match(/^what is the value of colour (\w+) \?$/)[1];
  const n = colours.indexOf(name);
  return { question, answer: String(right ? n : (n + 1) % 10), truth: n };
}

describe('the live region', () => {
  for (const [paceName, pace] of Object.entries(paces)) {
    test(`${paceName}: the menu once, refusals heard, each answer as its new lines`, async () => {
      const { page, errors, close } = await openPage(browser, server.url, { frozen: true });
      try {
        await listen(page);
        const menu = await screenOf(page);
        assert.deepEqual(heard(await raw(page)), [nonEmpty(menu.rows)], 'the menu, whole');

        // Refused choices: the menu is drawn again, unchanged; its emptied prompt is said,
        // the second time too, as a change of the region's text.
        const first = await step(page, pace, '9{Enter}');
        const second = await step(page, pace, 'x{Enter}');
        assert.deepEqual(heard(first), [[menuPrompt]], 'first refusal');
        assert.deepEqual(heard(second), [[menuPrompt]], 'second refusal');
        assert.notEqual(second[0], first[0], 'the region changed for the second refusal');

        assert.deepEqual(heard(await step(page, pace, 'c{Enter}')),
                         [['How many colours shall we do ?']]);
        assert.deepEqual(heard(await step(page, pace, 'x{Enter}')),
                         [['Redo from start', 'How many colours shall we do ?']], 'refused count');
        const started = await step(page, pace, '7{Enter}');
        let rows = (await screenOf(page)).rows;
        assert.deepEqual(heard(started), [[answerFor(rows, true).question, '?']]);

        // Right and wrong answers, the window scrolling from the fourth on: the verdict, the
        // next question and its prompt; never the answer's row nor an older row.
        for (let i = 0; i < 7; ++i) {
          const right = i % 3 === 0;
          const { answer, truth } = answerFor(rows, right);
          const lines = heard(await step(page, pace, `${answer}{Enter}`));
          rows = (await screenOf(page)).rows;
          const verdict = right ? /^(correct|Correct)$/
                                : new RegExp(`^sorry, the awnser is +${truth}$`);
          assert.equal(lines.length, 1, `said once after answer ${i + 1}: ${JSON.stringify(lines)}`);
          const [said] = lines;
          assert.match(said[0], verdict, `answer ${i + 1}: ${JSON.stringify(said)}`);
          if (i < 6) {
            assert.deepEqual(said.slice(1), [answerFor(rows, true).question, '?'],
                             `answer ${i + 1}`);
          } else {
            assert.match(said[1], /^you got +3 +out of +7 +right$/);
            assert.deepEqual(said.slice(2), ['thats  42.85714 %', 'any key to continue ?'],
                             `the summary: ${JSON.stringify(said)}`);
          }
          assert.ok(!said.includes(`? ${answer}`), `answer ${i + 1} not said again`);
        }
        // Back at the menu, which differs from the drill's screen in every row.
        assert.deepEqual(heard(await step(page, pace, '{Enter}')), [nonEmpty(menu.rows)]);
        assert.deepEqual(errors, []);
      } finally {
        await close();
      }
    });
  }

  test('typing is the screen reader\'s to echo; labels, modes, Ctrl-C and a restart are said',
       async () => {
    const { page, errors, close } = await openPage(browser, server.url);
    try {
      await listen(page);
      const menu = heard(await raw(page));
      assert.equal(menu[0].length, 18);
      for (const keys of ['1', '2', '{Backspace}', '{Home}', '3', '{Escape}', 'abc']) {
        assert.deepEqual(await step(page, paces.typed, keys), [], `nothing said for ${keys}`);
      }
      await raw(page);
      await page.click('#labels');
      await settle(page);
      await page.waitForTimeout(50);
      assert.deepEqual(heard(await raw(page)), [[
        '1       2       3       4       5       6       7       8       9       10']]);
      await page.click('#labels');
      await settle(page);
      await page.waitForTimeout(50);
      assert.deepEqual(await raw(page), [], 'a line gone is not said');
      assert.deepEqual(heard(await step(page, paces.typed, '{Insert}')), [['Insert']]);
      assert.deepEqual(heard(await step(page, paces.typed, '{Insert}')), [['Overwrite']]);
      assert.deepEqual(heard(await step(page, paces.typed, '{Control+c}')),
                       [[`${menuPrompt} abc*Break*`, 'Hit any key to return to system']]);
      await step(page, paces.typed, 'x');
      assert.equal(await page.evaluate(() => window.trainer.status), 0);
      // A fresh instance starts on a reset terminal: its menu is said whole again.
      await page.click('#restart');
      await settle(page);
      await page.waitForTimeout(50);
      assert.deepEqual(heard(await raw(page)), menu);
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });

  test('a paste is said once, as the line it makes, also when it wraps and scrolls', async () => {
    const { page, errors, close } = await openPage(browser, server.url);
    try {
      await listen(page);
      const paste = async (text) => {
        await raw(page);
        await page.evaluate((t) => {
          const data = new DataTransfer();
          data.setData('text/plain', t);
          window.term.textarea.dispatchEvent(new ClipboardEvent('paste', {
            clipboardData: data, bubbles: true, cancelable: true }));
        }, text);
        await settle(page);
        await page.waitForTimeout(50);
        return heard(await raw(page));
      };
      assert.deepEqual(await paste('help me'), [[`${menuPrompt} help me`]]);
      // Entered, a refusal: heard as the emptied prompt, not the pasted line again.
      assert.deepEqual(heard(await step(page, paces.typed, '{Enter}')), [[menuPrompt]]);
      // From column 42 over three rows, so that the window scrolls by two; the blank after
      // the first word falls in column 80, the end of a row.
      const first = 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKL';
      const long = [first, ...Array.from({ length: 32 }, (_, i) => `w${String(i).padStart(3, '0')}`)]
        .join(' ');
      assert.deepEqual(await paste(long), [[`${menuPrompt} ${long}`]]);
      const rows = (await screenOf(page)).rows;
      assert.equal(rows[21], `${menuPrompt} ${first}`);
      // Erased, it is the typing's echo. Entered, the menu is drawn again two rows lower than
      // the scrolled screen had it: every row differs.
      assert.deepEqual(await step(page, paces.typed, '{Escape}'), []);
      const again = heard(await step(page, paces.typed, 'xyz{Enter}'));
      assert.deepEqual(again, [nonEmpty((await screenOf(page)).rows)]);
      assert.equal(again[0].length, 18);
      assert.deepEqual(errors, []);
    } finally {
      await close();
    }
  });
});
