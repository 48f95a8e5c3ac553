// The page: renders the engine's lesson as the window does, makes the
// presses of the buttons and the keys, asks for the mass and shows errors
// in the page's own dialogs, and tells a screen reader each press's
// sentence. All the lesson's state is the engine's.
"use strict";

(async () => {
  const $ = (id) => document.getElementById(id);
  const engine = await createEngine();

  // The title of the error box, by the window's rule for its executable:
  // the page's file name cut before its first ".", all but the first
  // character in lower case.
  function titleFromFileName(path) {
    let name = decodeURIComponent(path.slice(path.lastIndexOf("/") + 1)) || "index.html";
    const dot = name.indexOf(".");
    if (dot >= 0) name = name.slice(0, dot);
    return name.slice(0, 1) + name.slice(1).toLowerCase();
  }

  // The error box's message, as the window's: a "." added when the message
  // does not end in one or a character below it.
  function withFinalPeriod(message) {
    return message && message.charCodeAt(message.length - 1) > 0x2e ? message + "." : message;
  }

  // The browser's language gives the decimal separator, as the system's
  // regional settings give the window's.
  function decimalMark() {
    const parts = new Intl.NumberFormat(navigator.language).formatToParts(1.5);
    const decimal = parts.find((part) => part.type === "decimal");
    return decimal && decimal.value.length === 1 ? decimal.value : ".";
  }

  // The listing's lines by number: each number label and the text on its row.
  function listing() {
    const lines = [];
    const panel = $("Panel1");
    for (const number of panel.querySelectorAll(".label.engraved")) {
      const line = Number(number.textContent);
      const text = [...panel.querySelectorAll(".label:not(.engraved)")].find(
        (label) => label.offsetTop === number.offsetTop);
      if (line && text) lines[line] = text;
    }
    return lines;
  }

  const lines = listing();
  const cells = [$("Edit1"), $("Edit2"), $("Edit3")];
  const start = $("SpeedButton1"), next = $("SpeedButton2"), stop = $("SpeedButton3");
  engine.setListing(Array.from(lines, (label) => (label ? label.textContent : "")));
  engine.setDecimalMark(decimalMark());

  function describe(element, description) {
    if (description) element.setAttribute("aria-description", description);
    else element.removeAttribute("aria-description");
  }

  function render(state) {
    lines.forEach((label, number) => {
      if (!label) return;
      const lit = state.litLine === number;
      label.classList.toggle("lit", lit);
      describe(label, lit ? LOOKS.lit : "");
    });
    state.cells.forEach((cell, i) => {
      const control = cells[i];
      if (control.value !== cell.text) {
        control.value = cell.text;
        // A long text shows from its first character.
        control.scrollLeft = 0;
      }
      control.dataset.role = cell.role;
      describe(control, LOOKS.cells[cell.role]);
    });
    const screen = state.screen.join("\n");
    if ($("Memo1").value !== screen) $("Memo1").value = screen;
    const focused = document.activeElement;
    start.disabled = !state.startEnabled;
    next.disabled = !state.nextEnabled;
    // A button greyed under the focus would drop it on the page's body, from
    // where Tab begins the page again; it goes where the window keeps it.
    if (focused !== document.activeElement || (focused === start && start.disabled) ||
        (focused === next && next.disabled)) focusSink();
  }

  // The polite live region says each sentence, even one said just before.
  const announcer = $("Announcer");
  function announce(sentence) {
    if (!sentence) return;
    announcer.textContent = "";
    setTimeout(() => { announcer.textContent = sentence; }, 50);
  }

  // Where the window keeps its focus when nothing else holds it.
  const focusSink = () => $("Edit4").focus({ preventScroll: true });

  function modal(dialog, opened) {
    return new Promise((resolve) => {
      dialog.addEventListener("close", () => resolve(dialog.returnValue), { once: true });
      dialog.returnValue = "";
      dialog.showModal();
      opened();
    });
  }

  async function ask({ caption, prompt, defaultText }) {
    const dialog = $("PromptDialog"), field = $("Value");
    $("PromptCaption").textContent = caption;
    $("Prompt").textContent = prompt;
    field.value = defaultText;
    const how = await modal(dialog, () => {
      field.focus();
      field.select();
    });
    return how === "ok" ? field.value : defaultText;
  }
  $("PromptCancel").addEventListener("click", () => $("PromptDialog").close("cancel"));

  async function showError(message) {
    const focused = document.activeElement;
    $("ErrorCaption").textContent = titleFromFileName(location.pathname);
    $("ErrorText").textContent = withFinalPeriod(message);
    await modal($("ErrorBox"), () => $("ErrorOk").focus());
    if (focused && focused !== document.body) focused.focus({ preventScroll: true });
  }

  let busy = false;
  async function press(command) {
    if (busy) return;
    busy = true;
    // Until the press has shown all it shows, dialogs included.
    document.body.dataset.busy = "";
    // The last sentence goes, so that a dialog's closing does not bring it back to be read again.
    announcer.textContent = "";
    try {
      let result = engine.press(command);
      render(result.state);
      if (result.ask) {
        const text = await ask(result.ask);
        result = engine.answer(text);
        render(result.state);
      }
      if (result.pressed === "stop") focusSink();
      if (result.error !== null && result.error !== undefined) await showError(result.error);
      else announce(result.announcement);
    } finally {
      busy = false;
      delete document.body.dataset.busy;
    }
  }

  start.addEventListener("click", () => press("start"));
  next.addEventListener("click", () => press("next"));
  stop.addEventListener("click", () => press("stop"));
  for (const control of [...cells, $("Memo1")]) control.addEventListener("mouseup", focusSink);
  // The screen and the program text take no edits: typing, deleting, cutting, pasting, dropping.
  // An input method's composition, a dead key's too, cannot be refused so: it is undone as it
  // comes, the caret back where it began.
  for (const memo of document.querySelectorAll(".memo")) {
    memo.addEventListener("beforeinput", (e) => e.preventDefault());
    memo.addEventListener("input", () => {
      const text = memo === $("Memo1") ? engine.state().screen.join("\n") : memo.defaultValue;
      if (memo.value === text) return;
      const at = Math.max(0, Math.min(text.length, memo.selectionStart - (memo.value.length - text.length)));
      memo.value = text;
      memo.setSelectionRange(at, at);
    });
  }

  // The lesson's keys work wherever the focus is, on either tab, and are
  // kept from the browser (F5 would reload); none presses while a dialog is open.
  document.addEventListener("keydown", (event) => {
    const command = engine.commandForKey(event.key, event.ctrlKey, event.shiftKey, event.altKey || event.metaKey);
    if (!command) return;
    if (document.querySelector("dialog[open]")) {
      if (event.key !== "Escape") event.preventDefault();
      return;
    }
    event.preventDefault();
    event.stopPropagation();
    press(command);
  }, true);

  // The tabs: a click, or the arrow keys within the strip.
  const tabs = [...document.querySelectorAll(".tab")];
  function selectTab(chosen) {
    for (const tab of tabs) {
      const selected = tab === chosen;
      tab.setAttribute("aria-selected", String(selected));
      tab.tabIndex = selected ? 0 : -1;
      $(tab.getAttribute("aria-controls")).hidden = !selected;
    }
    // Measured while the lesson's tab was hidden, as when the phone is
    // turned on the other, its sizes were none.
    fit();
  }
  for (const tab of tabs) {
    tab.addEventListener("click", () => selectTab(tab));
    tab.addEventListener("keydown", (event) => {
      const step = { ArrowRight: 1, ArrowLeft: -1 }[event.key];
      if (!step) return;
      const chosen = tabs[(tabs.indexOf(tab) + step + tabs.length) % tabs.length];
      selectTab(chosen);
      chosen.focus();
    });
  }

  // The window's size where it fits; scaled to the width where it does not.
  // On a touch screen the tabs and the buttons keep a finger's size: the
  // tabs grow and the pages move down under them, and the button panel,
  // when too small, shows at its own size with its caption under the buttons,
  // or as near it as the screen's width lets all three buttons show.
  const form = $("Form1"), page = $("page"), panel = $("Panel4");
  const finger = 34;  // CSS pixels, 9 mm
  const coarse = matchMedia("(pointer: coarse)");
  function fit() {
    const width = document.documentElement.clientWidth;
    const scale = Math.min(1, width / form.offsetWidth);
    const style = document.documentElement.style;
    const touch = coarse.matches;
    const lift = touch && scale * start.offsetHeight < finger;
    const tabHeight = tabs[0].offsetHeight;
    // As tall as a finger, and no wider than the screen where that is less (280 px, a folding phone's cover).
    const last = tabs[tabs.length - 1];
    const stripWidth = last.offsetLeft + last.offsetWidth;
    const strip = touch ? Math.max(1, Math.min(finger / (scale * tabHeight), width / (scale * stripWidth))) : 1;
    const shift = tabHeight * (strip - 1);
    const across = width - 4 * scale;
    // Up to Stop's right edge and the panel's bevel.
    const panelScale = lift ? Math.min(1, across / (stop.offsetLeft + stop.offsetWidth + 1)) : 1;
    style.setProperty("--scale", scale);
    style.setProperty("--touch", strip);
    style.setProperty("--shift", `${shift}px`);
    style.setProperty("--panel-scale", panelScale);
    style.setProperty("--panel-width", `${across / panelScale}px`);
    document.body.classList.toggle("touch", touch);
    document.body.classList.toggle("narrow", lift);
    let height = (form.offsetHeight + shift) * scale;
    if (lift) {
      height = Math.max(height, (panel.offsetTop + $("TabSheet1").offsetTop + shift) * scale +
                                panel.offsetHeight * panelScale);
    }
    style.setProperty("--page-height", `${Math.ceil(height)}px`);
  }
  coarse.addEventListener("change", fit);
  addEventListener("resize", fit);
  fit();

  render(engine.state());
  focusSink();
  document.body.dataset.ready = "true";
})();
