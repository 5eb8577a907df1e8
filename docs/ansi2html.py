#!/usr/bin/env python3
"""Turns what glimra prints into an HTML page that looks like a terminal.

Usage: ansi2html.py REPORT HTML COMMAND

REPORT holds the program's bytes, colour sequences and all; HTML is written;
COMMAND is shown on a prompt line above the report. Prints the page's size
in CSS pixels as WIDTH,HEIGHT, for the browser's window.

Only the SGR sequences glimra prints are understood: 0 (reset), 1 (bold) and
30-37 (foreground). Anything else is refused, so the picture never shows a
guess.
"""
import html
import math
import re
import sys

# A dark terminal whose bold colours are the bright ones, as most are set up.
NORMAL = ["#2e3436", "#cc3e3e", "#4eb34e", "#c9a227",
          "#3f78d1", "#b05bc0", "#3aa8b8", "#c8c8c8"]
BRIGHT = ["#6c6c6c", "#ef5f5f", "#6fd86f", "#f2d35a",
          "#6f9ff2", "#d884e6", "#5fd7e6", "#ffffff"]
BACKGROUND = "#16181d"
DEFAULT = "#d0d0d0"
PROMPT = "#8a8f98"

FONT_PX = 16
LINE_PX = 20
PAD_PX = 18
# DejaVu Sans Mono's advance is 1233/2048 of an em.
CHAR_PX = FONT_PX * 1233 / 2048

SEQUENCE = re.compile(r"\x1b\[([0-9;]*)m")


class State:
    def __init__(self):
        self.bold = False
        self.colour = None  # 0-7, or None for the default

    def apply(self, params, where):
        for code in (int(p) if p else 0 for p in params.split(";")):
            if code == 0:
                self.bold, self.colour = False, None
            elif code == 1:
                self.bold = True
            elif 30 <= code <= 37:
                self.colour = code - 30
            else:
                sys.exit(f"ansi2html: SGR {code} at byte {where} not handled")

    def style(self):
        if self.colour is None:
            colour = BRIGHT[7] if self.bold else DEFAULT
        else:
            colour = (BRIGHT if self.bold else NORMAL)[self.colour]
        weight = ";font-weight:bold" if self.bold else ""
        return f"color:{colour}{weight}"


def convert(text):
    """The report as HTML lines, and the widest line's width in columns."""
    state = State()
    lines, width = [], 0
    for line in text.split("\n"):
        out, at, columns = [], 0, 0
        for match in SEQUENCE.finditer(line):
            columns += add_text(out, line[at:match.start()], state)
            state.apply(match.group(1), match.start())
            at = match.end()
        columns += add_text(out, line[at:], state)
        lines.append("".join(out))
        width = max(width, columns)
    # The report ends with a reset after its last line break.
    while lines and lines[-1] == "":
        lines.pop()
    return lines, width


def add_text(out, text, state):
    if "\x1b" in text:
        sys.exit("ansi2html: an escape sequence other than SGR")
    if text:
        out.append(f'<span style="{state.style()}">{html.escape(text)}</span>')
    return len(text)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    report, page, command = sys.argv[1:]
    with open(report, encoding="utf-8", errors="replace") as f:
        lines, width = convert(f.read())
    prompt = f'<span style="color:{PROMPT}">$ {html.escape(command)}</span>'
    lines.insert(0, prompt)
    width = max(width, len(command) + 2)
    with open(page, "w", encoding="utf-8") as f:
        f.write(f"""<!DOCTYPE html>
<html><head><meta charset="utf-8"><style>
html, body {{ margin: 0; background: {BACKGROUND}; }}
pre {{ margin: 0; padding: {PAD_PX}px; color: {DEFAULT};
  font: {FONT_PX}px/{LINE_PX}px "DejaVu Sans Mono", monospace; }}
</style></head><body><pre>{chr(10).join(lines)}</pre></body></html>
""")
    print(f"{math.ceil(width * CHAR_PX) + 2 * PAD_PX + 4},"
          f"{len(lines) * LINE_PX + 2 * PAD_PX}")


if __name__ == "__main__":
    main()
