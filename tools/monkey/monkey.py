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


class Display:
    """Xvfb with openbox, for the whole session."""

    def __init__(self):
        self.number = next(n for n in range(91, 200) if not os.path.exists(f"/tmp/.X{n}-lock"))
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

    def windows(self, pid):
        """Visible windows of the process: (x, y, w, h) each."""
        found = []
        for wid in self.xdotool("search", "--onlyvisible", "--pid", str(pid)).split():
            geometry = {}
            for line in self.xdotool("getwindowgeometry", "--shell", wid).splitlines():
                key, _, value = line.partition("=")
                geometry[key] = int(value) if value.lstrip("-").isdigit() else 0
            if geometry.get("WIDTH", 0) > 20 and geometry.get("HEIGHT", 0) > 20:
                found.append((geometry["X"], geometry["Y"], geometry["WIDTH"], geometry["HEIGHT"]))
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


class Session:
    def __init__(self, args):
        self.args = args
        self.out = os.path.abspath(args.out)
        os.makedirs(self.out, exist_ok=True)
        self.caught = 0
        self.runs = 0

    def home_for(self, seed):
        """A fresh HOME with the learner's data folder made from seed."""
        home = tempfile.mkdtemp(prefix="monkey-home-")
        done = subprocess.run([self.args.helper, "prepare", "--data", home + "/ZorvekData", "--sets", "4",
                               "--cards", "400", "--seed", str(seed)],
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
        os.makedirs(home + "/runtime", mode=0o700, exist_ok=True)
        os.makedirs(home + "/.config", exist_ok=True)
        return env

    def run_once(self, display, seed, replay=None, limit=None):
        """Starts the program and sends input until it ends or limit seconds pass; the verdict and log."""
        home = self.home_for(seed)
        logs = tempfile.mkdtemp(prefix="monkey-logs-")
        env = self.environment(home, display, logs)
        output = open(os.path.join(logs, "output.txt"), "w")
        program = subprocess.Popen([self.args.program], env=env, stdout=output, stderr=subprocess.STDOUT,
                                   cwd=home, start_new_session=True)
        rng = random.Random(seed)
        inputs = []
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
    args = parser.parse_args()
    session = Session(args)
    display = Display()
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
        display.close()


if __name__ == "__main__":
    sys.exit(main())
