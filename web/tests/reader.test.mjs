// The page with a real screen reader: Orca over AT-SPI, speaking through speech-dispatcher
// into a file (no audio device), reading chromium, not headless, under Xvfb. What Orca said,
// from its debug file with the time of each text, is matched to the keys that caused it.
// Run inside a session bus of its own: dbus-run-session -- node --test web/tests/reader.test.mjs
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync,
         writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { startDisplay } from './engines.mjs';
import { freezeClock, instants, isReady, isSettled, launch, serve } from './harness.mjs';

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// The services, each in a process group of its own, ended by its id.
const services = [];
function service(command, args, env) {
  const child = spawn(command, args, { env, detached: true, stdio: ['ignore', 'ignore', 'pipe'] });
  let errors = '';
  child.stderr.on('data', (chunk) => { errors = (errors + chunk).slice(-4000); });
  const done = new Promise((resolve) => child.on('exit', resolve));
  const entry = { child, done, errors: () => errors };
  services.push(entry);
  return entry;
}
async function stop(entry) {
  if (entry.child.exitCode === null && entry.child.signalCode === null) {
    try { process.kill(-entry.child.pid, 'SIGTERM'); } catch {}
    await Promise.race([entry.done, sleep(5000)]);
  }
}

// Orca's debug file: "HH:MM:SS.micro - SPEECH OUTPUT: 'text'{voice}", a text of several
// lines going on in lines without a time. Gives each text with its time (ms since midnight).
function speechOf(log) {
  const said = [];
  let current = null;
  for (const line of log.split('\n')) {
    const stamped = /^(\d\d):(\d\d):(\d\d)\.(\d{6}) - (.*)$/.exec(line);
    if (stamped) {
      if (current) said.push(current);
      current = null;
      const [, h, m, s, micro, rest] = stamped;
      if (rest.startsWith("SPEECH OUTPUT: '")) {
        const seconds = (Number(h) * 60 + Number(m)) * 60 + Number(s);
        current = { at: seconds * 1000 + Number(micro) / 1000,
                    text: rest.slice("SPEECH OUTPUT: '".length) };
      }
    } else if (current) {
      current.text += '\n' + line.replace(/^ {18}/, '');
    }
  }
  if (current) said.push(current);
  for (const entry of said) entry.text = entry.text.replace(/'(\{[^}]*\})?\s*$/, '');
  return said;
}
const linesOf = (texts) => texts.flatMap((text) => text.split('\n'))
  .map((line) => line.trim()).filter((line) => line);

// The session: the accessibility bus, speech-dispatcher writing what it is given to a file,
// Orca, and chromium with its accessibility tree exported.
let folder;
let display;
let speechFile;
let orcaLog;
let orca;
let browser;
let server;
let page;
before(async () => {
  assert.ok(process.env.DBUS_SESSION_BUS_ADDRESS,
            'no session bus: run this test inside dbus-run-session');
  folder = mkdtempSync(join(tmpdir(), 'trainer-reader-'));
  const home = join(folder, 'home');
  const runtime = join(folder, 'run');
  mkdirSync(home);
  mkdirSync(runtime);
  chmodSync(runtime, 0o700);
  speechFile = join(folder, 'spoken.txt');
  orcaLog = join(folder, 'orca.log');
  display = await startDisplay();
  const env = {
    ...process.env, HOME: home, XDG_RUNTIME_DIR: runtime, DISPLAY: display.display, TZ: 'UTC',
    GTK_MODULES: 'gail:atk-bridge', NO_AT_BRIDGE: '0', ACCESSIBILITY_ENABLED: '1',
    GIO_USE_VFS: 'local',
  };

  service('/usr/libexec/at-spi-bus-launcher', ['--launch-immediately'], env);
  await new Promise((done, fail) => {
    const settings = spawn('gsettings', ['set', 'org.gnome.desktop.interface',
                                         'toolkit-accessibility', 'true'], { env });
    settings.on('exit', (code) => (code === 0 ? done() : fail(new Error(`gsettings: ${code}`))));
  });

  // The generic module runs a command per text; ALSA's null device stands for the sound
  // card the module opens but never uses.
  const config = join(home, '.config', 'speech-dispatcher');
  mkdirSync(join(config, 'modules'), { recursive: true });
  writeFileSync(join(config, 'speechd.conf'),
                'AddModule "file" "sd_generic" "file.conf"\nDefaultModule file\n' +
                'AudioOutputMethod "alsa"\nAudioALSADevice "null"\n');
  writeFileSync(join(config, 'modules', 'file.conf'),
                `GenericExecuteSynth "echo \\'$DATA\\' >> ${speechFile}"\n` +
                'AddVoice "en" "MALE1" "file"\n');
  writeFileSync(speechFile, '');
  service('speech-dispatcher', ['-s', '-t', '0', '-C', config, '-L', folder], env);
  await sleep(300);

  orca = service('orca', ['--replace', `--debug-file=${orcaLog}`], env);
  // Orca is up once it has said so.
  await waitFor(() => readFileSync(speechFile, 'utf8').includes('Screen reader on'), 20000,
                () => `Orca did not start: ${orca.errors()}`);

  browser = await launch(['--force-renderer-accessibility'], { headless: false, env });
  server = await serve();
});
after(async () => {
  await browser?.close();
  server?.close();
  for (const entry of services.slice().reverse()) await stop(entry);
  display?.close();
  if (folder) rmSync(folder, { recursive: true, force: true });
});

async function waitFor(check, timeout, what) {
  const end = Date.now() + timeout;
  while (!check()) {
    if (Date.now() > end) throw new Error(what());
    await sleep(50);
  }
}

// Waits until speech-dispatcher has been given something and then nothing for a while, or
// nothing came at all.
async function quiet() {
  const size = () => readFileSync(speechFile).length;
  const start = size();
  const end = Date.now() + 2000;
  while (size() === start && Date.now() < end) await sleep(50);
  let last = size();
  let still = Date.now();
  while (Date.now() - still < 500) {
    await sleep(50);
    if (size() !== last) {
      last = size();
      still = Date.now();
    }
  }
}

// The screen, the cursor's row and what is before the cursor on it, as the emulator has them.
const snapshot = () => page.evaluate(() => {
  const buffer = window.term.buffer.active;
  const rows = [];
  for (let y = 0; y < 25; ++y) rows.push(buffer.getLine(y).translateToString(true));
  const prompt = buffer.getLine(buffer.cursorY).translateToString(false).slice(0, buffer.cursorX);
  return { rows, cursorRow: buffer.cursorY, prompt };
});

// What is new after an answer that printed without clearing: the rows the program wrote
// below the answer's row, wherever the scrolls have moved it (the lowest row that reads as
// the prompt and the answer: what the program writes after it has no answer in it).
function written(before, after, typed) {
  const answered = (before.prompt + typed).trimEnd();
  const row = after.rows.slice(0, after.cursorRow).findLastIndex((text) => text === answered);
  assert.ok(row >= 0, `the answer's row ${JSON.stringify(answered)} is on the screen`);
  return linesOf(after.rows.slice(row + 1, after.cursorRow + 1));
}
// After a clear: the rows that differ from the screen before it.
const changed = (before, after) => linesOf(after.rows.filter((row, y) => row !== before.rows[y]));

const colourNames = ['black', 'brown', 'red', 'orange', 'yellow', 'green', 'blue', 'violet',
                     'gray', 'white'];
// The answer to the question on the screen, right or wrong.
function answer(screen, right) {
  const question = screen.rows.filter((row) => row.startsWith('what is the')).at(-1);
  const byValue = /colour of the value\s+(\d)\s+\?/.exec(question);
  const digit = byValue ? Number(byValue[1])
                        : colourNames.indexOf(/colour (\w+) \?/.exec(question)[1]);
  const given = right ? digit : (digit + 3) % 10;
  return byValue ? colourNames[given] : String(given);
}

test('Orca says what is new after each key, the refusals, the menu once and the end',
     { timeout: 170000 }, async (t) => {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 },
                                             timezoneId: 'UTC' });
  await context.addInitScript(freezeClock, instants.UTC);
  page = await context.newPage();
  const steps = [];
  const startedAt = Date.now();
  await page.goto(server.url);
  await page.waitForFunction(isReady);
  await quiet();
  const menu = await snapshot();
  steps.push({ name: 'load', at: startedAt, check: () => {} });

  // One step: what it does, then what Orca must have said for it.
  async function step(name, act, check) {
    const before = await snapshot();
    const at = Date.now();
    await act();
    await page.waitForFunction(isSettled);
    await quiet();
    const after = await snapshot();
    steps.push({ name, at, before, after, check, typed: act.typed });
    return after;
  }
  const type = (text, delay = 0) => Object.assign(async () => {
    await page.keyboard.type(text, { delay });
    if (delay) await sleep(delay);
    await page.keyboard.press('Enter');
  }, { typed: text });
  const saysWritten = (heard, s) => assert.deepEqual(heard, written(s.before, s.after, s.typed));
  const saysChanged = (heard, s) => assert.deepEqual(heard, changed(s.before, s.after));
  // A refusal empties the answer and waits on the same row: heard briefly, the prompt's row.
  const saysRefusal = (heard, s) => {
    const prompt = s.after.rows[s.after.cursorRow].trim();
    assert.ok(heard.length >= 1 && heard.length <= 2, `heard briefly: ${JSON.stringify(heard)}`);
    assert.ok(heard.includes(prompt), `the prompt's row heard: ${JSON.stringify(heard)}`);
  };

  await step('the key-label button', () => page.click('#labels'), saysChanged);
  await step('menu choice 9', type('9'), saysRefusal);
  await step('menu choice x', type('x'), saysRefusal);
  await step('colours', type('c'), saysChanged);
  await step('count x', type('x'), saysWritten);
  // Two drills of 7: the keys of each answer at once, then with 250 ms between them.
  const plan = [true, false, false, true, false, true, false];
  for (const delay of [0, 250]) {
    let screen = await step(`count 7 (${delay} ms)`, type('7', delay), saysChanged);
    for (const [i, right] of plan.entries()) {
      screen = await step(`answer ${i + 1} (${delay} ms)`,
                          type(answer(screen, right), delay), saysWritten);
    }
    assert.ok(screen.rows.some((row) => row.includes('you got  3 out of  7  right')),
              `the summary: ${screen.rows.join('\n')}`);
    await step(`back to the menu (${delay} ms)`, type('', delay), saysChanged);
    if (delay === 0) await step('colours again', type('c'), saysChanged);
  }
  await step('leave', type('4'), (heard) => {
    assert.ok(heard.includes('The program has ended with exit status 0.'), JSON.stringify(heard));
  });
  await context.close();

  // Orca writes its debug file as it goes and the rest when it ends.
  await stop(orca);
  const said = speechOf(readFileSync(orcaLog, 'utf8'));
  // Orca's times are of the day (in UTC): a run may pass midnight.
  const day = 86400000;
  const midnight = Math.floor(startedAt / day) * day;
  for (const entry of said) {
    entry.at += midnight + (entry.at + midnight < startedAt - 3600000 ? day : 0);
  }
  const failures = [];
  steps.forEach((s, i) => {
    const end = steps[i + 1]?.at ?? Infinity;
    s.heard = linesOf(said.filter((e) => e.at >= s.at && e.at < end).map((e) => e.text));
    t.diagnostic(`${s.name}: ${s.heard.length} lines ${JSON.stringify(s.heard)}`);
  });
  // The menu at the start, once and whole.
  const load = steps[0].heard;
  const prompt = 'What would you like to do today Master ?';
  assert.equal(load.filter((line) => line === prompt).length, 1, 'the menu heard once');
  for (const line of linesOf(menu.rows)) assert.ok(load.includes(line), `heard at load: ${line}`);
  for (const s of steps.slice(1)) {
    try {
      s.check(s.heard, s);
    } catch (error) {
      failures.push(`${s.name}: ${error.message}`);
    }
  }
  const counts = steps.filter((s) => s.name.startsWith('answer')).map((s) => s.heard.length);
  t.diagnostic(`lines per answer: ${counts.join(', ')}`);
  assert.deepEqual(failures, []);
  assert.ok(existsSync(speechFile) && readFileSync(speechFile, 'utf8').includes(prompt),
            'speech-dispatcher was given the texts');
});
