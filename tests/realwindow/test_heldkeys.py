"""A key held down through the computer's turn, its repeats still coming when the outcome
box comes up: the box waits for a press of its own. A key let go in another window leaves
the next press of it whole.

With TRESSAC_LOAD=1 every core is kept busy for the whole run, as on a loaded machine, where Qt
may not pair X's release and press of a repeat; a fresh press is then also held through the
box's answer and again over the settled table, and neither answers twice nor deals."""

import os
import subprocess
import sys
import time

from cards import BACK_ID, Pictures, check_settlement, face_up, hand_total
from desktop import poll
from game import BETWEEN_DEALS, PLAYER_TURN, Busy, GameTestCase, main
from referee import ANSWERS, Referee

# X repeats a held key from 660 ms after its press on, 25 times a second: held this long, it
# has repeated many times, and a box answered by a repeat or by the release is gone.
HELD = 1.5
SETTLE = 0.5

LOADED = os.environ.get("TRESSAC_LOAD") == "1"
# The box's OK is its default button: Return clicks it when pressed, space when let go.
ANSWERED_AT_PRESS = {"Return": True, "space": False}
# A few more loops than cores, so that no core is ever left idle for the game. Each loop ends
# of itself once the test that started it has gone, even when killed before its cleanup.
EXTRA_LOOPS = 3
BUSY_LOOP = ("import os\n"
             "parent = os.getppid()\n"
             "while os.getppid() == parent:\n"
             "    for _ in range(100000):\n"
             "        pass\n")


class OtherWindow:
    """A window of the test's own on the desktop, to take the keyboard from the game; it reads
    the keys it gets on a connection of its own."""

    def __init__(self, desktop):
        from Xlib import X, Xutil, display
        self.desktop = desktop
        self.x = display.Display(desktop.env["DISPLAY"])
        screen = self.x.screen()
        self.window = screen.root.create_window(
            0, 0, 200, 100, 0, screen.root_depth, X.InputOutput, X.CopyFromParent,
            background_pixel=screen.white_pixel,
            event_mask=X.KeyPressMask | X.KeyReleaseMask | X.FocusChangeMask)
        self.window.set_wm_name("Autre fenêtre")
        self.window.set_wm_hints(flags=Xutil.InputHint, input=1)
        self.window.map()
        self.x.sync()
        poll(lambda: self.window.get_attributes().map_state == X.IsViewable, 10,
             "the other window to be shown")
        self.key_events = {}

    def activate(self):
        self.desktop.xdotool("windowactivate", "--sync", self.window.id)

    def key_events_of(self, key):
        """The types of the events of one key that reached this window so far."""
        from Xlib import X, XK
        self.x.sync()
        while self.x.pending_events():
            event = self.x.next_event()
            if event.type in (X.KeyPress, X.KeyRelease):
                self.key_events.setdefault(event.detail, []).append(event.type)
        return self.key_events.get(self.x.keysym_to_keycode(XK.string_to_keysym(key)), [])

    def wait_let_go(self, key):
        """Returns once the key's last event here is its release; fails if the key was
        pressed here first."""
        from Xlib import X
        events = poll(lambda: (lambda e: e if e and e[-1] == X.KeyRelease else None)(
            self.key_events_of(key)), 10, f"{key} to be let go in the other window")
        if events[0] != X.KeyRelease:
            raise AssertionError(f"{key} was pressed in the other window, not in the game's")

    def destroy(self):
        self.window.destroy()
        self.x.close()


class HeldKeysTest(GameTestCase):
    @classmethod
    def setUpClass(cls):
        if LOADED:
            cls.loops = []
            cls.addClassCleanup(cls.stop_loops)
            for _ in range((os.cpu_count() or 1) + EXTRA_LOOPS):
                cls.loops.append(subprocess.Popen(
                    [sys.executable, "-c", BUSY_LOOP], stdin=subprocess.DEVNULL,
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        super().setUpClass()

    @classmethod
    def stop_loops(cls):
        for loop in cls.loops:
            loop.kill()
        for loop in cls.loops:
            try:
                loop.wait(10)
            except subprocess.TimeoutExpired:
                pass
        running = [loop.pid for loop in cls.loops if loop.poll() is None]
        cls.loops.clear()
        if running:
            raise RuntimeError(f"busy loops still running: {running}")

    def test_key_held_from_the_stand(self):
        game = self.game
        referee = Referee(self, game)
        pictures = Pictures()
        for key in ("Return", "space"):
            with self.subTest(key=key):
                # Under load the last key let go on "Nouvelle donne" has dealt already.
                if game.wait_table(lambda t: True, "the table").buttons == BETWEEN_DEALS:
                    referee.deal("key")
                game.click_button("Terminé")
                # Held from the computer's first pause on, past the box's coming up.
                poll(lambda: pictures.mismatches(BACK_ID, game.place_shot(1)) != 0, 10,
                     "the computer's second card")
                self.desktop.xdotool("keydown", key)
                pressed = time.monotonic()
                try:
                    box = game.wait_box()
                    table = game.table()
                    time.sleep(max(SETTLE, pressed + HELD - time.monotonic()))
                    self.assertEqual(game.box_title(), box.title, f"{key} held answered the box")
                finally:
                    self.desktop.xdotool("keyup", key)
                time.sleep(SETTLE)
                self.assertEqual(game.box_title(), box.title, f"{key} let go answered the box")
                self.assertEqual(game.table(), table)

                # A fresh press answers it, and the deal is settled once.
                outcome, _ = check_settlement(hand_total(face_up(table.places[5:])),
                                              face_up(table.places[:5]))
                self.assertEqual((box.title, box.prompt), outcome)
                if not LOADED:
                    referee.answers = ANSWERS.index(key)
                    referee.finish(box, outcome, table)
                    continue
                referee.answer = lambda box: self.hold_through_answer(key, box, table)
                referee.finish(box, outcome, table)
                self.hold_over_settled_table(key, game.table())

    def test_key_let_go_in_another_window(self):
        """Space pressed on "Nouvelle donne", the keyboard then taken by another window and the
        key let go there: the game never sees it let go, and once it has the keyboard back, a
        fresh press deals."""
        game = self.game
        other = OtherWindow(self.desktop)
        self.addCleanup(other.destroy)
        # A window manager gives the keyboard to a window as it comes up.
        self.activate_game()
        settled = game.table()
        self.assertEqual((settled.buttons, settled.focused), (BETWEEN_DEALS, "Nouvelle donne"))
        self.desktop.xdotool("keydown", "space")
        try:
            other.activate()
            poll(lambda: self.game_active() is False, 10,
                 "the game's window to lose the keyboard")
        finally:
            self.desktop.xdotool("keyup", "space")
        other.wait_let_go("space")
        self.activate_game()
        self.assertEqual(game.table(), settled, "space let go in another window dealt")
        self.desktop.key("space")
        game.wait_table(lambda t: t.buttons == PLAYER_TURN,
                        "a fresh space on Nouvelle donne to deal")

    def game_active(self):
        """Whether the game's window is active, as the game says; None while it answers no
        query."""
        try:
            return bool(self.game._active())
        except Exception:
            return None

    def activate_game(self):
        self.desktop.xdotool("windowactivate", "--sync", self.game.window.id)
        poll(self.game_active, 10, "the game's window to be active")

    def watch(self, seen):
        """Reads the window until HELD seconds are over; seen(box title, table) checks each
        reading whose box title held while the table was read. The game may answer no query
        for a moment under load."""
        deadline = time.monotonic() + HELD
        while time.monotonic() < deadline:
            try:
                title = self.game.box_title()
                now = self.game.table()
                if self.game.box_title() == title:
                    seen(title, now)
            except Busy:
                pass
            time.sleep(0.05)

    def hold_through_answer(self, key, box, table):
        """The fresh press held: Return answers the box when pressed (its default button),
        space when let go; the repeats answer nothing more, and the settled table stays."""
        answered = []
        start = time.monotonic()

        def seen(title, now):
            if title is None:
                self.assertTrue(ANSWERED_AT_PRESS[key], f"{key} held answered the box "
                                f"{time.monotonic() - start:.2f} s after its press")
                self.assertEqual((now.buttons, now.places), (BETWEEN_DEALS, table.places),
                                 f"{key} held over the answered box")
                # The focus comes back to the window once the box has gone.
                answered.append(now._replace(focused=None))
                self.assertEqual(answered[-1], answered[0], f"{key} held over the answered box")
            else:
                self.assertFalse(answered, f"{key} held: a box came up again ({title!r})")
                self.assertEqual((title, now), (box.title, table), f"{key} held on the box")

        self.desktop.xdotool("keydown", key)
        try:
            self.watch(seen)
        finally:
            self.desktop.xdotool("keyup", key)
        self.assertEqual(bool(answered), ANSWERED_AT_PRESS[key],
                         f"{key} pressed afresh: the box still up after {HELD} s")
        self.game.wait_no_box()
        time.sleep(SETTLE)
        self.assertIsNone(self.game.box_title(), f"{key} let go: a box came up")

    def hold_over_settled_table(self, key, settled):
        """Held again on the settled table, on "Nouvelle donne" which has the focus, the key's
        repeats deal nothing; let go, it deals once, as a press of its own does."""
        self.assertEqual((settled.buttons, settled.focused), (BETWEEN_DEALS, "Nouvelle donne"))
        start = time.monotonic()

        def seen(title, now):
            self.assertEqual((title, now), (None, settled),
                             f"{key} held on Nouvelle donne, {time.monotonic() - start:.2f} s "
                             "after its press")

        self.desktop.xdotool("keydown", key)
        try:
            self.watch(seen)
        finally:
            self.desktop.xdotool("keyup", key)
        dealt = self.game.wait_table(lambda t: t.buttons != BETWEEN_DEALS,
                                     f"{key} let go on Nouvelle donne to deal")
        time.sleep(SETTLE)
        table = self.game.table()
        self.assertEqual(table, dealt, f"{key} let go on Nouvelle donne dealt more than once")
        self.assertEqual(table.buttons, PLAYER_TURN)
        self.assertEqual((len(face_up(table.places[:5])), len(face_up(table.places[5:]))),
                         (1, 2), table)
        self.assertEqual(table.score, settled.score)

if __name__ == "__main__":
    main()
