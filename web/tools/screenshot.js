// The page's pictures for the README, in headless Chromium: at the window's
// size at start-up, and on a phone upright after a whole lesson with m = 10.
//
//   CHROMIUM=/usr/bin/chromium NODE_PATH=.../node_modules node screenshot.js URL DESK.png PHONE.png
// (scripts/screenshot --web, with the single file's file:// address)
"use strict";

const { chromium } = require("playwright-core");

async function shoot(browser, url, file, options, lesson) {
  const context = await browser.newContext({ locale: "uk-UA", ...options });
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForSelector("body[data-ready]");
  await page.evaluate(() => document.fonts.ready);
  if (lesson) {
    const press = (id) => (options.hasTouch ? page.tap(id) : page.click(id));
    await press("#SpeedButton1");
    await press("#SpeedButton2");
    await press("#SpeedButton2");
    await page.keyboard.type("10");
    await press("#PromptOk");
    await page.waitForSelector("#PromptDialog:not([open])", { state: "attached" });
    await press("#SpeedButton2");
    await press("#SpeedButton2");
    await page.waitForFunction(() => document.getElementById("Memo1").value.includes("98,1"));
  }
  // Nothing but the lesson: no focus ring of the last press.
  await page.evaluate(() => document.getElementById("Edit4").focus());
  await page.screenshot({ path: file, fullPage: true });
  await context.close();
}

(async () => {
  const [url, desk, phone] = process.argv.slice(2);
  const args = ["--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--hide-scrollbars"];
  const browser = await chromium.launch({ executablePath: process.env.CHROMIUM, args });
  await shoot(browser, url, desk, { viewport: { width: 800, height: 494 } }, false);
  await shoot(browser, url, phone, { viewport: { width: 412, height: 915 }, hasTouch: true, isMobile: true }, true);
  await browser.close();
})();
