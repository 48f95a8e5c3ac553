// The page's size and speed in Debian's Chromium, headless, through the
// DevTools protocol (playwright-core, pinned by tests/web's lockfile):
//
//   node web_bench.js FOLDER SINGLE_FILE [RUNS]       (scripts/bench --web)
//
// - what the page transfers with brotli: every file a first visit fetches,
//   the service worker's caching included, counted by the server that sends
//   them; and the single file, compressed whole;
// - first paint and first contentful paint after navigation, and the moment
//   the lesson is ready (body[data-ready]), on localhost and with the
//   network throttled to 1.6 Mbit/s and 150 ms round trips; fresh profile
//   each run, median of RUNS;
// - each press of a whole lesson (by keys, then by clicks, the dialog
//   answered): the frames that begin between the input and the page's
//   first change (0: shown in the next frame), and the time to that change.
"use strict";

const crypto = require("node:crypto");
const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const zlib = require("node:zlib");
const { chromium } = require("playwright-core");

const [folder, single, runsText] = process.argv.slice(2);
if (!folder || !single) {
  console.error("Usage: node web_bench.js FOLDER SINGLE_FILE [RUNS]");
  process.exit(2);
}
const runs = Number(runsText || 5);

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || "").split(path.delimiter))
    for (const name of ["chromium", "chromium-browser"])
      if (fs.existsSync(path.join(dir, name))) return path.join(dir, name);
  throw new Error("No chromium on PATH (Debian's package chromium)");
}

const types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
                ".wasm": "application/wasm", ".png": "image/png", ".woff2": "font/woff2",
                ".webmanifest": "application/manifest+json" };
const brotli = (data) => zlib.brotliCompressSync(data, {
  params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length } });

// The folder as a static server with brotli serves it (each file
// compressed once), with the validators a server such as nginx sends, so
// that the service worker's caching revalidates what the page just fetched;
// `sent` counts the bytes of every response, headers included.
function serve(root) {
  const cache = new Map();
  const server = http.createServer((request, response) => {
    let name = decodeURIComponent(new URL(request.url, "http://x").pathname);
    if (name.endsWith("/")) name += "index.html";
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    if (!cache.has(file)) {
      const body = brotli(fs.readFileSync(file));
      cache.set(file, { body, tag: `"${crypto.createHash("sha256").update(body).digest("hex").slice(0, 16)}"` });
    }
    const { body, tag } = cache.get(file);
    const fresh = request.headers["if-none-match"] === tag;
    const headers = { "Content-Type": types[path.extname(file)] || "application/octet-stream",
                      "Content-Encoding": "br", "ETag": tag };
    if (!fresh) headers["Content-Length"] = body.length;
    response.writeHead(fresh ? 304 : 200, headers);
    response.end(fresh ? undefined : body);
    server.sent += (fresh ? 0 : body.length) + JSON.stringify(headers).length + 20;
    server.requests += 1;
  });
  server.sent = 0;
  server.requests = 0;
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;
const ms = (value) => `${Math.round(value)} ms`;

// Recorded in the page from its first script on: the moment it is ready,
// and for each press the frames that began before the page changed.
function instrument() {
  window.__bench = { ready: null, presses: [] };
  let pending = null;
  const onFrame = () => {
    if (pending) pending.frames += 1;
    requestAnimationFrame(onFrame);
  };
  requestAnimationFrame(onFrame);
  for (const type of ["keydown", "click"]) {
    addEventListener(type, (event) => {
      if (type === "click" && event.detail === 0) return;  // Enter's click on a dialog's button: its keydown counts
      pending = { type, key: event.key || event.target.id, frames: 0, start: performance.now() };
    }, true);
  }
  new MutationObserver(() => {
    if (!window.__bench.ready && document.body && document.body.hasAttribute("data-ready"))
      window.__bench.ready = performance.now();
    if (pending) {
      window.__bench.presses.push({ ...pending, changed: performance.now() - pending.start });
      pending = null;
    }
  }).observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
}

async function open(browser, url, throttled, worker = true) {
  const context = await browser.newContext({ locale: "uk-UA", viewport: { width: 1000, height: 700 },
                                             serviceWorkers: worker ? "allow" : "block" });
  const page = await context.newPage();
  await page.addInitScript(instrument);
  if (throttled) {
    const cdp = await context.newCDPSession(page);
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions", {
      offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 1.6e6 / 8 });
  }
  await page.goto(url);
  await page.waitForSelector("body[data-ready]", { timeout: 30000 });
  const times = await page.evaluate(() => {
    const paint = Object.fromEntries(performance.getEntriesByType("paint").map((e) => [e.name, e.startTime]));
    return { fp: paint["first-paint"], fcp: paint["first-contentful-paint"], ready: window.__bench.ready };
  });
  return { context, page, times };
}

async function loadTimes(browser, url, throttled) {
  const all = [];
  for (let i = 0; i < runs; ++i) {
    const { context, times } = await open(browser, url, throttled);
    all.push(times);
    await context.close();
  }
  return { fp: median(all.map((t) => t.fp)), fcp: median(all.map((t) => t.fcp)), ready: median(all.map((t) => t.ready)) };
}

async function lesson(page, byClicks) {
  const press = (key, button) => (byClicks ? page.click(`#${button}`) : page.keyboard.press(key));
  const settle = () => page.waitForFunction(() => !document.body.hasAttribute("data-busy") ||
                                                  document.querySelector("dialog[open]"));
  await press("F9", "SpeedButton1");
  await settle();
  await press("F7", "SpeedButton2");
  await settle();
  await press("F7", "SpeedButton2");
  await page.waitForSelector("dialog[open]");
  await page.keyboard.type("10");
  await page.keyboard.press("Enter");
  await settle();
  for (let i = 0; i < 3; ++i) {
    await press("F7", "SpeedButton2");
    await settle();
  }
  await page.waitForTimeout(100);
  return page.evaluate(() => window.__bench.presses);
}

(async () => {
  const flags = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync"];
  const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args: flags });
  const server = await serve(path.resolve(folder));
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  try {
    // What one first visit transfers: the page alone (no worker), and with
    // the worker's caching.
    const settled = async (page) => {
      await page.evaluate(() => document.fonts.ready.then(() => undefined));
      await page.waitForLoadState("networkidle");
    };
    const alone = await open(browser, url, false, false);
    await settled(alone.page);
    const untilReady = server.sent;
    await alone.context.close();
    server.sent = 0;
    server.requests = 0;
    const first = await open(browser, url, false);
    await first.page.evaluate(async () => {
      const registration = await navigator.serviceWorker.ready;
      return registration.active && registration.active.state;
    });
    await settled(first.page);
    const withWorker = server.sent;
    const requests = server.requests;
    await first.context.close();

    const singleBrotli = brotli(fs.readFileSync(single)).length;
    const files = [];
    (function walk(dir) {
      for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
        const file = path.join(dir, entry.name);
        if (entry.isDirectory()) walk(file);
        else files.push(file);
      }
    })(path.resolve(folder));
    const folderBrotli = files.reduce((sum, f) => sum + brotli(fs.readFileSync(f)).length, 0);
    const wasmBrotli = brotli(fs.readFileSync(path.join(folder, "engine.wasm"))).length;

    const local = await loadTimes(browser, url, false);
    const slow = await loadTimes(browser, url, true);

    const pressRows = [];
    for (const byClicks of [false, true]) {
      const { context, page } = await open(browser, url, false);
      for (const p of await lesson(page, byClicks)) pressRows.push(p);
      await context.close();
    }

    console.log(`Chromium ${browser.version()}, ${os.cpus().length} processors; times are medians of ${runs} runs`);
    console.log("");
    console.log("what is transferred, with brotli (quality 11)");
    console.log(`  the page, without its service worker    ${kb(untilReady)}`);
    console.log(`  the page and the worker's caching       ${kb(withWorker)} (${requests} responses)`);
    console.log(`  the folder's files, each compressed     ${kb(folderBrotli)} (${files.length} files; the wasm ${kb(wasmBrotli)})`);
    console.log(`  the single file, compressed whole       ${kb(singleBrotli)}`);
    console.log("");
    console.log("from navigation                  first paint  first contentful paint  lesson ready");
    const row = (what, t) => console.log(`  ${what.padEnd(31)}${ms(t.fp).padStart(11)}${ms(t.fcp).padStart(24)}${ms(t.ready).padStart(14)}`);
    row("localhost", local);
    row("1.6 Mbit/s, 150 ms round trip", slow);
    console.log("");
    console.log("each press (keys, then clicks)   frames begun before the change  changed after");
    for (const p of pressRows)
      console.log(`  ${`${p.type} ${p.key}`.padEnd(31)}${String(p.frames).padStart(30)}${p.changed.toFixed(1).padStart(12)} ms`);
    const worst = Math.max(...pressRows.map((p) => p.frames));
    console.log(`  every press shown in the next frame: ${worst === 0 ? "yes" : `no (at most ${worst} frames later)`}`);
  } finally {
    server.close();
    await browser.close();
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
