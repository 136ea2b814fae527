"""The Debian package, built and checked as Debian and a school would check
it. The source tree is copied into a scratch directory and built there with
dpkg-buildpackage (source and binary, nocheck: the chroot test builds it
with its tests), so that nothing is left in the tree.
Then:

- lintian on the upload: no error and no warning, and no info-level tag
  but those accepted below, each with its reason;
- the contents by dpkg-deb -c: every program's command in /usr/bin, its
  desktop entry, metainfo, icons at every size, manual pages in English and
  Russian, the run time's buffer integration among Qt's Wayland plugins,
  and nothing else but the package's documentation;
- its control fields: Depends by dh_shlibdeps with the Qt translations and
  the exact Qt ABI it was built against, Recommends the Wayland platform;
- the package unpacked with dpkg-deb -x: every file read back with the
  install check's own checks (desktop-file-validate, appstreamcli validate
  --pedantic), appstreamcli validate-tree on the whole tree, man finding each
  manual by either name in both languages, and each program started from
  the unpacked tree: --help and --version without a display, then under
  Xvfb, where its window shows and carries the packaged icon.

Skips (exit 77) only when dpkg-buildpackage or debhelper is not installed.

Arguments: --source DIR --package NAME --version VERSION --homepage URL
--id-prefix PREFIX --icon-sizes N;N;..."""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "install"))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import check_install  # noqa: E402
import e2elib  # noqa: E402

SKIP = 77

# Info-level lintian tags the package is allowed, why, and for which of its
# files (lintian's context of the tag).
ACCEPTED = {
    "spare-manual-page": (
        "Домики and График are the programs' Russian names, which pupils and teachers know them by: man Домики "
        "and man График lead to the manuals of houses and sinegraph, the ASCII commands Debian wants in PATH",
        lambda context: re.search(r"[^\x00-\x7f]", context) is not None),  # a page of a Russian name
    "very-long-line-length-in-source-file": (
        "the fuzzers' seeds are answers as long as an input box takes (32 767 characters), each one line",
        lambda context: "[fuzz/corpus/" in context),
}

# What the package's build and these checks run; ./test installs them all.
TOOLS = {"lintian": "lintian", "appstreamcli": "appstream", "desktop-file-validate": "desktop-file-utils",
         "man": "man-db", "Xvfb": "xvfb", "xdotool": "xdotool", "xprop": "x11-utils", "convert": "imagemagick"}


def source_files(root):
    """The files of the source tree: git's own and new ones not ignored, or,
    outside git or where git is not installed, every file but the build
    trees and Python's caches."""
    try:
        r = subprocess.run(["git", "-C", root, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    except FileNotFoundError:
        r = None
    if r is not None and r.returncode == 0:
        return [f for f in r.stdout.decode("utf-8", "surrogateescape").split("\0")
                if f and os.path.isfile(os.path.join(root, f))]
    found = []
    for top, dirs, files in os.walk(root):
        rel = os.path.relpath(top, root)
        dirs[:] = [d for d in dirs if d not in (".git", "__pycache__")
                   and not (rel == "." and (d.startswith("build") or d.startswith("obj-")))]
        found += [os.path.normpath(os.path.join(rel, f)) for f in files]
    return found


def copy_tree(root, into):
    for f in source_files(root):
        os.makedirs(os.path.join(into, os.path.dirname(f)), exist_ok=True)
        shutil.copy2(os.path.join(root, f), os.path.join(into, f), follow_symlinks=False)


def lintian(fail, changes):
    r = subprocess.run(["lintian", "--display-info", "--pedantic", "--display-experimental", "--show-overrides",
                        "--fail-on", "none", changes], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out = r.stdout.decode("utf-8", "replace")
    print("lintian:\n" + (out or "(nothing to say)\n"))
    fail.check(r.returncode == 0, "lintian exited with %d: %s" % (r.returncode, r.stderr.decode("utf-8", "replace")))
    for line in out.splitlines():
        m = re.match(r"^([A-Z]): (\S+)(?: \S+)?: (\S+)(.*)$", line)
        if not m:
            continue
        kind, tag, context = m.group(1), m.group(3), m.group(4)
        if kind in ("E", "W"):
            fail.check(False, "lintian: " + line)
        elif kind == "O":
            fail.check(False, "lintian: an override, which this package has no reason for: " + line)
        elif tag not in ACCEPTED or not ACCEPTED[tag][1](context):
            fail.check(False, "lintian: a tag no reason is written for: " + line)
    for tag, (why, _) in ACCEPTED.items():
        if tag in out:
            print("accepted: %s: %s" % (tag, why))


def listing(deb):
    """{path: (mode, link target or None)} of the package's files, from dpkg-deb -c."""
    out = subprocess.run(["dpkg-deb", "-c", deb], check=True, stdout=subprocess.PIPE).stdout.decode("utf-8")
    entries = {}
    for line in out.splitlines():
        fields = line.split(None, 5)
        path, target = fields[5], None
        if fields[0].startswith("l"):
            path, target = path.split(" -> ", 1)
        path = path[2:] if path.startswith("./") else path
        if path:  # not the root itself
            entries[path] = (fields[0], target)
    return entries


def main():
    ap = argparse.ArgumentParser()
    for arg in ("--source", "--package", "--version", "--homepage", "--id-prefix", "--icon-sizes"):
        ap.add_argument(arg, required=True)
    args = ap.parse_args()
    sizes = [int(n) for n in args.icon_sizes.split(";")]
    programs = e2elib.read_programs(os.path.join(args.source, "programs.txt"))

    for tool, package in (("dpkg-buildpackage", "dpkg-dev"), ("dh", "debhelper")):
        if not shutil.which(tool):
            print("SKIP: dpkg-buildpackage cannot run: %s is not installed (Debian: %s)" % (tool, package))
            return SKIP
    missing = ["%s (%s)" % (t, p) for t, p in TOOLS.items() if not shutil.which(t)]
    if missing:
        print("FAIL: not installed: %s; tools/setup test installs them" % ", ".join(missing))
        return 1

    scratch = tempfile.mkdtemp(prefix="package-")
    try:
        src = os.path.join(scratch, "src")
        copy_tree(args.source, src)
        env = dict(os.environ)
        # The build with its tests is the chroot test's; here the package
        # itself is checked, built without them.
        env.setdefault("DEB_BUILD_OPTIONS", "nocheck parallel=%d" % min(4, os.cpu_count() or 1))
        log = os.path.join(scratch, "build.log")
        with open(log, "wb") as out:
            r = subprocess.run(["dpkg-buildpackage", "-us", "-uc"], cwd=src, env=env, stdin=subprocess.DEVNULL,
                               stdout=out, stderr=subprocess.STDOUT)
        if r.returncode != 0:
            with open(log, "rb") as f:
                print(f.read().decode("utf-8", "replace")[-6000:])
            print("FAIL: dpkg-buildpackage exited with %d" % r.returncode)
            return 1
        deb = os.path.join(scratch, "%s_%s_%s.deb" % (args.package, args.version, arch()))
        changes = os.path.join(scratch, "%s_%s_%s.changes" % (args.package, args.version, arch()))
        fail = check_install.Failures()
        if not fail.check(os.path.isfile(deb) and os.path.isfile(changes),
                          "dpkg-buildpackage made no %s or no %s: %s" % (deb, changes, sorted(os.listdir(scratch)))):
            return report(fail)

        lintian(fail, changes)
        check_control(fail, deb, args)
        check_contents(fail, deb, args, programs, sizes)

        root = os.path.join(scratch, "root")
        subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
        check_unpacked(fail, root, args, programs, sizes)
        check_manuals(fail, root, programs)
        check_programs(fail, root, args, programs)
        return report(fail)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def arch():
    return subprocess.run(["dpkg", "--print-architecture"], check=True, stdout=subprocess.PIPE).stdout.decode().strip()


def report(fail):
    for m in fail.messages:
        print("FAIL:", m)
    if not fail.messages:
        print("the package builds, lintian and AppStream find it clean, and its programs start")
    return 1 if fail.messages else 0


def check_control(fail, deb, args):
    fields = {}
    for name in ("Package", "Version", "Section", "Depends", "Recommends", "Homepage"):
        fields[name] = subprocess.run(["dpkg-deb", "-f", deb, name], check=True,
                                      stdout=subprocess.PIPE).stdout.decode().strip()
    depends = [d.split()[0] for d in fields["Depends"].split(", ")]
    fail.check(fields["Package"] == args.package and fields["Version"] == args.version,
               "the package is %s %s, not %s %s" % (fields["Package"], fields["Version"], args.package, args.version))
    fail.check(fields["Section"] == "education", "Section: %s" % fields["Section"])
    for d in ("qt6-translations-l10n", "libqt6widgets6", "libqt6gui6", "libqt6core6"):
        fail.check(d in depends, "Depends lacks %s: %s" % (d, fields["Depends"]))
    # Built against Qt's private headers: only the very Qt ABI it was built on.
    abi = re.search(r"qt6-base-abi \(= [^)]*\)", subprocess.run(
        ["dpkg-query", "-W", "-f", "${Provides}, ", "libqt6core6*"], stdout=subprocess.PIPE).stdout.decode())
    fail.check(abi is not None and abi.group(0) in fields["Depends"].split(", "),
               "Depends lacks %s: %s" % (abi.group(0) if abi else "the installed Qt's qt6-base-abi", fields["Depends"]))
    fail.check(fields["Recommends"] == "qt6-wayland", "Recommends: %r" % fields["Recommends"])
    fail.check(fields["Homepage"] == args.homepage, "Homepage: %r, not %r" % (fields["Homepage"], args.homepage))
    print("Depends: " + fields["Depends"])


# Where Qt's Wayland platform finds the run time's buffer integration.
WAYLAND_BUFFERS = "usr/lib/%s/qt6/plugins/wayland-graphics-integration-client/libdrawing-shm-buffers.so"


def expected_files(args, programs, sizes):
    """{path: the program it belongs to, or None for the package's own}."""
    icons = "usr/share/icons/hicolor"
    expected = {"usr/share/doc/%s/copyright" % args.package: None, "usr/share/doc/%s/changelog.gz" % args.package: None}
    multiarch = subprocess.run(["dpkg-architecture", "-qDEB_HOST_MULTIARCH"], capture_output=True, text=True,
                               check=True).stdout.strip()
    expected[WAYLAND_BUFFERS % multiarch] = None
    for p in programs:
        pid = args.id_prefix + "." + p.target
        expected["usr/bin/" + p.target] = p
        expected["usr/share/applications/%s.desktop" % pid] = p
        expected["usr/share/metainfo/%s.metainfo.xml" % pid] = p
        expected["%s/scalable/apps/%s.svg" % (icons, pid)] = p
        for size in sizes:
            expected["%s/%dx%d/apps/%s.png" % (icons, size, size, pid)] = p
        for man in ("usr/share/man/man1", "usr/share/man/ru/man1"):
            expected["%s/%s.1.gz" % (man, p.target)] = p
            if p.executable != p.target:
                expected["%s/%s.1.gz" % (man, p.executable)] = p  # the Russian name's
    return expected


def check_contents(fail, deb, args, programs, sizes):
    entries = listing(deb)
    files = {path: e for path, e in entries.items() if not path.endswith("/")}
    expected = expected_files(args, programs, sizes)
    for path in sorted(expected.keys() - files.keys()):
        fail.check(False, "not in the package: " + path)
    for path in sorted(files.keys() - expected.keys()):
        fail.check(False, "in the package, but belongs to nothing: " + path)
    for p in programs:
        mode, _ = files.get("usr/bin/" + p.target, ("", None))
        fail.check(mode == "-rwxr-xr-x", "usr/bin/%s: %r, not an executable file" % (p.target, mode))
    for path in [f for f in files if f.endswith("/libdrawing-shm-buffers.so")]:
        fail.check(files[path][0] == "-rw-r--r--", "%s: %r, not a plugin's mode" % (path, files[path][0]))
    print("dpkg-deb -c: %d files for %d programs and the package itself" % (len(files), len(programs)))


def check_unpacked(fail, root, args, programs, sizes):
    validator, appstreamcli = shutil.which("desktop-file-validate"), shutil.which("appstreamcli")
    for p in programs:
        pid = args.id_prefix + "." + p.target
        share = os.path.join(root, "usr", "share")
        check_install.check_desktop_entry(fail, os.path.join(share, "applications", pid + ".desktop"), p.target, pid,
                                          root, "usr/bin", validator)
        check_install.check_metainfo(fail, os.path.join(share, "metainfo", pid + ".metainfo.xml"), pid, p.target,
                                     appstreamcli)
        check_install.check_icon(fail, os.path.join(share, "icons", "hicolor", "scalable", "apps", pid + ".svg"))
        for size in sizes:
            check_install.check_png(fail, os.path.join(share, "icons", "hicolor", "%dx%d" % (size, size), "apps",
                                                       pid + ".png"), size)
        for lang, russian in (("", False), ("ru", True)):
            page = os.path.join(share, "man", lang, "man1", p.target + ".1.gz")
            if os.path.exists(page):
                check_install.check_manual(fail, page, p.target, russian)
    r = subprocess.run([appstreamcli, "validate-tree", "--no-net", "--pedantic", root],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    out = r.stdout.decode("utf-8", "replace")
    print("appstreamcli validate-tree:\n" + out)
    fail.check(r.returncode == 0, "appstreamcli validate-tree failed")


def russian_locale():
    out = subprocess.run(["locale", "-a"], stdout=subprocess.PIPE).stdout.decode()
    return re.search(r"^ru_RU\.utf-?8$", out, re.I | re.M) is not None


def check_manuals(fail, root, programs):
    """man finds each program's manual by its command and by its name, in
    English and, in a Russian locale, in Russian."""
    langs = [("C.UTF-8", "DESCRIPTION")]
    if russian_locale():
        langs.append(("ru_RU.UTF-8", "ОПИСАНИЕ"))
    else:
        fail.check(False, "no ru_RU.UTF-8 locale to read the Russian manuals in; tools/setup test makes it")
    for p in programs:
        for name in sorted({p.target, p.executable}):
            for locale, heading in langs:
                env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k != "LANGUAGE"}
                env.update({"MANPATH": os.path.join(root, "usr", "share", "man"), "LANG": locale, "LC_ALL": locale,
                            "MANPAGER": "cat", "MANWIDTH": "80"})
                r = subprocess.run(["man", name], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                text = r.stdout.decode("utf-8", "replace")
                fail.check(r.returncode == 0 and heading in text and p.target in text,
                           "man %s in %s: exit %d, %r" % (name, locale, r.returncode, text[:200]))


def check_programs(fail, root, args, programs):
    bin_dir = os.path.join(root, "usr", "bin")
    bare = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    for p in programs:
        exe = os.path.join(bin_dir, p.target)
        r = subprocess.run([exe, "--version"], env=bare, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        first = r.stdout.decode("utf-8", "replace").split("\n")[0]
        fail.check(r.returncode == 0 and first == "%s (%s) %s" % (p.target, args.package, args.version),
                   "%s --version: exit %d, %r" % (p.target, r.returncode, first))
        r = subprocess.run([exe, "--help"], env=bare, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        fail.check(r.returncode == 0 and ("Usage: %s " % p.target).encode() in r.stdout,
                   "%s --help: exit %d" % (p.target, r.returncode))

    # The icon theme of the unpacked tree, as an installed package's is.
    e2elib.BIN = bin_dir
    share = os.path.join(root, "usr", "share")
    with e2elib.Session(env={"XDG_DATA_DIRS": share}) as s:
        for p in programs:
            proc = s.start(p.target)
            try:
                wid = s.window(p.window)
            except TimeoutError as e:
                fail.check(False, "%s from the package: %s; its output: %r" % (p.target, e, s.output(proc)))
                continue
            icons = e2elib.window_icons(s, wid)
            png = os.path.join(share, "icons", "hicolor", "48x48", "apps", "%s.%s.png" % (args.id_prefix, p.target))
            fail.check((48, 48) in icons and e2elib.same_icon(icons[(48, 48)], e2elib.png_argb(png)),
                       "%s from the package: its window does not carry the packaged icon (it has %s)"
                       % (p.target, sorted(icons)))
            proc.kill()
            proc.wait()
            print("%s from the package: the window %r shows with its icon" % (p.target, p.window))


if __name__ == "__main__":
    sys.exit(main())
