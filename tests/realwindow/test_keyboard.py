"""The whole game by keyboard: access keys, the space bar and the menu."""

from cards import BACK_NAME
from desktop import QUIT_PROMPT, QUIT_TITLE
from game import BETWEEN_DEALS, GameTestCase, main
from referee import Referee, score_line


class KeyboardTest(GameTestCase):
    def ask_to_quit(self):
        self.game.choose("q")
        box = self.game.wait_box()
        self.assertEqual((box.title, box.prompt), (QUIT_TITLE, QUIT_PROMPT))
        self.assertEqual(set(box.buttons), {"Oui", "Non"})
        return box

    def deal_surviving_a_card(self, referee):
        """Deals until a deal survives one more card, so that it can go on."""
        for _ in range(20):
            referee.deal("key")
            if referee.hit("key"):
                return
        self.fail("twenty deals in a row went over 21 on their third card")

    def test_keyboard_only(self):
        game = self.game
        referee = Referee(self, game)
        start = game.table()

        # Disabled buttons ignore their access keys.
        self.desktop.key("alt+v")
        self.desktop.key("alt+t")
        game.barrier()
        self.assertEqual(game.table()._replace(focused=None), start._replace(focused=None))
        self.assertEqual(game.box_title(), None)

        # The space bar presses the focused button, "&Nouvelle donne".
        self.desktop.key("space")
        dealt = game.wait_table(lambda t: t.buttons != BETWEEN_DEALS, "the deal")
        self.assertEqual(dealt.places.count(BACK_NAME), 7)
        self.desktop.key("alt+n")
        game.barrier()
        self.assertEqual(game.table()._replace(focused=None), dealt._replace(focused=None),
                         "Alt+N dealt again in the middle of a deal")
        referee.stand("key")

        # "&Quitter" answered with Enter (No): the deal goes on where it was.
        self.deal_surviving_a_card(referee)
        before = game.table()
        self.ask_to_quit()
        self.desktop.key("Return")
        game.wait_no_box()
        self.assertEqual(game.table()._replace(focused=None), before._replace(focused=None))
        referee.stand("key")

        # A new game clears the table and the score.
        referee.deal("key")
        game.choose("n")
        cleared = game.wait_table(lambda t: t.buttons == BETWEEN_DEALS, "the new game")
        self.assertEqual(cleared.places, (BACK_NAME,) * 10)
        self.assertEqual((cleared.ordi_total, cleared.player_total), ("", ""))
        self.assertEqual(cleared.score, score_line(0, 0))
        referee.score = [0, 0]
        referee.deal("key")

        # Yes by its access key ends the game at once, in the middle of a deal.
        self.ask_to_quit()
        self.desktop.key("alt+o")
        self.assertEqual(game.wait_exit(5), 0)

    def test_declined_quit_keeps_the_focus(self):
        # Tab to "Terminé", ask to quit and say No: the focus is back on "Terminé", and the
        # next Space stands rather than takes a card.
        game = self.game
        referee = Referee(self, game)
        self.deal_surviving_a_card(referee)
        self.desktop.key("Tab")
        on_stand = game.wait_table(lambda t: t.focused == "Terminé", "the focus on Terminé")
        for answer in ("alt+n", "Escape"):
            self.ask_to_quit()
            self.desktop.key(answer)
            game.wait_no_box()
            self.assertEqual(game.table(), on_stand, f"the table after No by {answer}")
        referee.stand("space")

    def test_quit_by_clicking_yes(self):
        Referee(self, self.game).deal("click")
        box = self.ask_to_quit()
        self.desktop.click(*box.buttons["Oui"])
        self.assertEqual(self.game.wait_exit(5), 0)


if __name__ == "__main__":
    main()
