// Draws the manifest's icons from web/page/icon.svg in headless chromium:
// web/page/icon-192.png and web/page/icon-512.png (scripts/web-icons).
import { readFileSync } from 'node:fs';
import { launch } from './harness.mjs';

const svg = readFileSync(new URL('../page/icon.svg', import.meta.url), 'utf8');
const browser = await launch();
try {
  for (const size of [192, 512]) {
    const page = await browser.newPage({ viewport: { width: size, height: size } });
    await page.setContent(`<body style="margin:0">${svg.replace('<svg ', `<svg width="${size}" height="${size}" `)}</body>`);
    await page.screenshot({ path: new URL(`../page/icon-${size}.png`, import.meta.url).pathname,
                            omitBackground: true });
    await page.close();
  }
} finally {
  await browser.close();
}
