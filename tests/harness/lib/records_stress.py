"""Stress of the players' history through the pipe protocol of
cannonix-headless: kills at a spread of moments around the key that ends a
set, and two copies of the game ending their sets in one folder at once.

    python3 records_stress.py kill GAME [TRIALS]
    python3 records_stress.py two-copies GAME [TRIALS]
"""
import os
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

SEED = "7"
TITLE = "Press any key to continue"
RANKINGS = "Do you want to see the players' rankings?"
ANOTHER_SET = "Do you wish to play another set of 10 games?"


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def records_bytes(records):
    return b"".join(name.encode().ljust(10) + struct.pack("<4h", *numbers) for name, *numbers in records)


def records_of(data):
    return [(data[i:i + 10].decode("cp437").rstrip(" "),) + struct.unpack("<4h", data[i + 10:i + 18])
            for i in range(0, len(data) - len(data) % 18, 18)]


def read_file(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


class Game:
    """One cannonix-headless reading its commands from our pipe."""

    def __init__(self, binary, folder, work):
        self.work = work
        self.err = open(os.path.join(work, "err-%d" % id(self)), "wb")
        self.process = subprocess.Popen([binary, "--dir", folder, "--seed", SEED, "--max-seconds", "100000", "-"],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.err, bufsize=0)
        self.pending = b""
        self.looks = 0

    def send(self, *lines):
        self.process.stdin.write("".join(line + "\n" for line in lines).encode())

    def wait_for(self, marker, seconds=120):
        """Reads our standard output until the line `marker`."""
        give_up = time.monotonic() + seconds
        while True:
            if b"\n" in self.pending:
                line, self.pending = self.pending.split(b"\n", 1)
                if line.decode() == marker:
                    return
                continue
            left = give_up - time.monotonic()
            if left <= 0 or not select.select([self.process.stdout], [], [], left)[0]:
                fail("no '%s' from the game" % marker)
            chunk = os.read(self.process.stdout.fileno(), 65536)
            if not chunk:
                fail("the game ended before '%s': %s" % (marker, self.errors()))
            self.pending += chunk

    def look(self):
        """The screen's text at the next wait for input."""
        self.looks += 1
        path = os.path.join(self.work, "screen.txt")
        self.send("text " + path, "echo looked %d" % self.looks)
        self.wait_for("looked %d" % self.looks)
        with open(path, encoding="utf-8") as f:
            return f.read()

    def finish(self):
        """Closes our end of the pipe and gives the exit code."""
        self.process.stdin.close()
        code = self.process.wait(120)
        self.process.stdout.close()
        self.err.close()
        return code

    def kill(self):
        self.process.kill()
        self.process.wait(120)
        self.process.stdin.close()
        self.process.stdout.close()
        self.err.close()

    def errors(self):
        self.err.flush()
        with open(self.err.name, errors="replace") as f:
            return f.read()


def record_a_set(binary, work, history, names):
    """Plays one set from the title screen, answering what the screen shows
    (every turn fires at once), in a folder holding `history`. Gives the
    commands sent, the last being the key that ends the set."""
    folder = os.path.join(work, "recording")
    shutil.rmtree(folder, ignore_errors=True)
    os.mkdir(folder)
    with open(os.path.join(folder, "Cannonix.Dat"), "wb") as f:
        f.write(history)
    game = Game(binary, folder, work)
    sent = []

    def send(line):
        game.send(line)
        sent.append(line)

    screen = game.look()
    if TITLE not in screen:
        fail("no title screen")
    for line in ["key Space", "key Enter", "type " + names[0], "key Enter", "type " + names[1], "key Enter", "key n"]:
        send(line)
    screen = game.look()
    shots = 0
    while RANKINGS not in screen:
        if "Another round? y/n" in screen:
            send("key y")
        elif "Press any key" in screen:
            send("key Space")
        elif ANOTHER_SET in screen:
            fail("the set ended without the history update")
        else:
            shots += 1
            if shots > 1500:
                fail("the set does not end")
            send("key Enter")
        screen = game.look()
    game.send("key n", "key n")
    if game.finish() != 0:
        fail("the recording game did not end cleanly")
    return sent


def scratch_files(folder):
    return sorted(name for name in os.listdir(folder) if name not in ("Cannonix.Dat", "Cannonix.CFG"))


def start_normally(binary, folder, work, history):
    """The game started afresh in `folder` shows its screens as ever, and the
    scoresheet the first record of `history`."""
    script = ["expect 20 47 " + TITLE, "key Space", "expect 3 36 Game Configuration", "key Enter",
              "type Ann", "key Enter", "type Bob", "key Enter"]
    first = records_of(history)
    if first:
        name, played, won, average, highest = first[0]
        script += ["expect 11 19 Would you like to see the scoresheet?", "key y",
                   "expect 13 15   1   %-10s    %4d   %4d     %4d     %4d" % (name, played, won, average, highest),
                   "key F10"]
    script += ["expect 3 3 Men Left:", "key Esc"]
    path = os.path.join(work, "restart.txt")
    with open(path, "w") as f:
        f.write("\n".join(script) + "\n")
    result = subprocess.run([binary, "--dir", folder, "--seed", SEED, path], capture_output=True, text=True,
                            timeout=120)
    if result.returncode != 0:
        fail("the game did not start normally after a kill: %s%s" % (result.stdout, result.stderr))


def kill_test(binary, work, trials):
    old = records_bytes([("CAROL", 10, 5, 50, 60), ("ANN", 3, 1, 25, 40), ("DAVE", 2, 0, 10, 10)])
    commands = record_a_set(binary, work, old, ("Ann", "Eve"))
    folder = os.path.join(work, "play")
    os.mkdir(folder)
    history = os.path.join(folder, "Cannonix.Dat")

    def play_to_the_last_key():
        with open(history, "wb") as f:
            f.write(old)
        game = Game(binary, folder, work)
        game.send(*commands[:-1], "echo ready")
        game.wait_for("ready")
        return game

    # How long the set-ending key takes to reach the rankings question.
    durations = []
    for _ in range(5):
        game = play_to_the_last_key()
        began = time.monotonic()
        game.send(commands[-1], "echo done")
        game.wait_for("done")
        durations.append(time.monotonic() - began)
        game.send("key n", "key n")
        if game.finish() != 0:
            fail("a set without a kill did not end cleanly")
    new = read_file(history)
    if new == old or len(new) != len(old) + 18:
        fail("the set did not change the history as expected")
    span = 1.5 * sorted(durations)[len(durations) // 2]

    outcomes = {"old": 0, "new": 0}
    mid_write = 0
    for trial in range(trials):
        game = play_to_the_last_key()
        leftovers = scratch_files(folder)
        game.send(commands[-1])
        time.sleep(span * trial / trials)
        game.kill()
        # A scratch file of its own: the kill came while the new history was being written.
        mid_write += bool(set(scratch_files(folder)) - set(leftovers))
        now = read_file(history)
        if now == old:
            outcomes["old"] += 1
        elif now == new:
            outcomes["new"] += 1
        else:
            fail("after a kill %.2f ms after the key the history is neither the old nor the new one"
                 % (1000 * span * trial / trials))
        start_normally(binary, folder, work, now)

    # Scratch files of killed copies go with the next change.
    game = play_to_the_last_key()
    game.send(commands[-1], "key n", "key n")
    game.finish()
    if scratch_files(folder):
        fail("files left behind: %s" % scratch_files(folder))
    print("kills: %d over %.1f ms after the set-ending key: old history %d times, new %d times, "
          "%d kills while the new one was being written" % (trials, 1000 * span, outcomes["old"], outcomes["new"],
                                                            mid_write))


def two_copies_test(binary, work, trials):
    base = [("ZED", 4, 2, 30, 40)]
    commands = record_a_set(binary, work, records_bytes(base), ("Ann", "Bob"))
    other = ["type Carol" if line == "type Bob" else line for line in commands]
    folder = os.path.join(work, "play")
    os.mkdir(folder)
    history = os.path.join(folder, "Cannonix.Dat")
    with open(history, "wb") as f:
        f.write(records_bytes(base))

    for trial in range(1, trials + 1):
        games = [Game(binary, folder, work), Game(binary, folder, work)]
        for game, keys in zip(games, (commands, other)):
            game.send(*keys[:-1], "echo ready")
        for game in games:
            game.wait_for("ready")
        for game, keys in zip(games, (commands, other)):
            game.send(keys[-1], "key n", "key n")
        for game in games:
            if game.finish() != 0:
                fail("trial %d: a game did not end cleanly: %s" % (trial, game.errors()))
        records = records_of(read_file(history))
        names = [r[0] for r in records]
        if sorted(names) != ["ANN", "BOB", "CAROL", "ZED"]:
            fail("trial %d: the players on file are %s" % (trial, names))
        played = {r[0]: r[1] for r in records}
        if played != {"ANN": 2 * trial, "BOB": trial, "CAROL": trial, "ZED": 4}:
            fail("trial %d: sets played %s" % (trial, played))
        if scratch_files(folder):
            fail("trial %d: files left behind: %s" % (trial, scratch_files(folder)))
    print("two copies: %d trials, both sets recorded every time" % trials)


def main():
    test, binary = sys.argv[1], os.path.abspath(sys.argv[2])
    work = tempfile.mkdtemp()
    try:
        if test == "kill":
            kill_test(binary, work, int(sys.argv[3]) if len(sys.argv) > 3 else 200)
        elif test == "two-copies":
            two_copies_test(binary, work, int(sys.argv[3]) if len(sys.argv) > 3 else 50)
        else:
            fail("unknown test " + test)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
