#!/usr/bin/env python3
"""Prints what each sheet of a spreadsheet holds, one line per row: each cell as type:value (n number,
s text, - empty), then the frozen cell and the column widths. Used by the report tests to read back
.xlsx files."""
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
for sheet in book.worksheets:
    print("sheet\t" + sheet.title)
    for row in sheet.iter_rows():
        cells = []
        for c in row:
            if c.value is None:
                cells.append("-")
            elif isinstance(c.value, (int, float)):
                v = c.value
                cells.append("n:" + (str(int(v)) if float(v).is_integer() else repr(v)) + ":" + c.number_format)
            else:
                cells.append("s:" + str(c.value))
        print("row\t" + "\t".join(cells))
    print("freeze\t" + str(sheet.freeze_panes))
    widths = []
    for letter, dim in sorted(sheet.column_dimensions.items()):
        widths.append(letter + "=" + str(dim.width))
    print("widths\t" + " ".join(widths))
    print("merged\t" + " ".join(sorted(str(r) for r in sheet.merged_cells.ranges)))
