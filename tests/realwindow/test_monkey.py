"""Thousands of random clicks, keys and menu choices; after each the window must still make
sense. Replay a run with TRESSAC_SEED=<the printed seed>."""

import collections
import os
import random
import time

from cards import NAMES, OUTCOMES, caption, face_up, hand_total
from desktop import QUIT_TITLE, poll
from game import BUTTONS, PLACES, ROWS, SCORE_FORM, GameTestCase, main

ACTIONS = 2000
WALL_TIME = 540  # seconds; a run normally takes four to six minutes at most

# Weights: mostly cards and deals; few stands, since each computer's turn holds the game for
# one to four seconds.
MOVES = {
    "click Voir carte suivante": 22, "alt+v": 18,
    "click Nouvelle donne": 8, "alt+n": 8,
    "click Terminé": 1, "alt+t": 1,
    "space": 6, "Return": 6, "Tab": 6, "Escape": 3,
    "click table": 4, "click card": 4,
    "new game by keys": 1, "new game by mouse": 1, "quit, answered No": 1,
}


ACCESS_KEYS = {"alt+v": 0, "alt+n": 1, "alt+t": 2}


class MonkeyFailure(AssertionError):
    pass


class MonkeyTest(GameTestCase):
    failureException = MonkeyFailure

    def setUp(self):
        super().setUp()
        self.seed = int(os.environ.get("TRESSAC_SEED", random.randrange(1 << 32)))
        print(f"TRESSAC_SEED={self.seed}", flush=True)
        self.rng = random.Random(self.seed)
        self.history = collections.deque(maxlen=12)
        self.counts = collections.Counter()
        self.score = (0, 0)

    def fail_here(self, message):
        self.fail(f"{message}\nseed {self.seed}, after the actions {list(self.history)}")

    def client_point(self, x, y):
        ox, oy = self.game.origin()
        return ox + x, oy + y

    def answer_box(self):
        """Answers whatever box is open, the quit question always with No."""
        box = self.game.wait_box()
        self.counts[box.title] += 1
        if box.title == QUIT_TITLE:
            way = self.rng.choice(("Return", "Escape", "alt+n", "click Non"))
        elif (box.title, box.prompt) in OUTCOMES:
            way = self.rng.choice(("Return", "space", "Escape", "click OK"))
        else:
            self.fail_here(f"unexpected box {box}")
        self.history.append(f"answer {box.title!r} by {way}")
        if way.startswith("click "):
            self.desktop.click(*box.buttons[way[6:]])
        else:
            self.desktop.key(way)
        self.game.wait_no_box()

    def open_menu(self, by_mouse):
        """Opens "Fichier"; an outcome box that comes up first is answered."""
        game = self.game
        for _ in range(5):
            if by_mouse:
                x, y, w, h = game.file_menu_at
                ox, oy = game.origin()
                self.desktop.click(ox + x + w // 2, oy + y + h // 2)
            else:
                self.desktop.key("alt+f")
            state = poll(lambda: "menu" if game.menu_open() else game.box_title(), 15,
                         "the menu or a box")
            if state == "menu":
                return
            self.answer_box()
        self.fail_here("the menu Fichier did not open")

    def choose(self, item, by_mouse):
        game = self.game
        self.open_menu(by_mouse)
        if by_mouse:
            entry = next(c for c in game.file_popup if c.name == item)
            x, y, w, h = game.extents(entry)
            self.desktop.click(x + w // 2, y + h // 2)
        else:
            self.desktop.key(item[0].lower())
        poll(lambda: not game.menu_open(), 10, "the menu to close")

    def act(self, move):
        game = self.game
        if move.startswith("click ") and move[6:] in BUTTONS:
            game.click_button(move[6:])
        elif move == "click table":
            self.desktop.click(*self.client_point(self.rng.randrange(120, 600),
                                                  self.rng.randrange(260, 300)))
        elif move == "click card":
            x, y = PLACES[self.rng.randrange(10)]
            self.desktop.click(*self.client_point(x + 30, y + 40))
        elif move == "new game by keys" or move == "new game by mouse":
            self.choose("Nouvelle Partie", move.endswith("mouse"))
            self.score = (0, 0)
        elif move == "quit, answered No":
            self.choose("Quitter", self.rng.random() < 0.5)
            self.answer_box()
        elif move in ACCESS_KEYS:
            self.press_access_key(move)
        else:
            self.desktop.key(move)

    def press_access_key(self, key):
        """An access key clicks its button only a tenth of a second later (Qt animates the
        press). The monkey lets that click land before it looks, so that each check reads
        the table the move left."""
        game = self.game
        try:
            before = game.table()
        except Exception:
            before = None
        self.desktop.key(key)
        if before is None or not before.buttons[ACCESS_KEYS[key]]:
            return

        def landed():
            if game.box_title():
                return True
            try:
                now = game.table()
            except Exception:
                return True  # the computer's turn has started
            return now._replace(focused=None) != before._replace(focused=None)
        try:
            poll(landed, 3, "the access key's click")
        except AssertionError:
            pass  # the button was disabled before the key arrived

    def observe(self):
        """Reads the window once it answers, answering the boxes that come up meanwhile."""
        game = self.game
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if game.process.poll() is not None:
                self.fail_here(f"the game ended, status {game.process.returncode}")
            if game.box_title():
                self.answer_box()
                continue
            try:
                return game.table()
            except Exception:  # busy in the computer's turn
                continue
        self.fail_here("the window answered nothing for 20 s")

    def check(self, table):
        if table.buttons not in ROWS:
            self.fail_here(f"button states {table.buttons} fit no moment of a deal")
        for name in table.places:
            if name not in NAMES:
                self.fail_here(f"a card place shows {name!r}")
        match = SCORE_FORM.fullmatch(table.score)
        if not match:
            self.fail_here(f"score line {table.score!r}")
        score = (int(match[1]), int(match[2]))
        if score[0] < self.score[0] or score[1] < self.score[1]:
            self.fail_here(f"the score went down from {self.score} to {score}")
        self.score = score
        for places, total in ((table.places[:5], table.ordi_total),
                              (table.places[5:], table.player_total)):
            shown = face_up(places)
            if total != (caption(hand_total(shown)) if shown else ""):
                self.fail_here(f"{total!r} beside {shown}")

    def test_monkey(self):
        moves, weights = zip(*MOVES.items())
        start = time.monotonic()
        for number in range(1, ACTIONS + 1):
            if time.monotonic() - start > WALL_TIME:
                self.fail_here(f"only {number - 1} actions in {WALL_TIME} s")
            move = self.rng.choices(moves, weights)[0]
            self.history.append(move)
            self.counts["actions"] += 1
            try:
                self.act(move)
                self.check(self.observe())
            except MonkeyFailure:
                raise
            except Exception as error:
                self.fail_here(f"{type(error).__name__}: {error}")
        print(f"{ACTIONS} actions in {time.monotonic() - start:.0f} s: {dict(self.counts)}",
              flush=True)


if __name__ == "__main__":
    main()
