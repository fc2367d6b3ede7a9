#!/usr/bin/env python3
"""Turns the window kit's raw readings into its table: min / median / max
over the repeats for the floor and the game, and the game's median as a
ratio to the floor's. Usage: window_kit_table.py WORKDIR REPEATS"""
import bisect
import re
import statistics
import sys

work, repeats = sys.argv[1], int(sys.argv[2])
PAUSE_PER_COUNT_MS = 0.25


def readings(path):
    values = {}
    try:
        with open(path) as f:
            for line in f:
                name, value = line.split()
                values[name] = float(value)
    except FileNotFoundError:
        pass
    return values


def flights(run, name="game"):
    """Each flight of a run: speed, steps, length and pace (ms), CPU of the game and the X server."""
    marks, uses = [], []  # (time the probe fired, speed), processor use readings
    timeline = "timeline" if name == "game" else f"timeline_{name}"
    try:
        with open(f"{work}/{timeline}.{run}") as f:
            for line in f:
                part = line.split()
                if part[0] == "flight":
                    marks.append((float(part[2]), int(part[1])))
                elif part[0] == "use":
                    uses.append((float(part[1]), float(part[2]), float(part[3]),
                                 float(part[4]) if len(part) > 4 else 0.0, float(part[5]) if len(part) > 5 else 0.0))
        events = []
        with open(f"{work}/probes.{name}.{run}") as f:
            for line in f:
                m = re.search(r"([0-9]+\.[0-9]+):\s+cxbench(?:_\d+)?:(\w+)", line)
                if m:
                    # A forced probe beside another run's gets a number: fire_1.
                    events.append((float(m.group(1)), re.sub(r"_\d+$", "", m.group(2))))
    except FileNotFoundError:
        return []
    if not uses:
        return []

    def speed_of(t):
        """The speed the probe set before the key that fired at t (a shot
        fired by no key of the probe's, after a round ended, has none)."""
        before = [speed for at, speed in marks if at <= t <= at + 2]
        return before[-1] if before else None

    times = [u[0] for u in uses]

    def use_at(t):
        i = min(max(bisect.bisect_left(times, t), 0), len(uses) - 1)
        return uses[i]

    result, current = [], None
    for t, name in events:
        if name == "fire":
            current = {"steps": [], "speed": speed_of(t)}
        elif name == "step" and current is not None:
            current["steps"].append(t)
        elif name == "impact" and current is not None and len(current["steps"]) > 1:
            steps = current["steps"]
            if current["speed"] is None:
                current = None
                continue
            # The steps' usual spacing, to see that the speed the probe set
            # was the speed flown (each step waits 100 - speed counts).
            gaps = sorted(b - a for a, b in zip(steps, steps[1:]))
            flown = 100 - gaps[len(gaps) // 2] * 1000 / PAUSE_PER_COUNT_MS
            length = (t - steps[0]) * 1000
            pace = len(steps) * (100 - current["speed"]) * PAUSE_PER_COUNT_MS
            a, b = use_at(steps[0]), use_at(t)
            span = max(b[0] - a[0], 1e-9)
            result.append({"speed": current["speed"], "flown": flown, "steps": len(steps),
                           "length": length, "pace": pace,
                           "game_cpu": 100 * (b[1] - a[1]) / 1e9 / span,
                           "x_cpu": 100 * (b[2] - a[2]) / 1e9 / span,
                           "drawings": (b[3] - a[3]) / span, "wakeups": (b[4] - a[4]) / span})
            current = None
    return result


floor = [readings(f"{work}/floor.{r}") for r in range(1, repeats + 1)]
game = [readings(f"{work}/game.{r}") for r in range(1, repeats + 1)]
flown = [f for r in range(1, repeats + 1) for f in flights(r)]

rows = [
    ("exec -> first pixels (ms)", "first_pixels_ms"),
    ("idle at the title, CPU % of a core", "idle_title_cpu_pct"),
    ("idle at the title, wake-ups/s", "idle_title_wakeups"),
    ("idle at the names screen, CPU %", "idle_names_cpu_pct"),
    ("idle at the names screen, wake-ups/s", "idle_names_wakeups"),
    ("idle at a battle prompt, CPU %", "idle_prompt_cpu_pct"),
    ("idle at a battle prompt, wake-ups/s", "idle_prompt_wakeups"),
    ("key -> first changed pixels (ms)", "key_pixels_ms"),
    ("close -> exit (ms)", "close_exit_ms"),
    ("peak RSS (MB)", "peak_rss_kb"),
]


def spread(values, scale=1.0):
    values = [v * scale for v in values]
    if not values:
        return "-", None
    med = statistics.median(values)
    return f"{min(values):.3f} / {med:.3f} / {max(values):.3f}", med


print(f"{'measure':44} {'floor min / median / max':>30} {'game min / median / max':>30} {'ratio':>7}")
for label, key in rows:
    scale = 1 / 1024 if key == "peak_rss_kb" else 1.0
    f_text, f_med = spread([r[key] for r in floor if key in r], scale)
    g_text, g_med = spread([r[key] for r in game if key in r], scale)
    ratio = f"{g_med / f_med:.2f}x" if f_med and g_med is not None else "-"
    print(f"{label:44} {f_text:>30} {g_text:>30} {ratio:>7}")

for speed in sorted({f["speed"] for f in flown}, key=lambda s: (s != 50, s)):
    # A flight whose usual step shows another speed flew after a speed key
    # was lost on its way (each wait for a key empties the type-ahead buffer):
    # it is left out, not counted against the pace.
    every = [f for f in flown if f["speed"] == speed]
    at = [f for f in every if abs(f["flown"] - speed) < 1.5]
    left_out = len(every) - len(at)
    if speed == 50:
        # Against the floor's flight: the same 2x2 dot's steps, 12.5 ms apart.
        for label, key, floor_key in (("flight at speed 50, game CPU % of a core", "game_cpu", "flight_cpu_pct"),
                                      ("flight at speed 50, X server CPU %", "x_cpu", "flight_x_cpu_pct"),
                                      ("flight at speed 50, drawings/s", "drawings", "flight_drawings_per_s"),
                                      ("flight at speed 50, wake-ups/s", "wakeups", "flight_wakeups_per_s")):
            f_text, f_med = spread([r[floor_key] for r in floor if floor_key in r])
            g_text, g_med = spread([f[key] for f in at])
            ratio = f"{g_med / f_med:.2f}x" if f_med and g_med is not None else "-"
            print(f"{label:44} {f_text:>30} {g_text:>30} {ratio:>7}")
    text, _ = spread([f["length"] - f["pace"] for f in at])
    steps = "/".join(str(f["steps"]) for f in at)
    others = "/".join(f"{f['flown']:.0f}" for f in every if f not in at)
    note = f", {left_out} left out (flown at {others})" if left_out else ""
    print(f"{f'flight at speed {speed}, length - pace (ms)':44} {'-':>30} {text:>30} {'':>7}  steps {steps}{note}")


# Recording against none, in the same run: the window always journals its
# run (for the last runs kept); --no-replays runs without.
unrecorded = [readings(f"{work}/unrecorded.{r}") for r in range(1, repeats + 1)]
unrecorded_flown = [f for r in range(1, repeats + 1) for f in flights(r, "unrecorded")]
print()
print(f"{'recording the journal':44} {'off min / median / max':>30} {'on min / median / max':>30} {'ratio':>7}")


def compare(label, off_values, on_values):
    off_text, off_med = spread(off_values)
    on_text, on_med = spread(on_values)
    ratio = f"{on_med / off_med:.2f}x" if off_med and on_med is not None else "-"
    print(f"{label:44} {off_text:>30} {on_text:>30} {ratio:>7}")


compare("key -> first changed pixels (ms)", [r["key_pixels_ms"] for r in unrecorded if "key_pixels_ms" in r],
        [r["key_pixels_ms"] for r in game if "key_pixels_ms" in r])
compare("idle at a battle prompt, CPU %", [r["idle_prompt_cpu_pct"] for r in unrecorded if "idle_prompt_cpu_pct" in r],
        [r["idle_prompt_cpu_pct"] for r in game if "idle_prompt_cpu_pct" in r])
for speed in sorted({f["speed"] for f in flown + unrecorded_flown}):
    compare(f"flight at speed {speed}, game CPU % of a core",
            [f["game_cpu"] for f in unrecorded_flown if f["speed"] == speed and abs(f["flown"] - speed) < 1.5],
            [f["game_cpu"] for f in flown if f["speed"] == speed and abs(f["flown"] - speed) < 1.5])
sizes = []
for r in range(1, repeats + 1):
    try:
        with open(f"{work}/journal.{r}.cxr", "rb") as f:
            sizes.append(len(f.read()))
    except FileNotFoundError:
        pass
text, _ = spread(sizes)
print(f"{'journal of the run (bytes)':44} {'-':>30} {text:>30} {'':>7}")
