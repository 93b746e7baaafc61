#!/usr/bin/env python3
"""Prints the cells of a report as a spreadsheet takes them in, one cell a line: a .csv file through
Python's csv reader, a .xls or .htm file (an HTML table) through its HTML parser. Each line is the
cell's text with "formula" or "text" before it: "formula" for a cell a spreadsheet would evaluate (it
begins with "=", "@", "+" or "-" and is not a number). The files are Windows-1252."""
import csv
import html.parser
import sys

path = sys.argv[1]
with open(path, encoding="cp1252", newline="") as f:
    data = f.read()

cells = []
if path.lower().endswith(".csv"):
    for row in csv.reader(data.splitlines()):
        cells.extend(row)
else:

    class Cells(html.parser.HTMLParser):
        def __init__(self):
            super().__init__(convert_charrefs=True)
            self.text = None

        def handle_starttag(self, tag, attrs):
            if tag in ("td", "th"):
                self.text = ""

        def handle_endtag(self, tag):
            if tag in ("td", "th") and self.text is not None:
                cells.append(self.text.strip())
                self.text = None

        def handle_data(self, d):
            if self.text is not None:
                self.text += d

    Cells().feed(data)


def evaluated(cell):
    if not cell or cell[0] not in "=@+-":
        return False
    try:
        float(cell)
        return False
    except ValueError:
        return True


for cell in cells:
    cell = cell.replace("\xa0", " ").strip()
    print(("formula" if evaluated(cell) else "text") + "\t" + cell)
