import { launch, serve } from './harness.mjs';
const b = await launch(); const s = await serve(process.env.RT_SITE);
const totals = new Map(); const urls = new Map();
for (let i = 0; i < 8; ++i) {
  const c = await b.newContext({ viewport: { width: 1024, height: 768 } });
  const p = await c.newPage();
  const cdp = await c.newCDPSession(p);
  await cdp.send('Profiler.enable'); await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
  await cdp.send('Profiler.start');
  await p.goto(s.url); await p.waitForFunction(() => window.trainer && window.trainer.waiting);
  const { profile } = await cdp.send('Profiler.stop');
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const dt = profile.timeDeltas; 
  profile.samples.forEach((id, k) => { const n = byId.get(id); const f = n.callFrame; const key = (f.functionName || '(anon)') + ' ' + f.url.split('/').pop() + ':' + f.lineNumber; totals.set(key, (totals.get(key) || 0) + (dt[k] || 0) / 1000); const u = f.url.split('/').pop() || f.functionName; urls.set(u, (urls.get(u) || 0) + (dt[k] || 0) / 1000); });
  await c.close();
}
console.log([...urls].sort((a, b) => b[1] - a[1]).slice(0, 12).map(([k, v]) => `${(v / 8).toFixed(2)} ${k}`).join('\n'));
console.log('---');
console.log([...totals].sort((a, b) => b[1] - a[1]).slice(0, 30).map(([k, v]) => `${(v / 8).toFixed(2)} ${k}`).join('\n'));
await b.close(); s.close();
