"""The keyboard focus follows the deal: a whole game by the space bar, Tab for "Terminé"."""

from cards import face_up, hand_total
from game import BETWEEN_DEALS, BUTTON_SIZE, BUTTONS, PLAYER_TURN, GameTestCase, main


class FocusTest(GameTestCase):
    def button_shot(self, name):
        x, y = BUTTONS[name]
        ox, oy = self.game.origin()
        return self.desktop.grab(ox + x, oy + y, *BUTTON_SIZE)

    def focused(self, name, table):
        self.assertEqual(table.focused, name, table)

    def deal(self, key):
        self.desktop.key(key)
        table = self.game.wait_table(lambda t: t.buttons == PLAYER_TURN, "the deal")
        self.focused("Voir carte suivante", table)
        return table

    def draw_until_settled(self):
        """Space for one card after another, until a box settles the deal; Space answers it."""
        count = 2
        while True:
            self.desktop.key("space")
            table = self.game.wait_table(lambda t: len(face_up(t.places[5:])) == count + 1,
                                         "the next card")
            count += 1
            if count == 5 or hand_total(face_up(table.places[5:])) > 21:
                break
            self.focused("Voir carte suivante", table)
        self.game.wait_box()
        self.desktop.key("space")
        self.game.wait_no_box()
        table = self.game.wait_table(lambda t: t.buttons == BETWEEN_DEALS, "the settlement")
        self.focused("Nouvelle donne", table)

    def test_space_alone(self):
        self.focused("Nouvelle donne", self.game.table())
        self.deal("space")
        self.draw_until_settled()
        self.deal("space")

        # Tab reaches "Terminé", and the focus is drawn: each button looks otherwise with it.
        focused_look = self.button_shot("Voir carte suivante")
        plain_stand = self.button_shot("Terminé")
        self.desktop.key("Tab")
        table = self.game.wait_table(lambda t: t.focused == "Terminé", "the focus on Terminé")
        self.assertEqual(table.buttons, PLAYER_TURN)
        self.assertNotEqual(self.button_shot("Voir carte suivante"), focused_look,
                            "the focus is not drawn on Voir carte suivante")
        self.assertNotEqual(self.button_shot("Terminé"), plain_stand,
                            "the focus is not drawn on Terminé")
        self.desktop.key("space")
        self.game.wait_box()
        self.desktop.key("space")
        self.game.wait_no_box()
        self.focused("Nouvelle donne", self.game.wait_table(
            lambda t: t.buttons == BETWEEN_DEALS, "the settlement"))

    def test_access_key_leaves_the_keyboard_in_the_window(self):
        """Alt's release after Alt+N does not keep the keyboard in the menu bar: the space
        bar then draws a card."""
        self.deal("alt+n")
        self.desktop.key("space")
        self.game.wait_table(
            lambda t: len(face_up(t.places[5:])) == 3, "the card drawn by the space bar")
        self.assertFalse(self.game.menu_open())


if __name__ == "__main__":
    main()
