"""What the catalogue's shell scripts need of Python.

write-history SOURCE DEST   the history on disk at a recording's start, from
                            NAME.history's lines (name played won average highest)
check CHECKS DIR            the checks of NAME.checks against the files the
                            script wrote in DIR; exit code 1 at the first that fails
sizes FILE.cxr...           each replay's bytes, its keys, and its bytes without
                            the files it carries (the history's bytes), as the
                            format (docs/replay-format.md) lays them out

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


class Cursor:
    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, count):
        self.at += count
        if self.at > len(self.data):
            raise ValueError("cut short")
        return self.data[self.at - count:self.at]

    def number(self):
        value, shift = 0, 0
        while True:
            byte = self.take(1)[0]
            value |= (byte & 0x7F) << shift
            shift += 7
            if byte < 0x80:
                return value

    def text(self):
        return self.take(self.number())

    def packed(self):
        start = self.at
        self.number()
        self.take(self.number())
        return self.at - start


def sizes(path):
    """(bytes, keys, bytes without the carried files' contents)"""
    data = open(path, "rb").read()
    cursor = Cursor(data)
    cursor.take(14)
    cursor.text()
    cursor.number()
    for _ in range(3):
        cursor.number()
    cursor.take(9)
    for _ in range(2 * cursor.number()):
        cursor.text()
    keys = carried = 0
    for _ in range(cursor.number()):
        tag = cursor.take(1)[0]
        kind = tag & 0x3F
        cursor.number()
        if kind == 1:
            keys += 1
            if not tag & 0x40:
                cursor.take(2)
        elif kind == 2:
            cursor.number()
            cursor.number()
        elif kind in (3, 4):
            cursor.take(1)
        elif kind == 5:
            cursor.take(8)
        elif kind in (6, 7):
            cursor.text()
        elif kind == 8:
            cursor.number()
        elif kind == 9:
            cursor.text()
            cursor.text()
            if cursor.take(1)[0] & 3 == 1:
                carried += cursor.packed() - 2  # an empty file packs to two bytes
        elif kind in (10, 11):
            cursor.text()
            outcome = cursor.take(1)[0]
            if outcome == 0:
                cursor.text()
            elif kind == 10 and outcome == 2:
                carried += cursor.packed() - 2
        elif kind == 12:
            cursor.number()
            cursor.number()
            cursor.take(8)
            cursor.number()
        else:
            raise ValueError(f"{path}: entry of kind {kind} at byte {cursor.at}")
    cursor.take(4)
    if cursor.at != len(data):
        raise ValueError(f"{path}: {len(data) - cursor.at} bytes after the checksum")
    return len(data), keys, len(data) - carried


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "write-history":
        write_history(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 4 and sys.argv[1] == "check":
        sys.exit(check(sys.argv[2], sys.argv[3]))
    elif len(sys.argv) >= 3 and sys.argv[1] == "sizes":
        for replay in sys.argv[2:]:
            total, keys, bare = sizes(replay)
            print(f"{os.path.basename(replay)}: {total} bytes, {keys} keys, {bare} without the files carried")
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(3)
