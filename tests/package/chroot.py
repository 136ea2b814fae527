"""The package and the tests on a clean Debian machine: fresh minimal
chroots made with debootstrap from the Debian mirror this machine's apt is
configured with.

  chroot.py base --work DIR
      debootstraps a minimal system (--variant=minbase) of this machine's
      release into DIR/base.tar, made afresh on every run: the one start of
      every chroot below, each unpacked anew from it.
  chroot.py build --work DIR --source SRC --package NAME --version VERSION
      in a fresh chroot, `apt-get build-dep ./` on a copy of the source and
      `dpkg-buildpackage -us -uc -b`, which builds the package and runs
      the pure and the offscreen in-process tests there, with nothing but
      /proc mounted; the package is left in DIR/debs.
  chroot.py install --work DIR --package NAME --version VERSION
      in a second fresh chroot, `apt install ./<the package>.deb`, then each
      program answers --version.
  chroot.py clean --work DIR
      removes the base and the package once they are done; the logs stay.

Every command in a chroot runs in a mount and process namespace of its own:
/proc is mounted in the chroot only there, so it is gone when the command
ends or is killed, and never shows in the build folder on the machine.

Skips (exit 77), saying why, where no chroot can be made: not root, no
debootstrap or unshare, no Debian mirror in apt's sources, or the mirror not
reachable, or no namespace may be made (a container without the right)."""
import argparse
import ctypes
import glob
import os
import re
import shutil
import socket
import subprocess
import sys
import time
import urllib.parse

SKIP = 77
HERE = os.path.dirname(os.path.abspath(__file__))


def skip(reason):
    print("SKIP: " + reason)
    sys.exit(SKIP)


def release():
    """This machine's Debian release's code name, from /etc/os-release."""
    fields = {}
    try:
        with open("/etc/os-release") as f:
            for line in f:
                if "=" in line:
                    k, v = line.rstrip("\n").split("=", 1)
                    fields[k] = v.strip('"')
    except OSError:
        pass
    if fields.get("ID") != "debian" or not fields.get("VERSION_CODENAME"):
        skip("this is not Debian (/etc/os-release: %s %s)" % (fields.get("ID"), fields.get("VERSION_CODENAME")))
    return fields["VERSION_CODENAME"]


def sources():
    """(uri, suites) of each `deb` entry of apt's sources, in order: the
    one-line lists and the deb822 .sources files."""
    found = []
    for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
        try:
            with open(path) as f:
                for line in f:
                    words = re.sub(r"\[[^]]*\]", " ", line.split("#", 1)[0]).split()  # no [options]
                    if len(words) >= 3 and words[0] == "deb":
                        found.append((words[1], [words[2]]))
        except OSError:
            pass
    for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
        with open(path) as f:
            stanzas = f.read().split("\n\n")
        for stanza in stanzas:
            fields = {}
            for line in stanza.splitlines():
                if ":" in line and not line.startswith(("#", " ")):
                    k, v = line.split(":", 1)
                    fields[k.strip().lower()] = v.split()
            if "deb" in fields.get("types", []) and fields.get("enabled", ["yes"])[0] != "no":
                for uri in fields.get("uris", []):
                    found.append((uri, fields.get("suites", [])))
    return found


def mirror(codename):
    """The mirror of apt's sources that carries the release itself."""
    for uri, suites in sources():
        if codename in suites and uri.startswith(("http://", "https://", "file:/")):
            return uri
    skip("apt's sources name no mirror of %s (/etc/apt/sources.list, /etc/apt/sources.list.d)" % codename)


def reachable(uri, codename):
    parsed = urllib.parse.urlparse(uri)
    if parsed.scheme == "file":
        return os.path.exists(os.path.join(parsed.path, "dists", codename))
    try:
        socket.create_connection((parsed.hostname, parsed.port or (443 if parsed.scheme == "https" else 80)),
                                 timeout=10).close()
        return True
    except OSError:
        return False


def can_run():
    """Skips unless a chroot can be made here from a reachable mirror."""
    if os.geteuid() != 0:
        skip("making a chroot takes root, and this runs as uid %d" % os.geteuid())
    for tool, package in (("debootstrap", "debootstrap"), ("unshare", "util-linux"), ("chroot", "coreutils")):
        if not shutil.which(tool):
            skip("%s is not installed (Debian: %s)" % (tool, package))
    r = subprocess.run(["unshare", "--mount", "--pid", "--fork", "--propagation", "private", "true"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if r.returncode != 0:
        skip("no mount and process namespace may be made here: %s" % r.stderr.decode("utf-8", "replace").strip())
    codename = release()
    uri = mirror(codename)
    if not reachable(uri, codename):
        skip("the mirror of apt's sources, %s, is not reachable" % uri)
    return codename, uri


def mounts_under(root):
    """The mount points at or below root, as this process sees them."""
    root = os.path.realpath(root)
    found = []
    with open("/proc/self/mountinfo") as f:
        for line in f:
            point = line.split()[4].encode().decode("unicode_escape")
            if point == root or point.startswith(root + "/"):
                found.append(point)
    return found


def remove(root):
    """Removes a chroot, never crossing into what is mounted inside it."""
    if not os.path.lexists(root):
        return
    left = mounts_under(root)
    for point in sorted(left, reverse=True):
        subprocess.run(["umount", "--lazy", point], stderr=subprocess.DEVNULL)
    left = mounts_under(root)
    if left:
        raise RuntimeError("still mounted, not removed: %s" % ", ".join(left))
    subprocess.run(["rm", "-rf", "--one-file-system", root], check=True)


def die_with_parent():
    """In a child before it runs: killed when this script ends, however it
    ends, and the namespace's every process with it (unshare --kill-child)."""
    ctypes.CDLL(None, use_errno=True).prctl(1, 9)  # PR_SET_PDEATHSIG, SIGKILL


def in_chroot(root, command, log, env=None):
    """Runs command (a shell line) in the chroot at root, with /proc mounted
    there in a namespace of its own; its output goes to log. The exit code."""
    script = 'mount -t proc proc "$1/proc" && exec chroot "$1" /bin/sh -c "$2"'
    base = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "HOME": "/root", "LANG": "C.UTF-8",
            "DEBIAN_FRONTEND": "noninteractive", "TERM": "dumb"}
    base.update(env or {})
    with open(log, "ab") as out:
        out.write(("\n$ %s\n" % command).encode())
        out.flush()
        return subprocess.run(["unshare", "--mount", "--pid", "--fork", "--kill-child", "--propagation", "private",
                               "sh", "-c", script, "sh", root, command], env=base, stdin=subprocess.DEVNULL,
                              stdout=out, stderr=subprocess.STDOUT, preexec_fn=die_with_parent).returncode


def tail(log, n=8000):
    with open(log, "rb") as f:
        return f.read().decode("utf-8", "replace")[-n:]


def fresh_chroot(work, name):
    """A chroot unpacked anew from the base of this run, ready for apt."""
    tarball = os.path.join(work, "base.tar")
    if not os.path.isfile(tarball):
        print("FAIL: no %s: the chroot_base test makes it first" % tarball)
        sys.exit(1)
    root = os.path.join(work, name)
    remove(root)
    os.makedirs(root)
    subprocess.run(["tar", "-xpf", tarball, "-C", root], check=True)
    shutil.copy("/etc/resolv.conf", os.path.join(root, "etc", "resolv.conf"))
    # Nothing apt installs starts a service in the chroot.
    policy = os.path.join(root, "usr", "sbin", "policy-rc.d")
    with open(policy, "w") as f:
        f.write("#!/bin/sh\nexit 101\n")
    os.chmod(policy, 0o755)
    return root


def timed(what, start):
    print("%s: %.0f s" % (what, time.monotonic() - start))


def base(args):
    codename, uri = can_run()
    os.makedirs(args.work, exist_ok=True)
    tarball = os.path.join(args.work, "base.tar")
    root = os.path.join(args.work, "base")
    log = os.path.join(args.work, "base.log")
    for old in (tarball, log):
        if os.path.exists(old):
            os.remove(old)
    start = time.monotonic()
    try:
        remove(root)
        with open(log, "wb") as out:
            # debootstrap mounts /proc and /sys in the new system while it
            # works: in a namespace of its own, they never outlive it.
            r = subprocess.run(["unshare", "--mount", "--pid", "--fork", "--kill-child", "--propagation", "private",
                                "debootstrap", "--variant=minbase", codename, root, uri], stdin=subprocess.DEVNULL,
                               stdout=out, stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
        if r.returncode != 0:
            print(tail(log))
            print("FAIL: debootstrap --variant=minbase %s from %s exited with %d" % (codename, uri, r.returncode))
            return 1
        subprocess.run(["tar", "-cpf", tarball, "--one-file-system", "-C", root, "."], check=True)
    finally:
        remove(root)
    timed("a minimal %s from %s" % (codename, uri), start)
    return 0


def build(args):
    can_run()
    sys.path.insert(0, HERE)
    import check_package  # noqa: E402 (the source tree's files, as the package test copies them)
    root = fresh_chroot(args.work, "build-root")
    debs = os.path.join(args.work, "debs")
    log = os.path.join(args.work, "build.log")
    if os.path.exists(log):
        os.remove(log)
    shutil.rmtree(debs, ignore_errors=True)
    try:
        start = time.monotonic()
        check_package.copy_tree(args.source, os.path.join(root, "build", "src"))
        jobs = min(4, len(os.sched_getaffinity(0)))
        steps = [("apt-get update", "apt-get update -q"),
                 ("apt-get build-dep ./", "cd /build/src && apt-get build-dep -y -q ./"),
                 ("dpkg-buildpackage, with the pure and in-process tests",
                  "cd /build/src && DEB_BUILD_OPTIONS=parallel=%d dpkg-buildpackage -us -uc -b" % jobs)]
        for what, command in steps:
            step = time.monotonic()
            if in_chroot(root, command, log) != 0:
                print(tail(log))
                print("FAIL: in a fresh minimal chroot, %s failed (the whole log: %s)" % (what, log))
                return 1
            timed(what, step)
        out = tail(log, 400000)
        ran = [line for line in out.splitlines() if "tests passed" in line]
        print("the tests in the chroot: " + (ran[-1].strip() if ran else "(no ctest summary)"))
        os.makedirs(debs)
        made = glob.glob(os.path.join(root, "build", "*.deb"))
        for deb in made:
            shutil.copy(deb, debs)
        want = "%s_%s_" % (args.package, args.version)
        if not any(os.path.basename(d).startswith(want) for d in made):
            print("FAIL: dpkg-buildpackage made no %s*.deb: %s" % (want, [os.path.basename(d) for d in made]))
            return 1
        timed("the package built in a fresh chroot", start)
        return 0
    finally:
        remove(root)


def install(args):
    can_run()
    debs = glob.glob(os.path.join(args.work, "debs", "%s_%s_*.deb" % (args.package, args.version)))
    if not debs:
        print("FAIL: no package in %s: the chroot_build test makes it first" % os.path.join(args.work, "debs"))
        return 1
    root = fresh_chroot(args.work, "install-root")
    log = os.path.join(args.work, "install.log")
    if os.path.exists(log):
        os.remove(log)
    try:
        start = time.monotonic()
        deb = os.path.basename(debs[0])
        shutil.copy(debs[0], os.path.join(root, "tmp", deb))
        programs = subprocess.run(["dpkg-deb", "-c", debs[0]], check=True, stdout=subprocess.PIPE).stdout.decode()
        commands = sorted({line.split()[-1][len("./usr/bin/"):] for line in programs.splitlines()
                           if line.split()[-1].startswith("./usr/bin/") and not line.split()[-1].endswith("/")})
        for what, command in (("apt-get update", "apt-get update -q"),
                              ("apt install ./" + deb, "cd /tmp && apt-get install -y -q ./" + deb)):
            if in_chroot(root, command, log) != 0:
                print(tail(log))
                print("FAIL: in a second fresh chroot, %s failed" % what)
                return 1
        failures = []
        for c in commands:
            with open(log, "ab") as out:
                out.write(b"\n--- %s --version\n" % c.encode())
            code = in_chroot(root, "%s --version" % c, log)
            if code != 0:
                failures.append("%s --version exited with %d" % (c, code))
        answer = tail(log, 2000)
        print(answer[answer.find("--- houses --version"):] if "--- houses --version" in answer else answer)
        if "houses" not in commands:
            failures.append("the package has no houses in /usr/bin: %s" % commands)
        for f in failures:
            print("FAIL: " + f)
        if failures:
            print(tail(log))
            return 1
        timed("installed with apt into a fresh chroot, %s answer --version" % ", ".join(commands), start)
        return 0
    finally:
        remove(root)


def clean(args):
    for name in ("base", "build-root", "install-root"):
        remove(os.path.join(args.work, name))
    for name in ("base.tar", "debs"):
        path = os.path.join(args.work, name)
        if os.path.isdir(path):
            shutil.rmtree(path)
        elif os.path.exists(path):
            os.remove(path)
    return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("step", choices=("base", "build", "install", "clean"))
    ap.add_argument("--work", required=True)
    ap.add_argument("--source")
    ap.add_argument("--package")
    ap.add_argument("--version")
    args = ap.parse_args()
    return {"base": base, "build": build, "install": install, "clean": clean}[args.step](args)


if __name__ == "__main__":
    sys.exit(main())
