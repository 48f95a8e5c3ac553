#!/usr/bin/env python3
"""Writes the page's form from the window's: index.html's controls and
layout.css, read from form1.ui (each control's kind, name, position, size,
font, texts and names), and from the window itself what the form does not
hold (window_dump's tab strip, the buttons' tooltips, the fonts that stand
in for the form's and the colours).

    layout.py FORM.ui GEOMETRY.json COLOURS.json TEMPLATE.html OUT_DIR
"""
import html
import json
import sys
import xml.etree.ElementTree as ET


def prop(widget, name):
    node = widget.find(f"property[@name='{name}']")
    return None if node is None else node[0]


def text_prop(widget, name):
    node = prop(widget, name)
    return None if node is None else (node.text or "")


def geometry(widget):
    rect = prop(widget, "geometry")
    return None if rect is None else {k: int(rect.find(k).text) for k in ("x", "y", "width", "height")}


def font_css(widget, substitutes):
    font = prop(widget, "font")
    rules = []
    if font is not None:
        family = font.find("family")
        if family is not None:
            name = substitutes.get(family.text.lower(), family.text)
            rules.append(f"font-family:'{name}'")
        for tag, css in (("bold", "font-weight:bold"), ("italic", "font-style:italic")):
            node = font.find(tag)
            if node is not None:
                rules.append(css if node.text == "true" else css.split(":")[0] + ":normal")
    size = prop(widget, "fontPixelSize")
    if size is not None:
        rules.append(f"font-size:{int(size.text)}px")
    return rules


def attr(name, value):
    return f' {name}="{html.escape(value, quote=True)}"'


class Form:
    def __init__(self, ui, substitutes, measured, colours):
        self.substitutes = substitutes
        self.measured = measured
        self.colours = colours
        self.css = []
        self.title = text_prop(ui, "windowTitle")
        self.markup = self.widget(ui, 0)

    def rule(self, name, rules):
        if rules:
            self.css.append(f"#{name}{{{';'.join(rules)}}}")

    def box(self, rect):
        return [f"left:{rect['x']}px", f"top:{rect['y']}px", f"width:{rect['width']}px", f"height:{rect['height']}px"]

    def children(self, widget, depth):
        return "".join(self.widget(child, depth + 1) for child in widget.findall("widget"))

    def widget(self, w, depth):
        kind, name = w.get("class"), w.get("name")
        rect = geometry(w)
        rules = font_css(w, self.substitutes)
        pad = "\n" + "  " * depth
        enabled = text_prop(w, "enabled") != "false"
        label = text_prop(w, "accessibleName")
        if kind == "QWidget" and depth == 0:
            self.rule(name, rules + [f"width:{rect['width']}px", f"height:{rect['height']}px"])
            return f'{pad}<div id="{name}" class="form">{self.children(w, depth)}{pad}</div>'
        if kind == "PageControl":
            return self.tabs(w, rect, rules, depth)
        if rect is not None and kind != "OpaqueLabel":
            rules = self.box(rect) + rules
        if kind == "BevelPanel":
            self.rule(name, rules)
            caption = text_prop(w, "caption")
            inner = f'<span class="caption">{html.escape(caption)}</span>' if caption else ""
            role = ' role="group"' + attr("aria-label", label) if label else ""
            return f'{pad}<div id="{name}" class="bevel"{role}>{inner}{self.children(w, depth)}{pad}</div>'
        if kind == "OpaqueLabel":
            # As wide as its caption, as the window's label sizes itself.
            self.rule(name, [f"left:{rect['x']}px", f"top:{rect['y']}px", f"height:{rect['height']}px"] + rules)
            engraved = "" if enabled else " engraved"
            return f'{pad}<div id="{name}" class="label{engraved}">{html.escape(text_prop(w, "text"))}</div>'
        if kind in ("MemoryCell", "QLineEdit"):
            self.rule(name, rules)
            name_for = label if label is not None else self.title
            value = text_prop(w, "text") or ""
            cls = "cell" if kind == "MemoryCell" else "sink"
            return (f'{pad}<input id="{name}" class="{cls}" type="text" readonly'
                    f'{attr("aria-label", name_for)}{attr("value", value)}>')
        if kind == "Memo":
            self.rule(name, rules)
            body = html.escape(text_prop(w, "plainText") or "")
            # Read-only to the learner, yet with a caret that the arrow keys
            # move line by line, as the window's memo has: page.js refuses
            # every edit, and no on-screen keyboard opens for it.
            return (f'{pad}<textarea id="{name}" class="memo" aria-readonly="true" inputmode="none"'
                    f' spellcheck="false"{attr("aria-label", label)}>{body}</textarea>')
        if kind == "PictureButton":
            self.rule(name, rules)
            disabled = "" if enabled else " disabled"
            tip = self.measured["toolTips"].get(name, "")
            return (f'{pad}<button id="{name}" class="picture" type="button"{attr("aria-label", label)}'
                    f'{attr("title", tip)}{attr("aria-description", tip)}{disabled}></button>')
        raise SystemExit(f"layout.py: no page element for {kind} {name}")

    def tabs(self, w, rect, rules, depth):
        """The tab strip and each page's frame are the style's: measured in the window."""
        name = w.get("name")
        self.rule(name, self.box(rect) + rules)
        pad = "\n" + "  " * (depth + 1)
        pages = w.findall("widget")
        current = int(prop(w, "currentIndex").text)
        strip, sheets = "", ""
        for i, page in enumerate(pages):
            page_name = page.get("name")
            title = page.find("attribute[@name='title']")[0].text
            tab = self.measured["tabs"][i]
            self.rule(f"{page_name}Tab", self.box(tab))
            selected = "true" if i == current else "false"
            strip += (f'{pad}  <button id="{page_name}Tab" class="tab" type="button" role="tab"'
                      f' aria-selected="{selected}" aria-controls="{page_name}"'
                      f' tabindex="{0 if i == current else -1}">{html.escape(title)}</button>')
            sheet = self.measured["controls"][page_name]
            self.rule(page_name, self.box({**sheet, "x": sheet["x"] - rect["x"], "y": sheet["y"] - rect["y"]})
                      + font_css(page, self.substitutes))
            hidden = "" if i == current else " hidden"
            sheets += (f'{pad}<div id="{page_name}" class="sheet" role="tabpanel"'
                       f' aria-labelledby="{page_name}Tab"{hidden}>{self.children(page, depth + 1)}{pad}</div>')
        # The frame the pages sit in, two pixels around them.
        first = self.measured["controls"][pages[0].get("name")]
        self.css.append(f"#{name} .pane{{left:{first['x'] - rect['x'] - 2}px;top:{first['y'] - rect['y'] - 2}px;"
                        f"width:{first['width'] + 4}px;height:{first['height'] + 4}px}}")
        outer = "\n" + "  " * depth
        return (f'{outer}<div id="{name}" class="tabs">{pad}<div class="strip" role="tablist">{strip}{pad}</div>'
                f'{pad}<div class="pane"></div>{sheets}{outer}</div>')


def colour_css(colours):
    p, cells, lines = colours["palette"], colours["cells"], colours["lines"]
    names = {
        "--window": p["window"], "--window-text": p["windowText"], "--base": p["base"], "--light": p["light"],
        "--midlight": p["midlight"], "--mid": p["mid"], "--dark": p["dark"], "--shadow": p["shadow"],
        "--highlight": p["highlight"], "--highlighted-text": p["highlightedText"],
        "--cell-text": p["cellText"], "--screen-text": p["screenText"], "--screen-base": p["screenBase"],
        "--line-lit": lines["lit"]["colour"], "--line-unlit": lines["unlit"]["colour"],
    }
    for role, look in cells.items():
        names[f"--cell-{role.lower()}"] = look["colour"]
    root = ":root{" + ";".join(f"{k}:{v}" for k, v in names.items()) + "}"
    looks = [f".cell[data-role={role.lower()}]{{background:var(--cell-{role.lower()})}}" for role in cells]
    looks.append(".label.lit{background:var(--line-lit)}")
    return [root] + looks


def main():
    ui_path, geometry_path, colours_path, template_path, out_dir = sys.argv[1:]
    ui = ET.parse(ui_path).getroot().find("widget")
    measured = json.load(open(geometry_path, encoding="utf-8"))
    substitutes = {family.lower(): name for family, name in measured["fontSubstitutes"].items()}
    colours = json.load(open(colours_path, encoding="utf-8"))
    form = Form(ui, substitutes, measured, colours)
    # What the page's script needs to know of the looks: the descriptions a screen reader hears.
    looks = {"cells": {r.lower(): l["description"] for r, l in colours["cells"].items()},
             "lit": colours["lines"]["lit"]["description"]}
    page = open(template_path, encoding="utf-8").read()
    page = page.replace("@TITLE@", html.escape(form.title)).replace("@FORM@", form.markup.lstrip("\n"))
    with open(f"{out_dir}/index.html", "w", encoding="utf-8") as out:
        out.write(page)
    with open(f"{out_dir}/layout.css", "w", encoding="utf-8") as out:
        out.write("/* Generated by web/tools/layout.py from window/form1.ui and the window. */\n")
        out.write("\n".join(colour_css(colours) + form.css) + "\n")
    with open(f"{out_dir}/looks.js", "w", encoding="utf-8") as out:
        out.write("// Generated by web/tools/layout.py from the window's looks.\n")
        out.write(f"const LOOKS = {json.dumps(looks, ensure_ascii=False)};\n")


main()
