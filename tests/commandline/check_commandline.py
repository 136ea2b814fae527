"""Each program's command line without a display: DISPLAY, WAYLAND_DISPLAY
and QT_QPA_PLATFORM unset, so that a program that tried to open a window
would fail. --help speaks the locale's language, --version names the
package's version, and whatever a program does not know is refused on one
line of standard error with exit status 2.

Arguments: --package NAME --version VERSION, then each program's executable."""
import argparse
import os
import re
import subprocess
import sys

SKIP = 77
CYRILLIC = re.compile("[\u0400-\u04FF]")
ENGLISH = ("Usage: {exe} [--help | --version]", "How to use it:", "Picture commands:", "Keyboard:", "Environment:",
           "Options:")
RUSSIAN = ("Запуск: {exe} [--help | --version]", "Как пользоваться:", "Команды рисунка:", "Клавиатура:",
           "Переменные окружения:", "Параметры:")
# In both languages: the variables, the options and the keys the help
# explains.
EVERYWHERE = ("QT_SCALE_FACTOR", "QT_QPA_PLATFORM", "LC_NUMERIC", "--help", "--version", "Tab", "Enter", "Escape",
              "Shift+F10")
# The picture commands, as the menu shows them: each has a line of the help
# of its own, its key first.
PICTURE_COMMANDS = (("Ctrl+S", "Сохранить рисунок…"), ("Ctrl+C", "Копировать рисунок"), ("Ctrl+P", "Печать…"),
                    ("F2", "Сетка координат"), ("F3", "Координаты под указателем"))
# What the help once said and no longer holds: a window over a form takes
# nothing of its drawing away.
UNTRUE = ("covered or hidden", "закрыли другим окном")

# The environments --help is asked in: the variables set, and the language
# it must speak there.
LOCALES = [
    ({"LANG": "C.UTF-8"}, "en"),
    ({}, "en"),
    ({"LANG": "en_US.UTF-8"}, "en"),
    ({"LANG": "ru_RU.UTF-8"}, "ru"),
    ({"LC_ALL": "ru_RU.UTF-8", "LANG": "en_US.UTF-8"}, "ru"),
    ({"LC_MESSAGES": "ru_RU.UTF-8"}, "ru"),
    ({"LANG": "en_US.UTF-8", "LANGUAGE": "ru"}, "ru"),
    ({"LANG": "C", "LANGUAGE": "ru"}, "en"),
]

# Command lines a program refuses: the arguments and the one it names.
REFUSED = [
    (["--bogus"], "--bogus"),
    (["-x"], "-x"),
    (["--Help"], "--Help"),
    (["picture.png"], "picture.png"),
    (["-platform"], "-platform"),
    (["-reverse", "--no-such-thing", "--help"], "--no-such-thing"),
]


def bare_environment(extra):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANG", "LANGUAGE")
           and not k.startswith("LC_")}
    env.update(extra)
    return env


def run(exe, args, extra_env):
    try:
        r = subprocess.run([exe] + args, env=bare_environment(extra_env), stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
    except subprocess.TimeoutExpired:
        return None, "", "(still running after 30 s: it must have started instead of answering)"
    return r.returncode, r.stdout.decode("utf-8", "replace"), r.stderr.decode("utf-8", "replace")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--package", required=True)
    ap.add_argument("--version", required=True)
    ap.add_argument("programs", nargs="*")
    args = ap.parse_args()
    programs = [p for p in args.programs if os.path.isfile(p)]
    if not programs:
        print("SKIP: no program is built")
        return SKIP

    faults = []

    def fault(exe, what, message, out="", err=""):
        faults.append("%s %s: %s%s%s" % (os.path.basename(exe), what, message,
                                          "\n  stdout: %r" % out[:300] if out else "",
                                          "\n  stderr: %r" % err[:300] if err else ""))

    for exe in programs:
        name = os.path.basename(exe)
        helps = {}
        for env, lang in LOCALES:
            for flag in ("--help", "-h"):
                what = "%s with %s" % (flag, " ".join("%s=%s" % kv for kv in env.items()) or "no locale")
                rc, out, err = run(exe, [flag], env)
                if rc != 0 or err:
                    fault(exe, what, "exit status %r, not 0 and silent" % rc, out, err)
                    continue
                headings, others = (ENGLISH, RUSSIAN) if lang == "en" else (RUSSIAN, ENGLISH)
                for h in headings:
                    if h.format(exe=name) not in out:
                        fault(exe, what, "no %r: not in %s" % (h.format(exe=name), lang), out)
                for h in others[1:]:
                    if h in out:
                        fault(exe, what, "%r in the %s help" % (h, lang))
                for word in EVERYWHERE:
                    if word not in out:
                        fault(exe, what, "does not mention %s" % word)
                for key, text in PICTURE_COMMANDS:
                    if not re.search(r"^  %s +«?%s" % (re.escape(key), re.escape(text)), out, re.M):
                        fault(exe, what, "no line for the picture command %s, %s" % (key, text))
                for claim in UNTRUE:
                    if claim in out:
                        fault(exe, what, "says %r" % claim)
                wide = [line for line in out.splitlines() if len(line) > 79]  # a column a character
                if wide:
                    fault(exe, what, "lines wider than 79 columns: %r" % wide[:2])
                helps.setdefault(lang, set()).add(out)
        for lang, texts in helps.items():
            if len(texts) != 1:
                fault(exe, "--help", "the %s help differs between environments" % lang)
        if len(helps) == 2 and CYRILLIC.search(min(helps["ru"])) is None:
            fault(exe, "--help", "the Russian help has no Russian in it")

        for env in ({"LANG": "C.UTF-8"}, {"LANG": "ru_RU.UTF-8"}):
            rc, out, err = run(exe, ["--version"], env)
            first = out.splitlines()[0] if out else ""
            expected = "%s (%s) %s" % (name, args.package, args.version)
            if rc != 0 or err or first != expected:
                fault(exe, "--version", "exit status %r, first line %r, not 0 and %r" % (rc, first, expected), out, err)

        for refused_args, named in REFUSED:
            for env, lang in (({"LANG": "C.UTF-8"}, "en"), ({"LANG": "ru_RU.UTF-8"}, "ru")):
                what = "%s (%s)" % (" ".join(refused_args), lang)
                rc, out, err = run(exe, refused_args, env)
                lines = err.splitlines()
                if rc != 2 or out or len(lines) != 1 or not err.endswith("\n"):
                    fault(exe, what, "exit status %r with %d line(s) of error, not 2 and one line" % (rc, len(lines)),
                          out, err)
                    continue
                if named not in lines[0] or not lines[0].startswith(name + ": "):
                    fault(exe, what, "the error does not name the program and %r" % named, out, err)
                if (CYRILLIC.search(lines[0].replace(name, "")) is not None) != (lang == "ru"):
                    fault(exe, what, "the error is not in %s" % lang, out, err)
        print("%s: --help in English and Russian, --version, %d refusals" % (name, len(REFUSED)))

    for f in faults:
        print("FAIL:", f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
