// The wasm module the page runs, through its JavaScript interface
// (web/ENGINE-API.md), under node: a whole lesson press by press with the
// input dialog's two calls, errors, Cancel, the keys' table and the decimal
// mark. Each module file named on the command line (engine.js, and
// engine_single.js with the wasm inside) is run through the same tests.
"use strict";
const { test } = require("node:test");
const assert = require("node:assert/strict");
const path = require("node:path");

const listing = [];
listing[5] = "   Write('Введіть масу: ');";
listing[6] = "   ReadLn(m);";
listing[7] = "   F:=m*g;";
listing[8] = "   WriteLn('Сила тяжіння: ',F:0:4);";

const modules = process.argv.slice(2).filter((a) => a.endsWith(".js"));
if (modules.length === 0) throw new Error("usage: node engine_module_test.js ENGINE.js...");

// A fresh module, so a fresh lesson, with the Ukrainian separator.
async function fresh(file) {
  const engine = await require(path.resolve(file))();
  engine.setListing(listing);
  engine.setDecimalMark(",");
  return engine;
}

const cellTexts = (state) => state.cells.map((c) => c.text);
const roles = (state) => state.cells.map((c) => c.role);

for (const file of modules) {
  const name = path.basename(file);

  test(`${name}: a whole lesson with m = 10, the dialog answered between two calls`, async () => {
    const engine = await fresh(file);
    // [command or answer, announcement, lit line, cells, roles, screen]
    const steps = [
      ["start", "Програму запущено. g запис 9,81", 0, ["9,81", "     ?!", "        ?!"],
       ["written", "rest", "rest"], []],
      ["next", "Рядок 5: Write('Введіть масу: '); Екран: Введіть масу:", 5, ["9,81", "     ?!", "        ?!"],
       ["rest", "rest", "rest"], ["Введіть масу: "]],
      [{ answer: "10" }, "Рядок 6: ReadLn(m); m запис 10. Екран: Введіть масу: 10", 6, ["9,81", "10", "        ?!"],
       ["rest", "written", "rest"], ["Введіть масу: 10"]],
      ["next", "Рядок 7: F:=m*g; g читання 9,81. m читання 10. F запис 98,1", 7, ["9,81", "10", "98,1"],
       ["read", "read", "written"], ["Введіть масу: 10"]],
      ["forward", "Рядок 8: WriteLn('Сила тяжіння: ',F:0:4); F читання 98,1. Екран: Сила тяжіння: 98,1", 8,
       ["9,81", "10", "98,1"], ["rest", "rest", "read"], ["Введіть масу: 10", "Сила тяжіння: 98,1"]],
    ];
    for (const [i, [press, said, lit, cells, cellRoles, screen]] of steps.entries()) {
      let result;
      if (typeof press === "string") {
        result = engine.press(press);
      } else {
        const asked = engine.press("next");
        assert.deepEqual(asked.ask, { caption: "Введіть число", prompt: "Введіть масу", defaultText: "" });
        assert.equal(asked.pressed, "next");
        assert.equal(asked.announcement, "");
        // Under the dialog the window shows line 6 lit; the lesson itself waits.
        assert.equal(asked.state.litLine, 6);
        assert.equal(engine.state().litLine, 5);
        assert.equal(engine.state().stepNo, 1);
        result = engine.answer(press.answer);
      }
      assert.equal(result.error, null, `step ${i}`);
      assert.equal(result.ask, null, `step ${i}`);
      assert.equal(result.announcement, said, `step ${i}`);
      assert.equal(result.state.litLine, lit, `step ${i}`);
      assert.deepEqual(cellTexts(result.state), cells, `step ${i}`);
      assert.deepEqual(roles(result.state), cellRoles, `step ${i}`);
      assert.deepEqual(result.state.screen, screen, `step ${i}`);
      assert.deepEqual(engine.state(), result.state, `step ${i}`);
    }
    const end = engine.press("next");
    assert.equal(end.pressed, "next");
    assert.equal(end.state.nextEnabled, false);
    assert.equal(end.state.backSteps, 6);
    // Next disabled: no press, nothing changed.
    const none = engine.press("next");
    assert.equal(none.pressed, null);
    assert.deepEqual(none.state, end.state);
  });

  test(`${name}: a bad mass and Cancel give the error box; the lesson goes on`, async () => {
    const engine = await fresh(file);
    engine.press("start");
    engine.press("next");
    for (const [typed, message] of [
      ["abc", "'abc' is not a valid floating point value"],
      ["", "'' is not a valid floating point value"],  // Cancel answers the default text
      ["1e5000", "'1e5000' is not a valid floating point value"],
      ["a\u0000b", "'a\u0000b' is not a valid floating point value"],
    ]) {
      assert.notEqual(engine.press("next").ask, null);
      const failed = engine.answer(typed);
      assert.equal(failed.error, message);
      assert.equal(failed.announcement, "");
      assert.equal(failed.state.litLine, 6);
      assert.equal(failed.state.stepNo, 2);
      assert.deepEqual(cellTexts(failed.state), ["9,81", "     ?!", "        ?!"]);
      const back = engine.press("back");
      assert.equal(back.announcement, "Крок назад. Рядок 5: Write('Введіть масу: ');");
      assert.equal(back.state.stepNo, 1);
    }
    engine.press("next");
    assert.equal(engine.answer("2,5").state.cells[1].text, "2,5");
  });

  test(`${name}: an answer only after a question; a press drops the question`, async () => {
    const engine = await fresh(file);
    assert.throws(() => engine.answer("10"), /No question/);
    engine.press("start");
    engine.press("next");
    assert.notEqual(engine.press("next").ask, null);
    const stop = engine.press("stop");
    assert.equal(stop.announcement, "Урок скинуто");
    assert.throws(() => engine.answer("10"), /No question/);
    assert.deepEqual(cellTexts(stop.state), ["   ?!", "   ?!", "        ?!"]);
    assert.equal(stop.state.startEnabled, true);
    assert.throws(() => engine.press("jump"), /Unknown command/);
  });

  test(`${name}: the keys' table`, async () => {
    const engine = await fresh(file);
    // [key, ctrl, shift, other, command]
    const keys = [
      ["F9", false, false, false, "start"], ["F9", true, false, false, "start"], ["F5", false, false, false, "start"],
      ["F7", false, false, false, "next"], ["F8", false, false, false, "next"],
      ["F2", true, false, false, "stop"], ["Escape", false, false, false, "stop"],
      ["PageDown", false, false, false, "forward"], ["PageUp", false, false, false, "back"],
      ["F8", false, true, false, "back"],
      ["F2", false, false, false, null], ["F9", false, false, true, null], ["F7", true, false, false, null],
      ["Enter", false, false, false, null], ["a", false, false, false, null],
    ];
    for (const [key, ctrl, shift, other, command] of keys)
      assert.equal(engine.commandForKey(key, ctrl, shift, other), command, `${key} ${ctrl} ${shift} ${other}`);
    assert.equal(engine.keyNames("start"), "F9, Ctrl+F9, F5 або Page Down");
    assert.equal(engine.keyNames("back"), "Page Up або Shift+F8");
    const table = engine.keyBindings();
    assert.equal(table.length, 10);
    for (const row of table)
      assert.equal(engine.commandForKey(row.key, row.ctrl, row.shift, false), row.command, row.name);
  });

  test(`${name}: the decimal mark`, async () => {
    const engine = await fresh(file);
    engine.setDecimalMark(".");
    assert.equal(engine.decimalMark(), ".");
    engine.press("start");
    engine.press("next");
    engine.press("next");
    assert.equal(engine.answer("10.5").state.cells[1].text, "10.5");
    engine.press("next");
    const printed = engine.press("next").state;
    assert.equal(printed.screen[1], "Сила тяжіння: 103.005");
    assert.equal(printed.cells[0].text, "9,81");  // g's fixed text
    assert.throws(() => engine.setDecimalMark(",,"), /one character/);
    assert.equal(engine.decimalMark(), ".");
  });
}
