"""A key held down through the computer's turn, its repeats still coming when the outcome
box comes up: the box waits for a press of its own."""

import time

from cards import BACK_ID, Pictures, check_settlement, face_up, hand_total
from desktop import poll
from game import GameTestCase, main
from referee import ANSWERS, Referee

# X repeats a held key from 660 ms after its press on, 25 times a second: held this long, it
# has repeated many times, and a box answered by a repeat or by the release is gone.
HELD = 1.5
SETTLE = 0.5


class HeldKeysTest(GameTestCase):
    def test_key_held_from_the_stand(self):
        game = self.game
        referee = Referee(self, game)
        pictures = Pictures()
        for key in ("Return", "space"):
            with self.subTest(key=key):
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
                referee.answers = ANSWERS.index(key)
                referee.finish(box, outcome, table)


if __name__ == "__main__":
    main()
