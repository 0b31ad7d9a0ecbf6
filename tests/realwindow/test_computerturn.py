"""The computer's turn, watched on screen while it holds the game, and input given meanwhile."""

from cards import BACK_ID, Pictures, check_settlement, face_up, hand_total, picture_id
from desktop import poll
from game import BETWEEN_DEALS, GameTestCase, main
from referee import Referee

DEALS = 4


class ComputerTurnTest(GameTestCase):
    def watch_turn(self):
        """Screenshots of the computer's places until its outcome box opens; the first shot
        showing its second card face up gets a click on "Nouvelle donne", Enter and space."""
        game = self.game
        pictures = Pictures()
        shots = []
        disturbed = False

        def box_or_shot():
            if game.box_title():
                return True
            shot = [game.place_shot(i) for i in range(5)]
            # Checked again after the shot: a shot taken with the box open shows no pause.
            if game.box_title():
                return True
            shots.append(shot)
            nonlocal disturbed
            if not disturbed and pictures.mismatches(BACK_ID, shot[1]) != 0:
                disturbed = True
                game.click_button("Nouvelle donne")
                self.desktop.key("Return")
                self.desktop.key("space")
            return False
        poll(box_or_shot, 15, "the outcome box")
        self.assertTrue(disturbed, "no screenshot showed the computer's second card")
        return shots

    def test_turn_on_screen_and_input_meanwhile(self):
        game = self.game
        referee = Referee(self, game)
        pictures = Pictures()
        for deal in range(DEALS):
            with self.subTest(deal=deal + 1):
                referee.deal()
                game.click_button("Terminé")
                shots = self.watch_turn()

                box = game.wait_box()
                table = game.table()
                ordi = face_up(table.places[:5])
                player_total = hand_total(face_up(table.places[5:]))
                outcome, pauses = check_settlement(player_total, ordi)
                self.assertEqual((box.title, box.prompt), outcome)

                # In each pause the cards turned so far are on screen, the others not yet.
                ids = [picture_id(name) for name in ordi]

                def shows(shot, count):
                    wanted = ids[:count] + [BACK_ID] * (5 - count)
                    return all(pictures.mismatches(w, s) == 0 for w, s in zip(wanted, shot))
                for count in pauses:
                    self.assertTrue(any(shows(shot, count) for shot in shots),
                                    f"no screenshot in the pause after card {count} of {ordi}")

                # The input given in the pause answered nothing: the box waits for its own.
                self.assertEqual(game.box_title(), box.title)
                self.assertEqual(game.table(), table)
                referee.finish(box, outcome, table)
                settled = game.table()
                game.barrier()
                after = game.table()
                self.assertEqual(after.places, settled.places, "a deal started after the turn")
                self.assertEqual(after.buttons, BETWEEN_DEALS)


if __name__ == "__main__":
    main()
