// The README's pictures of the page: a resistor drill in progress, with the clock frozen so
// that the questions are always the same, in a desktop window (web-page.png) and on a phone
// held upright and sideways (web-phone-portrait.png, web-phone-landscape.png), written to the
// folder given.
import { join } from 'node:path';
import { launch, openPage, ready, typeOnPage, fileUrl } from './harness.mjs';

const [folder] = process.argv.slice(2);
const phone = { deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const pictures = {
  'web-page.png': { viewport: { width: 960, height: 640 } },
  'web-phone-portrait.png': { ...phone, viewport: { width: 390, height: 844 } },
  'web-phone-landscape.png': { ...phone, viewport: { width: 844, height: 390 } },
};
const browser = await launch();
try {
  for (const [name, device] of Object.entries(pictures)) {
    const { page, close } = await openPage(browser, fileUrl(), { frozen: true, device });
    for (const keys of ['r{Enter}', '3{Enter}', '3300000{Enter}', '22']) {
      await typeOnPage(page, keys);
      await ready(page);
    }
    await page.waitForTimeout(300);  // the last fit and scroll
    await page.screenshot({ path: join(folder, name) });
    await close();
  }
} finally {
  await browser.close();
}
