"""`cmake --install` into a scratch prefix, then every installed file read back:
the executables, a valid desktop entry for each that names the executable and
its icon, and the icons themselves. Only programs whose executables are built
take part; the rest of the install is left out by component.

Arguments: --cmake PATH --build-dir DIR --bindir REL --datadir REL, then one
TARGET=EXECUTABLE_PATH per configured program."""
import argparse
import configparser
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

SKIP = 77
SVG = "{http://www.w3.org/2000/svg}svg"
CYRILLIC = re.compile("[\u0400-\u04FF]")


class Failures:
    def __init__(self):
        self.messages = []

    def check(self, condition, message):
        if not condition:
            self.messages.append(message)
        return condition


def installed_files(prefix):
    found = set()
    for root, _, files in os.walk(prefix):
        for f in files:
            found.add(os.path.relpath(os.path.join(root, f), prefix))
    return found


def read_desktop_entry(path):
    parser = configparser.RawConfigParser(delimiters=("=",), comment_prefixes=("#",), strict=True)
    parser.optionxform = str  # keys are case-sensitive
    with open(path, encoding="utf-8") as f:
        parser.read_file(f)
    return parser


def check_desktop_entry(fail, path, exe, icon_name, prefix, bindir, validator):
    name = os.path.basename(path)
    try:
        entry = read_desktop_entry(path)
    except (configparser.Error, UnicodeDecodeError) as e:
        fail.check(False, "%s: cannot be read: %s" % (name, e))
        return
    if not fail.check(entry.has_section("Desktop Entry"), "%s: no [Desktop Entry] group" % name):
        return
    d = entry["Desktop Entry"]
    fail.check(d.get("Type") == "Application", "%s: Type is %r" % (name, d.get("Type")))
    exec_line = d.get("Exec", "").split()
    fail.check(exec_line[:1] == [exe], "%s: Exec=%r does not start the installed %r" % (name, d.get("Exec"), exe))
    fail.check(os.access(os.path.join(prefix, bindir, exe), os.X_OK), "%s: %s/%s is not executable" % (name, bindir, exe))
    fail.check(d.get("Icon") == icon_name, "%s: Icon=%r, but the icon is installed as %r" % (name, d.get("Icon"), icon_name))
    fail.check(d.get("Terminal") == "false", "%s: Terminal=%r" % (name, d.get("Terminal")))
    categories = d.get("Categories", "").split(";")
    fail.check("Education" in categories, "%s: not in the Education category: %r" % (name, d.get("Categories")))
    for key in ("Name", "Comment"):
        fail.check(CYRILLIC.search(d.get(key, "")) is not None, "%s: %s=%r is not Russian" % (name, key, d.get(key)))
    if validator:
        r = subprocess.run([validator, path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        report = r.stdout.decode("utf-8", "replace").strip()
        problems = [line for line in report.splitlines() if "error:" in line or "warning:" in line]
        fail.check(r.returncode == 0 and not problems, "%s: desktop-file-validate:\n%s" % (name, report))


def check_icon(fail, path):
    name = os.path.basename(path)
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as e:
        fail.check(False, "%s: not well-formed XML: %s" % (name, e))
        return
    if not fail.check(root.tag == SVG, "%s: the root element is %s, not svg" % (name, root.tag)):
        return
    box = root.get("viewBox", "").replace(",", " ").split()
    fail.check(len(box) == 4 and box[2] == box[3], "%s: no square viewBox (%r)" % (name, root.get("viewBox")))
    shapes = [e for e in root.iter() if e.tag.split("}")[-1] in ("path", "rect", "circle", "ellipse", "line", "polygon")]
    fail.check(len(shapes) >= 3, "%s: draws almost nothing (%d shapes)" % (name, len(shapes)))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cmake", required=True)
    ap.add_argument("--build-dir", required=True)
    ap.add_argument("--bindir", required=True)
    ap.add_argument("--datadir", required=True)
    ap.add_argument("programs", nargs="*", help="TARGET=EXECUTABLE_PATH")
    args = ap.parse_args()

    configured = dict(p.split("=", 1) for p in args.programs)
    built = {t: path for t, path in configured.items() if os.path.isfile(path)}
    if not built:
        print("SKIP: no program is built")
        return SKIP
    validator = shutil.which("desktop-file-validate")

    prefix = tempfile.mkdtemp(prefix="install-")
    try:
        # The whole install when everything is built, as a user runs it;
        # else only the components of the programs that are.
        if built.keys() == configured.keys():
            runs = [[]]
        else:
            print("not built, left out:", ", ".join(sorted(configured.keys() - built.keys())))
            runs = [["--component", t] for t in sorted(built)]
        for extra in runs:
            r = subprocess.run([args.cmake, "--install", args.build_dir, "--prefix", prefix] + extra,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            if r.returncode != 0:
                print(r.stdout.decode("utf-8", "replace"))
                print("FAIL: cmake --install %s exited with %d" % (" ".join(extra), r.returncode))
                return 1

        apps = os.path.join(args.datadir, "applications")
        icons = os.path.join(args.datadir, "icons", "hicolor", "scalable", "apps")
        expected = {}
        for t, path in sorted(built.items()):
            exe = os.path.basename(path)
            icon_name = "teachingdrawing-" + t
            expected[os.path.join(args.bindir, exe)] = ("exe", t)
            expected[os.path.join(apps, icon_name + ".desktop")] = ("desktop", t, exe, icon_name)
            expected[os.path.join(icons, icon_name + ".svg")] = ("icon", t)

        fail = Failures()
        found = installed_files(prefix)
        for f in sorted(expected.keys() - found):
            fail.check(False, "not installed: " + f)
        for f in sorted(found - expected.keys()):
            fail.check(False, "installed, but belongs to no program: " + f)
        icon_texts = {}
        for f, what in sorted(expected.items()):
            path = os.path.join(prefix, f)
            if f not in found:
                continue
            if what[0] == "exe":
                with open(path, "rb") as e:
                    fail.check(e.read(4) == b"\x7fELF", f + ": not an executable")
                fail.check(os.access(path, os.X_OK), f + ": no execute permission")
            elif what[0] == "desktop":
                check_desktop_entry(fail, path, what[2], what[3], prefix, args.bindir, validator)
            else:
                check_icon(fail, path)
                with open(path, "rb") as i:
                    icon_texts.setdefault(i.read(), []).append(what[1])
        for same in icon_texts.values():
            fail.check(len(same) == 1, "the same icon for " + ", ".join(same))

        for m in fail.messages:
            print("FAIL:", m)
        if fail.messages:
            return 1
        print("installed and checked: %d files for %s" % (len(found), ", ".join(sorted(built))))
        if not validator:
            print("SKIP: desktop-file-validate is not installed (Debian: desktop-file-utils)")
            return SKIP
        return 0
    finally:
        shutil.rmtree(prefix, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
