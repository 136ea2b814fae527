"""The pauses of drift and orrery are real counts: in the optimised object
code of their handlers there is a loop, calling nothing, that loads the
counter from memory, adds one, stores it back and compares it with the
bound, every time round.

The instructions are read as x86-64 code in objdump's AT&T syntax; for
object code of another machine the check is skipped (exit 77).

usage: counting_loops.py OBJDUMP DRIFT_OBJECTS ORRERY_OBJECTS
(each OBJECTS a ';'-separated list of object files)"""
import re
import subprocess
import sys

SKIP = 77
EM_X86_64 = 62
INSN = re.compile(r"^\s*([0-9a-f]+):\s+(\S+)\s*(.*)$")


def elf_machine(path):
    """The e_machine field of an ELF file's header, or None for no ELF file."""
    with open(path, "rb") as f:
        header = f.read(20)
    if len(header) < 20 or header[:4] != b"\x7fELF":
        return None
    return int.from_bytes(header[18:20], "little" if header[5] == 1 else "big")


def function_code(objdump, objects, name):
    """The instructions of the function `name` as (address, mnemonic, operands)."""
    for obj in objects:
        out = subprocess.run([objdump, "-d", "-C", "--no-show-raw-insn", obj], check=True,
                             stdout=subprocess.PIPE, text=True).stdout
        body, inside = [], False
        for line in out.splitlines():
            if line.endswith(">:"):
                inside = line.split("<", 1)[1].startswith(name + "(")
                continue
            if inside:
                m = INSN.match(line)
                if m:
                    operands = m.group(3).split("#")[0].strip()
                    body.append((int(m.group(1), 16), m.group(2), operands))
        if body:
            return body
    raise AssertionError("no %s in %s" % (name, objects))


def split_operands(text):
    """'0xa4(%rbx),%eax' -> ['0xa4(%rbx)', '%eax'], commas inside brackets kept."""
    parts, depth, cur = [], 0, ""
    for ch in text:
        if ch == "," and depth == 0:
            parts.append(cur)
            cur = ""
            continue
        depth += ch == "("
        depth -= ch == ")"
        cur += ch
    if cur:
        parts.append(cur)
    return [p.strip() for p in parts]


def counting_loops(code):
    """Loops (their bodies) that call nothing and count a memory word by one."""
    found = []
    for i, (addr, mnemonic, operands) in enumerate(code):
        if not mnemonic.startswith("j") or mnemonic.startswith("jmp"):
            continue
        target = operands.split()[0]
        try:
            target = int(target, 16)
        except ValueError:
            continue
        if target > addr:
            continue
        body = [insn for insn in code if target <= insn[0] <= addr]
        if any(m.startswith("call") for _, m, _ in body):
            continue
        loads, stores, adds = set(), set(), False
        for _, m, ops in body:
            args = split_operands(ops)
            if m.startswith("mov") and len(args) == 2:
                if "(" in args[0] and args[1].startswith("%"):
                    loads.add(args[0])
                if args[0].startswith("%") and "(" in args[1]:
                    stores.add(args[1])
            if (m.startswith("add") and args[:1] == ["$0x1"]) or m.startswith("inc") \
                    or (m.startswith("lea") and args and args[0].startswith("0x1(")):
                adds = True
                if "(" in args[-1]:  # counted in memory directly
                    loads.add(args[-1])
                    stores.add(args[-1])
        compares = [ops for _, m, ops in body if m.startswith("cmp")]
        if adds and loads & stores and compares:
            found.append({"counter": sorted(loads & stores), "compares": compares, "body": body})
    return found


def show(body):
    return "\n".join("  %x: %s %s" % insn for insn in body)


def main():
    objdump, drift_objects, orrery_objects = sys.argv[1], sys.argv[2].split(";"), sys.argv[3].split(";")
    machines = {elf_machine(o) for o in drift_objects + orrery_objects}
    if machines != {EM_X86_64}:
        print("SKIP: the loops are recognised in x86-64 code only; these objects are for ELF machine %s"
              % ", ".join(sorted(str(m) for m in machines)))
        return SKIP

    drift = function_code(objdump, drift_objects, "Form1::Command1_Click")
    loops = counting_loops(drift)
    pauses = [l for l in loops if any("$0x5f5e100" in c for c in l["compares"])]  # 100 000 000
    if not pauses:
        print("drift: no loop counting delayCount in memory to 100000000:\n" + show(drift))
        return 1
    print("drift: the pause counts %s one by one up to 100000000:\n%s" % (pauses[0]["counter"], show(pauses[0]["body"])))

    orrery = function_code(objdump, orrery_objects, "frm1::cmdStart_Click")
    if not any(m.startswith("imul") and "$0x186a0" in ops for _, m, ops in orrery):  # speed x 100 000
        print("orrery: the wait count speed x 100000 is not computed:\n" + show(orrery))
        return 1
    loops = counting_loops(orrery)
    if not loops:
        print("orrery: no loop counting the wait in memory:\n" + show(orrery))
        return 1
    print("orrery: the wait counts %s one by one:\n%s" % (loops[0]["counter"], show(loops[0]["body"])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
