#!/usr/bin/python3
"""Writes a small Jet 4 (Access 2000-2003) database file from a description of its tables.

    make_jet4.py DESCRIPTION.json OUTPUT.mdb

The description is a JSON object:

    {"tables": [{"name": "Players",
                 "columns": [{"name": "ID", "type": "Counter"},
                             {"name": "Name", "type": "Text", "size": 18}, ...],
                 "rows": [[null, "Renée"], ...]}]}

Column types: "Yes/No", "Byte", "Integer", "Long", "Counter" (a Long that numbers new rows),
"Single", "Double", "Date/Time", "Text" (with "size", the most characters), "Memo" (kept in the
row, so short). Values: null, true/false for Yes/No, numbers, text; a Date/Time is text
"yyyy-mm-dd", "yyyy-mm-dd hh:mm:ss" or "hh:mm:ss" (a time of day alone). A Counter left null
takes the next number.

The file holds what a reader needs and no more: the header page, one page of usage maps, the
system catalog (MSysObjects) and, per table, a definition page and its data pages. There are no
indexes, no long values on pages of their own and no free-space bookkeeping beyond empty maps.
Text is UCS-2: compressed (one byte a character) when every character is below U+0100.
"""
import datetime
import json
import struct
import sys

PAGE = 4096
EPOCH = datetime.datetime(1899, 12, 30)

# Column type codes and the bytes a fixed column takes in the row.
YESNO, BYTE, INTEGER, LONG, SINGLE, DOUBLE, DATETIME, TEXT, OLE, MEMO = (
    0x01, 0x02, 0x03, 0x04, 0x06, 0x07, 0x08, 0x0A, 0x0B, 0x0C)
FIXED_SIZE = {YESNO: 0, BYTE: 1, INTEGER: 2, LONG: 4, SINGLE: 4, DOUBLE: 8, DATETIME: 8}
TYPE_NAMES = {"Yes/No": YESNO, "Byte": BYTE, "Integer": INTEGER, "Long": LONG, "Counter": LONG,
              "Single": SINGLE, "Double": DOUBLE, "Date/Time": DATETIME, "Text": TEXT,
              "Memo": MEMO, "OLE": OLE}

# Column flags: fixed length, may be null, numbers new rows.
FLAG_FIXED, FLAG_NULLABLE, FLAG_AUTO = 0x01, 0x02, 0x04
SORT_GENERAL = 1033  # the general sort order of text columns
SYSTEM_FLAGS = -2147483646  # 0x80000002: a system object
TABLES_CONTAINER = 0x0F000001


class DescriptionError(Exception):
    pass


def rc4(key, data):
    state = list(range(256))
    j = 0
    for i in range(256):
        j = (j + state[i] + key[i % len(key)]) % 256
        state[i], state[j] = state[j], state[i]
    out = bytearray(data)
    x = y = 0
    for k in range(len(out)):
        x = (x + 1) % 256
        y = (y + state[x]) % 256
        state[x], state[y] = state[y], state[x]
        out[k] ^= state[(state[x] + state[y]) % 256]
    return bytes(out)


def ucs2(text):
    """Jet 4 text: compressed when every character fits one byte, else UTF-16LE."""
    if text and all(0 < ord(c) < 0x100 for c in text):
        return b"\xff\xfe" + text.encode("latin-1")
    return text.encode("utf-16-le")


def day_number(value):
    """Days since 1899-12-30 with the time of day as the fraction."""
    text = str(value).strip()
    for form in ("%Y-%m-%d %H:%M:%S", "%Y-%m-%d %H:%M", "%Y-%m-%d"):
        try:
            moment = datetime.datetime.strptime(text, form)
            break
        except ValueError:
            continue
    else:
        try:
            clock = datetime.datetime.strptime(text, "%H:%M:%S")
        except ValueError:
            raise DescriptionError("not a date or time: %r" % value)
        moment = EPOCH.replace(hour=clock.hour, minute=clock.minute, second=clock.second)
    if moment < EPOCH:
        raise DescriptionError("dates before 1899-12-30 are not written: %r" % value)
    return (moment - EPOCH).total_seconds() / 86400.0


class Column:
    def __init__(self, number, described):
        self.name = described["name"]
        kind = described["type"]
        if kind not in TYPE_NAMES:
            raise DescriptionError("unknown column type %r of %s" % (kind, self.name))
        self.kind = kind
        self.type = TYPE_NAMES[kind]
        self.number = number
        self.auto = kind == "Counter"
        self.fixed = self.type in FIXED_SIZE
        if self.type == TEXT:
            chars = int(described.get("size", 50))
            if not 1 <= chars <= 255:
                raise DescriptionError("text size of %s must be 1 to 255" % self.name)
            self.size = 2 * chars
        else:
            self.size = FIXED_SIZE.get(self.type, 0)
        self.chars = self.size // 2 if self.type == TEXT else None
        self.fixed_offset = 0
        self.var_number = 0

    def flags(self):
        f = FLAG_NULLABLE
        if self.fixed:
            f |= FLAG_FIXED
        if self.auto:
            f |= FLAG_AUTO
        return f

    def encode(self, value):
        """The bytes of a non-null value (a Yes/No lives in the null mask alone)."""
        t = self.type
        if t == BYTE:
            return struct.pack("<B", int(value))
        if t == INTEGER:
            return struct.pack("<h", int(value))
        if t == LONG:
            return struct.pack("<i", int(value))
        if t == SINGLE:
            return struct.pack("<f", float(value))
        if t == DOUBLE:
            return struct.pack("<d", float(value))
        if t == DATETIME:
            return struct.pack("<d", day_number(value))
        if t == TEXT:
            text = str(value)
            if len(text) > self.chars:
                raise DescriptionError("%r is longer than the %d characters of %s"
                                       % (text, self.chars, self.name))
            return ucs2(text)
        if t == MEMO:
            data = ucs2(str(value))
            return struct.pack("<III", len(data) | 0x80000000, 0, 0) + data
        if t == OLE:
            data = bytes(value)
            return struct.pack("<III", len(data) | 0x80000000, 0, 0) + data
        raise DescriptionError("no value of type %s" % self.kind)


class Table:
    def __init__(self, described, system=False):
        self.name = described["name"]
        self.system = system
        self.columns = [Column(i, c) for i, c in enumerate(described["columns"])]
        if not self.columns:
            raise DescriptionError("table %s has no columns" % self.name)
        names = [c.name.upper() for c in self.columns]
        if len(set(names)) != len(names):
            raise DescriptionError("table %s names a column twice" % self.name)
        offset = 0
        var = 0
        for c in self.columns:
            if c.fixed:
                c.fixed_offset = offset
                offset += c.size
            else:
                c.var_number = var
                var += 1
        self.fixed_bytes = offset
        self.var_count = var
        self.rows = [self.complete(r) for r in described.get("rows", [])]
        self.next_auto = 1
        self.tdef_page = 0
        self.data_pages = []

    def complete(self, row):
        if len(row) != len(self.columns):
            raise DescriptionError("a row of %s has %d values for %d columns"
                                   % (self.name, len(row), len(self.columns)))
        return list(row)

    def number_rows(self):
        """Counters left null numbered as rows appended in order would be."""
        for c in self.columns:
            if not c.auto:
                continue
            nxt = 1
            for r in self.rows:
                if r[c.number] is None:
                    r[c.number] = nxt
                nxt = max(nxt, int(r[c.number]) + 1)
            self.next_auto = nxt

    def encode_row(self, row):
        n = len(self.columns)
        mask = bytearray((n + 7) // 8)
        fixed = bytearray(self.fixed_bytes)
        var_data = [b""] * self.var_count
        for c, value in zip(self.columns, row):
            if c.type == YESNO:
                present = bool(value)
            else:
                present = value is not None
                if present:
                    data = c.encode(value)
                    if c.fixed:
                        fixed[c.fixed_offset:c.fixed_offset + c.size] = data
                    else:
                        var_data[c.var_number] = data
            if present:
                mask[c.number // 8] |= 1 << (c.number % 8)
        out = bytearray(struct.pack("<H", n))
        out += fixed
        offsets = []
        for data in var_data:
            offsets.append(len(out))
            out += data
        offsets.append(len(out))
        # The offsets run backwards from the end: the end of the data first, the first column last.
        for off in reversed(offsets):
            out += struct.pack("<H", off)
        out += struct.pack("<H", self.var_count)
        out += mask
        if len(out) > PAGE - 16:
            raise DescriptionError("a row of %s does not fit a page" % self.name)
        return bytes(out)

    def definition(self, usage_row, free_row):
        """The table definition page."""
        body = bytearray()
        for c in self.columns:
            entry = bytearray(25)
            entry[0] = c.type
            struct.pack_into("<H", entry, 5, c.number)
            struct.pack_into("<H", entry, 7, c.var_number if not c.fixed else 0)
            struct.pack_into("<H", entry, 9, c.number)
            if c.type in (TEXT, MEMO):
                struct.pack_into("<H", entry, 11, SORT_GENERAL)
            entry[15] = c.flags()
            struct.pack_into("<H", entry, 21, c.fixed_offset if c.fixed else 0)
            struct.pack_into("<H", entry, 23, c.size)
            body += entry
        for c in self.columns:
            name = c.name.encode("utf-16-le")
            body += struct.pack("<H", len(name)) + name
        body += b"\xff\xff"
        page = bytearray(PAGE)
        page[0] = 0x02
        page[1] = 0x01
        page[2:4] = b"VC"
        struct.pack_into("<I", page, 4, 0)
        struct.pack_into("<I", page, 8, 63 + len(body))
        struct.pack_into("<I", page, 16, len(self.rows))
        struct.pack_into("<I", page, 20, self.next_auto)
        page[40] = 0x53 if self.system else 0x4E
        struct.pack_into("<H", page, 41, len(self.columns))
        struct.pack_into("<H", page, 43, self.var_count)
        struct.pack_into("<H", page, 45, len(self.columns))
        struct.pack_into("<I", page, 47, 0)
        struct.pack_into("<I", page, 51, 0)
        struct.pack_into("<I", page, 55, (1 << 8) | usage_row)
        struct.pack_into("<I", page, 59, (1 << 8) | free_row)
        if 63 + len(body) > PAGE:
            raise DescriptionError("the definition of %s does not fit a page" % self.name)
        page[63:63 + len(body)] = body
        return bytes(page)


def data_page(owner, rows):
    page = bytearray(PAGE)
    page[0] = 0x01
    page[1] = 0x01
    struct.pack_into("<I", page, 4, owner)
    struct.pack_into("<H", page, 12, len(rows))
    end = PAGE
    for i, row in enumerate(rows):
        start = end - len(row)
        page[start:end] = row
        struct.pack_into("<H", page, 14 + 2 * i, start)
        end = start
    free = end - (14 + 2 * len(rows))
    if free < 0:
        raise DescriptionError("rows overflow a page")
    struct.pack_into("<H", page, 2, free)
    return bytes(page)


def pack_rows(encoded):
    """The rows split into pages, in order."""
    pages, current, used = [], [], 14
    for row in encoded:
        need = len(row) + 2
        if current and used + need > PAGE:
            pages.append(current)
            current, used = [], 14
        current.append(row)
        used += need
    if current:
        pages.append(current)
    return pages


def header_page():
    page = bytearray(PAGE)
    page[0:4] = b"\x00\x01\x00\x00"
    page[4:20] = b"Standard Jet DB\x00"
    struct.pack_into("<I", page, 0x14, 1)  # Jet 4
    clear = bytearray(128)  # 0x18 on, kept under the format's fixed key
    struct.pack_into("<H", clear, 0x3C - 0x18, 1252)  # code page
    struct.pack_into("<I", clear, 0x3E - 0x18, 0)  # no encryption of the pages
    struct.pack_into("<H", clear, 0x6E - 0x18, 1033)  # sort order
    page[0x18:0x98] = rc4(struct.pack("<I", 0x6B39DAC7), clear)
    return bytes(page)


CATALOG_COLUMNS = [
    {"name": "Id", "type": "Long"},
    {"name": "ParentId", "type": "Long"},
    {"name": "Name", "type": "Text", "size": 128},
    {"name": "Type", "type": "Integer"},
    {"name": "DateCreate", "type": "Date/Time"},
    {"name": "DateUpdate", "type": "Date/Time"},
    {"name": "Flags", "type": "Long"},
    {"name": "LvProp", "type": "OLE"},
]


def build(description, created="2024-01-01 00:00:00"):
    user = [Table(t) for t in description["tables"]]
    names = [t.name.upper() for t in user]
    if len(set(names)) != len(names):
        raise DescriptionError("a table is named twice")
    for t in user:
        t.number_rows()

    # Pages: 0 header, 1 usage maps, 2 catalog definition, then the catalog's data, then per table
    # its definition and data. The catalog rows depend only on the definition pages, so the layout
    # is found first with the catalog's data sized from a draft.
    def catalog_rows(pages):
        rows = [[TABLES_CONTAINER, 0x0F000000, "Tables", 3, created, created, 0, None],
                [2, TABLES_CONTAINER, "MSysObjects", 1, created, created, SYSTEM_FLAGS, None]]
        for t, page in zip(user, pages):
            rows.append([page, TABLES_CONTAINER, t.name, 1, created, created, 0, None])
        return rows

    catalog = Table({"name": "MSysObjects", "columns": CATALOG_COLUMNS}, system=True)
    draft = catalog_rows([0] * len(user))
    catalog_pages = len(pack_rows([catalog.encode_row(r) for r in draft]))
    next_page = 3 + catalog_pages
    table_pages = []
    user_packs = []
    for t in user:
        pack = pack_rows([t.encode_row(r) for r in t.rows])
        t.tdef_page = next_page
        t.data_pages = list(range(next_page + 1, next_page + 1 + len(pack)))
        table_pages.append(t.tdef_page)
        user_packs.append(pack)
        next_page += 1 + len(pack)
    total = next_page

    catalog.rows = catalog_rows(table_pages)
    catalog.tdef_page = 2
    catalog_pack = pack_rows([catalog.encode_row(r) for r in catalog.rows])
    catalog.data_pages = list(range(3, 3 + len(catalog_pack)))

    # Usage maps: one row of pages each table holds and one (empty) of pages with room.
    map_bytes = (total + 7) // 8
    maps = []
    for t in [catalog] + user:
        bits = bytearray(map_bytes)
        for p in t.data_pages:
            bits[p // 8] |= 1 << (p % 8)
        maps.append(b"\x00" + struct.pack("<I", 0) + bytes(bits))
        maps.append(b"\x00" + struct.pack("<I", 0) + bytes(map_bytes))
    if 14 + sum(len(m) + 2 for m in maps) > PAGE:
        raise DescriptionError("too many tables or pages for one page of usage maps")

    pages = [header_page(), data_page(0, maps),
             catalog.definition(0, 1)]
    pages += [data_page(2, rows) for rows in catalog_pack]
    for i, (t, pack) in enumerate(zip(user, user_packs)):
        pages.append(t.definition(2 * (i + 1), 2 * (i + 1) + 1))
        pages += [data_page(t.tdef_page, rows) for rows in pack]
    assert len(pages) == total
    return b"".join(pages)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: make_jet4.py DESCRIPTION.json OUTPUT.mdb\n")
        return 2
    try:
        with open(argv[1], encoding="utf-8") as f:
            description = json.load(f)
        data = build(description)
    except (OSError, ValueError, KeyError, DescriptionError) as e:
        sys.stderr.write("make_jet4.py: %s\n" % e)
        return 1
    with open(argv[2], "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
