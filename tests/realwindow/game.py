"""The running game, read through AT-SPI and the X server and driven with xdotool."""

import os
import re
import subprocess
import sys
import time
import unittest
from collections import namedtuple

from cards import PLACE_SIZE
from desktop import (OUTCOME_TITLES, QUIT_TITLE, TITLE, Desktop, Timeout, artifact_path,
                     log_tail, poll)

# Where each control sits in the client area (below the menu bar), in pixels.
TOTAL_ORDI = (32, 72)
TOTAL_PLAYER = (32, 192)
SCORE_LINE = (168, 328)
PLACES = [(120 + 96 * (i % 5), 40 if i < 5 else 160) for i in range(10)]
BUTTONS = {"Voir carte suivante": (456, 304), "Nouvelle donne": (16, 360),
           "Terminé": (456, 368)}
BUTTON_SIZE = (121, 41)

# The button states of a deal (Voir carte suivante, Nouvelle donne, Terminé).
BETWEEN_DEALS = (False, True, False)
PLAYER_TURN = (True, False, True)
AFTER_FIFTH_CARD = (False, False, True)
ROWS = (BETWEEN_DEALS, PLAYER_TURN, AFTER_FIFTH_CARD)

# A total label's accessible name says whose total it shows ("Total de l'ordi 12.", "Ton total
# 11."); its text, which is what the tests compare, reads "Total : 12".
TOTAL_NAME = re.compile(r"(?:Total de l'ordi|Ton total) (0|[1-9][0-9]*)\.")


def shown_total(name):
    match = TOTAL_NAME.fullmatch(name)
    return f"Total : {match.group(1)}" if match else name


SCORE_FORM = re.compile(r"Joueur   (0|[1-9][0-9]*) - (0|[1-9][0-9]*)   Ordinateur")

Table = namedtuple("Table", "buttons focused ordi_total player_total score places")


class Busy(Exception):
    """The game answers no query: its user-interface thread is held by the computer's turn."""


class Box(namedtuple("Box", "title prompt buttons")):
    """An open message box; buttons maps each button's text to its centre on the screen."""


class Game:
    def __init__(self, desktop, query_timeout_ms=1500):
        import pyatspi
        self.pyatspi = pyatspi
        self.desktop = desktop
        pyatspi.setTimeout(query_timeout_ms, query_timeout_ms)
        env = dict(desktop.env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.log = open(os.path.join(desktop.runtime, "tressac.log"), "w+b")
        self.process = subprocess.Popen([os.environ["TRESSAC"]], env=env,
                                        stdin=subprocess.DEVNULL, stdout=self.log,
                                        stderr=subprocess.STDOUT, start_new_session=True)
        desktop.processes.append(self.process)
        self.window = poll(self._main_window, 15, "the game's window")
        self.app = poll(self._application, 15, "the game on the accessibility bus")
        self._find_controls()
        poll(self._active, 10, "the game's window to be active")

    def _main_window(self):
        if self.process.poll() is not None:
            raise AssertionError(f"the game ended before its window came, status "
                                 f"{self.process.returncode}")
        for window, title in self.desktop.top_windows(self.process.pid).items():
            if title == TITLE:
                return window
        return None

    def _application(self):
        desk = self.pyatspi.Registry.getDesktop(0)
        try:
            count = desk.childCount
        except Exception:  # the registry has not answered within the query limit
            return None
        for i in range(count):
            app = desk.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == self.process.pid and \
                        app.childCount > 0:
                    return app
            except Exception:
                continue
        return None

    def _find_controls(self):
        roles = self.pyatspi
        frame = next(c for c in self.app if c.getRole() == roles.ROLE_FRAME)
        self.frame = frame
        client = next(c for c in frame if c.getRole() == roles.ROLE_FILLER)
        self.client = client
        # A box's frame is made after the controls, so it comes after them among the client
        # area's children.
        self.controls = client.childCount
        x, y = self.extents(client)[:2]
        self.menu_height = y - self.extents(frame)[1]
        by_place = {}
        for child in client:
            x, y, _, _ = self.extents(child)
            by_place[(x - self.origin()[0], y - self.origin()[1])] = child
        self.total_labels = (by_place[TOTAL_ORDI], by_place[TOTAL_PLAYER])
        self.score_label = by_place[SCORE_LINE]
        self.places = [by_place[p] for p in PLACES]
        self.buttons = [by_place[BUTTONS[name]] for name in BUTTONS]
        menubar = next(c for c in frame if c.getRole() == roles.ROLE_MENU_BAR)
        self.file_menu = menubar[0]
        self.file_popup = self.file_menu[0]
        # Where "Fichier" sits relative to the client area, for clicks while the game is busy.
        mx, my, mw, mh = self.extents(self.file_menu)
        ox, oy = self.origin()
        self.file_menu_at = (mx - ox, my - oy, mw, mh)

    def origin(self):
        """The client area's top left corner on the screen, from the X server: it holds
        while the game is busy, and follows the window manager's moves."""
        x, y, _, _ = self.desktop.geometry(self.window)
        return (x, y + self.menu_height)

    def extents(self, accessible):
        e = accessible.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        return (e.x, e.y, e.width, e.height)

    def fail_if_ended(self):
        """After a query the game did not answer: if the game has ended, that is the failure,
        with its status."""
        if self.process.poll() is not None:
            raise AssertionError(f"the game ended, status {self.process.returncode}")

    def _states(self, accessible):
        return accessible.getState()

    def _active(self):
        return self._states(self.frame).contains(self.pyatspi.STATE_ACTIVE)

    # Reading what is shown.
    def table(self):
        """What the window shows now; raises Busy while the game answers no query. A reading
        takes several queries, between which a handler may run: read until two agree."""
        last = self._read_table()
        for _ in range(20):
            current = self._read_table()
            if current == last:
                return current
            last = current
        raise Busy("the window kept changing")

    def _read_table(self):
        try:
            states = [self._states(b) for b in self.buttons]
            enabled = tuple(s.contains(self.pyatspi.STATE_ENABLED) for s in states)
            focused = [b.name for b, s in zip(self.buttons, states)
                       if s.contains(self.pyatspi.STATE_FOCUSED)]
            return Table(enabled, focused[0] if focused else None,
                         shown_total(self.total_labels[0].name),
                         shown_total(self.total_labels[1].name),
                         self.score_label.name, tuple(p.name for p in self.places))
        except Exception as error:  # GLib reports a timed-out call as a plain GError
            self.fail_if_ended()
            raise Busy(str(error)) from None

    def wait_table(self, predicate, what, timeout=15):
        """Polls the window until predicate(table) holds; waits out the computer's turn."""
        last = [None]

        def check():
            try:
                last[0] = self.table()
            except Busy:
                return None
            return last[0] if predicate(last[0]) else None
        try:
            return poll(check, timeout, what)
        except Timeout as error:
            raise Timeout(f"{error}; last seen {last[0]}") from None

    def windows(self):
        """Titles of the game's open top-level windows, read from the X server, and of the
        boxes drawn inside its window, where the game answers."""
        titles = list(self.desktop.top_windows(self.process.pid).values())
        if self.process.poll() is None:
            try:
                titles += [self.heading(alert) for alert in self._box_alerts() or []]
            except AssertionError:  # it ended meanwhile
                pass
        return sorted(titles)

    def _box_alerts(self):
        """The showing boxes drawn in the window: alerts in a frame of the client area. None
        while the game answers no query."""
        roles = self.pyatspi
        try:
            found = []
            for i in range(self.controls, self.client.childCount):
                child = self.client.getChildAtIndex(i)
                if child is None:
                    continue
                found += [c for c in child if c is not None and c.getRole() == roles.ROLE_ALERT
                          and self._states(c).contains(roles.STATE_SHOWING)]
            return found
        except Exception:
            self.fail_if_ended()
            return None

    def heading(self, alert):
        """A box's title, as the player reads it: the heading above it in its frame."""
        return next(c.name for c in alert.parent if c.getRole() == self.pyatspi.ROLE_LABEL)

    def box_title(self):
        """The title of the box up in the window, or None."""
        alerts = self._box_alerts()
        try:
            return self.heading(alerts[0]) if alerts else None
        except Exception:
            return None

    def wait_box(self, timeout=15):
        """Waits for a message box and reads it."""
        found = poll(self.box_title, timeout, "a message box")
        return poll(lambda: self._read_box(found), 10, f"the box {found!r} to answer")

    def _read_box(self, title):
        """The box once it takes the keys: the window active and one of the box's buttons
        focused."""
        roles = self.pyatspi
        try:
            for alert in self._box_alerts() or []:
                if self.heading(alert) != title:
                    continue
                buttons = list(self._descendants(alert, roles.ROLE_PUSH_BUTTON))
                if not self._active() or not any(
                        self._states(b).contains(roles.STATE_FOCUSED) for b in buttons):
                    return None
                prompt = next(c.name for c in alert if c.getRole() == roles.ROLE_LABEL and c.name)
                centres = {}
                for b in buttons:
                    x, y, w, h = self.extents(b)
                    centres[b.name] = (x + w // 2, y + h // 2)
                return Box(title, prompt, centres)
        except Exception:
            return None
        return None

    def _descendants(self, accessible, role):
        for child in accessible:
            if child.getRole() == role:
                yield child
            yield from self._descendants(child, role)

    def wait_no_box(self, timeout=10):
        """Waits until the box has closed and the window has the keyboard again."""
        poll(lambda: self._box_alerts() == [], timeout, "the message box to close")
        poll(self._active_now, timeout, "the game's window to be active again")

    def _active_now(self):
        try:
            return self._active()
        except Exception:
            return False

    def menu_open(self):
        try:
            return self._states(self.file_popup).contains(self.pyatspi.STATE_SHOWING)
        except Exception:
            return False

    def place_shot(self, index):
        """Screen pixels of card place index (0 to 9), 73 x 97 from its top left corner."""
        x, y = PLACES[index]
        ox, oy = self.origin()
        return self.desktop.grab(ox + x, oy + y, *PLACE_SIZE)

    # Acting as a person would.
    def click_button(self, name):
        x, y = BUTTONS[name]
        ox, oy = self.origin()
        self.desktop.click(ox + x + BUTTON_SIZE[0] // 2, oy + y + BUTTON_SIZE[1] // 2)

    def open_file_menu(self):
        self.desktop.key("alt+f")
        poll(self.menu_open, 10, "the menu Fichier to open")

    def choose(self, letter):
        """Alt+F, then the item's access key; returns once the menu has closed."""
        self.open_file_menu()
        self.desktop.key(letter)
        poll(lambda: not self.menu_open() or self.box_title(), 10, "the menu to close")

    def barrier(self):
        """Returns once the game has handled every input given before: a menu opened after
        them can only open once they are done, as input is handled in order. The first
        Escape closes the menu, the second leaves the menu bar."""
        self.open_file_menu()
        self.desktop.key("Escape")
        poll(lambda: not self.menu_open(), 10, "the menu to close")
        self.desktop.key("Escape")
        poll(lambda: not self._states(self.file_menu).contains(self.pyatspi.STATE_FOCUSED), 10,
             "the menu bar to let go of the keyboard")

    def wait_exit(self, timeout=10):
        poll(lambda: self.process.poll() is not None, timeout, "the game to end")
        return self.process.returncode

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(10)
        self.desktop.processes.remove(self.process)
        self.log.close()
        poll(lambda: not self.desktop.top_windows(self.process.pid), 10,
             "the game's windows to go")

    def output(self):
        if self.log.closed:
            return ""
        self.log.flush()
        self.log.seek(0)
        return self.log.read().decode(errors="replace")


class GameTestCase(unittest.TestCase):
    """Each test gets a freshly started game on the class's desktop (the accessibility
    library binds to one bus per process); a failure leaves a screenshot and says where."""

    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()
        cls.addClassCleanup(cls.desktop.stop)

    def setUp(self):
        self.game = self.start_game()

    def start_game(self):
        try:
            game = Game(self.desktop)
        except BaseException:
            print(f"\nscreenshot: {self.desktop.save_screenshot(artifact_path(self.id()))}")
            print("game output:\n" + log_tail(os.path.join(self.desktop.runtime, "tressac.log")),
                  flush=True)
            raise
        self.addCleanup(game.stop)
        # Runs before the game is stopped: cleanups go last in, first out.
        self.addCleanup(self._report)
        return game

    def run(self, result=None):
        self._result = result
        self._problems_before = self._problems()
        return super().run(result)

    def _problems(self):
        result = getattr(self, "_result", None)
        return len(result.failures) + len(result.errors) if result is not None else 0

    def _new_failure(self):
        """Whether the test failed since its last report. Cleanups run once the test's
        failures are recorded, the last game's report first, before any game is stopped: a
        test that started a second game reports once, with that game still up."""
        problems = self._problems()
        if problems <= self._problems_before:
            return False
        self._problems_before = problems
        return True

    def _report(self):
        if self._new_failure():
            path = self.desktop.save_screenshot(artifact_path(self.id()))
            print(f"\nscreenshot at failure: {path}", flush=True)
            print(f"game output:\n{self.game.output()}", flush=True)


def main():
    # pyatspi's own deprecation and import warnings say nothing about the game. The report goes
    # to the standard output, so that anything on the standard error is a fault of its own (an
    # autopkgtest fails on it).
    unittest.main(testRunner=unittest.TextTestRunner(stream=sys.stdout, verbosity=2),
                  warnings="ignore")
