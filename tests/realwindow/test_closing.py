"""The window closed or destroyed while the computer's turn holds the game, and destroyed
while idle, and closed with a box up: each time the program ends at once, with status 0, and
shows nothing more."""

import time

from cards import BACK_ID, FACE_NAMES, Pictures, hand_total
from desktop import TITLE, Timeout, poll
from game import GameTestCase, main
from referee import Referee

# The close lands in a pause of one second and ends the program at once; the bound leaves a
# busy desktop room to tell of it.
GONE_WITHIN = 1.5
TRIES = 12


class ClosingTest(GameTestCase):
    def stand_and_wait_for_the_pause(self):
        """Deals, stands and returns the player's total and a shot of the computer's first
        two places once its second card is up, that is, within the first pause."""
        game = self.game
        pictures = Pictures()
        table = Referee(self, game).deal("key")
        player = hand_total([n for n in table.places[5:] if n in FACE_NAMES])
        game.click_button("Terminé")
        shots = poll(lambda: self.second_card_shown(pictures), 10, "the computer's second card")
        return player, shots

    def second_card_shown(self, pictures):
        shots = [self.game.place_shot(i) for i in range(2)]
        return shots if pictures.mismatches(BACK_ID, shots[1]) != 0 else None

    def close_and_watch(self, close, what):
        """Closes the window, then watches the game's windows until the process has ended.
        Returns a check of what was seen, to be made once it is known what to expect."""
        game = self.game
        close()
        asked = time.monotonic()
        titles = set()

        def ended():
            titles.update(game.windows())
            return game.process.poll() is not None
        try:
            poll(ended, 5, f"the game to end after {what}")
        except Timeout:
            pass
        took = time.monotonic() - asked
        status = game.process.poll()
        if status is None:
            game.process.kill()
            game.process.wait(10)

        def check():
            self.assertIsNotNone(status, f"the game still ran {took:.1f} s after {what}")
            self.assertEqual(titles - {TITLE}, set(), f"a box came up after {what}")
            self.assertEqual(status, 0)
            self.assertLess(took, GONE_WITHIN, f"the game took {took:.2f} s to end after {what}")
        return check

    @staticmethod
    def card_name(pictures, shot):
        return next(name for name, picture in FACE_NAMES.items()
                    if pictures.mismatches(picture, shot) == 0)

    def test_close_in_the_first_pause_and_the_last(self):
        """Alt+F4 in the first pause of a turn: one that settles after it (its last pause,
        the outcome box would come next) and one with more pauses to come."""
        pictures = Pictures()
        seen = set()
        for attempt in range(TRIES):
            if len(seen) == 2:
                break
            if attempt:
                self.game = self.start_game()
            player, shots = self.stand_and_wait_for_the_pause()
            check = self.close_and_watch(lambda: self.desktop.key("alt+F4"), "Alt+F4 in a pause")
            two = hand_total([self.card_name(pictures, shot) for shot in shots])
            pause = "the last" if two > player or two >= 17 else "more to come"
            if pause not in seen:
                seen.add(pause)
                with self.subTest(pause=pause, player=player, computer=two):
                    check()
        self.assertEqual(seen, {"the last", "more to come"}, f"{TRIES} deals did not give both")

    def test_window_destroyed(self):
        """Another client destroys the window, idle and then within a pause."""
        def destroy():
            self.desktop.xdotool("windowclose", self.game.window.id)
        with self.subTest(when="idle"):
            self.close_and_watch(destroy, "the window destroyed while idle")()
        with self.subTest(when="in a pause"):
            self.game = self.start_game()
            self.stand_and_wait_for_the_pause()
            self.close_and_watch(destroy, "the window destroyed in a pause")()


    def test_close_with_a_box_up(self):
        """Alt+F4 while the quit question or an outcome box is up in the window."""
        game = self.game
        with self.subTest(box="quit"):
            game.choose("q")
            game.wait_box()
            self.close_with_the_box(lambda: self.desktop.key("alt+F4"))
        with self.subTest(box="outcome"):
            self.game = game = self.start_game()
            Referee(self, game).deal("key")
            game.click_button("Terminé")
            game.wait_box()
            self.close_with_the_box(lambda: self.desktop.key("alt+F4"))

    def close_with_the_box(self, close):
        game = self.game
        close()
        asked = time.monotonic()
        try:
            poll(lambda: game.process.poll() is not None, 5, "the game to end with its box up")
        finally:
            took = time.monotonic() - asked
        self.assertEqual(game.process.returncode, 0)
        self.assertLess(took, GONE_WITHIN, f"the game took {took:.2f} s to end")


if __name__ == "__main__":
    main()
