// Lighthouse on the web page, with Debian's Chromium, in its mobile and
// desktop presets: Accessibility, Best Practices and SEO 100, Performance
// at least 95, layout shift at most 0.01.
//
//   node lighthouse_test.mjs WEB_DIR
import * as chromeLauncher from "chrome-launcher";
import lighthouse from "lighthouse";
import desktopConfig from "lighthouse/core/config/desktop-config.js";
import { CHROMIUM_ARGS, Checks, findChromium, serveFolder } from "./harness.mjs";

const [webDir] = process.argv.slice(2);
const checks = new Checks("lighthouse test");
const WANTED = { accessibility: 1, "best-practices": 1, seo: 1, performance: 0.95 };
const MAX_CLS = 0.01;

// Chromium refuses to start as root without --no-sandbox.
const rootArgs = process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [];
const site = await serveFolder(webDir, { prefix: "/ringzoom/" });
const chrome = await chromeLauncher.launch({
  chromePath: findChromium(),
  chromeFlags: ["--headless=new", ...CHROMIUM_ARGS, ...rootArgs],
});
try {
  for (const [preset, config] of [["mobile", undefined], ["desktop", desktopConfig]]) {
    const { lhr } = await lighthouse(site.base, { port: chrome.port, output: "json", logLevel: "error",
                                                  onlyCategories: Object.keys(WANTED) }, config);
    const scores = Object.fromEntries(Object.entries(lhr.categories).map(([k, c]) => [k, c.score]));
    const cls = lhr.audits["cumulative-layout-shift"].numericValue;
    for (const [category, least] of Object.entries(WANTED)) {
      if (checks.ok(scores[category] >= least, `${preset}: ${category} ${scores[category]}, wanted ${least} or more`)) continue;
      const audits = lhr.categories[category].auditRefs.map((ref) => lhr.audits[ref.id])
        .filter((a) => a.score !== null && a.score < 1 && !["informative", "notApplicable", "manual"].includes(a.scoreDisplayMode));
      for (const a of audits) console.log(`  ${preset} ${category}: ${a.id} ${a.score} ${a.displayValue || ""}`);
    }
    checks.ok(cls <= MAX_CLS, `${preset}: cumulative layout shift ${cls}`);
    const metric = (id) => lhr.audits[id].displayValue;
    console.log(`${preset}: ${Object.entries(scores).map(([k, v]) => `${k} ${Math.round(v * 100)}`).join(", ")}; ` +
                `FCP ${metric("first-contentful-paint")}, LCP ${metric("largest-contentful-paint")}, ` +
                `TBT ${metric("total-blocking-time")}, CLS ${cls.toFixed(3)}, SI ${metric("speed-index")}`);
  }
} finally {
  await chrome.kill();
  await site.close();
}
checks.finish();
