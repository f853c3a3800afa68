// The page in Firefox ESR and WebKitGTK as in chromium: the same screens for the same keys
// with the clock frozen, from a server and from a file, with no error; and in all three, the
// strict host's message instead of an uncaught error.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { engines } from './engines.mjs';
import { isReady, isSettled, readScreen, strictPolicy } from './harness.mjs';

// A drill with one right and one wrong answer (at the frozen noon), its summary and the end;
// and a line edited with every editing key, where the engines' key codes differ most.
const plays = {
  'the colours drill': ['c{Enter}', '2{Enter}', 'green{Enter}', '3{Enter}', '{Enter}', 'w{Enter}'],
  'line editing': ['12345', '{ArrowLeft}{ArrowLeft}{Backspace}', '{Home}9', '{Insert}8', '{End}7',
                   '{ArrowRight}{Delete}{Home}{Delete}', '{Escape}', 'x{Enter}', 'c{Enter}',
                   '{Control+c}', 'x'],
};

async function play(tab, steps) {
  await tab.waitFor(isReady);
  const screens = [await tab.evaluate(readScreen)];
  for (const keys of steps) {
    await tab.type(keys);
    await tab.waitFor(isSettled);
    screens.push(await tab.evaluate(readScreen));
  }
  return { screens, status: await tab.evaluate(() => window.trainer.status) };
}

const started = {};
const reference = {};
before(async () => {
  for (const [name, start] of Object.entries(engines)) started[name] = await start();
  for (const [name, steps] of Object.entries(plays)) {
    const tab = await started.chromium.open({ frozen: true });
    reference[name] = await play(tab, steps);
    await tab.close();
  }
});
after(async () => {
  for (const engine of Object.values(started)) await engine.close();
});

for (const name of ['firefox', 'webkit']) {
  describe(name, () => {
    for (const from of ['http', 'file']) {
      for (const [what, steps] of Object.entries(plays)) {
        test(`${what}, opened from ${from}: screen by screen as in chromium`, async () => {
          const tab = await started[name].open({ from, frozen: true });
          try {
            const { screens, status } = await play(tab, steps);
            const chromium = reference[what];
            assert.equal(screens.length, chromium.screens.length);
            screens.forEach((screen, i) => {
              const step = i === 0 ? 'at start' : `after ${JSON.stringify(steps[i - 1])}`;
              assert.deepEqual(screen.rows, chromium.screens[i].rows, `rows ${step}`);
              assert.deepEqual(screen.cursor, chromium.screens[i].cursor, `cursor ${step}`);
              assert.equal(screen.colours, chromium.screens[i].colours, `colours ${step}`);
            });
            assert.equal(status, chromium.status, 'exit status');
            assert.equal(status, 0);
            assert.deepEqual(await tab.errors(), { uncaught: [], logged: [] });
          } finally {
            await tab.close();
          }
        });
      }
    }
  });
}

test('the plays reach the screens they are meant to', () => {
  const drill = reference['the colours drill'].screens;
  assert.equal(drill[0].rows[23], 'What would you like to do today Master ?');
  assert.ok(drill.some((s) => s.rows.some((row) => row.includes('you got  1 out of  2  right'))),
            'one right and one wrong answer');
  const edited = reference['line editing'].screens;
  assert.equal(edited[5].rows[23], 'What would you like to do today Master ? 982457');
  assert.ok(edited.at(-2).rows.some((row) => row.endsWith('*Break*')));
});

describe('a host whose policy forbids WebAssembly', () => {
  for (const name of Object.keys(engines)) {
    test(`${name}: the page says what the host must allow, and nothing is left uncaught`,
         async () => {
      const tab = await started[name].open({ policy: strictPolicy });
      try {
        const status = await tab.waitFor(() => {
          const line = document.getElementById('status');
          return line.className === 'failed' && line.textContent;
        });
        assert.match(status, /script-src 'self' 'wasm-unsafe-eval'/);
        assert.match(status, /style-src 'self' 'unsafe-inline'/);
        // The program never started: its first screen is not there.
        assert.equal(await tab.evaluate(() => window.trainer ?? null), null);
        const { uncaught, logged } = await tab.errors();
        assert.deepEqual(uncaught, []);
        // The engine's own report of the refusal may be logged.
        for (const text of logged) assert.match(text, /Content[- ]Security[- ]Policy/i);
      } finally {
        await tab.close();
      }
    });
  }
});
