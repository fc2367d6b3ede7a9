"""What the catalogue's shell scripts need of Python.

write-history SOURCE DEST   the history on disk at a recording's start, from
                            NAME.history's lines (name played won average highest)
check CHECKS DIR            the checks of NAME.checks against the files the
                            script wrote in DIR; exit code 1 at the first that fails

A check is one Python expression a line (blank lines and # comments apart);
"let NAME = EXPRESSION" names a value for the lines after it. They read:
  state(F)   the dump of `state F` as a dict, numbers as int or float, terrain a list
  text(F)    the rows of `text F`, row 1 first (text(F)[0])
  tones(F)   the lines of `tones F` as (start, frequency, ticks)
  history()  the records of DIR/Cannonix.Dat as (name, played, won, average, highest)
"""
import os
import re
import struct
import sys

RECORD = struct.Struct("<10s4h")


def write_history(source, dest):
    with open(dest, "wb") as out:
        for line in open(source, encoding="utf-8"):
            if line.strip() and not line.startswith("#"):
                name, *numbers = line.split()
                out.write(RECORD.pack(name.encode("cp437")[:10].ljust(10, b" "), *map(int, numbers)))


def reader(folder):
    def path(name):
        return os.path.join(folder, name)

    def state(name):
        values = {}
        for line in open(path(name), encoding="utf-8"):
            key, _, value = line.rstrip("\n").partition("=")
            if key == "terrain":
                values[key] = [0] + [int(h) for h in value.split()]
            elif re.fullmatch(r"-?\d+", value):
                values[key] = int(value)
            elif re.fullmatch(r"-?\d+\.\d*(e-?\d+)?", value):
                values[key] = float(value)
            else:
                values[key] = value
        return values

    def text(name):
        return open(path(name), encoding="utf-8").read().split("\n")

    def tones(name):
        return [tuple(float(v) for v in line.split()) for line in open(path(name), encoding="utf-8") if line.strip()]

    def history():
        data = open(os.path.join(folder, "Cannonix.Dat"), "rb").read()
        records = []
        for offset in range(0, len(data) - RECORD.size + 1, RECORD.size):
            name, *numbers = RECORD.unpack_from(data, offset)
            records.append((name.decode("cp437").rstrip(" "), *numbers))
        return records

    return {"state": state, "text": text, "tones": tones, "history": history}


def check(checks, folder):
    scope = reader(folder)
    for number, line in enumerate(open(checks, encoding="utf-8"), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        where = f"{os.path.basename(checks)}:{number}"
        try:
            let = re.fullmatch(r"let\s+(\w+)\s*=\s*(.+)", line)
            if let:
                scope[let.group(1)] = eval(let.group(2), scope)
                continue
            passed = eval(line, scope)
        except Exception as error:  # a missing file or a wrong name fails the check too
            print(f"{where}: {line}: {type(error).__name__}: {error}", file=sys.stderr)
            return 1
        if not passed:
            print(f"{where}: check failed: {line}", file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "write-history":
        write_history(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 4 and sys.argv[1] == "check":
        sys.exit(check(sys.argv[2], sys.argv[3]))
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(3)
