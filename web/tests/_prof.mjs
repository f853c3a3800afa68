import { launch, serve } from './harness.mjs';
const b = await launch(); const s = await serve('/tmp/m18/site');
const rows = [];
for (let i = 0; i < 12; ++i) {
  const c = await b.newContext({ viewport: { width: 1024, height: 768 } });
  await c.addInitScript(() => { let t; Object.defineProperty(window, 'term', { configurable: true, get: () => t, set: (v) => { t = v; t.onWriteParsed(() => { if (!window.__p && t.buffer.active.getLine(23)?.translateToString(true).startsWith('What')) window.__p = performance.now(); }); } }); });
  const p = await c.newPage(); await p.goto(s.url); await p.waitForFunction(() => window.__p);
  rows.push(await p.evaluate(() => { const o = {}; for (const m of performance.getEntriesByType('mark')) o[m.name] = +m.startTime.toFixed(1); o.prompt = +window.__p.toFixed(1); o.size = term.options.fontSize; return o; }));
  await c.close();
}
console.log(rows.slice(2)); await b.close(); s.close();
