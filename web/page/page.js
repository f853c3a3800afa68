// The page around the program: the terminal emulator, the bytes between it and the program,
// the asynchronous waits the program makes, and starting afresh once it has ended; the font
// and the part of the grid in view; what screen readers, touch screens and strict hosts need.
(function () {
  'use strict';

  const $ = (id) => document.getElementById(id);
  const statusLine = $('status');
  const screen = $('screen');
  function fail(text) {
    statusLine.textContent = text;
    statusLine.className = 'failed';
  }

  // Plain messages instead of a runtime's abort: no WebAssembly at all, or a host whose
  // Content-Security-Policy forbids it (the probe is the smallest valid module). The probe is
  // instantiated too: some engines compile under such a policy and refuse only an instance.
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.Module !== 'function') {
    fail('This browser does not run WebAssembly, which the trainer needs: use a current ' +
         'browser with WebAssembly turned on.');
    return;
  }
  try {
    new WebAssembly.Instance(new WebAssembly.Module(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0])));
  } catch (error) {
    fail('The web host\'s Content-Security-Policy forbids compiling WebAssembly, so the ' +
         'trainer cannot start. The host must allow script-src \'self\' \'wasm-unsafe-eval\' ' +
         'and style-src \'self\' \'unsafe-inline\' (the terminal adds style elements).');
    return;
  }
  if (typeof Terminal !== 'function' || typeof createTrainer !== 'function') {
    fail('The page\'s scripts did not load (xterm.js and trainer.js belong beside index.html).');
    return;
  }

  const reduceMotion = matchMedia('(prefers-reduced-motion: reduce)');

  // -- The emulator's options, shared with the reference page of scripts/web-figures.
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
  // The screen reader mode stays off: its live region would speak every printed character,
  // and it drops text typed on phone keyboards; the page keeps an accessible copy instead.
  const options = {
    cols: 80, rows: 25, scrollback: 0, theme, lineHeight: 1,
    // Monospaced fonts that have the code page 437 glyphs; box and block characters are drawn
    // by the emulator itself.
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", "Cascadia Mono", Consolas, Menlo, ' +
                '"Noto Sans Mono", monospace',
    customGlyphs: true, cursorBlink: true, drawBoldTextInBrightColors: false,
  };
  // -- End of the emulator's options.

  // The font: what fits the room, never below a readable floor, times the learner's choice.
  // The room is taken as it would be unzoomed, so that the browser's zoom enlarges the text
  // (the grid then pans) or shrinks it; the floor applies to the fit, not to the zoom.
  const floor = 12;
  const sizeKey = 'trainer.textSize';
  let sizeStep = 0;
  try { sizeStep = Math.max(-8, Math.min(10, Number(localStorage.getItem(sizeKey)) || 0)); } catch {}

  // A narrow or short window folds the header (the title and the key help) away; the button
  // Help opens it.
  let helpChoice = null;  // the learner's choice, once made
  const helpButton = $('help-button');
  function arrange() {
    const compact = innerWidth < 720 || innerHeight < 560;
    const open = helpChoice ?? !compact;
    document.body.classList.toggle('folded', !open);
    helpButton.setAttribute('aria-expanded', String(open));
  }
  arrange();

  // The first size from the font's own cell, measured on a canvas (no layout of the page)
  // before the emulator exists, so that the fit once it is drawn changes nothing: a change of
  // size costs a second layout and drawing of every row.
  const pen = document.createElement('canvas').getContext('2d');
  pen.font = `100px ${options.fontFamily}`;
  const glyph = pen.measureText('W');
  const glyphHeight = (glyph.fontBoundingBoxAscent + glyph.fontBoundingBoxDescent) || 117;
  // The browser's zoom, relative to the page's start unless the start shows it: Chromium
  // gives the outer size in the screen's pixels and the inner one in CSS px, so with a mouse
  // (not on a phone, whose sizes are its own) their ratio near a zoom level is that zoom.
  // Elsewhere the two agree; there a reload keeps the zoom that the page had found (kept for
  // the tab, with the screen's size in device pixels), and a first start zoomed counts as
  // unzoomed.
  const zoomKey = 'trainer.zoom';
  const screenPixels = () => Math.round(window.screen.width * devicePixelRatio);
  function zoomAtStart() {
    if (!matchMedia('(pointer: fine)').matches || !(innerWidth > 0 && innerHeight > 0)) return 1;
    const across = outerWidth / innerWidth;
    // The window's frame adds a few per cent at most; its toolbars add to the height only.
    const levels = [1 / 4, 1 / 3, 1 / 2, 2 / 3, 3 / 4, 0.8, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3,
                    4, 5];
    const level = levels.find((z) => across >= 0.99 * z && across <= 1.03 * z);
    if (level && level !== 1 && outerHeight >= 0.99 * level * innerHeight) return level;
    try {
      const kept = JSON.parse(sessionStorage.getItem(zoomKey));
      if (kept?.screen === screenPixels() && kept.base > 0) return devicePixelRatio / kept.base;
    } catch {}
    return 1;
  }
  let zoom = zoomAtStart();
  const keepZoom = () => {
    try {
      sessionStorage.setItem(zoomKey, JSON.stringify({ screen: screenPixels(),
                                                       base: devicePixelRatio / zoom }));
    } catch {}
  };
  keepZoom();
  const fitting = (cellWidth, cellHeight) => Math.floor(
    Math.min(screen.clientWidth * zoom / (80 * cellWidth),
             screen.clientHeight * zoom / (25 * cellHeight)) * 4) / 4;
  const overflowing = (box) => box.width > screen.clientWidth * zoom ||
                               box.height > screen.clientHeight * zoom;
  const firstSize = fitting(glyph.width / 100, glyphHeight / 100) || floor;
  const term = new Terminal({
    ...options, cursorBlink: !reduceMotion.matches,
    fontSize: Math.max(floor, Math.round(firstSize * 1.15 ** sizeStep * 4) / 4),
  });
  window.term = term;  // reachable by tests and by anyone looking at the page

  const cells = () => term.element.querySelector('.xterm-screen');
  // The grid stays 80x25: the font follows the room there is. Cell sizes round to whole
  // pixels, so the size is checked once drawn and made smaller while it overflows.
  function fit() {
    const box = cells()?.getBoundingClientRect();
    if (!box || box.width === 0 || box.height === 0) return;
    const size = term.options.fontSize;
    const fitted = fitting(box.width / 80 / size, box.height / 25 / size);
    const wanted = Math.max(floor, Math.round(fitted * 1.15 ** sizeStep * 4) / 4);
    // A size that fits and fills within a few per cent stays.
    const overflows = overflowing(box);
    if (wanted !== size && (overflows || sizeStep !== 0 || Math.abs(wanted - size) > 0.04 * size)) {
      term.options.fontSize = wanted;
    }
    requestAnimationFrame(() => shrink(8));
  }
  function shrink(tries) {
    const box = cells().getBoundingClientRect();
    const size = term.options.fontSize;
    const overflows = overflowing(box);
    if (overflows && sizeStep <= 0 && size > floor && tries > 0) {
      term.options.fontSize = Math.max(floor, size - 0.25);
      requestAnimationFrame(() => shrink(tries - 1));
    } else {
      keepCursorInView();
    }
  }
  function changeSize(by) {
    // Steps below the floor would only have to be taken back.
    if (by < 0 && term.options.fontSize <= floor) return;
    sizeStep = Math.max(-8, Math.min(10, sizeStep + by));
    try { localStorage.setItem(sizeKey, String(sizeStep)); } catch {}
    fit();
  }
  $('smaller').addEventListener('click', () => { changeSize(-1); term.focus(); });
  $('larger').addEventListener('click', () => { changeSize(1); term.focus(); });
  helpButton.addEventListener('click', () => {
    helpChoice = helpButton.getAttribute('aria-expanded') !== 'true';
    arrange();
    fit();
  });

  // Where the grid does not fit, the view moves only when the cursor's cell would leave it:
  // the learner may pan to read the rest, and the next output brings the cursor back, with
  // column 1 in view again whenever the cursor fits with it. The room is what the window
  // shows of the screen, less what an on-screen keyboard covers: one drawn over the page (the
  // visual viewport shorter than the window, unzoomed) gets as much room below the grid, so
  // that the cursor's row can be lifted above it.
  let coveredBelow = 0;
  function keepCursorInView() {
    if (!term.element) return;
    const visual = window.visualViewport;
    const overlaid = visual && visual.scale < 1.01 && visual.height < innerHeight - 0.5;
    const covered = overlaid
      ? Math.max(0, Math.round(innerHeight - visual.offsetTop - visual.height)) : 0;
    if (covered !== coveredBelow) {
      coveredBelow = covered;
      term.element.style.marginBottom = covered ? `${covered}px` : '';
    }
    const box = cells()?.getBoundingClientRect();
    if (!box) return;
    const buffer = term.buffer.active;
    const width = box.width / 80;
    const height = box.height / 25;
    const left = box.left + buffer.cursorX * width;
    const top = box.top + buffer.cursorY * height;
    const view = screen.getBoundingClientRect();
    const seenLeft = Math.max(view.left, visual ? visual.offsetLeft : 0);
    const seenRight = Math.min(view.right, visual ? visual.offsetLeft + visual.width : innerWidth);
    const seenTop = Math.max(view.top, visual ? visual.offsetTop : 0);
    const seenBottom = Math.min(view.bottom, visual ? visual.offsetTop + visual.height : innerHeight);
    // Some columns of context either side, where there is room for them.
    const margin = Math.min(4 * width, Math.max(0, (seenRight - seenLeft - width) / 2));
    let dx = 0;
    let dy = 0;
    const fitsFromColumn1 = left + width + margin - box.left <= seenRight - seenLeft;
    if (fitsFromColumn1) dx = Math.min(0, box.left - seenLeft);
    else if (left - margin < seenLeft) dx = left - margin - seenLeft;
    else if (left + width + margin > seenRight) dx = left + width + margin - seenRight;
    if (top < seenTop) dy = top - seenTop;
    else if (top + height > seenBottom) dy = top + height - seenBottom;
    // Within the screen's pan first; what it cannot take of a move up or down scrolls the
    // page, where a keyboard's visual viewport lies over it (not where the learner zoomed in).
    const before = screen.scrollTop;
    if (Math.abs(dx) > 0.5) screen.scrollLeft += dx;
    if (Math.abs(dy) > 0.5) screen.scrollTop += dy;
    const rest = dy - (screen.scrollTop - before);
    if (Math.abs(rest) > 0.5 && overlaid) window.scrollBy(0, rest);
  }
  let viewPending = false;
  function keepCursorInViewSoon() {
    if (viewPending) return;
    viewPending = true;
    requestAnimationFrame(() => {
      viewPending = false;
      keepCursorInView();
    });
  }
  window.visualViewport?.addEventListener('resize', keepCursorInViewSoon);
  window.visualViewport?.addEventListener('scroll', keepCursorInViewSoon);

  // What the program reads, and the program's state as the page sees it.
  const encoder = new TextEncoder();
  const restartButton = $('restart');
  let input = [];
  let wake = null;        // resolves the program's wait when a key comes
  let restore = new Uint8Array(0);
  let running = false;
  const state = window.trainer = {
    instances: 0,
    waiting: false,     // the program waits for a key, nothing typed is left unread
    status: null,       // the exit status once the program has ended
    pendingWrites: 0,   // output handed to the emulator and not yet parsed
    received: 0,        // bytes the program has been sent, in all
    worker: null,       // the service worker's registration, once asked for
  };

  let keyed = false;  // a key has reached this run: leaving would lose it
  function receive(bytes, text) {
    if (!running) return;
    keyed = true;
    for (const byte of bytes) input.push(byte);
    state.received += bytes.length;
    state.waiting = false;
    noteKeys(text);
    keepCursorInViewSoon();
    if (wake) wake();
  }
  const send = (data) => receive(encoder.encode(data), data);
  term.onData(send);
  // Some mouse reports come as bytes, not text.
  term.onBinary((data) => receive(Array.from(data, (c) => c.charCodeAt(0) & 255), data));

  // Reloading or closing the page ends the program at once: once keys have gone to it, and
  // until it has ended, the browser asks first.
  window.addEventListener('beforeunload', (event) => {
    if (!running || !keyed) return;
    event.preventDefault();
    event.returnValue = '';  // what older browsers look for
  });

  // F1 to F12 alone do nothing in the program: they stay the browser's (F5 reloads, F6 goes
  // to the address bar, F11 is full screen). With a modifier they go to the program.
  term.attachCustomKeyEventHandler((event) =>
    !(/^F([1-9]|1[0-2])$/.test(event.key) &&
      !event.shiftKey && !event.ctrlKey && !event.altKey && !event.metaKey));

  // Text from on-screen keyboards and input methods. Such keyboards send key code 229 and then
  // an input event; the emulator would compare its text field's contents after a delay, which
  // races with the next keys, so the page takes the input events itself. A key with a real
  // code is the emulator's, and so are compositions, whose text it sends when they end.
  let realKey = false;
  document.addEventListener('keydown', (event) => {
    if (event.target !== term.textarea) return;
    realKey = event.keyCode !== 229;
    if (!realKey && !event.isComposing) event.stopPropagation();
  }, true);
  document.addEventListener('keyup', () => { realKey = false; }, true);
  // Abandoning a composition deletes its text with an input event that does not say it is
  // part of the composition: it erases nothing the program has.
  let composing = false;
  document.addEventListener('compositionstart', (event) => {
    if (event.target === term.textarea) composing = true;
  }, true);
  document.addEventListener('compositionend', () => { composing = false; }, true);
  document.addEventListener('input', (event) => {
    if (event.target !== term.textarea || event.isComposing || realKey) return;
    if (composing) {
      if (event.inputType === 'deleteContentBackward') event.stopPropagation();
      return;
    }
    const typedText = { insertText: event.data, deleteContentBackward: '\x7f',
                        insertLineBreak: '\r', insertParagraph: '\r' }[event.inputType];
    if (typedText === undefined) return;
    event.stopPropagation();
    if (typedText) send(typedText);
    term.textarea.value = '';
  }, true);

  // The wheel sends nothing to the program; it still scrolls the page where the grid is panned.
  screen.addEventListener('wheel', (event) => event.stopPropagation(), { capture: true, passive: true });

  // The bytes of the keys a phone keyboard lacks (xterm's, as the emulator sends them).
  const keys = { enter: '\r', backspace: '\x7f', left: '\x1b[D', right: '\x1b[C', home: '\x1b[H',
                 end: '\x1b[F', insert: '\x1b[2~', delete: '\x1b[3~', escape: '\x1b',
                 break: '\x03', labels: '\x14' };
  for (const button of document.querySelectorAll('[data-key]')) {
    // Pressing the button leaves the focus (and the on-screen keyboard) in the terminal.
    button.addEventListener('mousedown', (event) => event.preventDefault());
    button.addEventListener('click', () => {
      send(keys[button.dataset.key]);
      term.focus();
    });
  }

  // A click or tap outside a control gives the keys back to the terminal; a pan is no click.
  document.addEventListener('click', (event) => {
    if (event.target.closest('button, a, input, select, textarea, summary')) return;
    if (String(getSelection())) return;  // text being selected, to copy
    term.focus();
  });

  // The accessible copy of the screen: the emulator's rows are hidden from assistive
  // technology, so its rows are kept here as text, and what is new is said once, as whole
  // lines, through one live region, once the program waits for a key again with all it wrote
  // taken in (the renderer sends moves and changed cells, not lines).
  //
  // What is said after a key, against the rows as they were last said:
  // - The program tells with each write how often its screen was cleared and its text window
  //   scrolled. A scroll by k moves the rows heard before up by k: those are not new. New are
  //   the rows whose text differs from what the scrolls alone left there (the k rows that came
  //   in among them). After a clear, what differs from the screen before it: the menu whole
  //   the first time, only its emptied prompt row when it is drawn again after a refusal.
  // - Keys without Enter or Ctrl-C: changes on the rows of the line being typed (from the row
  //   it starts on, where the cursor waited for it, down to the window's end) are the typing's
  //   echo, the screen reader's own to speak; other rows (the key-label line) are said.
  // - A paste: the line it makes, said once as one line (its rows joined).
  // - After Enter or Ctrl-C nothing is echo. After Enter the learner's own answer (the row or
  //   rows the line was typed on, moved by the scrolls) is not said again, whatever the typing
  //   pace; when the program waits on that same row again, the answer was refused and the
  //   emptied prompt's row is said. When nothing else is new after Enter or Ctrl-C, the
  //   cursor's row is said: a refusal is heard each time, a repeat included (the region's text
  //   then changes by a trailing no-break space, so that the same words are read again).
  // - The cues come first: "Insert", "Overwrite", "Bell".
  const rowsCopy = $('rows');
  const said = $('said');
  const rowElements = [];
  for (let y = 0; y < 25; ++y) rowElements.push(rowsCopy.appendChild(document.createElement('div')));
  const blank = () => new Array(25).fill('');
  const heard = {
    baseline: blank(),  // the rows as last said, moved by the program's scrolls since
    clears: 0,          // the program's counts, as of the last write taken in
    scrolls: 0,
    cleared: false,     // the screen was cleared since the last announcement
    editRow: 0,         // where the line being typed starts, moved by the scrolls since
    editColumn: 0,
    typed: 0,           // characters typed on it, less those erased
    keys: false,        // any key since the last announcement
    entered: false,     // Enter since
    broke: false,       // Ctrl-C since
    pasted: false,
    lastText: '',
    repeat: false,
  };
  let cues = [];
  function readRows(trim = true) {
    const buffer = term.buffer.active;
    const rows = [];
    for (let y = 0; y < 25; ++y) rows.push(buffer.getLine(y)?.translateToString(trim) ?? '');
    return rows;
  }
  function copyRows(rows) {
    rows.forEach((row, y) => {
      if (rowElements[y].textContent !== row) rowElements[y].textContent = row;
    });
  }
  function hearFromStart() {
    Object.assign(heard, { baseline: blank(), clears: 0, scrolls: 0, cleared: false,
                           editRow: 0, editColumn: 0, typed: 0, keys: false, entered: false,
                           broke: false, pasted: false });
    cues = [];
  }
  // A write of the program, once the emulator has taken it in, with the counts it carried.
  function follow(clears, scrolls) {
    if (clears === undefined) return;
    if (clears !== heard.clears) {
      heard.cleared = true;  // compared row for row with the screen before the clear
    } else if (scrolls !== heard.scrolls) {
      const k = Math.min(24, scrolls - heard.scrolls);
      const moved = heard.baseline;
      heard.baseline = [...moved.slice(k, 24), ...new Array(k).fill(''), moved[24]];
      heard.editRow -= k;
    }
    heard.clears = clears;
    heard.scrolls = scrolls;
  }
  // The keys the learner sent, as far as what is said depends on them.
  function noteKeys(text) {
    heard.keys = true;
    if (text.includes('\r')) heard.entered = true;
    if (text.includes('\x03')) heard.broke = true;
    if (text === '\x1b') heard.typed = 0;  // Esc empties the line
    // Characters that take a cell, less those Backspace takes back; key sequences take none.
    const plain = text.replace(/\x1b(\[[0-9;]*[~A-Za-z]|O.)?/g, '');
    for (const c of plain) {
      if (c === '\x7f') heard.typed = Math.max(0, heard.typed - 1);
      else if (c >= ' ') ++heard.typed;
    }
  }
  function say(text) {
    heard.repeat = text === heard.lastText && !heard.repeat;
    heard.lastText = text;
    said.textContent = heard.repeat ? text + '\u00a0' : text;
  }
  let copyPending = false;
  term.onWriteParsed(() => {
    keepCursorInViewSoon();
    if (copyPending) return;
    copyPending = true;
    requestAnimationFrame(() => {
      copyPending = false;
      copyRows(readRows());
    });
  });
  function announce() {
    // Only once the program waits for a key and all it wrote is taken in, or it has ended.
    if (running && !(state.waiting && state.pendingWrites === 0)) return;
    const rows = readRows();
    copyRows(rows);
    const buffer = term.buffer.active;
    const cursorRow = buffer.cursorY;
    const h = heard;
    const lineEnded = h.entered || h.broke;
    const lineTop = Math.max(0, h.editRow);
    const fresh = [];
    rows.forEach((row, y) => { if (row !== h.baseline[y]) fresh.push(y); });
    let kept = fresh;
    const extra = [];
    if (h.keys && !lineEnded) {
      kept = fresh.filter((y) => y < lineTop || y > 23);
      const typing = fresh.filter((y) => y >= lineTop && y <= 23);
      if (h.pasted && typing.length > 0) {
        // Its rows as one line: a wrapped row's last cell may be a blank between words.
        const whole = readRows(false);
        const last = typing.at(-1);
        let line = '';
        for (let y = lineTop; y <= last; ++y) line += y < last ? whole[y] : rows[y];
        extra.push(line);
      }
    } else if (h.entered && !h.broke && !h.cleared && h.editRow >= 0) {
      const answerEnd = h.editRow + Math.floor((h.editColumn + Math.max(0, h.typed - 1)) / 80);
      kept = fresh.filter((y) => y < h.editRow || y > answerEnd || y === cursorRow);
    }
    let lines = [...extra, ...kept.map((y) => rows[y])].map((line) => line.trim())
      .filter((line) => line);
    if (lines.length === 0 && lineEnded) lines = [rows[cursorRow].trim()].filter((line) => line);
    // Typing goes on the line it started on; after Enter, or output alone, a new line starts
    // where the cursor waits.
    if (lineEnded || (!h.keys && fresh.length > 0)) {
      Object.assign(h, { editRow: cursorRow, editColumn: buffer.cursorX, typed: 0 });
    }
    Object.assign(h, { baseline: rows, cleared: false, keys: false, entered: false, broke: false,
                       pasted: false });
    const text = [...cues, ...lines].join('\n');
    cues = [];
    if (text) say(text);
  }
  // After the output so far has been taken in, and after the task that takes it in.
  const announceSoon = () => term.write('', () => setTimeout(announce, 0));
  // A paste comes to the program as typed keys; the page says the line it makes.
  document.addEventListener('paste', (event) => {
    if (event.target === term.textarea) heard.pasted = true;
  }, true);

  // The cursor's shape tells insert (block) from overwrite (underline): a change is said. With
  // reduced motion the page sets the shape itself, without the blink; otherwise the emulator
  // does, which is cheaper than changing its options (a few ms at the first prompt).
  let shape = null;
  term.parser.registerCsiHandler({ intermediates: ' ', final: 'q' }, (params) => {
    const kind = params.length ? Number(params[0]) : 1;
    const style = kind <= 2 ? 'block' : kind <= 4 ? 'underline' : 'bar';
    if (kind !== 0 && shape !== null && style !== shape) {
      cues.push(style === 'underline' ? 'Overwrite' : 'Insert');
      announceSoon();
    }
    if (kind !== 0) shape = style;
    if (!reduceMotion.matches) return false;
    if (term.options.cursorStyle !== style) term.options.cursorStyle = style;
    if (term.options.cursorBlink) term.options.cursorBlink = false;
    return true;
  });

  // The emulator makes no sound: the bell flashes the terminal's frame, or with reduced
  // motion shows it still for a moment, and is said.
  let bellTimer = null;
  term.onBell(() => {
    cues.push('Bell');
    const still = reduceMotion.matches;
    screen.classList.remove('bell', 'bell-still');
    void screen.offsetWidth;  // restarts the animation
    screen.classList.add(still ? 'bell-still' : 'bell');
    clearTimeout(bellTimer);
    if (still) bellTimer = setTimeout(() => screen.classList.remove('bell-still'), 300);
    announceSoon();
  });

  // `clears` and `scrolls`: the screen's counts after this drawing (none for the page's own).
  function write(bytes, clears, scrolls) {
    ++state.pendingWrites;
    term.write(bytes, () => {
      --state.pendingWrites;
      follow(clears, scrolls);
    });
  }

  // The site's files are kept for visits with no network, over http(s) only: from a file
  // there is nothing to keep, and a manifest link would only log an error.
  function installable() {
    if (state.worker || !/^https?:$/.test(location.protocol)) return;
    const link = document.createElement('link');
    link.rel = 'manifest';
    link.href = 'manifest.webmanifest';
    document.head.append(link);
    state.worker = navigator.serviceWorker
      ? navigator.serviceWorker.register('sw.js').catch((error) => String(error))
      : Promise.resolve('no service workers');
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
          announceSoon();
          // After the first prompt, so that it costs the first visit nothing.
          setTimeout(installable, 0);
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
    announceSoon();
  }

  // The module, decoded once from the script's text and used by every run.
  let module = null;
  function start() {
    input = [];
    wake = null;
    state.status = null;
    state.waiting = false;
    term.reset();
    hearFromStart();
    keyed = false;
    shape = null;
    statusLine.textContent = 'Running.';
    statusLine.className = '';
    restartButton.hidden = true;
    running = true;
    ++state.instances;
    term.focus();
    if (!module && Uint8Array.fromHex) module = Uint8Array.fromHex(createTrainer.hex);
    if (!module) {
      const hex = createTrainer.hex;
      module = new Uint8Array(hex.length / 2);
      // A hex digit's value from its code: '0' to '9' are 48 to 57, 'a' to 'f' 97 to 102.
      const digit = (i) => { const c = hex.charCodeAt(i); return (c & 15) + (c >> 6) * 9; };
      for (let i = 0; i < module.length; ++i) module[i] = digit(2 * i) * 16 + digit(2 * i + 1);
    }
    // A fresh instance each time: nothing of the last run is kept.
    createTrainer({
      rt,
      wasmBinary: module,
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

  // The program starts, and draws its first screen, before the emulator is in the page: the
  // emulator keeps what it is sent until then.
  start();
  term.open(screen);
  term.focus();
  term.textarea.setAttribute('aria-describedby', 'leave');
  // A zoom changes the device pixel ratio and leaves the window's size in device pixels as
  // it was (within the rounding to CSS px): the font keeps its CSS size, so the text grows or
  // shrinks on the screen. Anything else (a resize, a move to a screen of another pixel ratio)
  // fits the font again, at the zoom there is.
  let metrics = { ratio: devicePixelRatio, width: innerWidth, height: innerHeight };
  function metricsChanged() {
    const was = metrics;
    const ratio = devicePixelRatio;
    metrics = { ratio, width: innerWidth, height: innerHeight };
    if (ratio === was.ratio && innerWidth === was.width && innerHeight === was.height) return;
    arrange();
    const kept = (now, then) => Math.abs(now * ratio - then * was.ratio) <= ratio + was.ratio;
    if (ratio !== was.ratio) watchRatio();
    if (ratio !== was.ratio && kept(innerWidth, was.width) && kept(innerHeight, was.height)) {
      zoom *= ratio / was.ratio;
      requestAnimationFrame(keepCursorInView);
    } else {
      fit();
    }
    keepZoom();
  }
  // Looked at once a frame: the ratio and the size may change in separate events.
  let metricsPending = false;
  function metricsSoon() {
    if (metricsPending) return;
    metricsPending = true;
    requestAnimationFrame(() => {
      metricsPending = false;
      metricsChanged();
    });
  }
  // Moving to another screen may change the ratio without a resize.
  const watchRatio = () => matchMedia(`(resolution: ${devicePixelRatio}dppx)`)
    .addEventListener('change', metricsSoon, { once: true });
  watchRatio();
  window.addEventListener('resize', metricsSoon);
  // Checked once the first screen has been taken in, before it is painted; again once the
  // fonts are in.
  term.write('', () => requestAnimationFrame(() => {
    fit();
    document.fonts?.ready.then(fit);
  }));
})();
