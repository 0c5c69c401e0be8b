// The web page in headless Chromium, for the README: served, at 800x600,
// a moment into the demo.
//
//   node screenshot.mjs WEB_DIR OUT.png
import { launch, serveFolder } from "./harness.mjs";

const [webDir, out] = process.argv.slice(2);
const site = await serveFolder(webDir);
const browser = await launch();
try {
  const page = await (await browser.newContext({ viewport: { width: 800, height: 600 } })).newPage();
  await page.goto(site.base);
  await page.waitForFunction(() => window.ringzoom && window.ringzoom.frame() > 100, null, { timeout: 60000 });
  await page.screenshot({ path: out });
  console.log(`${out}: 800x600`);
} finally {
  await browser.close();
  await site.close();
}
