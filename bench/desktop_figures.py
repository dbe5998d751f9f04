#!/usr/bin/env python3
"""Side-by-side desktop figures of the game and other programs under one Xvfb display.

For each program, in interleaved rounds, each on a home folder of its own that it has started in once
before (a first start, run for the settle time and closed; then the measured second start, as a
family meets the program from its second day on):
  window      seconds from exec to the first window mapped
  first frame seconds from exec to the first picture drawn into it (X damage after the map)
  cpu %       CPU time of the process (all its threads) over the measuring span, per wall second
  main %      the part of it spent by the main thread (the one the process started with)
  others %    the part spent by every other thread (audio, workers), alive then or gone since
  redraws/s   presents seen by X over the measuring span (damage reports less than 3 ms
              apart count as one: a present of many rectangles comes as several)
  rss MB      resident memory at the end of the span

  bench/desktop_figures.py [--rounds 5] [--settle 14] [--span 10] [--size 1600x900] \\
      [--home-file PATH=FILE]... NAME=COMMAND...
      e.g.  numbloom="build/default/app/numbloom --window 1600x900"

--home-file puts a copy of FILE at PATH inside each fresh home folder before the first start: a
game's settings as a family leaves them (the privacy notice accepted, the music off). For the
home screen at rest, settle past the intro and the first-visit glide, e.g. --settle 20 --span 24,
with SDL_AUDIODRIVER=dummy in the environment on a machine without sound.

--enter X,Y taps there (at 1600x900, scaled to --size) --enter-after seconds into the second start
of each program --enter-of names (the first by default; the option repeats), so that the span
measures the screen it opens: for a still activity, e.g. the game's Counting button, a question
laid out and waiting for a drag before its prompt comes,
  --enter 349,588 --enter-after 12 --settle 20 --span 8

--trips N adds, after the span, N round trips of a change of scene for the program that
--trips-of names (the first by default): after a --swipe if one is given (to the home's second
page), a tap at --tap X,Y (given at 1600x900, scaled to --size; the default is the game's
Counting button on a returning family's home), the swim measured, then Escape back and the swim
measured. A trip's figure is the longest gap between two presents X saw in the --swim seconds
after the tap or the key (the fish swim over the change for 3.3 s), the key's from --back-lead
seconds after it, when the swim starts (a gap open then counts from then: a still screen before
it is no freeze); printed per direction as the worst and the median of every trip's figure. For
the game, a --home-file preference file with "Privacy": 1 starts it on the home screen, e.g.
  --trips 6 --settle 20 --home-file data/Numbloom/numbloom/prefs.json=accepted.json

Needs Xvfb (package xvfb), the X damage and X test libraries (libxdamage1, libxtst6); prints a
table of medians.
"""
import argparse
import ctypes
import os
import select
import shlex
import shutil
import statistics
import subprocess
import tempfile
import time

X11 = ctypes.cdll.LoadLibrary("libX11.so.6")
XDAMAGE = ctypes.cdll.LoadLibrary("libXdamage.so.1")
XTEST = ctypes.cdll.LoadLibrary("libXtst.so.6")
X11.XOpenDisplay.restype = ctypes.c_void_p
X11.XOpenDisplay.argtypes = [ctypes.c_char_p]
X11.XDefaultRootWindow.restype = ctypes.c_ulong
X11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
X11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
X11.XPending.argtypes = [ctypes.c_void_p]
X11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
X11.XConnectionNumber.argtypes = [ctypes.c_void_p]
X11.XFlush.argtypes = [ctypes.c_void_p]
X11.XCloseDisplay.argtypes = [ctypes.c_void_p]
XDAMAGE.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                          ctypes.POINTER(ctypes.c_int)]
XDAMAGE.XDamageCreate.restype = ctypes.c_ulong
XDAMAGE.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]

X11.XStringToKeysym.restype = ctypes.c_ulong
X11.XStringToKeysym.argtypes = [ctypes.c_char_p]
X11.XKeysymToKeycode.restype = ctypes.c_ubyte
X11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
XTEST.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                       ctypes.c_ulong]
XTEST.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                       ctypes.c_ulong]
XTEST.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

SUBSTRUCTURE_NOTIFY = 1 << 19
MAP_NOTIFY = 19
REPORT_RAW_RECTANGLES = 0
SAME_PRESENT = 0.003  # seconds: damage reports closer than this are one present


class Watch:
    """Maps and presents on the whole screen, as X sees them."""

    def __init__(self, display):
        self.dpy = X11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise SystemExit("cannot open display " + display)
        base, error = ctypes.c_int(), ctypes.c_int()
        if not XDAMAGE.XDamageQueryExtension(self.dpy, ctypes.byref(base), ctypes.byref(error)):
            raise SystemExit("no DAMAGE extension on " + display)
        self.damage_event = base.value
        root = X11.XDefaultRootWindow(self.dpy)
        X11.XSelectInput(self.dpy, root, SUBSTRUCTURE_NOTIFY)
        XDAMAGE.XDamageCreate(self.dpy, root, REPORT_RAW_RECTANGLES)
        X11.XFlush(self.dpy)
        self.event = ctypes.create_string_buffer(256)
        self.mapped_at = None
        self.first_damage_at = None
        self.presents = 0
        self.last_report = float("-inf")
        self.times = None  # a list: the time of each present is kept in it

    def pump(self, until):
        fd = X11.XConnectionNumber(self.dpy)
        while True:
            while X11.XPending(self.dpy):
                X11.XNextEvent(self.dpy, self.event)
                now = time.monotonic()
                kind = ctypes.cast(self.event, ctypes.POINTER(ctypes.c_int))[0]
                if kind == MAP_NOTIFY and self.mapped_at is None:
                    self.mapped_at = now
                elif kind == self.damage_event:
                    if self.mapped_at is not None and self.first_damage_at is None:
                        self.first_damage_at = now
                    # A present's rectangles come back to back, in one report or several.
                    if now - self.last_report > SAME_PRESENT:
                        self.presents += 1
                        if self.times is not None:
                            self.times.append(now)
                    self.last_report = now
            left = until - time.monotonic()
            if left <= 0:
                return
            select.select([fd], [], [], min(left, 0.05))

    def tap(self, x, y):
        XTEST.XTestFakeMotionEvent(self.dpy, -1, x, y, 0)
        XTEST.XTestFakeButtonEvent(self.dpy, 1, 1, 0)
        XTEST.XTestFakeButtonEvent(self.dpy, 1, 0, 0)
        X11.XFlush(self.dpy)

    def drag(self, x0, y0, x1, y1, seconds=0.4, steps=20):
        """A finger's swipe, pumping events as it goes."""
        XTEST.XTestFakeMotionEvent(self.dpy, -1, x0, y0, 0)
        XTEST.XTestFakeButtonEvent(self.dpy, 1, 1, 0)
        X11.XFlush(self.dpy)
        for i in range(1, steps + 1):
            self.pump(time.monotonic() + seconds / steps)
            XTEST.XTestFakeMotionEvent(self.dpy, -1, x0 + (x1 - x0) * i // steps,
                                       y0 + (y1 - y0) * i // steps, 0)
            X11.XFlush(self.dpy)
        XTEST.XTestFakeButtonEvent(self.dpy, 1, 0, 0)
        X11.XFlush(self.dpy)

    def key(self, name):
        code = X11.XKeysymToKeycode(self.dpy, X11.XStringToKeysym(name.encode()))
        XTEST.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        XTEST.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        X11.XFlush(self.dpy)

    def longest_gap(self, act, swim, rest, lead=0.0):
        """Acts, then the longest gap between presents that began within `swim` seconds of the
        swim's start, `lead` seconds after the act; a gap open when the swim starts counts from
        then (the screen before it may have been still by design)."""
        self.times = []
        acted = time.monotonic()
        act()
        start = acted + lead
        self.pump(start + swim + 0.5)
        shown, self.times = self.times, None
        gaps = [b - max(a, start) for a, b in zip(shown, shown[1:])
                if a < start + swim and b > start]
        self.pump(time.monotonic() + rest)
        return 1000 * max(gaps) if gaps else float("nan")

    def close(self):
        X11.XCloseDisplay(self.dpy)


def cpu_seconds(pid):
    """User and system time of a process, or of a thread given as "PID/task/TID"."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main_thread_seconds(pid):
    return cpu_seconds(f"{pid}/task/{pid}")


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def stop(proc):
    proc.terminate()
    try:
        proc.wait(5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def measure(display, command, settle, span, home_files, trips=None, enter=None):
    """`trips`: (count, (x, y), swim seconds, back lead seconds, swipe or None) of round trips
    after the span, or None. `enter`: ((x, y), seconds after the start) of a tap before the span,
    or None."""
    home = tempfile.mkdtemp(prefix="figures_")
    for path, source in home_files:
        target = os.path.join(home, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(source, target)
    env = dict(os.environ, DISPLAY=display, HOME=home, XDG_DATA_HOME=home + "/data",
               XDG_CONFIG_HOME=home + "/config", XDG_CACHE_HOME=home + "/cache")
    # The first start writes what a program keeps (settings, caches, an accepted first-run
    # dialogue where closing it accepts); it is not measured.
    first = subprocess.Popen(shlex.split(command), env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    time.sleep(settle)
    stop(first)
    watch = Watch(display)
    start = time.monotonic()
    proc = subprocess.Popen(shlex.split(command), env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        if enter:
            (x, y), after = enter
            watch.pump(start + after)
            watch.tap(x, y)
        watch.pump(start + settle)
        before = watch.presents
        cpu0, main0, t0 = cpu_seconds(proc.pid), main_thread_seconds(proc.pid), time.monotonic()
        watch.pump(t0 + span)
        cpu1, main1, t1 = cpu_seconds(proc.pid), main_thread_seconds(proc.pid), time.monotonic()
        figures = {
            "window s": (watch.mapped_at - start) if watch.mapped_at else float("nan"),
            "first frame s": (watch.first_damage_at - start) if watch.first_damage_at
            else float("nan"),
            "cpu %": 100 * (cpu1 - cpu0) / (t1 - t0),
            "main %": 100 * (main1 - main0) / (t1 - t0),
            # The kernel counts in clock ticks (10 ms): a share this small may round below zero.
            "others %": max(0.0, 100 * ((cpu1 - cpu0) - (main1 - main0)) / (t1 - t0)),
            "redraws/s": (watch.presents - before) / (t1 - t0),
            "rss MB": rss_mb(proc.pid),
        }
        if trips:
            count, (x, y), swim, back_lead, swipe = trips
            figures["trips in ms"], figures["trips back ms"] = [], []
            for _ in range(count):
                if swipe:
                    watch.drag(*swipe)
                    watch.pump(time.monotonic() + 2)
                figures["trips in ms"].append(watch.longest_gap(lambda: watch.tap(x, y), swim, 2))
                figures["trips back ms"].append(
                    watch.longest_gap(lambda: watch.key("Escape"), swim, 2, back_lead))
    finally:
        stop(proc)
        watch.close()
        shutil.rmtree(home, ignore_errors=True)
    return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--settle", type=float, default=14, help="seconds before measuring")
    parser.add_argument("--span", type=float, default=10, help="seconds measured")
    parser.add_argument("--size", default="1600x900")
    parser.add_argument("--display", default=":91")
    parser.add_argument("--home-file", action="append", default=[], metavar="PATH=FILE")
    parser.add_argument("--trips", type=int, default=0, help="round trips of a change of scene")
    parser.add_argument("--trips-of", metavar="NAME", help="the program that makes them")
    parser.add_argument("--tap", default="349,588", metavar="X,Y", help="at 1600x900")
    parser.add_argument("--enter", metavar="X,Y", help="a tap before the span, at 1600x900")
    parser.add_argument("--enter-of", action="append", default=[], metavar="NAME",
                        help="a program that gets the --enter tap (repeatable)")
    parser.add_argument("--enter-after", type=float, default=12,
                        help="seconds from the start to the --enter tap")
    parser.add_argument("--swim", type=float, default=3.3, help="seconds of a trip measured")
    parser.add_argument("--swipe", metavar="X0,Y0,X1,Y1",
                        help="at 1600x900: a swipe before each tap, not measured, then 2 s still "
                             "(to the home's second page: 1500,300,100,300)")
    parser.add_argument("--back-lead", type=float, default=0.1,
                        help="seconds from Escape to the swim's start (the game's back key waits "
                             "this long before the change begins)")
    parser.add_argument("programs", nargs="+", metavar="NAME=COMMAND")
    args = parser.parse_args()
    width, height = (int(v) for v in args.size.split("x"))

    def scaled(points):
        """"X,Y[,X,Y...]" given at 1600x900, at --size."""
        values = [float(v) for v in points.split(",")]
        return tuple(round(v * (width / 1600 if i % 2 == 0 else height / 900))
                     for i, v in enumerate(values))

    tap = scaled(args.tap)
    enter = None
    if args.enter:
        if not 0 < args.enter_after < args.settle:
            raise SystemExit("--enter-after must fall within --settle")
        enter = (scaled(args.enter), args.enter_after)
    swipe = scaled(args.swipe) if args.swipe else None
    programs = [p.split("=", 1) for p in args.programs]
    home_files = [f.split("=", 1) for f in args.home_file]
    for path, source in home_files:
        if os.path.isabs(path) or ".." in path.split("/") or not os.path.isfile(source):
            raise SystemExit(f"--home-file {path}={source}: a relative path and an existing file")
    xvfb = subprocess.Popen(["Xvfb", args.display, "-screen", "0", args.size + "x24",
                             "-nolisten", "tcp"], stderr=subprocess.DEVNULL)
    time.sleep(1)
    if xvfb.poll() is not None:
        # Most likely the display is taken, and the programs would meet someone else's screen.
        raise SystemExit(f"Xvfb could not start on {args.display}; try another --display")
    load_before = os.getloadavg()
    try:
        results = {name: [] for name, _ in programs}
        for _ in range(args.rounds):
            for name, command in programs:
                tripper = args.trips_of or programs[0][0]
                trips = ((args.trips, tap, args.swim, args.back_lead, swipe)
                         if args.trips and name == tripper else None)
                results[name].append(
                    measure(args.display, command, args.settle, args.span, home_files, trips,
                            enter if name in (args.enter_of or [programs[0][0]]) else None))
    finally:
        xvfb.terminate()
    load_after = os.getloadavg()
    keys = ["window s", "first frame s", "cpu %", "main %", "others %", "redraws/s", "rss MB"]
    print(f"Second starts on a warm home folder, medians of {args.rounds} interleaved rounds, "
          f"{args.size} Xvfb, measured {args.span:g} s after {args.settle:g} s:")
    print()
    print("| program | " + " | ".join(keys) + " |")
    print("|---" * (len(keys) + 1) + "|")
    for name, rounds in results.items():
        medians = [statistics.median(r[k] for r in rounds) for k in keys]
        print(f"| {name} | " + " | ".join(f"{m:.3g}" for m in medians) + " |")
    for name, rounds in results.items():
        for direction in ("in", "back"):
            gaps = [g for r in rounds for g in r.get(f"trips {direction} ms", [])]
            if gaps:
                print()
                print(f"{name}, the longest gap between presents over {len(gaps)} trips "
                      f"{direction}: worst {max(gaps):.1f} ms, median {statistics.median(gaps):.1f}"
                      f" ms (each: {', '.join(f'{g:.0f}' for g in gaps)})")
    print()
    print("Load average (1, 5, 15 min) at the start: %.2f %.2f %.2f; at the end: %.2f %.2f %.2f"
          % (load_before + load_after))


if __name__ == "__main__":
    main()
