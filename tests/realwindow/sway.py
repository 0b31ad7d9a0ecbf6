"""A private sway desktop, and the game on it played with keys typed through the compositor.

SwayDesktop starts sway on its headless backend with no Xwayland, as a user of its own (sway
will not run as root), in a runtime folder of that user's, with a D-Bus session bus and the
accessibility bus beside it. Keys go through the compositor's virtual keyboard (wtype), the
screen is read with grim and the windows' places with swaymsg; AT-SPI reads the texts, names
and states. SwayGame finds a message box either as a window of its own or drawn inside the
game's window.
"""

import glob
import json
import os
import pwd
import shutil
import socket
import subprocess
import tempfile
from collections import namedtuple

from cards import PLACE_SIZE
from desktop import TITLE, artifact_path, log_tail, poll
from game import PLACES, GameTestCase
from referee import Referee
from wayland import CompositorDesktop, WaylandGame

SCREEN = (1280, 800)
# The user sway runs as when the tests run as root.
SWAY_USER = "nobody"
# A keyboard kept in the seat: without one, the seat has no keyboard between two typings and
# the first key of a typing can be lost. It sleeps ten hours before typing F24, and is stopped
# long before.
KEEP_KEYBOARD = ["wtype", "-s", "36000000", "-k", "F24"]
CONFIG = f"""xwayland disable
output HEADLESS-1 resolution {SCREEN[0]}x{SCREEN[1]} position 0,0
"""
# Floating, the window keeps the size it asks for, as on any desktop.
FLOATING = f'for_window [title="^{TITLE}$"] floating enable'
MODIFIERS = {"alt", "ctrl", "shift", "logo"}


class SwayBox(namedtuple("SwayBox", "title prompt buttons accessible in_window")):
    """An open box: buttons maps each button's name to its accessible; in_window says it is
    drawn inside the game's window rather than being a window of its own."""


def _command_output(run):
    return (run.stdout or b"").decode(errors="replace") + (run.stderr or b"").decode(
        errors="replace")


class Screenshot:
    """A grim screenshot of the whole output, its pixels as rows of 0xRRGGBB."""

    def __init__(self, ppm):
        magic, width, height, depth, data = ppm.split(maxsplit=4)
        assert magic == b"P6" and depth == b"255", ppm[:20]
        self.width, self.height = int(width), int(height)
        self.data = data

    def grab(self, x, y, width, height):
        rows = []
        for row in range(y, y + height):
            start = 3 * (row * self.width + x)
            line = self.data[start:start + 3 * width]
            rows.append([line[i] << 16 | line[i + 1] << 8 | line[i + 2]
                         for i in range(0, len(line), 3)])
        return rows


class SwayDesktop(CompositorDesktop):
    window_rule = FLOATING

    def _start(self):
        self.sway_dir = tempfile.mkdtemp(prefix="tressac-sway-")
        self._start_sway()
        self._start_buses()
        self.keeper = self._spawn(KEEP_KEYBOARD, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        poll(self._seat_has_keyboard, 10, "the kept keyboard in sway's seat")

    def _start_sway(self):
        # sway's folder is its home and runtime folder both, its own and of mode 0700 as
        # libwayland wants; its clients (the game, wtype, grim), run as this process's user,
        # name its socket by its full path.
        user = {}
        if os.geteuid() == 0:
            entry = pwd.getpwnam(SWAY_USER)
            os.chown(self.sway_dir, entry.pw_uid, entry.pw_gid)
            user = {"user": entry.pw_uid, "group": entry.pw_gid, "extra_groups": []}
        os.chmod(self.sway_dir, 0o700)
        config = os.path.join(self.sway_dir, "config")
        with open(config, "w") as out:
            out.write(f"{CONFIG}{self.window_rule}\n")
        if user:
            os.chown(config, user["user"], user["group"])
        self.sway_log_path = os.path.join(self.runtime, "sway.log")
        env = {"PATH": self.env["PATH"], "HOME": self.sway_dir, "XDG_RUNTIME_DIR": self.sway_dir,
               "LANG": "C.UTF-8", "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1"}
        with open(self.sway_log_path, "wb") as log:
            self.sway = subprocess.Popen(["sway", "-c", config], env=env, cwd="/",
                                         start_new_session=True, stdin=subprocess.DEVNULL,
                                         stdout=log, stderr=subprocess.STDOUT, **user)
        self.processes.append(self.sway)
        self.env["WAYLAND_DISPLAY"] = poll(self._wayland_socket, 15, "sway to listen on its socket")
        self.env["SWAYSOCK"] = poll(self._ipc_socket, 10, "sway's IPC socket")
        poll(lambda: self.swaymsg("-t", "get_outputs"), 10, "sway to answer on its IPC socket")

    def _check_sway(self):
        if self.sway.poll() is not None:
            raise RuntimeError(f"sway ended with status {self.sway.returncode}: "
                               f"{self.compositor_log()}")

    def _wayland_socket(self):
        self._check_sway()
        for path in sorted(glob.glob(os.path.join(self.sway_dir, "wayland-*"))):
            if path.endswith(".lock"):
                continue
            with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
                try:
                    probe.connect(path)
                except OSError:
                    continue
            return path
        return None

    def _ipc_socket(self):
        self._check_sway()
        found = glob.glob(os.path.join(self.sway_dir, "sway-ipc.*.sock"))
        return found[0] if found else None

    def _seat_has_keyboard(self):
        if self.keeper.poll() is not None:
            raise RuntimeError(f"wtype ended with status {self.keeper.returncode}")
        seats = self.swaymsg("-t", "get_seats")
        return seats and any(seat["capabilities"] & 2 for seat in seats)  # WL_SEAT_KEYBOARD

    def stop(self):
        super().stop()
        shutil.rmtree(self.sway_dir, ignore_errors=True)

    def _client(self, argv, timeout=10, **kwargs):
        return subprocess.run(argv, env=self.env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=timeout, **kwargs)

    def swaymsg(self, *args):
        """sway's answer, as JSON; None when it gives none."""
        run = self._client(["swaymsg", "-r", *args])
        if run.returncode != 0:
            return None
        return json.loads(run.stdout)

    # The compositor's view of the windows.
    def tree_windows(self):
        """Every window sway manages, tiled or floating, as its node of get_tree."""
        found = []

        def walk(node):
            if node.get("pid") is not None:
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        tree = self.swaymsg("-t", "get_tree")
        if tree is None:
            self._check_sway()
            raise AssertionError("sway gave no tree")
        walk(tree)
        return found

    def top_windows(self, pid):
        return {node["id"]: node.get("name") or "" for node in self.tree_windows()
                if node["pid"] == pid}

    def content_rect(self, pid, title=TITLE):
        """Where a window's own surface sits on the output: sway's container, less the title
        bar and border it draws around the window."""
        for node in self.tree_windows():
            if node["pid"] == pid and node.get("name") == title:
                rect, inner = node["rect"], node["window_rect"]
                return (rect["x"] + inner["x"], rect["y"] + inner["y"],
                        inner["width"], inner["height"])
        return None

    # Input, as a person gives it: keys through the compositor.
    def key(self, *keys):
        """Keys in xdotool's spelling ("alt+n", "space", "Return"), one wtype run each."""
        for combo in keys:
            *mods, name = combo.split("+")
            argv = ["wtype"]
            for mod in mods:
                assert mod.lower() in MODIFIERS, combo
                argv += ["-M", mod.lower()]
            argv += ["-k", name]
            for mod in reversed(mods):
                argv += ["-m", mod.lower()]
            run = self._client(argv)
            assert run.returncode == 0, f"wtype {combo}: {_command_output(run)}"

    def hold(self, key):
        """Presses key and keeps it down until the returned process's input is closed: wtype
        reads it to its end between the press and the release."""
        return subprocess.Popen(["wtype", "-P", key, "-", "-p", key], env=self.env,
                                stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)

    @staticmethod
    def release(holder):
        holder.stdin.close()
        holder.wait(10)

    def click(self, x, y):
        raise AssertionError("no pointer on this desktop: the game is played with keys")

    # The screen.
    def screenshot(self):
        run = self._client(["grim", "-t", "ppm", "-"], timeout=30)
        assert run.returncode == 0, f"grim: {run.stderr.decode(errors='replace')}"
        return Screenshot(run.stdout)

    def grab(self, x, y, width, height):
        return self.screenshot().grab(x, y, width, height)

    def save_screenshot(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        self._client(["grim", path], timeout=30)
        return path

    def compositor_log(self):
        return log_tail(self.sway_log_path)

    def resize(self, pid, width, height):
        """Gives the process's window a size, as a player's resize through the compositor
        does: the surface's, Qt's frame included where Qt draws one."""
        run = self._client(["swaymsg", f"[pid={pid}]", "resize", "set", str(width), str(height)])
        assert run.returncode == 0, f"swaymsg resize: {_command_output(run)}"

    def close_window(self, pid):
        """Closes the process's window as the compositor's own close does (xdg_toplevel's
        close)."""
        run = self._client(["swaymsg", f"[pid={pid}]", "kill"])
        assert run.returncode == 0, f"swaymsg kill: {_command_output(run)}"


class OwnTitleBarSwayDesktop(SwayDesktop):
    """sway leaving the game's window to draw its own title bar, as GNOME, weston and a KWin
    without its decorations do: Qt draws it. sway says so only once the window is up, with the
    size the window had without it."""
    window_rule = f"{FLOATING}, border csd"

    def title_bar_drawn(self, game):
        """Whether the window sway holds is larger than the one Qt gives the game: Qt's own
        title bar and frame lie around it."""
        rect = self.content_rect(game.process.pid)
        return rect is not None and tuple(rect[2:]) != tuple(game.extents(game.frame)[2:])


class SwayGame(WaylandGame):
    """The game on sway: keys typed through the compositor, its boxes found wherever they are
    drawn, its pixels read from the output."""

    def __init__(self, desktop, query_timeout_ms=1500, env=None):
        super().__init__(desktop, query_timeout_ms, env)
        self.window = poll(lambda: desktop.content_rect(self.process.pid), 15,
                           "the game's window in sway's tree")
        # Read now: while the computer's turn holds the game, AT-SPI answers nothing.
        fx, fy = self.extents(self.frame)[:2]
        cx, cy = self.origin()
        self.client_offset = (cx - fx, cy - fy)
        # Only the active window gets the keys typed.
        poll(self._active_now, 10, "the game's window to be active")

    def screen_origin(self):
        """The client area's top left corner on the output, from sway: it holds while the
        game is busy."""
        x, y, _, _ = poll(lambda: self.desktop.content_rect(self.process.pid), 10,
                          "the game's window in sway's tree")
        return (x + self.client_offset[0], y + self.client_offset[1])

    def place_shot(self, index, screenshot=None):
        x, y = PLACES[index]
        ox, oy = self.screen_origin()
        shot = screenshot or self.desktop.screenshot()
        return shot.grab(ox + x, oy + y, *PLACE_SIZE)

    def _open_boxes(self):
        """The game's showing boxes: top-level alerts and dialogs of the application, and
        alerts drawn inside the game's window; None while the game answers no query."""
        roles = self.pyatspi
        try:
            found = [(child, False) for child in self.app
                     if child.getRole() in (roles.ROLE_ALERT, roles.ROLE_DIALOG)]
            found += [(child, True) for child in self._descendants(self.frame, roles.ROLE_ALERT)]
            return [(child, inside) for child, inside in found
                    if self._states(child).contains(roles.STATE_SHOWING)]
        except Exception:
            self.fail_if_ended()
            return None

    def box_name(self, child, inside):
        """A box's title: a window's own, or the heading of one drawn in the window."""
        return self.heading(child) if inside else child.name

    def _boxes(self):
        boxes = self._open_boxes()
        return None if boxes is None else [self.box_name(child, inside) for child, inside in boxes]

    def _read_box(self, title):
        """The box once it takes the keys: a window of its own once active, a box inside the
        window once one of its buttons has the focus (Space presses the focused one)."""
        roles = self.pyatspi
        try:
            for child, inside in self._open_boxes() or []:
                if self.box_name(child, inside) != title:
                    continue
                buttons = list(self._descendants(child, roles.ROLE_PUSH_BUTTON))
                if inside:
                    ready = self._active() and any(
                        self._states(b).contains(roles.STATE_FOCUSED) for b in buttons)
                else:
                    ready = self._states(child).contains(roles.STATE_ACTIVE)
                if not ready:
                    return None
                prompt = next(c.name for c in self._descendants(child, roles.ROLE_LABEL)
                              if c.name)
                return SwayBox(title, prompt, {b.name: b for b in buttons}, child, inside)
        except Exception:
            return None
        return None

    def wait_no_box(self, timeout=10):
        poll(lambda: self._boxes() == [], timeout, "the message box to close")
        poll(self._active_now, timeout, "the game's window to be active again")


class KeyReferee(Referee):
    """The referee's deals, played and answered with keys typed through the compositor."""

    def __init__(self, test, game, answer_key="space"):
        super().__init__(test, game)
        self.answer_key = answer_key

    def press(self, button, how="key"):
        super().press(button, "key")

    def answer(self, box):
        self.game.desktop.key(self.answer_key)
        self.game.wait_no_box()


def game_env(**variables):
    """Marks a test whose game starts with these variables in its environment as well."""
    def mark(test):
        test.game_env = variables
        return test
    return mark


class SwayTestCase(GameTestCase):
    """A game on a private sway desktop; a failure saves grim's screenshot and prints the
    game's and sway's output."""

    @classmethod
    def setUpClass(cls):
        cls.desktop = SwayDesktop()
        cls.addClassCleanup(cls.desktop.stop)

    def start_game(self):
        # A test marked by game_env starts its game with those variables too.
        env = getattr(getattr(self, self._testMethodName), "game_env", None)
        try:
            game = SwayGame(self.desktop, env=env)
        except BaseException:
            print(f"\nscreenshot: {self.desktop.save_screenshot(artifact_path(self.id()))}")
            print(f"sway's log:\n{self.desktop.compositor_log()}", flush=True)
            raise
        self.addCleanup(game.stop)
        self.addCleanup(self._report)
        return game

    def _report(self):
        if self._new_failure():
            path = self.desktop.save_screenshot(artifact_path(self.id()))
            print(f"\nscreenshot at failure: {path}", flush=True)
            print(f"game output:\n{self.game.output()}", flush=True)
            print(f"sway's log:\n{self.desktop.compositor_log()}", flush=True)
