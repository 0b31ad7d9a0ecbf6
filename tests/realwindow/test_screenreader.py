"""A deal as a blind player hears it, through a real screen reader (Orca) on the desktop."""

from cards import face_up, hand_total
from desktop import OUTCOME_TITLES
from game import BETWEEN_DEALS, PLAYER_TURN, GameTestCase, main
from screenreader import ScreenReader


def names(places):
    return ", ".join(face_up(places))


class ScreenReaderTest(GameTestCase):
    def setUp(self):
        # Orca first, so that it hears the game's window come up like any other.
        self.reader = ScreenReader(self.desktop)
        self.addCleanup(self.reader.stop)
        super().setUp()

    def said_line(self, since, line, what):
        return self.reader.wait_for(lambda said: line in said, what, since)

    def deal(self):
        """Space on the focused "Nouvelle donne"; returns the table once it is dealt and
        Orca has said the player's two cards, total and the computer's card."""
        mark = len(self.reader.spoken())
        self.desktop.key("space")
        table = self.game.wait_table(lambda t: t.buttons == PLAYER_TURN, "the deal")
        player = face_up(table.places[5:])
        self.said_line(mark, f"Tes cartes : {names(table.places[5:])}. "
                             f"Total : {hand_total(player)}. "
                             f"L'ordi montre : {names(table.places[:5])}.",
                       "the dealt cards spoken")
        return table

    def answer_box(self, box, mark, table):
        """Orca has said the box's title, prompt and both hands; Return answers it and the
        new score is said as the focus comes back to "Nouvelle donne"."""
        self.assertIn(box.title, OUTCOME_TITLES)
        ordi, player = table.places[:5], table.places[5:]
        hands = (f"L'ordi : {names(ordi)}, total {hand_total(face_up(ordi))}. "
                 f"Toi : {names(player)}, total {hand_total(face_up(player))}.")
        said = self.reader.wait_for(lambda s: hands in s, "both hands spoken", mark)
        self.assertIn(f"alert {box.title}", said)
        self.assertIn(box.prompt, said)
        self.assertLess(said.index(f"alert {box.title}"), said.index(hands))

        mark = len(self.reader.spoken())
        self.desktop.key("Return")
        self.game.wait_no_box()
        settled = self.game.wait_table(lambda t: t.buttons == BETWEEN_DEALS, "the settlement")
        self.said_line(mark, settled.score + ".", "the score spoken")
        return settled

    def test_one_deal_heard(self):
        """Deal, one card, stand, answer the box; a deal that busts on its card is answered
        and dealt again."""
        for _ in range(10):
            deal_mark = len(self.reader.spoken())
            self.deal()
            mark = len(self.reader.spoken())
            line = len(self.reader.lines)
            self.desktop.key("space")
            table = self.game.wait_table(
                lambda t: len(face_up(t.places[5:])) == 3, "the third card")
            card = face_up(table.places[5:])[-1]
            total = hand_total(face_up(table.places[5:]))
            if total > 21:
                box = self.game.wait_box()
                self.answer_box(box, mark, self.game.table())
                continue
            self.said_line(mark, f"notification Nouvelle carte : {card}. Total : {total}.",
                           "the new card spoken")
            # Of the card places, only the one turned up tells of a new name.
            self.assertEqual([(role, name) for kind, role, name in self.reader.events(line)
                              if kind == "object:property-change:accessible-name"
                              and role == "image"], [("image", card)])

            # Tab reaches "Terminé", which says the hand again; Space stands.
            mark = len(self.reader.spoken())
            self.desktop.key("Tab")
            said = self.said_line(mark, f"Tes cartes : {names(table.places[5:])}. "
                                        f"Total : {total}. "
                                        f"L'ordi montre : {names(table.places[:5])}.",
                                  "the hand spoken on Terminé")
            self.assertIn("Terminé push button.", said)
            mark = len(self.reader.spoken())
            self.desktop.key("space")
            box = self.game.wait_box()
            said = self.reader.spoken()[mark:]
            # Nothing is said while the computer plays: its turn holds the window.
            first_alert = next(i for i, s in enumerate(said + ["alert"]) if s.startswith("alert"))
            self.assertEqual([s for s in said[:first_alert] if s.strip() != "space"], [],
                             "Orca spoke during the computer's turn")
            self.answer_box(box, mark, self.game.table())
            print("\nOrca said, for the whole deal:\n" +
                  "\n".join(self.reader.spoken()[deal_mark:]), flush=True)
            return
        self.fail("ten deals in a row went over 21 on their third card")


if __name__ == "__main__":
    main()
