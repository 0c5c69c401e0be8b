import puppeteer from "puppeteer-core";
import { serveFolder } from "./harness.mjs";
const site = await serveFolder(process.argv[2], { prefix: "/demo/" });
const browser = await puppeteer.launch({ browser: "firefox", executablePath: "/usr/bin/firefox-esr", headless: true });
const page = await browser.newPage();
try { await page.emulateMediaFeatures([{ name: "prefers-reduced-motion", value: "reduce" }]); console.log("emulated"); } catch (e) { console.log("no emulate", e.message); }
await page.evaluateOnNewDocument(() => { window.ringzoomTest = { record: true }; });
await page.goto(site.base + "#frame=700");
await page.waitForFunction(() => window.ringzoom && window.ringzoom.frame() >= 700, { timeout: 60000 });
console.log(await page.evaluate(() => [window.ringzoom.paused(), matchMedia("(prefers-reduced-motion: reduce)").matches, "serviceWorker" in navigator]));
try { await page.touchscreen.tap(400, 300); console.log("tapped"); } catch (e) { console.log("no tap", e.message); }
await new Promise(r => setTimeout(r, 500));
console.log(await page.evaluate(() => window.ringzoom.state()));
const reg = await page.evaluate(async () => { try { await navigator.serviceWorker.ready; return "ready"; } catch (e) { return e.message; } });
console.log(reg);
await browser.close(); await site.close();
