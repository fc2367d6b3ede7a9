#!/usr/bin/env bash
# Fails on an include that points up a layer, on SDL outside the window host,
# on libmosquitto or libsodium outside online play's library, and on a host
# that reaches into the game past its view (flow/host_view.h).
# The layers, bottom to top; a file may include its own layer and those below.
# Tests follow their folder's layer: a test of a layer includes that layer
# and what is below it, the headless host that runs it, and tests/support.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
python3 - <<'PY'
import pathlib, re, sys

rank = {"platform": 0, "core": 1, "console": 2, "records": 3, "screens": 4,
        "battle": 5, "flow": 6}
# Screens and battle are siblings: neither may include the other.
siblings = {("screens", "battle"), ("battle", "screens")}
# The one header of the game a host includes.
view = "flow/host_view.h"
include = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')
problems = []

def layer_of(path):
    parts = path.split("/")
    if parts[0] == "hosts":
        return "hosts/" + parts[1] if len(parts) > 1 else "hosts"
    return parts[0]

def allowed(source, target, name):
    if source == target:
        return True
    if source == "hosts/common":
        return target == "platform"
    if source == "hosts/online":
        # The game only through its view, as every host sees it.
        return target in ("platform", "hosts/common") or name == view
    if source.startswith("hosts/"):
        return target in ("platform", "hosts/common", "hosts/online") or name == view
    if target not in rank or source not in rank:
        return False
    return rank[target] < rank[source] and (source, target) not in siblings

# A test folder's layer: its name, or for the hosts' tests the host they test.
test_layers = {"hosts": "hosts/headless", "hosts_sdl": "hosts/sdl", "smoke": "hosts/sdl", "hosts_online": "hosts/online",
               "reliability": "screens", "replays": "battle"}

def allowed_in_test(folder, target, name):
    layer = test_layers.get(folder, folder)
    if target in ("support", folder) or name == "hosts/headless/headless.h":
        return True
    if layer.startswith("hosts/"):
        # A host's tests drive the game as its host does, and may set it up
        # as the game's own tests do.
        return target in rank or target in (layer, "hosts/common", "hosts/headless")
    if folder == "support":
        # What the tests share: the machine, SDL's virtual pad for the
        # window's tests, and the game's compile-time constants (nothing to
        # link), for the sweeps over the arguments the game's rules give.
        return target in ("platform", "hosts/sdl") or name == "core/game_constants.h"
    if layer not in rank:
        return False
    return allowed(layer, target, name)

def check(path, layer, may_include):
    for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
        match = include.match(line)
        if not match:
            continue
        name = match.group(1)
        if "SDL" in name.split("/")[0] and not may_include("hosts/sdl", name):
            problems.append(f"{path}:{number}: SDL outside src/hosts/sdl: {name}")
        if name.split("/")[0] in ("mosquitto.h", "sodium.h", "sodium") and layer != "hosts/online":
            problems.append(f"{path}:{number}: {name} outside src/hosts/online")
        if "/" not in name or line.split("#include")[1].strip().startswith("<"):
            continue
        if not may_include(layer_of(name), name):
            problems.append(f"{path}:{number}: may not include {name}")

for path in sorted(pathlib.Path("src").rglob("*")):
    if path.suffix not in (".h", ".cpp"):
        continue
    source = layer_of(path.relative_to("src").as_posix())
    check(path, source, lambda target, name, source=source: allowed(source, target, name))

for path in sorted(pathlib.Path("tests").rglob("*")):
    if path.suffix not in (".h", ".cpp"):
        continue
    parts = path.relative_to("tests").parts
    if len(parts) < 2:
        continue  # test_main.cpp: the headless host only, checked below
    folder = parts[0]
    check(path, test_layers.get(folder, folder), lambda target, name, folder=folder: allowed_in_test(folder, target, name))

for line in pathlib.Path("tests/test_main.cpp").read_text().splitlines():
    match = include.match(line)
    name = match.group(1) if match else ""
    if '"' in line and "/" in name and name != "hosts/headless/headless.h":
        problems.append(f"tests/test_main.cpp: every test program would link {name}")

for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
PY
