"""The Debian package's Build-Depends against tools/packages-run.txt, so that
the two lists cannot drift apart: every package that ./run installs to build
and run a program is either one the package's build is given (named in
Build-Depends, pulled in by one named there through the installed packages'
Depends and Provides, or one of the build-essential set that every Debian
build has), or one the binary package names as what it needs to run (in its
Depends or Recommends). A package in neither is one that `apt-get build-dep`
on a clean machine would not install.

Skips (exit 77) where dpkg-query is not there to read the installed
packages' relations.

Arguments: --source DIR"""
import argparse
import os
import re
import shutil
import subprocess
import sys

SKIP = 77


def listed(path):
    """The packages of a tools/packages-*.txt list, in its order."""
    names = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                names.append(line)
    return names


def paragraphs(path):
    """debian/control as a list of {field: value}, continuation lines joined."""
    found, fields, name = [], {}, None
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            if not line.strip():
                if fields:
                    found.append(fields)
                fields, name = {}, None
            elif line[0] in " \t" and name:
                fields[name] += " " + line.strip()
            elif ":" in line:
                name, value = line.split(":", 1)
                fields[name] = value.strip()
    if fields:
        found.append(fields)
    return found


def relation_names(value):
    """The package names of a relation field, every alternative of each
    entry, without versions, architectures, :any or build profiles."""
    names = []
    for entry in value.split(","):
        for alternative in entry.split("|"):
            alternative = re.sub(r"\([^)]*\)|\[[^]]*\]|<[^>]*>", "", alternative).strip()
            if alternative and not alternative.startswith("${"):
                names.append(alternative.split(":", 1)[0])
    return names


def installed_relations():
    """{package: the names it depends on} of the installed packages, and
    {virtual name: the installed packages that provide it}."""
    out = subprocess.run(["dpkg-query", "-W", "-f", "${Package}\t${db:Status-Status}\t${Pre-Depends}, ${Depends}\t${Provides}\n"],
                         check=True, stdout=subprocess.PIPE).stdout.decode("utf-8")
    depends, providers = {}, {}
    for line in out.splitlines():
        package, status, needs, provides = line.split("\t")
        if status != "installed":
            continue
        depends[package] = relation_names(needs)
        for virtual in relation_names(provides):
            providers.setdefault(virtual, set()).add(package)
    return depends, providers


def pulled_in(roots, depends, providers):
    """Every installed package that the roots bring, themselves included."""
    seen, todo = set(), list(roots)
    while todo:
        name = todo.pop()
        for package in {name} | providers.get(name, set()):
            if package in depends and package not in seen:
                seen.add(package)
                todo.extend(depends[package])
    return seen


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--source", required=True)
    args = ap.parse_args()
    if not shutil.which("dpkg-query"):
        print("SKIP: dpkg-query is not here to read what the installed packages depend on")
        return SKIP

    control = paragraphs(os.path.join(args.source, "debian", "control"))
    source, binaries = control[0], control[1:]
    build = relation_names(source.get("Build-Depends", "")) + relation_names(source.get("Build-Depends-Indep", "")) \
        + relation_names(source.get("Build-Depends-Arch", ""))
    run = set()
    for b in binaries:
        run.update(relation_names(b.get("Depends", "")) + relation_names(b.get("Recommends", "")))
    depends, providers = installed_relations()
    essential = pulled_in(["build-essential"], depends, providers)
    given = pulled_in(build, depends, providers)

    failures = []
    for name in build:
        if name not in depends and name not in providers:
            failures.append("%s of Build-Depends is not installed here, so what it pulls in is unknown "
                            "(tools/setup test installs it)" % name)
    for name in listed(os.path.join(args.source, "tools", "packages-run.txt")):
        if name in build:
            how = "named in Build-Depends"
        elif name == "build-essential" or name in essential:
            how = "one of the build-essential set every Debian build has"
        elif name in given:
            how = "pulled in by Build-Depends"
        elif name in run:
            how = "what the package needs to run (Depends or Recommends)"
        else:
            failures.append("%s of tools/packages-run.txt is neither named in debian/control's Build-Depends nor "
                            "pulled in by them, nor in the binary package's Depends or Recommends" % name)
            continue
        print("%s: %s" % (name, how))
    for f in failures:
        print("FAIL:", f)
    if not failures:
        print("every package of tools/packages-run.txt reaches the package's build or its relations")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
