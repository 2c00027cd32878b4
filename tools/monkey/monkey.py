#!/usr/bin/env python3
"""Random input on the real program, on a virtual X display of its own.

Clicks, double and right clicks, keys, typed words, wheel turns and window closes (Alt+F4 through the
window manager) go to the program's windows for a set time. Every run starts on a fresh HOME with a
learner's data folder made from the run's seed (monkey_helper prepare); the program is started again
whenever it ends. After every run the card database must pass PRAGMA integrity_check.

A run is caught when the program dies of a signal, a sanitizer reports (its log), it does not end
within a minute of a termination signal, or the database check fails. Its seed, input log, output and
last screenshot are kept in OUT/caught-N/; `--replay OUT/caught-N` plays the same input again on the
same data folder.

    tools/monkey/monkey.py --program BUILD/Mnemora/Mnemora --helper BUILD/tools/monkey/monkey_helper \
        --minutes 30 --seed 1 --out /tmp/monkey

With --media, the cards carry videos (each with two subtitle tracks), sounds and recordings, a sound
server with a test tone for a microphone runs beside the program, and most of the input goes to the
media windows: the video window, its subtitle list and settings, the Play Audio window, the recording
window and the create-card window. Now and then the run opens one of them the way a learner does (a
set's Browse, a card, a marker of its back; the video's CC and "..." buttons; a new card and its Record
button) at the places those windows have on its 1280x800 screen.
"""

import argparse
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

KEYS = ["Return", "Escape", "Tab", "shift+Tab", "space", "Up", "Down", "Left", "Right", "BackSpace",
        "Delete", "Home", "End", "Prior", "Next", "F1", "F5", "ctrl+g", "ctrl+f", "ctrl+t", "ctrl+z",
        "ctrl+y", "ctrl+c", "ctrl+v", "ctrl+x", "ctrl+a", "ctrl+b", "ctrl+s", "Menu", "alt+f"]
WORDS = ["apple", "serendipity", "the cat", "x", "Hello world", "12", "<b>", "café", "ok"]
SCREEN = (1280, 800)


def log(message):
    print(time.strftime("%H:%M:%S"), message, flush=True)


def program_folder_copy(program, folder):
    """The program's folder for a run (MNEMORA_PROGRAM_DIR): the program writes into its folder's language
    database, so the run has a copy of its own and the build's stays as the build made it."""
    built = os.path.dirname(os.path.abspath(program))
    for name in os.listdir(built):
        if name == "lang.db":
            shutil.copy(os.path.join(built, name), folder)
        else:
            os.symlink(os.path.join(built, name), os.path.join(folder, name))
    return folder


class Display:
    """Xvfb with openbox, for the whole session."""

    def __init__(self, number=None):
        self.number = number or next(n for n in range(91, 200) if not os.path.exists(f"/tmp/.X{n}-lock"))
        self.name = f":{self.number}"
        self.xvfb = subprocess.Popen(
            ["Xvfb", self.name, "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24", "-nolisten", "tcp"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 30
        while not os.path.exists(f"/tmp/.X11-unix/X{self.number}"):
            if time.time() > deadline or self.xvfb.poll() is not None:
                raise SystemExit("Xvfb did not start")
            time.sleep(0.1)
        self.wm = subprocess.Popen(["openbox"], env=dict(os.environ, DISPLAY=self.name),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1)

    def xdotool(self, *args, timeout=10):
        try:
            done = subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=self.name),
                                  capture_output=True, text=True, timeout=timeout)
            return done.stdout
        except subprocess.TimeoutExpired:
            return ""

    def windows(self, pid, titles=False):
        """Visible windows of the process: (x, y, w, h) each, with its title last when asked."""
        found = []
        for wid in self.xdotool("search", "--onlyvisible", "--pid", str(pid)).split():
            geometry = {}
            for line in self.xdotool("getwindowgeometry", "--shell", wid).splitlines():
                key, _, value = line.partition("=")
                geometry[key] = int(value) if value.lstrip("-").isdigit() else 0
            if geometry.get("WIDTH", 0) > 20 and geometry.get("HEIGHT", 0) > 20:
                place = (geometry["X"], geometry["Y"], geometry["WIDTH"], geometry["HEIGHT"])
                found.append(place + (self.xdotool("getwindowname", wid).strip(),) if titles else place)
        return found

    def screenshot(self, path):
        subprocess.run(["import", "-display", self.name, "-window", "root", path],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)

    def close(self):
        for process in (self.wm, self.xvfb):
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()


class SoundServer:
    """A sound server of the session's own: a silent output and a test tone for the microphone."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="monkey-sound-")
        self.socket = os.path.join(self.folder, "sound")
        env = dict(os.environ, HOME=self.folder, XDG_RUNTIME_DIR=self.folder)
        self.process = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm",
             "--load=module-null-sink", "--load=module-sine-source",
             f"--load=module-native-protocol-unix socket={self.socket}"],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 20
        while not os.path.exists(self.socket):
            if time.time() > deadline or self.process.poll() is not None:
                raise SystemExit("the sound server did not start")
            time.sleep(0.1)

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
        shutil.rmtree(self.folder, ignore_errors=True)


def choose_action(rng, windows):
    """One input, in screen coordinates."""
    roll = rng.random()
    if roll < 0.06:
        return {"do": "close"}
    if roll < 0.36:
        kind = rng.random()
        if kind < 0.8:
            return {"do": "key", "key": rng.choice(KEYS)}
        return {"do": "type", "text": rng.choice(WORDS)}
    x, y, w, h = rng.choice(windows) if windows else (0, 0, *SCREEN)
    # Window managers put the frame's close button just above the window's top right corner.
    point = [x + int(rng.random() * w), y - 12 + int(rng.random() * (h + 12))]
    point = [max(0, min(SCREEN[0] - 1, point[0])), max(0, min(SCREEN[1] - 1, point[1]))]
    if roll < 0.46:
        return {"do": "wheel", "at": point, "button": rng.choice([4, 5]), "turns": rng.randint(1, 6)}
    button = 1 if rng.random() < 0.85 else 3
    return {"do": "click", "at": point, "button": button, "double": button == 1 and rng.random() < 0.2}


def perform(display, action):
    if action["do"] == "close":
        display.xdotool("key", "alt+F4")
    elif action["do"] == "key":
        display.xdotool("key", "--delay", "30", action["key"])
    elif action["do"] == "type":
        display.xdotool("type", "--delay", "20", action["text"])
    elif action["do"] == "wheel":
        display.xdotool("mousemove", str(action["at"][0]), str(action["at"][1]), "click", "--repeat",
                        str(action["turns"]), "--delay", "40", str(action["button"]))
    elif action["do"] == "click":
        repeat = ["--repeat", "2", "--delay", "60"] if action.get("double") else []
        display.xdotool("mousemove", str(action["at"][0]), str(action["at"][1]), "click", *repeat,
                        str(action["button"]))
    elif action["do"] == "drag":
        (x, y), (tx, ty) = action["at"], action["to"]
        display.xdotool("mousemove", str(x), str(y), "mousedown", "1", "mousemove", str((x + tx) // 2),
                        str((y + ty) // 2), "sleep", "0.1", "mousemove", str(tx), str(ty), "sleep", "0.1",
                        "mouseup", "1")
    elif action["do"] == "wait":
        time.sleep(action["seconds"])
    elif action["do"] == "steps":
        for step in action["steps"]:
            perform(display, step)


# The media windows, told apart by title and size. xdotool puts a framed window's top about 22 pixels
# below its client area's top under openbox.
MEDIA_KEYS = ["space", "Left", "Right", "BackSpace", "Escape", "Return", "F1", "ctrl+space", "ctrl+Left",
              "ctrl+Right", "ctrl+f", "ctrl+t", "ctrl+g", "ctrl+c", "Menu", "shift+F1", "Tab", "Up", "Down"]
FRAME_TOP = 22


def media_kind(window):
    x, y, w, h, title = window
    if title == "Mnemora" and w < 1000 and h > 300:
        return "video"
    if title == "Mnemora" and w >= 1000:
        return "main"
    return {"Subtitles Show": "list", "Subtitle Settings": "settings", "Recording...": "record",
            "Create New Card": "create", "Resume playing?": "resume"}.get(title, "other")


def place(window, dx, dy):
    """A point of a window in pixels from the place xdotool gives for it (which is FRAME_TOP below the
    top of its client area)."""
    return [window[0] + dx, window[1] + dy]


def click(at, button=1):
    return {"do": "click", "at": [max(0, min(SCREEN[0] - 1, at[0])), max(0, min(SCREEN[1] - 1, at[1]))],
            "button": button}


def wait(seconds):
    return {"do": "wait", "seconds": seconds}


def open_media(rng, windows):
    """Steps that open a media window as a learner would; None when the screen offers none."""
    kinds = {media_kind(w): w for w in windows}
    if "resume" in kinds:
        w = kinds["resume"]
        return {"do": "steps", "steps": [click(place(w, rng.choice([76, 225]), 13))]}
    if "video" in kinds:
        w = kinds["video"]
        # CC, "..." and the rate button at the bar's right end.
        right = rng.choice([57, 57, 18, 98])
        return {"do": "steps", "steps": [click(place(w, w[2] - right, w[3] - 41)), wait(1.5)]}
    if "create" in kinds:
        # Record, the picture and sound buttons of the editor's bar.
        w = kinds["create"]
        return {"do": "steps", "steps": [click(place(w, rng.choice([14, 14, 39, 64]), 101)), wait(2)]}
    if "main" not in kinds or len(kinds) > 1:
        return None
    # From the card-set list: a set's Browse, a card, then a marker of its back, or a new card.
    row = rng.randrange(13)
    steps = [click([15, 37]), wait(1), {"do": "key", "key": "Escape"}, click([1260, 106]), wait(1.5),
             click([1104, 118]), wait(4), click([400, 118 + 28 * row]), wait(1.5)]
    if rng.random() < 0.25:
        steps += [click([25, 77]), wait(6)]
    else:
        # The video's marker comes first on every back; a sound or a recording may follow.
        steps += [click([241 if rng.random() < 0.6 else rng.choice([272, 303]), 514]), wait(4)]
    return {"do": "steps", "steps": steps}


def choose_media_action(rng, windows, spent):
    """Mostly input inside the media windows; else an opening, or anything. spent counts the inputs each
    kind of window has had since it last closed: one that has had its share is closed, so that the
    input moves on to the others."""
    media = [w for w in windows if media_kind(w) not in ("main", "other")]
    main = [w for w in windows if media_kind(w) == "main"]
    for kind in list(spent):
        if kind not in {media_kind(w) for w in media}:
            del spent[kind]
    for w in media:
        if spent.get(media_kind(w), 0) > 30 and rng.random() < 0.2:
            del spent[media_kind(w)]
            # A click on its title bar gives it the keys; Alt+F4 closes it.
            return {"do": "steps", "steps": [click([w[0] + w[2] // 2, w[1] - FRAME_TOP - 8]),
                                             {"do": "key", "key": "alt+F4"}, wait(1)], "in": "closing"}
    roll = rng.random()
    if roll < 0.12 or (not media and roll < 0.5):
        opening = open_media(rng, windows)
        if opening:
            opening["in"] = "opening"
            return opening
    if not media and main and rng.random() < 0.5:
        # The Play Audio window sits in a corner of the window that opened the sound.
        x, y, w, h = main[0][:4]
        corner = rng.choice([(0, h - 60), (0, 0)])
        media = [(x + corner[0], y + corner[1], 240, 60, "corner")]
    if not media:
        action = choose_action(rng, [w[:4] for w in windows])
        # Ending the program ends the run's time with the media windows.
        if action["do"] == "close":
            action = {"do": "key", "key": "Escape"}
        action["in"] = "elsewhere"
        return action
    target = rng.choice(media)
    action = media_input(rng, target)
    action["in"] = "play-audio" if target[4] == "corner" else media_kind(target)
    spent[action["in"]] = spent.get(action["in"], 0) + 1
    return action


def media_input(rng, target):
    x, y, w, h, _ = target
    y -= FRAME_TOP
    point = [max(0, min(SCREEN[0] - 1, x + int(rng.random() * w))),
             max(0, min(SCREEN[1] - 1, y + int(rng.random() * h)))]
    kind = rng.random()
    if kind < 0.25:
        return {"do": "key", "key": rng.choice(MEDIA_KEYS)}
    if kind < 0.3:
        return {"do": "type", "text": rng.choice(WORDS)}
    if kind < 0.36:
        return {"do": "wheel", "at": point, "button": rng.choice([4, 5]), "turns": rng.randint(1, 4)}
    if kind < 0.42:
        to = [max(0, min(SCREEN[0] - 1, point[0] + rng.randint(-80, 80))),
              max(0, min(SCREEN[1] - 1, point[1] + rng.randint(-60, 60)))]
        return {"do": "drag", "at": point, "to": to}
    if kind < 0.44:
        return {"do": "close"}
    button = 3 if rng.random() < 0.3 else 1
    return {"do": "click", "at": point, "button": button, "double": button == 1 and rng.random() < 0.15}


class Session:
    def __init__(self, args):
        self.args = args
        self.out = os.path.abspath(args.out)
        os.makedirs(self.out, exist_ok=True)
        self.caught = 0
        self.runs = 0
        self.sound = None

    def home_for(self, seed):
        """A fresh HOME with the learner's data folder made from seed."""
        home = tempfile.mkdtemp(prefix="monkey-home-")
        done = subprocess.run([self.args.helper, "prepare", "--data", home + "/ZorvekData", "--sets", "4",
                               "--cards", "400", "--seed", str(seed)] + (["--media"] if self.args.media else []),
                              env=self.environment(home), capture_output=True, text=True)
        if done.returncode != 0:
            raise SystemExit("monkey_helper prepare failed: " + done.stderr)
        return home

    def environment(self, home, display=None, logs=None):
        env = dict(os.environ)
        env.update({
            "HOME": home,
            "XDG_CONFIG_HOME": home + "/.config",
            "XDG_DATA_HOME": home + "/.local/share",
            "XDG_CACHE_HOME": home + "/.cache",
            "XDG_RUNTIME_DIR": home + "/runtime",
            "QT_QPA_PLATFORM": "xcb",
            "QTWEBENGINE_DISABLE_SANDBOX": "1",
            "QTWEBENGINE_CHROMIUM_FLAGS": "--no-sandbox --disable-gpu",
            "MNEMORA_UPDATE_INFO_URL": "http://127.0.0.1:9/update-info.txt",
            # Memory errors and undefined behaviour end the run at once; leaks at the end are not input faults.
            # The web engine frees some of its own objects with a size other than their allocation's
            # (inside the library, at every page's end): not ours, and it would end every run.
            "ASAN_OPTIONS": "detect_leaks=0:new_delete_type_mismatch=0:abort_on_error=1:halt_on_error=1:exitcode=86" +
                            (f":log_path={logs}/asan" if logs else ""),
            "UBSAN_OPTIONS": "halt_on_error=1:abort_on_error=1:print_stacktrace=1" +
                             (f":log_path={logs}/ubsan" if logs else ""),
        })
        if display:
            env["DISPLAY"] = display.name
        if self.sound:
            env["PULSE_SERVER"] = "unix:" + self.sound.socket
        os.makedirs(home + "/runtime", mode=0o700, exist_ok=True)
        os.makedirs(home + "/.config", exist_ok=True)
        return env

    def run_once(self, display, seed, replay=None, limit=None):
        """Starts the program and sends input until it ends or limit seconds pass; the verdict and log."""
        home = self.home_for(seed)
        logs = tempfile.mkdtemp(prefix="monkey-logs-")
        env = self.environment(home, display, logs)
        folder = program_folder_copy(self.args.program, tempfile.mkdtemp(prefix="monkey-program-"))
        env["MNEMORA_PROGRAM_DIR"] = folder
        output = open(os.path.join(logs, "output.txt"), "w")
        program = subprocess.Popen([self.args.program], env=env, stdout=output, stderr=subprocess.STDOUT,
                                   cwd=home, start_new_session=True)
        rng = random.Random(seed)
        inputs = []
        spent = {}
        started = time.time()
        # Input begins once the first window is there (the start under the sanitizers is slow).
        while program.poll() is None and not display.windows(program.pid) and time.time() - started < 120:
            time.sleep(0.5)
        begin = time.time()
        steps = iter(replay) if replay is not None else None
        while program.poll() is None and (limit is None or time.time() - begin < limit):
            if steps is not None:
                action = next(steps, None)
                if action is None:
                    break
                time.sleep(max(0.0, action["t"] - (time.time() - begin)))
            else:
                if self.args.media:
                    action = choose_media_action(rng, display.windows(program.pid, titles=True), spent)
                else:
                    action = choose_action(rng, display.windows(program.pid))
                action["t"] = round(time.time() - begin, 3)
                time.sleep(rng.uniform(0.05, 0.4))
            if program.poll() is not None:
                break
            inputs.append(action)
            perform(display, action)
        hang = False
        if program.poll() is None:
            shot = os.path.join(logs, "last.png")
            display.screenshot(shot)
            # A run that is still going ends as a logout would end it.
            os.killpg(program.pid, signal.SIGTERM)
            try:
                program.wait(60)
            except subprocess.TimeoutExpired:
                hang = True
                os.killpg(program.pid, signal.SIGKILL)
                program.wait()
        else:
            display.screenshot(os.path.join(logs, "last.png"))
        output.close()
        code = program.returncode
        reports = [name for name in os.listdir(logs) if name.startswith(("asan", "ubsan"))]
        check = subprocess.run([self.args.helper, "check", "--data", home + "/ZorvekData"],
                               env=self.environment(home), capture_output=True, text=True)
        problems = []
        if code is not None and code < 0 and code != -signal.SIGTERM:
            problems.append(f"ended by signal {-code}")
        if code == 86 or reports:
            problems.append("sanitizer report")
        if hang:
            problems.append("did not end within a minute of SIGTERM")
        if check.returncode != 0:
            problems.append("card database: " + check.stdout.strip().replace("\n", "; "))
        verdict = {"seed": seed, "exit": code, "inputs": len(inputs), "seconds": round(time.time() - begin, 1),
                   "problems": problems}
        if self.args.media:
            places = {}
            for action in inputs:
                places[action.get("in", "?")] = places.get(action.get("in", "?"), 0) + 1
            verdict["inside"] = places
        with open(os.path.join(logs, "inputs.jsonl"), "w") as f:
            for action in inputs:
                f.write(json.dumps(action) + "\n")
        with open(os.path.join(logs, "run.json"), "w") as f:
            json.dump(verdict, f)
        kept = None
        if problems:
            self.caught += 1
            kept = os.path.join(self.out, f"caught-{self.caught}")
            shutil.copytree(logs, kept)
        elif self.args.keep_all:
            self.runs += 1
            kept = os.path.join(self.out, f"run-{self.runs}")
            shutil.copytree(logs, kept)
        shutil.rmtree(logs, ignore_errors=True)
        shutil.rmtree(home, ignore_errors=True)
        shutil.rmtree(folder, ignore_errors=True)
        return verdict, kept


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, help="the Mnemora program (a sanitizer build)")
    parser.add_argument("--helper", required=True, help="monkey_helper of the same build")
    parser.add_argument("--minutes", type=float, default=30)
    parser.add_argument("--seed", type=int, default=1, help="seed of the session; each run's seed follows from it")
    parser.add_argument("--run-seconds", type=float, default=240, help="longest run before it is ended")
    parser.add_argument("--out", default="monkey-out")
    parser.add_argument("--keep-all", action="store_true", help="keep the logs of every run, not only caught ones")
    parser.add_argument("--replay", help="a caught-N folder: its input again on its data folder")
    parser.add_argument("--media", action="store_true", help="cards with media; input mostly in the media windows")
    parser.add_argument("--display", type=int, help="the number of the X display to start (default: a free one)")
    args = parser.parse_args()
    # The program runs in its HOME: paths given from here must not depend on the folder.
    args.program, args.helper = os.path.abspath(args.program), os.path.abspath(args.helper)
    session = Session(args)
    display = Display(args.display)
    if args.media:
        session.sound = SoundServer()
    try:
        if args.replay:
            with open(os.path.join(args.replay, "run.json")) as f:
                seed = json.load(f)["seed"]
            with open(os.path.join(args.replay, "inputs.jsonl")) as f:
                actions = [json.loads(line) for line in f if line.strip()]
            verdict, kept = session.run_once(display, seed, replay=actions)
            log(f"replay of seed {seed}: {json.dumps(verdict)}" + (f" -> {kept}" if kept else ""))
            return 1 if verdict["problems"] else 0
        seeds = random.Random(args.seed)
        deadline = time.time() + args.minutes * 60
        runs = 0
        while time.time() < deadline - 20:
            seed = seeds.randrange(1, 2**31)
            limit = min(args.run_seconds, deadline - time.time())
            verdict, kept = session.run_once(display, seed, limit=limit)
            runs += 1
            log(f"run {runs}: {json.dumps(verdict)}" + (f" -> {kept}" if kept else ""))
        log(f"{runs} runs in {args.minutes} minutes, {session.caught} caught")
        return 1 if session.caught else 0
    finally:
        if session.sound:
            session.sound.close()
        display.close()


if __name__ == "__main__":
    sys.exit(main())
