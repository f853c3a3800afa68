// The page around the program: the terminal emulator, the bytes between it and the program,
// the asynchronous waits the program makes, and starting afresh once it has ended.
(function () {
  'use strict';

  // The PC's text colours in the emulator's order (black, red, green, brown, blue, magenta,
  // cyan, light grey, then the bright ones). The emulator's own black is a dark grey.
  const pc = ['#000000', '#aa0000', '#00aa00', '#aa5500', '#0000aa', '#aa00aa', '#00aaaa',
              '#aaaaaa', '#555555', '#ff5555', '#55ff55', '#ffff55', '#5555ff', '#ff55ff',
              '#55ffff', '#ffffff'];
  const names = ['black', 'red', 'green', 'yellow', 'blue', 'magenta', 'cyan', 'white'];
  const theme = { foreground: pc[7], background: pc[0], cursor: pc[7], cursorAccent: pc[0],
                  selectionBackground: '#55555580' };
  names.forEach((name, i) => {
    theme[name] = pc[i];
    theme['bright' + name[0].toUpperCase() + name.slice(1)] = pc[i + 8];
  });

  // A first guess of the font size from the room there is (a monospaced cell is about 0.6 by
  // 1.2 of the size), so that the fit once the emulator is open changes little or nothing.
  const screen = document.getElementById('screen');
  const room = screen.getBoundingClientRect();
  const baseFontSize = Math.max(6, Math.floor(Math.min(room.width / 48.5, room.height / 29.5)));
  const term = new Terminal({
    cols: 80, rows: 25, scrollback: 0, theme, fontSize: baseFontSize, lineHeight: 1,
    // Monospaced fonts that have the code page 437 glyphs; box and block characters are drawn
    // by the emulator itself.
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", "Cascadia Mono", Consolas, Menlo, ' +
                '"Noto Sans Mono", monospace',
    customGlyphs: true, cursorBlink: true, drawBoldTextInBrightColors: false,
  });
  window.term = term;  // reachable by tests and by anyone looking at the page

  // The grid stays 80x25: the font follows the room there is. Cell sizes round to whole
  // pixels, so the first guess is checked once drawn and made smaller while it overflows.
  function fit() {
    const cells = term.element.querySelector('.xterm-screen');
    if (!cells) return;
    const box = cells.getBoundingClientRect();
    if (box.width === 0 || box.height === 0) return;
    const room = screen.getBoundingClientRect();
    const scale = Math.min(room.width / box.width, room.height / box.height);
    term.options.fontSize = Math.max(6, Math.floor(term.options.fontSize * scale * 10) / 10);
    requestAnimationFrame(() => shrink(20));
  }
  function shrink(tries) {
    const box = term.element.querySelector('.xterm-screen').getBoundingClientRect();
    const room = screen.getBoundingClientRect();
    const overflows = box.width > room.width || box.height > room.height;
    if (!overflows || tries === 0 || term.options.fontSize <= 6) return;
    const scale = Math.min(room.width / box.width, room.height / box.height);
    const size = term.options.fontSize;
    term.options.fontSize = Math.max(6, Math.min(size - 0.25, Math.floor(size * scale * 10) / 10));
    requestAnimationFrame(() => shrink(tries - 1));
  }

  // The emulator makes no sound: the bell flashes the terminal's frame instead.
  term.onBell(() => {
    screen.classList.remove('bell');
    void screen.offsetWidth;  // restarts the animation
    screen.classList.add('bell');
  });

  const encoder = new TextEncoder();
  const statusLine = document.getElementById('status');
  const restartButton = document.getElementById('restart');

  // What the program reads, and the program's state as the page sees it.
  let input = [];
  let wake = null;        // resolves the program's wait when a key comes
  let restore = new Uint8Array(0);
  let running = false;
  const state = window.trainer = {
    instances: 0,
    waiting: false,     // the program waits for a key, nothing typed is left unread
    status: null,       // the exit status once the program has ended
    pendingWrites: 0,   // output handed to the emulator and not yet parsed
  };

  function receive(bytes) {
    if (!running) return;
    for (const byte of bytes) input.push(byte);
    state.waiting = false;
    if (wake) wake();
  }
  const send = (data) => receive(encoder.encode(data));
  term.onData(send);
  // Some mouse reports come as bytes, not text.
  term.onBinary((data) => receive(Array.from(data, (c) => c.charCodeAt(0) & 255)));

  // Ctrl-T opens a tab in most browsers before the page sees it; the button sends it.
  document.getElementById('labels').addEventListener('click', () => {
    send('\x14');
    term.focus();
  });

  function write(bytes) {
    ++state.pendingWrites;
    term.write(bytes, () => { --state.pendingWrites; });
  }

  // The page's side of the program's terminal layer (web/page_terminal.cpp).
  const rt = {
    write,
    take(capacity) {
      const taken = input.slice(0, capacity);
      input = input.slice(taken.length);
      return taken;
    },
    // Resolves with 0 for input, 2 for the timeout; a negative time waits for input only.
    wait(milliseconds, forInput) {
      return new Promise((resolve) => {
        if (forInput && input.length > 0) { resolve(0); return; }
        let timer = null;
        const done = (woken) => {
          if (timer !== null) clearTimeout(timer);
          wake = null;
          state.waiting = false;
          resolve(woken);
        };
        if (milliseconds >= 0) timer = setTimeout(() => done(2), milliseconds);
        if (forInput) {
          wake = () => done(0);
          state.waiting = milliseconds < 0;
        }
      });
    },
    discard() { input = []; },
    restore(bytes) { restore = bytes; },
    end(status) { ended(status); },
  };

  function ended(status) {
    if (!running) return;
    running = false;
    state.waiting = false;
    state.status = status;
    input = [];
    statusLine.textContent = `The program has ended with exit status ${status}.`;
    statusLine.className = 'ended';
    restartButton.hidden = false;
    restartButton.focus();
  }

  function start() {
    input = [];
    wake = null;
    state.status = null;
    state.waiting = false;
    term.reset();
    statusLine.textContent = 'Running.';
    statusLine.className = '';
    restartButton.hidden = true;
    running = true;
    ++state.instances;
    term.focus();
    // A fresh instance each time: nothing of the last run is kept.
    createTrainer({
      rt,
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      onAbort: (what) => {
        // A trap: give the screen back as a normal end would, and say so.
        write(restore);
        ended(1);
        statusLine.textContent = `The program stopped with an error (${what}).`;
      },
    });
  }
  restartButton.addEventListener('click', start);

  // Keys go to the terminal wherever the page is clicked or tapped; on a touch screen the tap
  // on the terminal brings up the on-screen keyboard where the browser allows it.
  screen.addEventListener('pointerup', () => term.focus());
  screen.addEventListener('touchend', () => term.focus(), { passive: true });

  // The program starts, and draws its first screen, before the emulator is in the page: the
  // emulator keeps what it is sent until then.
  start();
  term.open(screen);
  term.focus();
  window.addEventListener('resize', () => fit());
  if (document.fonts && document.fonts.ready) document.fonts.ready.then(() => fit());
  fit();
})();
