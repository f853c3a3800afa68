// The README's picture of the page: a resistor drill in progress, with the clock frozen so
// that the questions are always the same. Written to the path given.
import { launch, openPage, ready, typeOnPage, fileUrl } from './harness.mjs';

const [path] = process.argv.slice(2);
const browser = await launch();
try {
  const { page, close } = await openPage(browser, fileUrl(), { frozen: true });
  await page.setViewportSize({ width: 960, height: 640 });
  for (const keys of ['r{Enter}', '3{Enter}', '3300000{Enter}', '22']) {
    await typeOnPage(page, keys);
    await ready(page);
  }
  await page.screenshot({ path });
  await close();
} finally {
  await browser.close();
}
