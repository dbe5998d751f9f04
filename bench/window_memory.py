#!/usr/bin/env python3
"""The game's memory in a window under Xvfb, played by synthetic clicks as a child plays it.

A returning family (the privacy policy accepted, the hint hand seen), at 1600x900:
  home on start     resident memory at home, --settle seconds after exec
  after tour        at home again after a visit to every activity: the three of the first
                    screen, the puzzle, quiz and fun game through the add and take-away menus and
                    the first practice test through the practice menu (the landscape dragged on to
                    reach them), --stay seconds in each scene
  after trips       at home after --trips round trips to counting
  peak              the process's highest resident memory (VmHWM), and when it was reached
Resident memory is sampled every 50 ms throughout, so the peak's moment is known too.

  bench/window_memory.py [--trips 30] [--settle 25] [--stay 6] [--shots DIR] \\
      build/default/app/numbloom [ARGS...]

Needs Xvfb and xdotool.
"""
import argparse
import os
import shutil
import subprocess
import tempfile
import threading
import time

SIZE = (1600, 900)
# Centres of the home screen's buttons at 1600x900, as the headless runner's `tree` gives them.
COUNTING, COMPARE, ORDER = (350, 592), (867, 658), (1383, 592)
ADD, TAKE_AWAY, PRACTICE = (1900, 658), (2417, 592), (2933, 658)
# In the add and take-away menu, and in the practice menu.
PUZZLE, QUIZ, FUN, FIRST_TEST = (350, 542), (800, 542), (1250, 542), (312, 350)


def status(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1]) / 1024
    return 0.0


class Sampler(threading.Thread):
    def __init__(self, pid):
        super().__init__(daemon=True)
        self.pid, self.start_at, self.stop_now = pid, time.monotonic(), False
        self.samples = []  # (seconds since start, resident MB, what was going on)
        self.doing = "start"

    def run(self):
        while not self.stop_now:
            try:
                self.samples.append((time.monotonic() - self.start_at,
                                     status(self.pid, "VmRSS"), self.doing))
            except OSError:
                return
            time.sleep(0.05)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--trips", type=int, default=30)
    parser.add_argument("--settle", type=float, default=25)
    parser.add_argument("--stay", type=float, default=6)
    parser.add_argument("--display", default=":93")
    parser.add_argument("--shots", help="a folder for a screenshot in each visit (ImageMagick)")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    if not args.command:
        parser.error("the game's command is missing")
    home = tempfile.mkdtemp(prefix="window_memory_")
    prefs = os.path.join(home, "prefs.json")
    with open(prefs, "w") as f:
        f.write('{"Privacy": 1, "Count_hint": 1}\n')
    xvfb = subprocess.Popen(["Xvfb", args.display, "-screen", "0", f"{SIZE[0]}x{SIZE[1]}x24",
                             "-nolisten", "tcp"], stderr=subprocess.DEVNULL)
    time.sleep(1)
    env = dict(os.environ, DISPLAY=args.display, HOME=home, XDG_DATA_HOME=home + "/data",
               SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"))
    game = subprocess.Popen(args.command + ["--window", f"{SIZE[0]}x{SIZE[1]}", "--prefs", prefs],
                            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    sampler = Sampler(game.pid)
    sampler.start()

    def xdo(*words):
        subprocess.run(["xdotool", *map(str, words)], env=env, check=True)

    def tap(at):
        # A finger rests a moment; an instant click is not taken for a tap.
        xdo("mousemove", *at)
        time.sleep(0.1)
        xdo("mousedown", "1")
        time.sleep(0.15)
        xdo("mouseup", "1")

    shots = []

    def shot():
        if args.shots:
            shots.append(os.path.join(args.shots, f"visit{len(shots):02}.png"))
            subprocess.run(["import", "-display", args.display, "-window", "root", shots[-1]])

    def visit(taps, scroll=0):
        # From home at rest on its first screen: the landscape dragged on, then a tap a scene
        # (a menu, then one of its activities), and back as far.
        if scroll:
            drag_by(-scroll)
        for at in taps:
            tap((at[0] - scroll, at[1]) if at is taps[0] else at)
            time.sleep(args.stay)
            shot()
        for _ in taps:
            xdo("key", "Escape")
            time.sleep(args.stay)

    def drag_by(dx):
        # Slow drags of at most 1200 pixels, so that each is a scroll and not a fling.
        while dx:
            step = max(-1200, min(1200, dx))
            dx -= step
            x, y = SIZE[0] // 2 - step // 2, 450
            xdo("mousemove", x, y)
            time.sleep(0.1)
            xdo("mousedown", "1")
            for i in range(1, 21):
                xdo("mousemove", x + step * i // 20, y)
                time.sleep(0.02)
            time.sleep(0.2)
            xdo("mouseup", "1")
            time.sleep(2)

    figures = {}
    try:
        time.sleep(args.settle)
        figures["home on start"] = status(game.pid, "VmRSS")
        # The window's first tap only brings it the pointer: one on an empty spot of the landscape.
        tap((1000, 420))
        time.sleep(1)
        sampler.doing = "tour"
        for at in (COUNTING, COMPARE, ORDER):
            visit([at])
        visit([ADD, PUZZLE], 1200)
        visit([TAKE_AWAY, QUIZ], 1200)
        visit([ADD, FUN], 1200)
        visit([PRACTICE, FIRST_TEST], 1800)
        sampler.doing = "home after tour"
        time.sleep(args.settle)
        figures["after tour"] = status(game.pid, "VmRSS")
        sampler.doing = "trips"
        for _ in range(args.trips):
            visit([COUNTING])
        sampler.doing = "home after trips"
        time.sleep(args.settle)
        figures["after trips"] = status(game.pid, "VmRSS")
        figures["peak"] = status(game.pid, "VmHWM")
    finally:
        sampler.stop_now = True
        game.terminate()
        game.wait(10)
        xvfb.terminate()
        shutil.rmtree(home, ignore_errors=True)
    at, peak, doing = max(sampler.samples, key=lambda s: s[1])
    print(f"load average {os.getloadavg()[0]:.1f}, {len(sampler.samples)} samples")
    for name, mb in figures.items():
        print(f"{name:14} {mb:6.1f} MB")
    print(f"highest sample {peak:.1f} MB at {at:.1f} s ({doing})")


if __name__ == "__main__":
    main()
