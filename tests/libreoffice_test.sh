#!/usr/bin/env bash
# A gateway card's merged file in its Excel form, opened by LibreOffice Calc with German
# settings (";" between fields, "," as decimal mark) as a station owner opens it: every
# field that is a number must become that number, every other field its text.
# Usage: libreoffice_test.sh STRATALOOM MAKE_SDCARD
# Exit 77 (skipped) when LibreOffice or python3 is not installed.
set -euo pipefail
strataloom=$1
make_sdcard=$2
command -v soffice >/dev/null || { echo "soffice is not installed"; exit 77; }
command -v python3 >/dev/null || { echo "python3 is not installed"; exit 77; }

# A cross build's programs run through its emulator (STRATALOOM_EMULATOR, split into words).
emulator=(${STRATALOOM_EMULATOR:-})

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"${emulator[@]}" "$make_sdcard" card --gateway --days 2 --start 2024-05-30 --channels 3 --letter-change 2024-05-31 >/dev/null
"${emulator[@]}" "$strataloom" card out/m.csv -csv >/dev/null
"${emulator[@]}" "$strataloom" card out/e.csv -csv -empty >/dev/null

for name in m e; do
    # 59 is ";", 34 the quote, 76 UTF-8, 1 the first line, 1031 German (Germany).
    HOME="$work" soffice --headless --norestore --infilter="CSV:59,34,76,1,,1031" \
        --convert-to fods --outdir "$work/out" "$work/out/$name.csv" >/dev/null 2>&1
    python3 - "$work/out/$name.csv" "$work/out/$name.fods" <<'PY'
import re, sys, xml.etree.ElementTree as ET
csv_path, fods_path = sys.argv[1], sys.argv[2]
NS = {"table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
      "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
      "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0"}
def q(ns, name): return "{%s}%s" % (NS[ns], name)

rows = []
for row in ET.parse(fods_path).getroot().iter(q("table", "table-row")):
    cells = []
    for cell in row.findall(q("table", "table-cell")):
        repeat = int(cell.get(q("table", "number-columns-repeated"), "1"))
        kind = cell.get(q("office", "value-type"))
        value = cell.get(q("office", "value")) or cell.get(q("office", "date-value"))
        text = "".join("".join(p.itertext()) for p in cell.findall(q("text", "p")))
        cells.extend([(kind, value, text)] * min(repeat, 1000))
    for _ in range(int(row.get(q("table", "number-rows-repeated"), "1"))):
        rows.append(cells)
        if len(rows) > 10**6: break

lines = open(csv_path, encoding="utf-8").read().split("\n")[:-1]
number = re.compile(r"^-?[0-9]+(,[0-9]+)?$")
checked = 0
for r, line in enumerate(lines):
    for c, field in enumerate(line.split(";")):
        kind, value, text = rows[r][c] if c < len(rows[r]) else (None, None, "")
        where = "%s row %d column %d %r: %s %r %r" % (csv_path, r + 1, c + 1, field, kind, value, text)
        if r > 0 and number.match(field):
            assert kind == "float", "not read as a number: " + where
            assert abs(float(value) - float(field.replace(",", "."))) < 1e-9, "misread: " + where
        elif r > 0 and c == 0:
            # The time: that date and time, or the text as written.
            day, clock = field.split(" ")
            moment = day if clock == "00:00" else day + "T" + clock
            assert (kind == "date" and (value == moment or value.startswith(moment + ":"))) \
                or (kind == "string" and text == field), where
        elif field == "":
            assert kind is None, "an empty field is not empty: " + where
        else:
            assert kind == "string" and text == field, "changed text: " + where
        checked += 1
assert len(lines) > 500 and checked > 50000, (len(lines), checked)
print("%s: %d lines, %d fields as written" % (csv_path, len(lines), checked))
PY
done
