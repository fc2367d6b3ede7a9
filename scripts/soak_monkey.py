"""A monkey's script for cannonix-headless, and the files it finds: random
but reproducible from the seed. Keys are weighted so that the monkey gets
through every screen (Esc, which ends the program on the first screens, is
rare), with clicks anywhere, typing and waits between.

    python3 soak_monkey.py SEED COMMANDS FOLDER > script.txt
"""
import os
import random
import stat
import struct
import sys

# "n" and Esc end a set (and before round 2 the program): rare enough that
# most runs play sets to their end.
KEYS = (["Enter"] * 30 + ["Space"] * 12 + ["y"] * 12 + ["Tab"] * 3 + ["+"] * 3 + ["-"] * 3 +
        ["Up", "Down", "Left", "Right"] * 4 + ["PgUp", "PgDn", "Home", "End", "Ins", "Del", "Backspace"] * 2 +
        ["F2"] * 2 + ["F10"] * 3 + ["n", "F1", "Y", "a", "#0", "0#121", "#255", "\u00e9"])


def record(rng):
    name = rng.choice(["ANN", "BOB", "CAROL", "DAVE", "Killed^^^^", "", "ZED", "ELEVENCHARS"])
    return name.encode().ljust(10)[:10] + struct.pack("<4h", *(rng.randint(-40000, 40000) % 65536 - 32768
                                                              if rng.random() < 0.1 else rng.randint(0, 300)
                                                              for _ in range(4)))


def prepare(rng, folder):
    """What the program finds in its folder."""
    history = os.path.join(folder, "Cannonix.Dat")
    settings = os.path.join(folder, "Cannonix.CFG")
    choice = rng.random()
    if choice < 0.4:
        with open(history, "wb") as f:
            f.write(b"".join(record(rng) for _ in range(rng.randint(1, 40))))
            if rng.random() < 0.2:
                f.write(bytes(rng.randrange(256) for _ in range(rng.randint(1, 17))))
        if rng.random() < 0.1:
            os.chmod(history, stat.S_IRUSR)
    elif choice < 0.5:
        with open(history, "wb") as f:
            f.write(bytes(rng.randrange(256) for _ in range(rng.randint(0, 400))))
    choice = rng.random()
    if choice < 0.3:
        with open(settings, "wb") as f:
            f.write(rng.choice([b"VGA\r\nNO SOUND\r\n99\r\n", b"ega\r\nsound\r\n1\r\n", b"vga\r\n\r\n"]))
    elif choice < 0.4:
        with open(settings, "wb") as f:
            f.write(bytes(rng.randrange(256) for _ in range(rng.randint(0, 600))))
    elif choice < 0.45:
        os.mkdir(settings)
    elif choice < 0.5:
        os.mkfifo(settings)


def column(rng):
    # At a "y/n" prompt the pointer is held on the answer: a click right of it
    # is an "n", which would end most sets early.
    return rng.randint(1, 80) if rng.random() < 0.1 else rng.randint(1, 46)


def command(rng):
    roll = rng.random()
    if roll < 0.0005:
        return "key Esc"
    if roll < 0.75:
        return "key " + rng.choice(KEYS)
    if roll < 0.85:
        return "click %d %d %d" % (rng.randint(1, 30), column(rng), rng.choice([1, 1, 1, 2, 4, 3]))
    if roll < 0.88:
        return "hold %d %d 1 %d" % (rng.randint(1, 30), column(rng), rng.randint(1, 20))
    if roll < 0.95:
        return "type " + "".join(rng.choice("abcz AZ09^-") for _ in range(rng.randint(1, 12)))
    return "wait %.2f" % rng.choice([0.01, 0.1, 0.5, 1, 3])


def main():
    seed, count, folder = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    rng = random.Random(seed)
    prepare(rng, folder)
    print("\n".join(command(rng) for _ in range(count)))


if __name__ == "__main__":
    main()
