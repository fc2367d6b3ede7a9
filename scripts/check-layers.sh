#!/usr/bin/env bash
# Fails on an include that points up a layer, on SDL outside the window host,
# and on libmosquitto or libsodium outside online play's library.
# The layers, bottom to top; a file may include its own layer and those below.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
python3 - <<'PY'
import pathlib, re, sys

rank = {"platform": 0, "core": 1, "console": 2, "records": 3, "screens": 4,
        "battle": 5, "flow": 6}
# Screens and battle are siblings: neither may include the other.
siblings = {("screens", "battle"), ("battle", "screens")}
include = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')
problems = []

def layer_of(path):
    parts = path.split("/")
    if parts[0] == "hosts":
        return "hosts/" + parts[1] if len(parts) > 1 else "hosts"
    return parts[0]

def allowed(source, target):
    if source == target:
        return True
    if source == "hosts/common":
        return target == "platform"
    if source == "hosts/online":
        return target in ("platform", "hosts/common")
    if source.startswith("hosts/"):
        return target in rank or target in ("hosts/common", "hosts/online")
    if target not in rank or source not in rank:
        return False
    return rank[target] < rank[source] and (source, target) not in siblings

for path in sorted(pathlib.Path("src").rglob("*")):
    if path.suffix not in (".h", ".cpp"):
        continue
    relative = path.relative_to("src").as_posix()
    source = layer_of(relative)
    for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
        match = include.match(line)
        if not match:
            continue
        name = match.group(1)
        if "SDL" in name.split("/")[0] and source != "hosts/sdl":
            problems.append(f"{path}:{number}: SDL outside src/hosts/sdl: {name}")
        if name.split("/")[0] in ("mosquitto.h", "sodium.h", "sodium") and source != "hosts/online":
            problems.append(f"{path}:{number}: {name} outside src/hosts/online")
        if "/" not in name or line.split("#include")[1].strip().startswith("<"):
            continue
        target = layer_of(name)
        if not allowed(source, target):
            problems.append(f"{path}:{number}: {source} may not include {name}")

for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
PY
