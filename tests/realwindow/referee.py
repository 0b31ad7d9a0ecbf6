"""Plays deals through the window and checks each step against the game's rules."""

from cards import (ORDI_LOSES, ORDI_WINS, caption, check_settlement, face_up,
                   hand_total)
from game import AFTER_FIFTH_CARD, BETWEEN_DEALS, PLAYER_TURN

KEYS = {"Voir carte suivante": "alt+v", "Nouvelle donne": "alt+n", "Terminé": "alt+t"}
ANSWERS = ("Return", "space", "Escape", "click")


def score_line(player, ordi):
    return f"Joueur   {player} - {ordi}   Ordinateur"


class Referee:
    def __init__(self, test, game):
        self.test = test
        self.game = game
        self.score = [0, 0]  # player, computer
        self.answers = 0

    def press(self, button, how):
        if how == "click":
            self.game.click_button(button)
        elif how == "space":  # on whichever button has the focus
            self.game.desktop.key("space")
        else:
            self.game.desktop.key(KEYS[button])

    def check_totals(self, table):
        ordi = face_up(table.places[:5])
        player = face_up(table.places[5:])
        self.test.assertEqual(table.ordi_total, caption(hand_total(ordi)), table)
        self.test.assertEqual(table.player_total, caption(hand_total(player)), table)
        return ordi, player

    def deal(self, how="click"):
        self.press("Nouvelle donne", how)
        table = self.game.wait_table(lambda t: t.buttons != BETWEEN_DEALS, "the deal")
        self.test.assertEqual(table.buttons, PLAYER_TURN)
        ordi, player = self.check_totals(table)
        self.test.assertEqual((len(ordi), len(player)), (1, 2), table)
        self.test.assertEqual(table.score, score_line(*self.score))
        return table

    def player_cards(self, table):
        return face_up(table.places[5:])

    def hit(self, how="click"):
        """One more card; returns True while the deal goes on."""
        before = self.game.table()
        count = len(self.player_cards(before))
        self.press("Voir carte suivante", how)
        table = self.game.wait_table(lambda t: len(self.player_cards(t)) == count + 1,
                                     "the next card")
        self.test.assertEqual(table.places[5:5 + count], before.places[5:5 + count])
        total = hand_total(self.player_cards(table))
        self.test.assertEqual(table.player_total, caption(total))
        if total > 21:
            self.settle(PLAYER_TURN, bust=True)
            return False
        if count + 1 == 5:
            self.settle(AFTER_FIFTH_CARD)
            return False
        self.test.assertEqual(table.buttons, PLAYER_TURN)
        self.test.assertEqual(table.places[:5], before.places[:5])
        self.test.assertEqual(self.game.box_title(), None)
        return True

    def stand(self, how="click"):
        self.press("Terminé", how)
        return self.settle(PLAYER_TURN)

    def settle(self, buttons, bust=False):
        """Checks the outcome box against the cards shown, answers it, checks the score."""
        box = self.game.wait_box()
        table = self.game.table()
        self.test.assertEqual(table.buttons, buttons, "buttons while the box is open")
        ordi, player = self.check_totals(table)
        if bust:
            self.test.assertEqual(len(ordi), 2, "a bust shows the computer's second card")
            outcome = ORDI_WINS
        else:
            outcome, _ = check_settlement(hand_total(player), ordi)
        self.test.assertEqual((box.title, box.prompt), outcome, table)
        self.test.assertEqual(set(box.buttons), {"OK"})
        return self.finish(box, outcome, table)

    def finish(self, box, outcome, table):
        """Answers an outcome box and checks what the settlement leaves on the table."""
        self.answer(box)
        if outcome == ORDI_WINS:
            self.score[1] += 1
        elif outcome == ORDI_LOSES:
            self.score[0] += 1
        after = self.game.wait_table(lambda t: t.buttons == BETWEEN_DEALS, "the settlement")
        self.test.assertEqual(after.score, score_line(*self.score))
        self.test.assertEqual(after.places, table.places)
        self.test.assertEqual((after.ordi_total, after.player_total),
                              (table.ordi_total, table.player_total))
        return outcome

    def answer(self, box):
        """Closes an outcome box, by each of a person's ways in turn."""
        way = ANSWERS[self.answers % len(ANSWERS)]
        self.answers += 1
        if way == "click":
            self.game.desktop.click(*box.buttons["OK"])
        else:
            self.game.desktop.key(way)
        self.game.wait_no_box()
