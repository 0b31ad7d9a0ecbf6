"""A private Wayland desktop, and the game on it driven through AT-SPI alone.

WaylandDesktop starts weston on its headless backend, listening on a socket of its own in the
desktop's private runtime folder, with a D-Bus session bus and the accessibility bus beside it;
nothing of X is started or named. A Wayland client can neither see other windows nor give
input to them, so WaylandGame reads and drives the game through AT-SPI only: the buttons' and
the menu items' own actions stand for the clicks, and the box's buttons for the answers.
"""

import os
import random
import re
import socket
import subprocess

CLIENT = (604, 419)

from desktop import SCREEN, TITLE, Desktop, Timeout, log_tail, poll
from game import PLACE_SIZE, PLACES, Box, Game, GameTestCase
from referee import Referee

SOCKET = "tressac-wayland"


def weston_backend():
    """The headless backend as this weston names it: a module file up to weston 10, a plain
    name from weston 11 on."""
    try:
        usage = subprocess.run(["weston", "--help"], stdin=subprocess.DEVNULL,
                               capture_output=True, text=True, timeout=10)
    except subprocess.TimeoutExpired:
        raise Timeout("gave up after 10 s waiting for weston --help to list its backends") \
            from None
    if "headless-backend.so" in usage.stdout + usage.stderr:
        return "headless-backend.so"
    return "headless"


# Qt's accessibility bridge warns when asked about an object that has gone: the test's own
# questions about a box just answered can cross its closing.
GONE_OBJECT = re.compile(r'qt\.accessibility\.atspi: Could not find accessible on path: "[^"]*"\n')


def own_output(output):
    """What the game wrote, less the bridge's answers to the test's late questions."""
    return GONE_OBJECT.sub("", output)


def check_native_wayland(test, game):
    """The game runs on Qt's Wayland platform, Qt's X11 platform not even loaded."""
    plugins = game.platform_libraries()
    test.assertTrue(any(p.startswith("libqwayland") for p in plugins), plugins)
    test.assertFalse(any(p.startswith("libqxcb") for p in plugins), plugins)


def seeded_random():
    """Random choices from TRESSAC_SEED, or from a fresh seed, printed to replay them."""
    seed = int(os.environ.get("TRESSAC_SEED", random.randrange(1 << 32)))
    print(f"TRESSAC_SEED={seed}", flush=True)
    return random.Random(seed)


class CompositorDesktop(Desktop):
    """A desktop whose display is a Wayland compositor's socket."""

    def _start_buses(self):
        """The session and accessibility buses, this process pointed at them: pyatspi finds
        the accessibility bus through the session bus here, with no X display to ask, in this
        process either."""
        self._start_session_bus()
        self._start_accessibility_bus()
        os.environ.pop("DISPLAY", None)
        os.environ.update({k: self.env[k] for k in
                           ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR")})
        poll(self._a11y_bus_up, 10, "the accessibility bus")


class WaylandDesktop(CompositorDesktop):
    def _start(self):
        self.env["WAYLAND_DISPLAY"] = SOCKET
        self.weston_log = os.path.join(self.runtime, "weston.log")
        # --idle-time=0: the desktop shell would lock the screen after five idle minutes.
        self.weston = self._spawn(
            ["weston", f"--backend={weston_backend()}", f"--socket={SOCKET}", "--no-config",
             f"--width={SCREEN[0]}", f"--height={SCREEN[1]}", "--idle-time=0",
             f"--log={self.weston_log}"],
            stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT)
        try:
            poll(self._compositor_up, 10, "weston to listen on its socket")
        except Timeout as error:
            raise Timeout(f"{error}; weston's log:\n{self.compositor_log()}") from None
        self._start_buses()

    def _compositor_up(self):
        if self.weston.poll() is not None:
            raise RuntimeError(f"weston ended with status {self.weston.returncode}: "
                               f"{self.compositor_log()}")
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
            try:
                probe.connect(os.path.join(self.runtime, SOCKET))
            except OSError:
                return False
        return True

    def top_windows(self, pid):
        """A Wayland client sees no other client's windows: there are none to list or to wait
        for once the game has gone."""
        return {}

    def compositor_log(self):
        return log_tail(self.weston_log)


class WaylandGame(Game):
    """The game started on Qt's Wayland platform and seen through AT-SPI alone."""

    def __init__(self, desktop, query_timeout_ms=1500, env=None):
        import pyatspi
        self.pyatspi = pyatspi
        self.desktop = desktop
        pyatspi.setTimeout(query_timeout_ms, query_timeout_ms)
        self.env = dict(desktop.env, QT_QPA_PLATFORM="wayland",
                        QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **(env or {}))
        self.log = open(os.path.join(desktop.runtime, "tressac.log"), "w+b")
        self.process = subprocess.Popen([os.environ["TRESSAC"]], env=self.env,
                                        stdin=subprocess.DEVNULL, stdout=self.log,
                                        stderr=subprocess.STDOUT, start_new_session=True)
        desktop.processes.append(self.process)
        self.app = poll(self._application, 15, "the game on the accessibility bus")
        self.window = None
        # Controls not yet at their places (a window still being laid out) are looked for
        # again, within a limit.
        poll(self._controls_found, 15, "the game's controls at their places in the window")

    def _controls_found(self):
        try:
            self._find_controls()
        except Exception:
            self.fail_if_ended()
            return False
        return True

    def platform_libraries(self):
        """The Qt platform plugins the running game has loaded."""
        with open(f"/proc/{self.process.pid}/maps") as maps:
            return {os.path.basename(line.split()[-1]) for line in maps
                    if "/platforms/" in line}

    def origin(self):
        # A Wayland client knows nothing of where its window is: the controls are found by
        # where they sit in the client area.
        return self.extents(self.client)[:2]

    def _read_box(self, title):
        """The box drawn in the window, its buttons as their accessibles. The compositor gives
        the keyboard to no window here (weston's headless backend has no seat), so no button
        ever has the focus."""
        roles = self.pyatspi
        try:
            for alert in self._box_alerts() or []:
                if self.heading(alert) == title:
                    prompt = next(c.name for c in alert if c.getRole() == roles.ROLE_LABEL
                                  and c.name)
                    buttons = {b.name: b for b in
                               self._descendants(alert, roles.ROLE_PUSH_BUTTON)}
                    return Box(title, prompt, buttons)
        except Exception:
            return None
        return None

    def box_place(self, title):
        """Where the box's frame lies in the client area, as (x, y, width, height)."""
        cx, cy = self.origin()
        for alert in self._box_alerts() or []:
            if self.heading(alert) == title:
                x, y, w, h = self.extents(alert.parent)
                return (x - cx, y - cy, w, h)
        return None

    def wait_no_box(self, timeout=10):
        poll(lambda: self._box_alerts() == [], timeout, "the message box to close")

    def act(self, accessible, action="Press"):
        actions = accessible.queryAction()
        names = [actions.getName(i) for i in range(actions.nActions)]
        try:
            actions.doAction(names.index(action))
        except Exception:
            # A menu item's action runs its handler before it answers, and a box's loop then
            # holds the answer: what the action did is read afterwards.
            self.fail_if_ended()

    def click_button(self, name):
        self.act(next(b for b in self.buttons if b.name == name))

    def choose_item(self, name):
        """A menu item of Fichier, by the name a screen reader says (no access key mark)."""
        self.act(next(i for i in self._descendants(self.file_menu,
                                                   self.pyatspi.ROLE_MENU_ITEM)
                      if i.name == name))


class ActionReferee(Referee):
    """The referee's deals, played through the buttons' AT-SPI actions."""

    def press(self, button, how):
        self.game.click_button(button)

    def answer(self, box):
        check_box_place(self.test, self.game.box_place(box.title), box.title)
        self.game.act(box.buttons["OK"])
        self.game.wait_no_box()


def check_box_place(test, place, title):
    """The box's frame lies wholly in the client area and over no card place."""
    test.assertIsNotNone(place, f"the box {title!r} is not drawn in the window")
    x, y, w, h = place
    test.assertTrue(x >= 0 and y >= 0 and x + w <= CLIENT[0] and y + h <= CLIENT[1],
                    f"the box {title!r} at {place} leaves the client area")
    for i, (px, py) in enumerate(PLACES):
        apart = x + w <= px or px + PLACE_SIZE[0] <= x or y + h <= py or py + PLACE_SIZE[1] <= y
        test.assertTrue(apart, f"the box {title!r} at {place} hides Image1({i + 1})")


def check_client_area(test, game):
    """The client area measures 604x419 below the menu bar, and every control lies whole in
    it."""
    cx, cy, cw, ch = game.extents(game.client)
    _, fy, fw, fh = game.extents(game.frame)
    test.assertEqual((cw, ch), CLIENT, "the client area's size")
    test.assertEqual((fw, fh), (cw, cy - fy + ch), "the window beside its menu bar and client area")
    cut = {}
    for i in range(game.controls):
        control = game.client.getChildAtIndex(i)
        if not game._states(control).contains(game.pyatspi.STATE_SHOWING):
            continue
        x, y, w, h = game.extents(control)
        if not (cx <= x and cy <= y and x + w <= cx + cw and y + h <= cy + ch):
            cut[control.name or control.getRoleName()] = (x - cx, y - cy, w, h)
    test.assertEqual(cut, {}, f"controls cut off by the client area's edges ({cw}x{ch})")


class WaylandTestCase(GameTestCase):
    """A game on a private Wayland desktop; a failure prints the game's and weston's output."""

    @classmethod
    def setUpClass(cls):
        cls.desktop = WaylandDesktop()
        cls.addClassCleanup(cls.desktop.stop)

    def setUp(self):
        self.game = None

    def start_game(self):
        game = WaylandGame(self.desktop)
        self.addCleanup(game.stop)
        self.addCleanup(self._report)
        return game

    def _report(self):
        if self._new_failure():
            with open("/etc/debian_version") as version:
                print(f"\non Debian {version.read().strip()}", flush=True)
            print(f"game output:\n{self.game.output()}", flush=True)
            print(f"weston's log:\n{self.desktop.compositor_log()}", flush=True)
