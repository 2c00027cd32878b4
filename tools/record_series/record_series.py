#!/usr/bin/env python3
"""Voice recordings in a row through the real record window, on a virtual display of its own.

Starts Xvfb on the given display with openbox, a sound server of its own whose default input is a sine
tone (PulseAudio's module-sine-source), and the program on a fresh HOME with a small data folder
(monkey_helper prepare). It opens the first card set's browser and a create-card window, then records
COUNT times: the editor's record button, SECONDS after the record window's count has begun the stop
button, and it waits for the record window to go. Each recording ends as one of

  kept   no message, and a new recording in the media folder that plays (ffprobe) for about the time
         from the count's first second to the stop (at least that time less 1.5 s)
  told   the program said "The recording could not be made." (the message is saved as a picture)
  lost   no message, and no new recording, or one that plays far shorter than the time recorded
  left   told, but a recording stayed in the media folder

With --load N, N busy loops run pinned to the same cores as the program (--cpus) for the whole series.
Each recording's line goes to OUT/series.jsonl, with the record window's own keep or drop decision from
the program's log (the mnemora.editor category, turned on for the run); the summary is printed at the
end; the exit status is 1 when any recording was lost or left.

With --terminate, each of the COUNT rounds starts the program anew, and SECONDS after the count has begun
the program's process group gets SIGTERM, as at a logout. Each round ends as one of

  kept     the program ended within --ceiling seconds, and the recording plays for about the time recorded
  dropped  the program ended within the ceiling, and no recording stayed (the create-card window's card is
           never saved, so the end clears its new media after the record window's keep or drop, which the
           round's decision line gives)
  broken   the program ended, but a recording stayed that plays far shorter than the time recorded
  hung     the program did not end in order within the ceiling, or its own grace for a hung end ended it
           (exit status not 0); a message it showed is saved as a picture

    tools/record_series/record_series.py --program build/Mnemora/Mnemora \\
        --helper build/tools/monkey/monkey_helper --display 31 --count 50 --out /tmp/series
    tools/record_series/record_series.py ... --cpus 6,7 --load 8 --out /tmp/series-load
    tools/record_series/record_series.py ... --terminate --count 5 --out /tmp/series-end

Needs Xvfb, openbox, xdotool, ImageMagick (import), pulseaudio, pactl and ffprobe.
"""

import argparse
import glob
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "monkey"))
from monkey import program_folder_copy  # noqa: E402

# Places in the windows, in the window's own pixels.
MAIN_SET_GEAR = (-20, 86)       # the first card set's gear, from the main window's right edge
MENU_BROWSE = (47, 12)          # "Browse" in the gear's menu
BROWSER_CREATE = (25, 57)       # the card-set browser's create-card button
EDITOR_RECORD = (15, 124)       # the create-card window's record button
RECORD_WINDOW_INNER = 177       # the record window's width before it is widened for its title
RECORD_STOP = (57, 67)          # its record/stop button before the widening
STOP_FACE = (0x1E, 0x6F, 0xD0)  # the stop face's blue


def log(message):
    print(time.strftime("%H:%M:%S"), message, flush=True)


class Desk:
    """Xvfb, openbox and a sound server for the whole series."""

    def __init__(self, number, root):
        self.name = f":{number}"
        if os.path.exists(f"/tmp/.X{number}-lock"):
            raise SystemExit(f"display {self.name} is in use")
        self.processes = []
        self.xvfb = self.spawn(["Xvfb", self.name, "-screen", "0", "1280x800x24", "-nolisten", "tcp"])
        self.wait_for(lambda: os.path.exists(f"/tmp/.X11-unix/X{number}"), 30, "Xvfb did not start")
        self.spawn(["openbox"], env=dict(os.environ, DISPLAY=self.name))
        self.pulse_dir = os.path.join(root, "pulse")
        os.makedirs(self.pulse_dir, mode=0o700, exist_ok=True)
        self.pulse_env = dict(os.environ, XDG_RUNTIME_DIR=self.pulse_dir, PULSE_RUNTIME_PATH=self.pulse_dir,
                              HOME=self.pulse_dir)
        self.pulse_server = "unix:" + os.path.join(self.pulse_dir, "native")
        self.spawn(["pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n",
                    "--load=module-native-protocol-unix", "--load=module-null-sink",
                    "--load=module-sine-source frequency=440", "--log-target=file:" + root + "/pulse.log"],
                   env=self.pulse_env)
        self.wait_for(lambda: "sine_input" in self.pactl("get-default-source"), 30, "the sound server did not start")
        time.sleep(1)

    def spawn(self, command, **kwargs):
        process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True, **kwargs)
        self.processes.append(process)
        return process

    @staticmethod
    def wait_for(condition, seconds, failure):
        deadline = time.time() + seconds
        while not condition():
            if time.time() > deadline:
                raise SystemExit(failure)
            time.sleep(0.2)

    def pactl(self, *args):
        done = subprocess.run(["pactl", *args], env=dict(self.pulse_env, PULSE_SERVER=self.pulse_server),
                              capture_output=True, text=True)
        return done.stdout

    def xdotool(self, *args):
        try:
            return subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=self.name), capture_output=True,
                                  text=True, timeout=30).stdout
        except subprocess.TimeoutExpired:
            return None

    def windows(self, pid, name, strict=False):
        """Visible windows of the process whose title matches name: {id: (width, height)}. A look that itself
        timed out (a loaded machine) says nothing about the windows: None when strict, else none found."""
        found = {}
        ids = self.xdotool("search", "--all", "--onlyvisible", "--pid", str(pid), "--name", name)
        if ids is None:
            return None if strict else {}
        for wid in ids.split():
            geometry = dict(line.split("=", 1) for line in (self.xdotool("getwindowgeometry", "--shell", wid) or "").split())
            found[wid] = (int(geometry.get("WIDTH", 0)), int(geometry.get("HEIGHT", 0)))
        return found

    def click(self, wid, x, y):
        self.xdotool("mousemove", "--window", wid, str(x), str(y), "click", "1")

    def pointer(self):
        where = dict(part.split(":", 1) for part in self.xdotool("getmouselocation").split()[:2])
        return int(where["x"]), int(where["y"])

    def pixel(self, wid, x, y):
        try:
            done = subprocess.run(["import", "-display", self.name, "-window", wid, "-crop", f"1x1+{x}+{y}",
                                   "-depth", "8", "txt:-"], capture_output=True, text=True, timeout=30)
        except subprocess.TimeoutExpired:
            return None
        match = re.search(r"#([0-9A-Fa-f]{2})([0-9A-Fa-f]{2})([0-9A-Fa-f]{2})", done.stdout)
        return tuple(int(part, 16) for part in match.groups()) if match else None

    def screenshot(self, path):
        try:
            subprocess.run(["import", "-display", self.name, "-window", "root", path], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=60)
        except subprocess.TimeoutExpired:
            pass

    def close(self):
        for process in reversed(self.processes):
            try:
                os.killpg(process.pid, signal.SIGTERM)
                process.wait(10)
            except (ProcessLookupError, subprocess.TimeoutExpired):
                process.kill()


def wait(condition, seconds, step=0.1):
    """condition's first true answer, or None after seconds."""
    deadline = time.time() + seconds
    while True:
        answer = condition()
        if answer or time.time() > deadline:
            return answer or None
        time.sleep(step)


class Series:
    def __init__(self, args):
        self.args = args
        self.out = os.path.abspath(args.out)
        os.makedirs(self.out, exist_ok=True)
        self.root = tempfile.mkdtemp(prefix="record-series-")
        self.desk = Desk(args.display, self.root)
        self.home = os.path.join(self.root, "home")
        self.data = os.path.join(self.home, "ZorvekData")
        self.folder = program_folder_copy(args.program, tempfile.mkdtemp(prefix="program-", dir=self.root))
        self.program = None
        self.loads = []

    def environment(self):
        env = dict(os.environ)
        env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": self.home + "/.config",
            "XDG_DATA_HOME": self.home + "/.local/share",
            "XDG_CACHE_HOME": self.home + "/.cache",
            "XDG_RUNTIME_DIR": self.home + "/runtime",
            "DISPLAY": self.desk.name,
            "QT_QPA_PLATFORM": "xcb",
            "QTWEBENGINE_DISABLE_SANDBOX": "1",
            "QTWEBENGINE_CHROMIUM_FLAGS": "--no-sandbox --disable-gpu",
            "MNEMORA_UPDATE_INFO_URL": "http://127.0.0.1:9/update-info.txt",
            "PULSE_SERVER": self.desk.pulse_server,
            "ASAN_OPTIONS": "detect_leaks=0:new_delete_type_mismatch=0",
            "QT_LOGGING_RULES": "mnemora.editor.debug=true",
            "MNEMORA_PROGRAM_DIR": self.folder,
        })
        os.makedirs(self.home + "/runtime", mode=0o700, exist_ok=True)
        os.makedirs(self.home + "/.config", exist_ok=True)
        return env

    def pinned(self, command):
        return ["taskset", "-c", self.args.cpus, *command] if self.args.cpus else command

    def prepare(self):
        done = subprocess.run([self.args.helper, "prepare", "--data", self.data, "--sets", "2", "--cards", "20"],
                              env=self.environment(), capture_output=True, text=True)
        if done.returncode != 0:
            raise SystemExit("monkey_helper prepare failed: " + done.stderr)
        for _ in range(self.args.load):
            self.loads.append(subprocess.Popen(self.pinned(["sh", "-c", "while :; do :; done"]),
                                               start_new_session=True))
        self.log_path = os.path.join(self.out, "program.txt")
        self.log = open(self.log_path, "w")

    def decisions(self, since):
        """The record window's keep or drop lines that the program wrote after the log offset since."""
        self.log.flush()
        with open(self.log_path, errors="replace") as f:
            f.seek(since)
            return [line.strip() for line in f if "mnemora.editor: recording " in line]

    def log_mark(self):
        self.log.flush()
        return os.path.getsize(self.log_path)

    def start(self):
        self.program = subprocess.Popen(self.pinned([self.args.program]), env=self.environment(), cwd=self.home,
                                        stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)
        main = wait(lambda: [w for w, size in self.desk.windows(self.program.pid, "^Mnemora$").items()
                             if size[0] >= 1000], 180, 0.5)
        if not main:
            raise SystemExit("the main window did not show")
        main = main[0]
        width = self.desk.windows(self.program.pid, "^Mnemora$")[main][0]
        # Each step waits for what the one before it shows, and a click that came before the program was
        # ready for it (a loaded machine takes its time) is made again; a window taken for the menu that was
        # not the menu (a notice) leaves no browser, and the way is begun again from the gear.
        editor = None
        for _ in range(5):
            menu = None
            for _ in range(6):
                self.desk.click(main, width + MAIN_SET_GEAR[0], MAIN_SET_GEAR[1])
                menu = wait(lambda: [w for w in self.desk.windows(self.program.pid, ".*") if w != main], 20, 0.5)
                if menu:
                    break
            if not menu:
                self.desk.screenshot(os.path.join(self.out, "no-menu.png"))
                raise SystemExit("the card set's menu did not show")
            self.desk.click(menu[0], *MENU_BROWSE)
            # The browser shows no window of its own: its create button is clicked until the window comes (a
            # click while the browser still loads falls on the list before it).
            for _ in range(4):
                self.desk.click(main, *BROWSER_CREATE)
                editor = wait(lambda: list(self.desk.windows(self.program.pid, "^Create New Card$")), 15, 0.5)
                if editor:
                    break
            if editor:
                break
            self.desk.xdotool("key", "Escape")
        if not editor:
            self.desk.screenshot(os.path.join(self.out, "no-create-window.png"))
            raise SystemExit("the create-card window did not show")
        self.editor = editor[0]
        time.sleep(3)

    def recordings(self):
        return set(glob.glob(os.path.join(self.data, "**", "r_*.mp3"), recursive=True))

    def message(self):
        """The program's message box, if one shows."""
        boxes = [w for w, (width, height) in self.desk.windows(self.program.pid, "^Mnemora$").items()
                 if 150 <= width < 700 and 60 <= height < 500]
        return boxes[0] if boxes else None

    def record_window_gone(self):
        """True when three looks in a row find no record window; a look that timed out does not count, and
        after ten tries without three answers the window is not taken for gone."""
        answered = 0
        for _ in range(10):
            found = self.desk.windows(self.program.pid, r"^Recording\.\.\.$", strict=True)
            if found:
                return False
            if found is not None:
                answered += 1
                if answered == 3:
                    return True
            time.sleep(0.2)
        return False

    def open_record_window(self):
        """Clicks the editor's record button and waits for the record window or a message box: the window,
        the point of its stop button, a look at the stop face and the time it opened; else the box, or None
        when neither came."""
        self.desk.click(self.editor, *EDITOR_RECORD)
        dialog = wait(lambda: list(self.desk.windows(self.program.pid, r"^Recording\.\.\.$")) or self.message(), 120)
        if not isinstance(dialog, list):
            return dialog or None
        dialog = dialog[0]
        width = self.desk.windows(self.program.pid, r"^Recording\.\.\.$").get(dialog, (RECORD_WINDOW_INNER, 0))[0]
        stop = (RECORD_STOP[0] + (width - RECORD_WINDOW_INNER) // 2, RECORD_STOP[1])

        def stop_face():
            colour = self.desk.pixel(dialog, *stop)
            return colour and all(abs(a - b) < 40 for a, b in zip(colour, STOP_FACE))

        return dialog, stop, stop_face, time.time()

    def begin_recording(self, result):
        """Clicks the editor's record button and waits for the count's first second: the record window and
        the point of its stop button, or None with result["outcome"] set when no record window came."""
        opened = self.open_record_window()
        if not isinstance(opened, tuple):
            result["outcome"] = "no record window"
            return None
        dialog, stop, stop_face, opened = opened
        if wait(stop_face, 120, 0.05) is not True:
            result["outcome"] = "no count"
            return None
        result["start_seconds"] = round(time.time() - 1.0 - opened, 2)
        return dialog, stop, time.time() - 1.0

    def terminate_once(self, number):
        """A program start, a recording, and SIGTERM to the program's process group while it records."""
        before = self.recordings()
        mark = self.log_mark()
        result = {"n": number}
        self.start()
        begun = self.begin_recording(result)
        if begun:
            sound_began = begun[2]
            time.sleep(max(0.0, sound_began + self.args.seconds - time.time()))
            result["recorded"] = round(time.time() - sound_began, 2)
        if begun and self.args.close_first:
            # The learner closes the record window first: its question is open, or about to be, at the end.
            self.desk.xdotool("windowactivate", "--sync", begun[0])
            self.desk.xdotool("key", "alt+F4")
            time.sleep((number % 5) * 0.15)
            result["question"] = bool(self.message())
        sent = time.time()
        os.killpg(self.program.pid, signal.SIGTERM)
        box = None
        while self.program.poll() is None and time.time() - sent < self.args.ceiling:
            if not box:
                box = self.message()
                if box:
                    picture = os.path.join(self.out, f"box-{number}.png")
                    self.desk.screenshot(picture)
                    result["box"] = picture
            time.sleep(0.5)
        hung = self.program.poll() is None
        if hung:
            picture = os.path.join(self.out, f"hung-{number}.png")
            self.desk.screenshot(picture)
            result["hung"] = picture
            os.killpg(self.program.pid, signal.SIGKILL)
            self.program.wait()
        result["exit"] = self.program.returncode
        result["end_seconds"] = round(time.time() - sent, 2)
        result["decision"] = self.decisions(mark)
        result["files"] = self.probe(sorted(self.recordings() - before))
        # A recording named there is deleted by the next start as unfinished.
        settings = os.path.join(self.home, ".config", "Mnemora", "Mnemora.ini")
        if os.path.exists(settings):
            with open(settings, errors="replace") as f:
                named = [line.split("=", 1)[1].strip() for line in f if line.startswith("lastRecord=")]
            if named and named[0]:
                result["lastRecord"] = named[0]
        plays = max(result["files"].values(), default=0.0)
        recorded = result.get("recorded", 0)
        # The orderly end exits 0; a SIGTERM's own end means the program's grace for a hung end ran out.
        if hung or result["exit"] != 0:
            result["outcome"] = "hung"
        elif "outcome" in result:
            pass  # no recording began: told by begin_recording
        elif not result["files"]:
            result["outcome"] = "dropped"
        elif plays >= recorded - max(1.5, recorded * 0.15):
            result["outcome"] = "kept"
        else:
            result["outcome"] = "broken"
        return result

    @staticmethod
    def probe(paths):
        """How long each file plays, by ffprobe; 0 for one it cannot read."""
        plays = {}
        for path in paths:
            done = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0",
                                   path], capture_output=True, text=True)
            try:
                plays[os.path.basename(path)] = float(done.stdout.strip())
            except ValueError:
                plays[os.path.basename(path)] = 0.0
        return plays

    def record_once(self, number):
        before = self.recordings()
        mark = self.log_mark()
        result = {"n": number}
        opened = self.open_record_window()
        if not opened:
            result["outcome"] = "no record window"
            return result
        told = None
        if isinstance(opened, tuple):
            dialog, stop, stop_face, opened = opened
            # The count's first second: the stop face shows.
            shown = wait(lambda: (stop_face() and "face") or (self.message() and "box") or
                         (self.record_window_gone() and "gone"), 120, 0.05)
            result["count"] = shown or "not seen"
            if shown == "face":
                sound_began = time.time() - 1.0
                result["start_seconds"] = round(sound_began - opened, 2)
                time.sleep(max(0.0, sound_began + self.args.seconds - time.time()))
                stopped = time.time()
                self.desk.click(dialog, *stop)
                result["recorded"] = round(stopped - sound_began, 2)
            told = wait(lambda: self.message() or (self.record_window_gone() and "gone"), 120)
            if told == "gone":
                told = wait(self.message, 3.0)
        else:
            told = opened
        if told and told != "gone":
            result["box"] = self.desk.windows(self.program.pid, ".")
            picture = os.path.join(self.out, f"told-{number}.png")
            self.desk.screenshot(picture)
            result["told"] = picture
            self.desk.xdotool("windowactivate", "--sync", told)
            self.desk.xdotool("key", "--window", told, "Return")
            wait(lambda: not self.message(), 30)
        result["files"] = self.probe(sorted(self.recordings() - before))
        # The window writes its decision as it closes; a loaded machine may write it after the look above.
        result["decision"] = wait(lambda: self.decisions(mark), 5) or []
        plays = max(result["files"].values(), default=0.0)
        if "told" in result:
            result["outcome"] = "left" if plays > 0 else "told"
        elif plays > 0 and plays >= result.get("recorded", 0) - 1.5:
            result["outcome"] = "kept"
        else:
            result["outcome"] = "lost"
        return result

    def run(self):
        self.prepare()
        if not self.args.terminate:
            self.start()
        counts = {}
        differences = []
        with open(os.path.join(self.out, "series.jsonl"), "w") as lines:
            for number in range(1, self.args.count + 1):
                if self.args.terminate:
                    result = self.terminate_once(number)
                    counts[result["outcome"]] = counts.get(result["outcome"], 0) + 1
                    lines.write(json.dumps(result) + "\n")
                    lines.flush()
                    log(json.dumps(result))
                    continue
                if self.program.poll() is not None:
                    log(f"the program ended ({self.program.returncode})")
                    counts["program ended"] = self.args.count - number + 1
                    break
                result = self.record_once(number)
                counts[result["outcome"]] = counts.get(result["outcome"], 0) + 1
                if result["outcome"] == "kept":
                    differences.append(max(result["files"].values()) - result["recorded"])
                lines.write(json.dumps(result) + "\n")
                lines.flush()
                log(json.dumps(result))
        summary = {"recordings": self.args.count, "seconds": self.args.seconds, "load": self.args.load,
                   "cpus": self.args.cpus, **counts}
        if differences:
            summary["kept plays minus recorded"] = [round(min(differences), 2), round(max(differences), 2)]
        log("summary " + json.dumps(summary))
        with open(os.path.join(self.out, "summary.json"), "w") as f:
            json.dump(summary, f)
        return 1 if any(counts.get(bad) for bad in ("lost", "left", "program ended", "hung", "broken")) else 0

    def close(self):
        if self.program and self.program.poll() is None:
            os.killpg(self.program.pid, signal.SIGTERM)
            try:
                self.program.wait(60)
            except subprocess.TimeoutExpired:
                os.killpg(self.program.pid, signal.SIGKILL)
        for load in self.loads:
            load.kill()
        self.desk.close()
        # The sound server's own account, for an input that gave no sound.
        try:
            shutil.copy(os.path.join(self.root, "pulse.log"), os.path.join(self.out, "pulse.log"))
        except OSError:
            pass
        shutil.rmtree(self.root, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, help="the Mnemora program")
    parser.add_argument("--helper", required=True, help="monkey_helper of the same build (prepares the data)")
    parser.add_argument("--display", type=int, required=True, help="a free X display number")
    parser.add_argument("--count", type=int, default=50)
    parser.add_argument("--seconds", type=float, default=4, help="time from the count's start to the stop")
    parser.add_argument("--cpus", default="", help="cores for the program (taskset list), e.g. 6,7")
    parser.add_argument("--load", type=int, default=0, help="busy loops on the program's cores")
    parser.add_argument("--close-first", action="store_true",
                        help="with --terminate: Alt+F4 on the record window, then SIGTERM 0 to 0.6 s later")
    parser.add_argument("--terminate", action="store_true",
                        help="each round a new program start, ended by SIGTERM while it records")
    parser.add_argument("--ceiling", type=float, default=90,
                        help="with --terminate: seconds the program has to end after SIGTERM")
    parser.add_argument("--out", default="record-series-out")
    args = parser.parse_args()
    args.program = os.path.abspath(args.program)
    args.helper = os.path.abspath(args.helper)
    if args.load and not args.cpus:
        parser.error("--load needs --cpus")
    for tool in ("Xvfb", "openbox", "xdotool", "import", "pulseaudio", "pactl", "ffprobe", "taskset"):
        if not shutil.which(tool):
            raise SystemExit(f"{tool} is missing")
    series = Series(args)
    try:
        return series.run()
    finally:
        series.close()


if __name__ == "__main__":
    sys.exit(main())
