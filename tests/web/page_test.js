// The page in Debian's Chromium, headless, through the DevTools protocol
// (playwright-core, pinned by package-lock.json), against the packaged page
// and its wasm engine.
//
//   node page_test.js CASE
//
// The environment names what is tested and what it is compared with:
//   GRAVITY_WEB_DIR       the page's folder (scripts/package --web)
//   GRAVITY_WEB_FILE      the single-file page
//   GRAVITY_WINDOW_GEOMETRY, GRAVITY_WINDOW_LESSONS   the window's own (window_dump)
//   GRAVITY_MASSES        the masses of those lessons
//   CHROMIUM              the browser (default: chromium on PATH)
// Exits 77 (skipped) when the page is not built, unless GRAVITY_WEB_REQUIRED is set.
"use strict";

const fs = require("node:fs");
const http = require("node:http");
const path = require("node:path");
const { execFileSync } = require("node:child_process");

const SKIP = 77;
const env = process.env;

class Failure extends Error {}
function check(condition, message) {
  if (!condition) throw new Failure(message);
}
function checkEqual(actual, expected, what) {
  const a = JSON.stringify(actual), e = JSON.stringify(expected);
  check(a === e, `${what}:\n  expected ${e}\n  actual   ${a}`);
}

function findChromium() {
  if (env.CHROMIUM) return env.CHROMIUM;
  for (const dir of (env.PATH || "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const file = path.join(dir, name);
      if (fs.existsSync(file)) return file;
    }
  }
  return null;
}

// The folder on 127.0.0.1, as any static server would serve it, with
// `headers` besides the type.
const types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
                ".wasm": "application/wasm", ".png": "image/png", ".woff2": "font/woff2",
                ".json": "application/json", ".webmanifest": "application/manifest+json" };
function serve(root, headers = {}) {
  const server = http.createServer((request, response) => {
    let file = decodeURIComponent(new URL(request.url, "http://x").pathname);
    if (file.endsWith("/")) file += "index.html";
    file = path.join(root, path.normalize(file));
    if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream", ...headers });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// --- the page as the tests see it -------------------------------------------

async function open(browser, url, { locale = "uk-UA", viewport = { width: 800, height: 494 }, touch = false,
                                    forcedColors = "none" } = {}) {
  const context = await browser.newContext({
    locale, viewport, hasTouch: touch, isMobile: touch, deviceScaleFactor: touch ? 2.625 : 1, forcedColors,
  });
  const page = await context.newPage();
  page.errors = [];
  page.on("pageerror", (error) => page.errors.push(error.message));
  await page.goto(url);
  await page.waitForSelector("body[data-ready]", { timeout: 10000 });
  return page;
}

// What the page shows of the lesson.
function shown(page) {
  return page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    return {
      lit: [...document.querySelectorAll(".label.lit")].map((label) => label.textContent.trim()),
      cells: ["Edit1", "Edit2", "Edit3"].map((id) => $(id).value),
      roles: ["Edit1", "Edit2", "Edit3"].map((id) => $(id).dataset.role),
      screen: $("Memo1").value,
      start: !$("SpeedButton1").disabled,
      next: !$("SpeedButton2").disabled,
    };
  });
}

// The live region's sentence, once the page has put it there.
async function said(page, expected) {
  try {
    await page.waitForFunction((text) => document.getElementById("Announcer").textContent === text, expected,
                               { timeout: 3000 });
  } catch {
    const actual = await page.evaluate(() => document.getElementById("Announcer").textContent);
    checkEqual(actual, expected, "the sentence in the live region");
  }
}

async function openDialog(page, id) {
  await page.waitForSelector(`#${id}[open]`, { timeout: 3000 });
}

// The three ways of pressing: each press, and each answer to a dialog.
const ways = {
  clicks: {
    start: (p) => p.click("#SpeedButton1"),
    next: (p) => p.click("#SpeedButton2"),
    stop: (p) => p.click("#SpeedButton3"),
    back: (p) => p.keyboard.press("PageUp"),
    type: (p, text) => p.fill("#Value", text),
    ok: (p) => p.click("#PromptOk"),
    cancel: (p) => p.click("#PromptCancel"),
    close: (p) => p.click("#ErrorOk"),
  },
  keys: {
    start: (p) => p.keyboard.press("F9"),
    next: (p) => p.keyboard.press("F8"),
    stop: (p) => p.keyboard.press("Escape"),
    back: (p) => p.keyboard.press("Shift+F8"),
    type: (p, text) => p.keyboard.type(text),
    ok: (p) => p.keyboard.press("Enter"),
    cancel: (p) => p.keyboard.press("Escape"),
    close: (p) => p.keyboard.press("Enter"),
  },
  touch: {
    start: (p) => p.tap("#SpeedButton1"),
    next: (p) => p.tap("#SpeedButton2"),
    stop: (p) => p.tap("#SpeedButton3"),
    back: (p) => p.keyboard.press("PageUp"),
    type: (p, text) => p.keyboard.type(text),
    ok: (p) => p.tap("#PromptOk"),
    cancel: (p) => p.tap("#PromptCancel"),
    close: (p) => p.tap("#ErrorOk"),
  },
};

const kPrompt = "Введіть масу: ";
const rest = ["rest", "rest", "rest"];
// The whole lesson with m = 10: what each press shows and says.
const lessonOf10 = [
  { press: "start", lit: [], cells: ["9,81", "     ?!", "        ?!"], roles: ["written", "rest", "rest"], screen: "",
    start: false, next: true, said: "Програму запущено. g запис 9,81" },
  { press: "next", lit: ["Write('Введіть масу: ');"], cells: ["9,81", "     ?!", "        ?!"], roles: rest,
    screen: kPrompt, start: false, next: true, said: "Рядок 5: Write('Введіть масу: '); Екран: Введіть масу:" },
  { press: "next", mass: "10", lit: ["ReadLn(m);"], cells: ["9,81", "10", "        ?!"],
    roles: ["rest", "written", "rest"], screen: kPrompt + "10", start: false, next: true,
    said: "Рядок 6: ReadLn(m); m запис 10. Екран: Введіть масу: 10" },
  { press: "next", lit: ["F:=m*g;"], cells: ["9,81", "10", "98,1"], roles: ["read", "read", "written"],
    screen: kPrompt + "10", start: false, next: true,
    said: "Рядок 7: F:=m*g; g читання 9,81. m читання 10. F запис 98,1" },
  { press: "next", lit: ["WriteLn('Сила тяжіння: ',F:0:4);"], cells: ["9,81", "10", "98,1"],
    roles: ["rest", "rest", "read"], screen: `${kPrompt}10\nСила тяжіння: 98,1`, start: false, next: true,
    said: "Рядок 8: WriteLn('Сила тяжіння: ',F:0:4); F читання 98,1. Екран: Сила тяжіння: 98,1" },
  { press: "next", lit: [], cells: ["9,81", "10", "98,1"], roles: rest, screen: `${kPrompt}10\nСила тяжіння: 98,1`,
    start: false, next: false, said: "Програму завершено" },
];

// Until the page has done with a press, or a dialog waits for an answer.
function settle(page) {
  return page.waitForFunction(() => !document.body.hasAttribute("data-busy") || document.querySelector("dialog[open]"),
                              null, { timeout: 5000 });
}

// A whole lesson with the mass typed: Start and four Next, each error box
// closed as it comes. Returns the error boxes' messages.
async function lessonWith(page, mass, way = ways.clicks) {
  const errors = [];
  const finish = async () => {
    await settle(page);
    if (await page.$("#ErrorBox[open]")) {
      errors.push(await page.textContent("#ErrorText"));
      await way.close(page);
      await page.waitForSelector("#ErrorBox:not([open])", { state: "attached" });
      await settle(page);
    }
  };
  await way.start(page);
  await finish();
  for (let i = 0; i < 4; i++) {
    await way.next(page);
    await settle(page);
    if (await page.$("#PromptDialog[open]")) {
      await way.type(page, mass);
      await way.ok(page);
    }
    await finish();
  }
  return errors;
}

async function step(page, way, row) {
  await way[row.press](page);
  if (row.mass !== undefined) {
    await openDialog(page, "PromptDialog");
    await way.type(page, row.mass);
    await way.ok(page);
  }
  if (row.said) await said(page, row.said);
  const now = await shown(page);
  const { press, mass, said: _, ...expected } = row;
  checkEqual(now, expected, `after ${press}${mass ? ` with ${mass}` : ""}`);
}

async function wholeLesson(page, way) {
  for (const row of lessonOf10) await step(page, way, row);
}

// No sideways scrolling, and every button a finger's size (9 mm, 34 CSS px).
async function fitsAPhone(page, finger = 34) {
  const sizes = await page.evaluate(() => ({
    scroll: document.documentElement.scrollWidth, width: document.documentElement.clientWidth,
    buttons: [...document.querySelectorAll(".picture, .tab")].map((b) => {
      const r = b.getBoundingClientRect();
      return { id: b.id, width: r.width, height: r.height, right: r.right };
    }),
  }));
  check(sizes.scroll <= sizes.width, `the page scrolls sideways: ${sizes.scroll} > ${sizes.width}`);
  for (const b of sizes.buttons) {
    check(b.height >= finger && b.width >= finger, `${b.id} is ${b.width} x ${b.height} px, less than ${finger} px`);
    check(b.right <= sizes.width, `${b.id} ends at ${b.right}, beyond the screen's ${sizes.width}`);
  }
}

// The open dialog `id` within the screen, its buttons with it.
async function dialogFits(page, id) {
  await openDialog(page, id);
  const { box, width } = await page.evaluate((dialog) => {
    const r = document.getElementById(dialog).getBoundingClientRect();
    return { box: { left: r.left, right: r.right }, width: document.documentElement.clientWidth };
  }, id);
  check(box.left >= 0 && box.right <= width, `${id} spans ${box.left} to ${box.right}, beyond the screen's ${width}`);
}

// The phone turned to `size`, once the page has heard of it: the resize
// event comes with the next frame.
async function turn(page, size) {
  await page.setViewportSize(size);
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

// Where the page, the button panel, the buttons and the tabs are.
function layoutOf(page) {
  return page.evaluate(() => Object.fromEntries(
    ["page", "Panel4", "SpeedButton1", "SpeedButton2", "SpeedButton3", "TabSheet1Tab", "TabSheet2Tab"].map((id) => {
      const r = document.getElementById(id).getBoundingClientRect();
      return [id, [r.x, r.y, r.width, r.height].map((v) => Math.round(v * 10) / 10)];
    })));
}

// The folder's next build, as its worker tells it: another name for its cache.
function renameBuild(folder, suffix) {
  const worker = path.join(folder, "sw.js");
  const text = fs.readFileSync(worker, "utf8");
  const renamed = text.replace(/^(const BUILD = "[^"]*)"/m, `$1${suffix}"`);
  check(renamed !== text, `no build's name in ${worker}`);
  fs.writeFileSync(worker, renamed);
}

// --- the cases ---------------------------------------------------------------

const cases = {
  async lesson_by_clicks({ browser, url }) {
    const page = await open(browser, url);
    await wholeLesson(page, ways.clicks);
    return page;
  },

  // The window's keys; Page Down is Start while idle and Next while
  // running. F5 presses Start, and never reloads the page.
  async lesson_by_keys({ browser, url }) {
    const page = await open(browser, url);
    await page.evaluate(() => { window.notReloaded = true; });
    await step(page, { ...ways.keys, start: (p) => p.keyboard.press("PageDown") }, lessonOf10[0]);
    for (const [i, key] of [[1, "F7"], [2, "F8"], [3, "PageDown"], [4, "F8"], [5, "PageDown"]])
      await step(page, { ...ways.keys, next: (p) => p.keyboard.press(key) }, lessonOf10[i]);
    await page.keyboard.press("Escape");
    await said(page, "Урок скинуто");
    await page.keyboard.press("F5");
    await said(page, lessonOf10[0].said);
    await page.keyboard.press("Control+F2");
    await said(page, "Урок скинуто");
    await page.keyboard.press("Control+F9");
    await said(page, lessonOf10[0].said);
    check(await page.evaluate(() => window.notReloaded === true), "F5 reloaded the page");
    return page;
  },

  // A common phone, one as narrow as a page is to work on without sideways
  // scrolling (320 CSS px), narrower than the button panel, and a folding
  // phone's cover screen (280), narrower than the tabs at a finger's height:
  // there the tabs and the buttons keep to the screen, 33 and 30 px tall
  // (8 mm; the least a target should be is 24).
  async lesson_by_touch_portrait({ browser, url }) {
    for (const { width, height, finger } of [{ width: 412, height: 915, finger: 34 }, { width: 320, height: 568, finger: 34 },
                                             { width: 280, height: 653, finger: 30 }]) {
      const page = await open(browser, url, { viewport: { width, height }, touch: true });
      await fitsAPhone(page, finger);
      const upright = await layoutOf(page);
      check(await page.evaluate(() => document.getElementById("Value").inputMode === "decimal"),
            "the mass is not typed on the number keyboard");
      await wholeLesson(page, ways.touch);
      await fitsAPhone(page, finger);
      // The tabs by touch too.
      await page.tap("#TabSheet2Tab");
      check(await page.evaluate(() => !document.getElementById("TabSheet2").hidden), "a tap does not change tabs");
      await page.tap("#TabSheet1Tab");
      // Turned on its side, the same page fits again, the lesson as it was.
      await turn(page, { width: height, height: width });
      await fitsAPhone(page, finger);
      checkEqual((await shown(page)).screen, lessonOf10[5].screen, "the screen after turning the phone");
      // Turned either way while the program text shows, the lesson's tab is
      // laid out again as on a phone held so from the start.
      const aside = await layoutOf(page);
      for (const [turned, layout] of [[{ width, height }, upright], [{ width: height, height: width }, aside]]) {
        await page.tap("#TabSheet2Tab");
        await turn(page, turned);
        await page.tap("#TabSheet1Tab");
        checkEqual(await layoutOf(page), layout, `turned to ${turned.width} x ${turned.height} on the other tab`);
      }
      // Upright, the dialogs fit the screen too: the mass's, and the error box after a bad one.
      await turn(page, { width, height });
      await ways.touch.stop(page);
      await ways.touch.start(page);
      while (!(await page.$("#PromptDialog[open]"))) await ways.touch.next(page);
      await dialogFits(page, "PromptDialog");
      await ways.touch.type(page, "abc");
      await ways.touch.ok(page);
      await dialogFits(page, "ErrorBox");
      await ways.touch.close(page);
      check(page.errors.length === 0, `errors in the page: ${page.errors.join("; ")}`);
      await page.context().close();
    }
    return null;
  },

  async lesson_by_touch_landscape({ browser, url }) {
    const page = await open(browser, url, { viewport: { width: 915, height: 412 }, touch: true });
    await fitsAPhone(page);
    await wholeLesson(page, ways.touch);
    return page;
  },

  // "abc" and Cancel each give the error box; the lesson goes on after it.
  async bad_mass_and_cancel({ browser, url }) {
    const page = await open(browser, url);
    // m's cell as Stop leaves it differs from its start-up text.
    for (const [answer, message, m] of [["abc", "'abc' is not a valid floating point value.", "     ?!"],
                                        [null, "'' is not a valid floating point value.", "   ?!"]]) {
      const way = ways.clicks;
      await way.start(page);
      await way.next(page);
      await way.next(page);
      await openDialog(page, "PromptDialog");
      if (answer === null) await way.cancel(page);
      else {
        await way.type(page, answer);
        await way.ok(page);
      }
      await openDialog(page, "ErrorBox");
      const box = await page.evaluate(() => ({
        title: document.getElementById("ErrorCaption").textContent,
        message: document.getElementById("ErrorText").textContent,
        focused: document.activeElement.id,
      }));
      // The title by the window's rule, from the page's file name (index.html).
      checkEqual(box, { title: "index", message, focused: "ErrorOk" }, "the error box");
      await way.close(page);
      await page.waitForSelector("#ErrorBox:not([open])", { state: "attached" });
      // Line 6 stays lit, m untouched; the next step computes with m as it was.
      const after = await shown(page);
      checkEqual([after.lit, after.cells[1], after.next], [["ReadLn(m);"], m, true], "after the error");
      await way.next(page);
      await said(page, "Рядок 7: F:=m*g; g читання 9,81. m читання ?!. F запис 0");
      await way.stop(page);
      await said(page, "Урок скинуто");
    }
    return page;
  },

  // Page Up and Shift+F8 undo a step, down to before Start; Stop resets.
  async back_and_stop({ browser, url }) {
    const page = await open(browser, url);
    for (const row of lessonOf10.slice(0, 4)) await step(page, ways.clicks, row);
    await page.keyboard.press("PageUp");
    await said(page, "Крок назад. Рядок 6: ReadLn(m);");
    const back = await shown(page);
    const { press, mass, said: _, ...expected } = lessonOf10[2];
    checkEqual(back, expected, "a step back");
    await page.keyboard.press("Shift+F8");
    await said(page, "Крок назад. Рядок 5: Write('Введіть масу: ');");
    // Forward again asks again.
    await step(page, ways.clicks, lessonOf10[2]);
    await ways.clicks.stop(page);
    await said(page, "Урок скинуто");
    checkEqual(await shown(page), { lit: [], cells: ["   ?!", "   ?!", "        ?!"], roles: rest, screen: "",
                                    start: true, next: false }, "after Stop");
    check(await page.evaluate(() => document.activeElement.id === "Edit4"), "Stop leaves the focus off its place");
    // Stop again still says so; Back after Stop has nothing to undo.
    await ways.clicks.stop(page);
    await said(page, "Урок скинуто");
    return page;
  },

  // The screen and the program text keep their caret but take no edits, by
  // any way of typing, an input method's composition (a dead key's too) included.
  async memos_take_no_edits({ browser, url }) {
    const page = await open(browser, url);
    const cdp = await page.context().newCDPSession(page);
    const edits = {
      typing: () => page.keyboard.type("5"),
      Enter: () => page.keyboard.press("Enter"),
      Backspace: () => page.keyboard.press("Backspace"),
      Delete: () => page.keyboard.press("Delete"),
      cutting: async () => {
        await page.keyboard.press("Control+A");
        await page.keyboard.press("Control+X");
      },
      "inserted text": () => page.keyboard.insertText("5"),
      composition: async () => {
        await cdp.send("Input.imeSetComposition", { text: "´", selectionStart: 1, selectionEnd: 1 });
        await cdp.send("Input.imeSetComposition", { text: "é", selectionStart: 1, selectionEnd: 1 });
        await cdp.send("Input.insertText", { text: "é" });
      },
    };
    await ways.clicks.start(page);
    await ways.clicks.next(page);
    await said(page, lessonOf10[1].said);
    const wrong = [];
    for (const [memo, tab] of [["Memo1", "TabSheet1Tab"], ["Memo2", "TabSheet2Tab"]]) {
      await page.click(`#${tab}`);
      const text = await page.inputValue(`#${memo}`);
      for (const [how, edit] of Object.entries(edits)) {
        await page.focus(`#${memo}`);
        await page.evaluate((id) => document.getElementById(id).setSelectionRange(3, 3), memo);
        await edit();
        const now = await page.inputValue(`#${memo}`);
        if (now !== text) wrong.push(`${memo} by ${how}: ${JSON.stringify(now.slice(0, 30))}`);
      }
    }
    check(wrong.length === 0, `edits taken:\n  ${wrong.join("\n  ")}`);
    // The lesson goes on on the screen as it stood.
    await page.click("#TabSheet1Tab");
    await step(page, ways.clicks, lessonOf10[2]);
    return page;
  },

  // A contrast theme (forced colours) keeps the colours that show which line
  // runs and what the statement does with each cell, as the window keeps them.
  async contrast_theme({ browser, url }) {
    const colours = (page) => page.evaluate(() =>
      [...document.querySelectorAll(".label.lit, .cell")].map((element) => {
        const style = getComputedStyle(element);
        return `${element.id}: ${style.backgroundColor} ${style.color}`;
      }));
    const plain = await open(browser, url), contrast = await open(browser, url, { forcedColors: "active" });
    check(await contrast.evaluate(() => matchMedia("(forced-colors: active)").matches), "no contrast theme");
    for (const row of lessonOf10) {
      for (const page of [plain, contrast]) await step(page, ways.clicks, row);
      checkEqual(await colours(contrast), await colours(plain), `the colours after ${row.press} in a contrast theme`);
    }
    check(plain.errors.length === 0, `errors in the page: ${plain.errors.join("; ")}`);
    return contrast;
  },

  // A button greyed under the focus (Start as it is pressed, Next at the
  // end) leaves the focus where the window keeps it, not on the page's body.
  async button_greyed_under_the_focus({ browser, url }) {
    const pressFocused = (key) => async (p, id) => {
      await p.focus(`#${id}`);
      await p.keyboard.press(key);
    };
    for (const [how, press] of [["a click", (p, id) => p.click(`#${id}`)], ["Enter", pressFocused("Enter")],
                                ["Space", pressFocused("Space")]]) {
      const page = await open(browser, url);
      const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.tagName);
      const way = { ...ways.clicks, start: (p) => press(p, "SpeedButton1"), next: (p) => press(p, "SpeedButton2") };
      await step(page, way, lessonOf10[0]);
      checkEqual(await focused(), "Edit4", `the focus after Start by ${how}`);
      for (const row of lessonOf10.slice(1)) await step(page, way, row);
      checkEqual(await focused(), "Edit4", `the focus after the last Next by ${how}`);
      check(page.errors.length === 0, `errors in the page: ${page.errors.join("; ")}`);
      await page.context().close();
    }
    return null;
  },

  // The program text on the other tab; the keys work there too.
  async other_tab({ browser, url }) {
    const page = await open(browser, url);
    await page.click("#TabSheet2Tab");
    const tab = await page.evaluate(() => ({
      demo: document.getElementById("TabSheet1").hidden, text: !document.getElementById("TabSheet2").hidden,
      listing: document.getElementById("Memo2").value.split("\n")[4],
      selected: document.getElementById("TabSheet2Tab").getAttribute("aria-selected"),
    }));
    checkEqual(tab, { demo: true, text: true, listing: "   Write('Введіть масу: ');", selected: "true" }, "the other tab");
    await page.keyboard.press("F9");
    await said(page, lessonOf10[0].said);
    await page.focus("#TabSheet2Tab");
    await page.keyboard.press("ArrowLeft");
    check(await page.evaluate(() => !document.getElementById("TabSheet1").hidden), "the arrow keys do not change tabs");
    return page;
  },

  // The separator from the browser's language; g's text is fixed.
  async languages({ browser, url }) {
    for (const [locale, mass, m, force, errors] of [
      ["uk-UA", "2,5", "2,5", "24,525", []],
      ["en-US", "2.5", "2.5", "24.525", []],
      ["en-US", "2,5", "     ?!", "0", ["'2,5' is not a valid floating point value."]],
    ]) {
      const page = await open(browser, url, { locale });
      checkEqual(await lessonWith(page, mass), errors, `the errors in ${locale} with ${mass}`);
      checkEqual((await shown(page)).cells, ["9,81", m, force], `the cells in ${locale} with ${mass}`);
      check(page.errors.length === 0, `errors in the page: ${page.errors.join("; ")}`);
      await page.context().close();
    }
    return null;
  },

  // A sample of the number tables' masses: the page shows what the window shows.
  async masses_as_the_window({ browser, url }) {
    const lessons = JSON.parse(fs.readFileSync(env.GRAVITY_WINDOW_LESSONS, "utf8"));
    const page = await open(browser, url);
    const wrong = [];
    for (const lesson of lessons) {
      await ways.clicks.stop(page);
      const errors = await lessonWith(page, lesson.mass);
      const now = await page.evaluate(() => ({
        cells: ["Edit1", "Edit2", "Edit3"].map((id) => {
          const cell = document.getElementById(id);
          const rgb = getComputedStyle(cell).backgroundColor.match(/\d+/g).slice(0, 3);
          // In window_dump's order.
          return { colour: "#" + rgb.map((c) => Number(c).toString(16).padStart(2, "0")).join(""), text: cell.value };
        }),
        screen: document.getElementById("Memo1").value ? document.getElementById("Memo1").value.split("\n") : [],
      }));
      const got = JSON.stringify({ ...now, errors });
      const want = JSON.stringify({ cells: lesson.cells, screen: lesson.screen, errors: lesson.errors });
      if (got !== want) wrong.push(`${JSON.stringify(lesson.mass)}:\n    window ${want}\n    page   ${got}`);
    }
    check(wrong.length === 0, `lessons the page shows otherwise than the window:\n  ${wrong.join("\n  ")}`);
    return page;
  },

  // Each control where the window has it, as large.
  async layout_as_the_window({ browser, url }) {
    const window = JSON.parse(fs.readFileSync(env.GRAVITY_WINDOW_GEOMETRY, "utf8"));
    const page = await open(browser, url, { viewport: { width: 1000, height: 700 } });
    await page.evaluate(() => document.fonts.ready);
    const measure = () => page.evaluate((names) => {
      const origin = document.getElementById("Form1").getBoundingClientRect();
      const out = {};
      for (const name of names) {
        const element = document.getElementById(name);
        if (!element || element.closest("[hidden]")) continue;
        const r = element.getBoundingClientRect();
        out[name] = { x: r.x - origin.x, y: r.y - origin.y, width: r.width, height: r.height };
      }
      return out;
    }, Object.keys(window.controls).concat(["TabSheet1Tab", "TabSheet2Tab"]));
    const rects = { ...(await measure()) };
    await page.click("#TabSheet2Tab");
    Object.assign(rects, await measure());
    const expected = { ...window.controls, TabSheet1Tab: window.tabs[0], TabSheet2Tab: window.tabs[1] };
    const wrong = [];
    for (const [name, want] of Object.entries(expected)) {
      const got = rects[name];
      if (!got) {
        wrong.push(`${name}: not on the page`);
        continue;
      }
      // Children are clipped by their parents in both; compare what each is given.
      for (const key of ["x", "y", "width", "height"])
        if (Math.abs(got[key] - want[key]) > 0.5 + (key === "width" ? 0.5 : 0))
          wrong.push(`${name}.${key}: window ${want[key]}, page ${got[key]}`);
    }
    check(wrong.length === 0, `controls placed otherwise than in the window:\n  ${wrong.join("\n  ")}`);
    // Every text in a font the page carries, loaded: another would set it otherwise.
    const fonts = await page.evaluate(() => {
      const carried = new Set([...document.fonts].filter((f) => f.status === "loaded").map((f) => f.family.replace(/"/g, "")));
      const texts = [...document.querySelectorAll("#Form1 *, dialog *")].filter((e) =>
        e.value || [...e.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim()));
      return texts.map((e) => [e.id || e.className, getComputedStyle(e).fontFamily.split(",")[0].replace(/["']/g, "").trim()])
        .filter(([, family]) => !carried.has(family));
    });
    checkEqual(fonts, [], "texts in fonts the page does not carry");
    return page;
  },

  // axe-core finds nothing wrong at rest, running, with each dialog open and on the other tab.
  // And upright on a phone, where the tabs and buttons are laid out otherwise.
  async accessibility_audit({ browser, url }) {
    const axe = fs.readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");
    let page;
    const audit = async (what) => {
      const result = await page.evaluate(() => axe.run(document, { resultTypes: ["violations"] }));
      const found = result.violations.map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target).join(", ")})`);
      check(found.length === 0, `${what}: ${found.join("; ")}`);
    };
    page = await open(browser, url, { viewport: { width: 412, height: 915 }, touch: true });
    await page.addScriptTag({ content: axe });
    await audit("on a phone");
    check(page.errors.length === 0, `errors in the page: ${page.errors.join("; ")}`);
    await page.context().close();
    page = await open(browser, url);
    await page.addScriptTag({ content: axe });
    await audit("at rest");
    await ways.clicks.start(page);
    await ways.clicks.next(page);
    await audit("running");
    await ways.clicks.next(page);
    await openDialog(page, "PromptDialog");
    await audit("with the input dialog open");
    await ways.clicks.type(page, "abc");
    await ways.clicks.ok(page);
    await openDialog(page, "ErrorBox");
    await audit("with the error box open");
    await ways.clicks.close(page);
    await page.click("#TabSheet2Tab");
    await audit("on the other tab");
    return page;
  },

  // The single file from file://, with the network off.
  async single_file_offline({ browser }) {
    check(env.GRAVITY_WEB_FILE && fs.existsSync(env.GRAVITY_WEB_FILE), `no single file: ${env.GRAVITY_WEB_FILE}`);
    const context = await browser.newContext({ locale: "uk-UA", viewport: { width: 800, height: 494 } });
    await context.setOffline(true);
    const page = await context.newPage();
    page.errors = [];
    page.on("pageerror", (error) => page.errors.push(error.message));
    const requests = [];
    page.on("request", (request) => { if (!request.url().startsWith("data:")) requests.push(request.url()); });
    await page.goto("file://" + path.resolve(env.GRAVITY_WEB_FILE));
    await page.waitForSelector("body[data-ready]", { timeout: 10000 });
    await wholeLesson(page, ways.clicks);
    // The error box's title from this file's name, cut at its first ".": gravity-1.0.html gives gravity-1.
    await ways.clicks.stop(page);
    await ways.clicks.start(page);
    await ways.clicks.next(page);
    await ways.clicks.next(page);
    await openDialog(page, "PromptDialog");
    await ways.clicks.type(page, "abc");
    await ways.clicks.ok(page);
    await openDialog(page, "ErrorBox");
    const stem = path.basename(env.GRAVITY_WEB_FILE).split(".")[0];
    checkEqual(await page.textContent("#ErrorCaption"), stem[0] + stem.slice(1).toLowerCase(), "the error box's title");
    await ways.clicks.close(page);
    const others = requests.filter((r) => r !== page.url());
    checkEqual(others, [], "what the single file loads besides itself");
    return page;
  },

  // The folder after one visit: served by its service worker, the server gone.
  async folder_offline_after_a_visit({ browser, url, server }) {
    const page = await open(browser, url);
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
    });
    await new Promise((resolve) => server.close(resolve));
    server.closed = true;
    await page.context().setOffline(true);
    await page.reload();
    await page.waitForSelector("body[data-ready]", { timeout: 10000 });
    await wholeLesson(page, ways.clicks);
    return page;
  },

  // Two builds' folders side by side on one server, as the packaging names
  // them: visiting the second leaves the first one's copy for offline use.
  async folders_side_by_side_offline({ browser }) {
    const root = fs.mkdtempSync(path.join(require("node:os").tmpdir(), "gravity-web-"));
    const server = await serve(root);
    try {
      for (const folder of ["first", "second"]) fs.cpSync(env.GRAVITY_WEB_DIR, path.join(root, folder), { recursive: true });
      renameBuild(path.join(root, "second"), "-second");
      const base = `http://127.0.0.1:${server.address().port}`;
      const page = await open(browser, `${base}/first/index.html`);
      await page.evaluate(() => navigator.serviceWorker.ready);
      const second = await page.context().newPage();
      await second.goto(`${base}/second/index.html`);
      await second.waitForSelector("body[data-ready]", { timeout: 10000 });
      await second.evaluate(() => navigator.serviceWorker.ready);
      await second.close();
      await page.context().setOffline(true);
      await page.reload();
      await page.waitForSelector("body[data-ready]", { timeout: 10000 });
      await wholeLesson(page, ways.clicks);
      return page;
    } finally {
      server.close();
      fs.rmSync(root, { recursive: true, force: true });
    }
  },

  // The next build of the folder reaches a page visited before, from a
  // server that lets the browser keep its files for ten minutes, as many
  // static hosts do: the new worker caches the new build, not the browser's
  // copies of the old.
  async folder_updated_after_a_visit({ browser }) {
    const folder = fs.mkdtempSync(path.join(require("node:os").tmpdir(), "gravity-web-"));
    const server = await serve(folder, { "Cache-Control": "max-age=600" });
    try {
      fs.cpSync(env.GRAVITY_WEB_DIR, folder, { recursive: true });
      const page = await open(browser, `http://127.0.0.1:${server.address().port}/index.html`);
      const cacheNames = () => page.evaluate(() => caches.keys());
      await page.evaluate(() => navigator.serviceWorker.ready);
      const first = await cacheNames();
      // The next build: another page.
      const index = path.join(folder, "index.html");
      fs.writeFileSync(index, fs.readFileSync(index, "utf8").replace("<html ", '<html data-build="next" '));
      renameBuild(folder, "-next");
      // The reload finds the new worker, which takes over once it has cached the build.
      await page.reload();
      await page.waitForSelector("body[data-ready]", { timeout: 10000 });
      for (let tries = 0, now; (now = await cacheNames()).length !== 1 || now[0] === first[0]; tries++) {
        check(tries < 100, `the new worker did not take over: caches ${JSON.stringify(now)}, first ${first}`);
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
      await page.reload();
      await page.waitForSelector("body[data-ready]", { timeout: 10000 });
      checkEqual(await page.evaluate(() => document.documentElement.dataset.build), "next", "the page's build");
      await wholeLesson(page, ways.clicks);
      return page;
    } finally {
      server.close();
      fs.rmSync(folder, { recursive: true, force: true });
    }
  },
};

async function main() {
  const name = process.argv[2];
  if (!cases[name]) {
    console.error(`usage: node page_test.js CASE\ncases: ${Object.keys(cases).join(" ")}`);
    process.exit(2);
  }
  const folder = env.GRAVITY_WEB_DIR;
  if (!folder || !fs.existsSync(path.join(folder, "index.html"))) {
    console.error(`The page is not built (${folder}): scripts/package --web`);
    process.exit(env.GRAVITY_WEB_REQUIRED ? 1 : SKIP);
  }
  const executablePath = findChromium();
  if (!executablePath) {
    console.error("No chromium on PATH (Debian's package chromium)");
    process.exit(env.GRAVITY_WEB_REQUIRED ? 1 : SKIP);
  }
  // Only now: a skipped run needs no driver installed.
  const { chromium } = require("playwright-core");
  const browser = await chromium.launch({
    executablePath,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
  });
  const server = await serve(path.resolve(folder));
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  let failed = false;
  try {
    const page = await cases[name]({ browser, url, server });
    if (page && page.errors.length) throw new Failure(`errors in the page: ${page.errors.join("; ")}`);
    console.log(`${name}: passed`);
  } catch (error) {
    failed = true;
    console.error(`${name}: FAILED\n${error instanceof Failure ? error.message : error.stack}`);
  } finally {
    await browser.close();
    if (!server.closed) server.close();
  }
  process.exit(failed ? 1 : 0);
}

main();
