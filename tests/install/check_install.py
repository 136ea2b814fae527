"""`cmake --install` into a scratch prefix, then every installed file read back:
the executables, a valid desktop entry for each, named by the program's id,
that names the executable and its icon, the icon as an SVG and as a PNG at
each size, the software centre's metainfo and the manual pages in English and
Russian; with them the run time's buffer integration among Qt's Wayland
plugins, where the build makes one. Only programs whose executables are built take part; the rest of the
install is left out by component.

Arguments: --cmake PATH --build-dir DIR --bindir REL --datadir REL --mandir REL
--id-prefix PREFIX --icon-sizes N;N;... [--wayland-buffers REL], then one TARGET=EXECUTABLE_PATH per
configured program."""
import argparse
import configparser
import gzip
import os
import re
import shutil
import struct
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
    fail.check(d.get("StartupWMClass") == os.path.basename(exe),
               "%s: StartupWMClass=%r, not the window class %r the program gives its windows"
               % (name, d.get("StartupWMClass"), os.path.basename(exe)))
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


def check_png(fail, path, size):
    name = os.path.relpath(path)
    with open(path, "rb") as f:
        head = f.read(24)
    if not fail.check(head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", "%s: not a PNG" % name):
        return
    w, h = struct.unpack(">II", head[16:24])
    fail.check((w, h) == (size, size), "%s: %dx%d, not %dx%d" % (name, w, h, size, size))


def check_metainfo(fail, path, program_id, exe, appstreamcli):
    name = os.path.basename(path)
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as e:
        fail.check(False, "%s: not well-formed XML: %s" % (name, e))
        return
    fail.check(root.tag == "component" and root.get("type") == "desktop-application",
               "%s: not a desktop application's component" % name)
    fail.check(root.findtext("id") == program_id, "%s: id %r, not %r" % (name, root.findtext("id"), program_id))
    fail.check(root.findtext("launchable") == program_id + ".desktop", "%s: launches %r" % (name, root.findtext("launchable")))
    fail.check(root.findtext("provides/binary") == exe, "%s: provides %r, not %r" % (name, root.findtext("provides/binary"), exe))
    lang = "{http://www.w3.org/XML/1998/namespace}lang"
    for key in ("name", "summary", "description/p"):
        langs = {e.get(lang) for e in root.findall(key)}
        fail.check(langs == {None, "ru"}, "%s: %s in %r, not in English and Russian" % (name, key, sorted(map(str, langs))))
    if appstreamcli:
        r = subprocess.run([appstreamcli, "validate", "--no-net", "--pedantic", path],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        fail.check(r.returncode == 0, "%s: appstreamcli validate:\n%s" % (name, r.stdout.decode("utf-8", "replace")))


def check_manual(fail, path, exe, russian):
    """A manual page, as installed or as a package has it, compressed."""
    name = os.path.relpath(path)
    with (gzip.open if path.endswith(".gz") else open)(path, "rt", encoding="utf-8") as f:
        text = f.read()
    fail.check(re.search(r'^\.TH "%s" 1 ' % re.escape(exe), text, re.M) is not None, "%s: no .TH for %s(1)" % (name, exe))
    headings = re.findall(r'^\.SH "([^"]+)"', text, re.M)
    fail.check(len(headings) >= 5, "%s: only the sections %r" % (name, headings))
    fail.check(all(bool(CYRILLIC.search(h)) == russian for h in headings),
               "%s: headings %r are not %s" % (name, headings, "Russian" if russian else "English"))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cmake", required=True)
    ap.add_argument("--build-dir", required=True)
    ap.add_argument("--bindir", required=True)
    ap.add_argument("--datadir", required=True)
    ap.add_argument("--mandir", required=True)
    ap.add_argument("--id-prefix", required=True)
    ap.add_argument("--icon-sizes", required=True)
    ap.add_argument("--wayland-buffers", help="where the run time's Wayland buffer plugin is installed")
    ap.add_argument("programs", nargs="*", help="TARGET=EXECUTABLE_PATH")
    args = ap.parse_args()

    configured = dict(p.split("=", 1) for p in args.programs)
    built = {t: path for t, path in configured.items() if os.path.isfile(path)}
    if not built:
        print("SKIP: no program is built")
        return SKIP
    validator = shutil.which("desktop-file-validate")
    appstreamcli = shutil.which("appstreamcli")
    sizes = [int(n) for n in args.icon_sizes.split(";")]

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
        icons = os.path.join(args.datadir, "icons", "hicolor")
        expected = {}
        for t, path in sorted(built.items()):
            exe = os.path.basename(path)
            program_id = args.id_prefix + "." + t
            expected[os.path.join(args.bindir, exe)] = ("exe", t)
            expected[os.path.join(apps, program_id + ".desktop")] = ("desktop", t, exe, program_id)
            expected[os.path.join(icons, "scalable", "apps", program_id + ".svg")] = ("icon", t)
            for size in sizes:
                expected[os.path.join(icons, "%dx%d" % (size, size), "apps", program_id + ".png")] = ("png", t, size)
            expected[os.path.join(args.datadir, "metainfo", program_id + ".metainfo.xml")] = ("metainfo", t, program_id, exe)
            expected[os.path.join(args.mandir, "man1", exe + ".1")] = ("man", t, exe, False)
            expected[os.path.join(args.mandir, "ru", "man1", exe + ".1")] = ("man", t, exe, True)

        if args.wayland_buffers:
            expected[args.wayland_buffers] = ("plugin",)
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
            elif what[0] == "plugin":
                with open(path, "rb") as e:
                    fail.check(e.read(4) == b"\x7fELF", f + ": not a shared object")
            elif what[0] == "desktop":
                check_desktop_entry(fail, path, what[2], what[3], prefix, args.bindir, validator)
            elif what[0] == "png":
                check_png(fail, path, what[2])
            elif what[0] == "metainfo":
                check_metainfo(fail, path, what[2], what[3], appstreamcli)
            elif what[0] == "man":
                check_manual(fail, path, what[2], what[3])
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
        if not validator or not appstreamcli:
            print("SKIP: desktop-file-validate or appstreamcli is not installed (Debian: desktop-file-utils, appstream)")
            return SKIP
        return 0
    finally:
        shutil.rmtree(prefix, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
