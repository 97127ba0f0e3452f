#!/usr/bin/env bash
# Refreshes the interface translations: lupdate collects the texts of ui/ app/ api/ infra/ core/
# into translations/talvimark_en_US.ts and talvimark_ru_RU.ts, then every entry is filled from
# translations/glossary.tsv by its source text (whatever its context), and the texts that still
# have no translation are listed.
#
# Rules of the fill, per entry:
#   - a source text listed in the glossary takes the glossary's English or Russian form (the
#     glossary wins over an earlier translation, so a correction there reaches every context);
#   - otherwise an English source text keeps itself in en_US and a Russian one (any Cyrillic
#     letter) keeps itself in ru_RU;
#   - anything else stays unfinished and is listed as missing.
# Glossary rows with a fourth column (a context) are added to that context when lupdate did not
# find them: texts the program looks up at run time (settings captions, categories, units).
#
# Usage: scripts/update-translations.sh [--no-lupdate] [--strict] [--glossary FILE] [TS_FILE...]
#   --no-lupdate  only fill the given (or the project's) .ts files
#   --strict      exit with 1 when texts are missing
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
run_lupdate=1
strict=0
glossary="$root/translations/glossary.tsv"
ts_files=()
while [ $# -gt 0 ]; do
  case "$1" in
    --no-lupdate) run_lupdate=0 ;;
    --strict) strict=1 ;;
    --glossary) glossary="$2"; shift ;;
    -h|--help) sed -n '2,20p' "$0"; exit 0 ;;
    -*) echo "update-translations: unknown option $1" >&2; exit 2 ;;
    *) ts_files+=("$1") ;;
  esac
  shift
done
if [ ${#ts_files[@]} -eq 0 ]; then
  ts_files=("$root/translations/talvimark_en_US.ts" "$root/translations/talvimark_ru_RU.ts")
fi
if [ ! -r "$glossary" ]; then
  echo "update-translations: cannot read the glossary $glossary" >&2
  exit 2
fi

if [ "$run_lupdate" -eq 1 ]; then
  LUPDATE="${LUPDATE:-lupdate}"
  dirs=()
  for d in ui app api infra core; do
    [ -d "$root/$d" ] && dirs+=("$d")
  done
  # Locations would churn the committed files on every edit; obsolete texts are dropped.
  (cd "$root" && "$LUPDATE" -silent -I "$root" -no-obsolete -locations none -extensions cpp,h "${dirs[@]}" -ts "${ts_files[@]}")
fi

python3 - "$glossary" "$strict" "${ts_files[@]}" <<'PY'
import os
import re
import sys
import xml.etree.ElementTree as ET

glossary_path, strict, ts_paths = sys.argv[1], sys.argv[2] == "1", sys.argv[3:]

def unescape(text):
    return re.sub(r"\\(.)", lambda m: {"n": "\n", "t": "\t", "\\": "\\"}.get(m.group(1), m.group(0)), text)

known = {}      # source -> (English, Russian)
contexts = []   # (context, source) to make sure of
with open(glossary_path, encoding="utf-8") as f:
    for number, line in enumerate(f, 1):
        line = line.rstrip("\r\n")
        if not line or line.startswith("#"):
            continue
        fields = line.split("\t")
        if len(fields) not in (3, 4):
            sys.exit("update-translations: %s:%d: expected 3 or 4 tab-separated fields, found %d"
                     % (glossary_path, number, len(fields)))
        source, english, russian = (unescape(x) for x in fields[:3])
        known[source] = (english, russian)
        if len(fields) == 4 and fields[3]:
            contexts.append((fields[3], source))

cyrillic = re.compile("[\u0400-\u04FF]")

def language_of(path, root):
    code = root.get("language") or ""
    if not code:
        m = re.search(r"_([a-z]{2})_[A-Z]{2}\.ts$", os.path.basename(path))
        code = m.group(1) if m else ""
    return code[:2]

missing_total = 0
for path in ts_paths:
    tree = ET.parse(path)
    root = tree.getroot()
    lang = language_of(path, root)
    if lang not in ("en", "ru"):
        sys.exit("update-translations: %s: unknown language %r" % (path, lang))
    column = 0 if lang == "en" else 1

    by_name = {c.findtext("name"): c for c in root.findall("context")}
    for context, source in contexts:
        c = by_name.get(context)
        if c is None:
            c = ET.SubElement(root, "context")
            ET.SubElement(c, "name").text = context
            by_name[context] = c
        if not any(m.findtext("source") == source for m in c.findall("message")):
            m = ET.SubElement(c, "message")
            ET.SubElement(m, "source").text = source
            ET.SubElement(m, "translation", {"type": "unfinished"})

    missing = []
    for c in root.findall("context"):
        name = c.findtext("name")
        for m in c.findall("message"):
            source = m.findtext("source") or ""
            t = m.find("translation")
            if t is None:
                t = ET.SubElement(m, "translation", {"type": "unfinished"})
            state = t.get("type")
            if state in ("obsolete", "vanished"):
                continue
            text = None
            if source in known:
                text = known[source][column]
            elif state == "unfinished":
                if (lang == "en") != bool(cyrillic.search(source)):
                    text = source
            if text is None:
                if state == "unfinished":
                    missing.append((name, source))
                continue
            forms = t.findall("numerusform")
            if m.get("numerus") == "yes":
                if not forms:
                    forms = [ET.SubElement(t, "numerusform")]
                for form in forms:
                    form.text = text
            else:
                t.text = text
            t.attrib.pop("type", None)

    ET.indent(tree) if hasattr(ET, "indent") else None
    body = ET.tostring(root, encoding="unicode")
    with open(path, "w", encoding="utf-8") as out:
        out.write('<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n')
        out.write(body)
        out.write("\n")

    for name, source in missing:
        print("missing in %s: [%s] %s" % (os.path.basename(path), name, source.replace("\n", "\\n")))
    print("%s: %d text(s) missing" % (os.path.basename(path), len(missing)))
    missing_total += len(missing)

sys.exit(1 if strict and missing_total else 0)
PY
