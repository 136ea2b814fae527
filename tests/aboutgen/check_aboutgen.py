"""aboutgen, the build's maker of --help, manual pages and metainfo, run on
about files written here: text that roff and XML would read as their own
comes out escaped, the picture commands get a section of their own from the
run time's table, and an about file with a key missing, misspelt or in a
language it does not know is refused with the file and the key named.

Arguments: the aboutgen executable, then the run time's common.about."""
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

GOOD = """\
name: Tricky & <odd>
name.ru: Хитрая
summary: Draws -1 to 1 with a \\ back slash
summary.ru: Рисует от -1 до 1
description:
    .TH at the start of a line, 'quoted too, and "a quote" & <tags>.

    Second paragraph.
description.ru:
    Первый абзац.

    Второй абзац.
usage:
    - Кнопка :: --flag and -x are options.
    - A plain item without a term.
usage.ru:
    - Кнопка :: что-то делает.
screenshot: tricky.png
caption: A caption & more
caption.ru: Подпись
"""

# Mistakes: what to do to GOOD, and what the refusal must name.
MISTAKES = [
    ("no Russian summary", lambda t: t.replace("summary.ru: Рисует от -1 до 1\n", ""), "summary.ru"),
    ("no English usage", lambda t: t.replace("usage:\n    - Кнопка :: --flag and -x are options.\n"
                                             "    - A plain item without a term.\n", ""), "usage"),
    ("an unknown key", lambda t: t + "colour: red\n", "colour"),
    ("a language it does not know", lambda t: t + "name.de: Knifflig\n", ".de"),
    ("a key given twice", lambda t: t + "name: Again\n", "name"),
    ("a list in the description", lambda t: t.replace("    Second paragraph.", "    - an item"), "description"),
    ("a screenshot without its Russian caption", lambda t: t.replace("caption.ru: Подпись\n", ""), "tricky.png"),
    ("no screenshot", lambda t: t.split("screenshot:")[0], "screenshot"),
    ("text before the first key", lambda t: "    stray\n" + t, ":1"),
]

DESKTOP = "[Desktop Entry]\nType=Application\nName=T\nExec=tricky\nCategories=Education;Math;\n"


def run(aboutgen, common, about_text, tmp):
    about = os.path.join(tmp, "tricky.about")
    with open(about, "w", encoding="utf-8") as f:
        f.write(about_text)
    desktop = os.path.join(tmp, "tricky.desktop.in")
    with open(desktop, "w", encoding="utf-8") as f:
        f.write(DESKTOP)
    out = {k: os.path.join(tmp, k) for k in ("cpp", "man", "man-ru", "metainfo")}
    cmd = [aboutgen, "--about", about, "--common", common, "--desktop", desktop, "--id", "org.example.t.tricky",
           "--executable", "tricky", "--package", "pkg", "--version", "1.2", "--date", "2026-01-02",
           "--copyright", "2026 Someone", "--licence", "MIT", "--homepage", "https://t.example.org/",
           "--see-also", "other"]
    for k, path in out.items():
        cmd += ["--" + k, path]
    r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return r, out


def main():
    aboutgen, common = sys.argv[1], sys.argv[2]
    faults = []
    with tempfile.TemporaryDirectory(prefix="aboutgen-") as tmp:
        r, out = run(aboutgen, common, GOOD, tmp)
        if r.returncode != 0:
            print("FAIL: a good about file refused:", r.stderr.decode())
            return 1
        man = open(out["man"], encoding="utf-8").read()
        for escaped, why in ((r"\&.TH at the start", "a leading dot is no request"),
                             (r"\e back slash", "a backslash is printed"),
                             (r"\-\-flag and \-x", "options' dashes are minus signs"),
                             (r"Draws \-1 to 1", "a negative number's sign is a minus"),
                             (".B Кнопка", "a term is bold"),
                             (".BR other (1)", "the other programs are seen also"),
                             ('.SH "PICTURE COMMANDS"', "the picture commands have a section"),
                             (".TP\n.B Ctrl+S\nСохранить рисунок… (save", "each command's key, menu text and use"),
                             (".TP\n.B F3\nКоординаты под указателем (", "to the last command")):
            if escaped not in man:
                faults.append("man: %s: no %r" % (why, escaped))
        for line in man.splitlines():
            if line.startswith(".") and line.split()[0] not in (".TH", ".SH", ".PP", ".TP", ".B", ".BR", ".IP",
                                                                ".UR", ".UE", ".\\\""):
                faults.append("man: a line that roff takes for a request: %r" % line)
        try:
            root = ET.parse(out["metainfo"]).getroot()
        except ET.ParseError as e:
            faults.append("metainfo is not well-formed: %s" % e)
        else:
            if root.findtext("name") != "Tricky & <odd>":
                faults.append("metainfo: the name came out as %r" % root.findtext("name"))
            if [c.text for c in root.findall("categories/category")] != ["Education", "Math"]:
                faults.append("metainfo: the categories are not the desktop entry's")
            if root.findtext("screenshots/screenshot/image") != "https://t.example.org/docs/screenshots/tricky.png":
                faults.append("metainfo: the screenshot is at %r" % root.findtext("screenshots/screenshot/image"))
        cpp = open(out["cpp"], encoding="utf-8").read()
        if '\\"a quote\\"' not in cpp or "tricky (pkg) 1.2" not in cpp:
            faults.append("the C++ source does not hold the texts escaped: %r" % cpp[:300])

        for what, change, named in MISTAKES:
            r, _ = run(aboutgen, common, change(GOOD), tmp)
            err = r.stderr.decode("utf-8", "replace")
            if r.returncode == 0:
                faults.append("%s: not refused" % what)
            elif named not in err or "tricky.about" not in err:
                faults.append("%s: the refusal does not name the file and %r: %r" % (what, named, err))
    for f in faults:
        print("FAIL:", f)
    if not faults:
        print("escapes roff and XML, refuses %d kinds of mistake" % len(MISTAKES))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
