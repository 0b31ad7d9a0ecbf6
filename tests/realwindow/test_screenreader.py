"""A whole game as a blind player hears it, through a real screen reader (Orca) on the desktop:
the deal, the player's cards, the computer's cards one by one, a bust, the boxes answered by
the space bar, Return on a button and a fast access key. Each Orca says its own role words
("push button" or "button", "notification" before news or nothing); the game's own words are
checked exactly."""

import re

from cards import face_up, hand_total
from desktop import OUTCOME_TITLES, QUIT_PROMPT, QUIT_TITLE, TITLE, poll
from game import BETWEEN_DEALS, PLAYER_TURN, GameTestCase, main
from screenreader import ScreenReader, enter_own_namespace

# Qt's bridge names on the output an event Orca 48 asks for and Qt does not know; the game
# can do nothing about it.
QT_UNKNOWN_EVENT = 'qt.accessibility.atspi: Subscription string not handled: "Window:Destroy:"'
# The bridge's answer to a question about an object gone. The box a reader has left stays until
# the next one, and a question from the reader can still cross its going: seldom one a box,
# where a box destroyed at its answer drew one for nearly every object in it, each time.
GONE_OBJECT = re.compile(r'^qt\.accessibility\.atspi: Could not find accessible on path: "[^"]*"$')
# What Orca says of itself and of the keys, around the game's own texts.
ROLE = re.compile(r"^(notification )?")
CACHES = "GENERATOR: _generate_accessible_description"
FORGETS = "GENERATOR: Clearing cache."
# A box as it comes up: its role alone, as its title and prompt label its buttons.
BOX = "alert."


def names(cards):
    return ", ".join(cards)


def player_turn(table):
    player, ordi = face_up(table.places[5:]), face_up(table.places[:5])
    return (f"Tes cartes {names(player)}, total {hand_total(player)}. "
            f"L'ordi montre {names(ordi)}.")


def settlement(table):
    player, ordi = face_up(table.places[5:]), face_up(table.places[:5])
    mine, its = hand_total(player), hand_total(ordi)
    if mine > 21:
        why = f"Tu dépasses 21 avec {mine}."
    elif its > 21:
        why = f"L'ordi dépasse 21 avec {its}."
    elif mine == its:
        why = f"Egalité à {mine}."
    else:
        why = f"Tu as {mine}, l'ordi {its}."
    return (f"{why} Tes cartes {names(player)}, total {mine}. "
            f"Cartes de l'ordi {names(ordi)}, total {its}.")


def new_card(player):
    return f"Nouvelle carte {player[-1]}, total {hand_total(player)}."


def news(said):
    """An utterance as the game's news, without the reader's role word."""
    return ROLE.sub("", said)


class ScreenReaderTest(GameTestCase):
    def setUp(self):
        # Orca first, so that it hears the game's window come up like any other.
        self.reader = ScreenReader(self.desktop)
        self.addCleanup(self.reader.stop)
        super().setUp()
        self.reader.wait_quiet()
        self.start = len(self.reader.spoken())

    def assert_quiet(self):
        """Under a screen reader, as without one, the game writes nothing on its output but
        Qt's own line above, and no more than one answer about an object gone for each box
        heard."""
        lines = [line for line in self.game.output().splitlines()
                 if line.strip() and line != QT_UNKNOWN_EVENT]
        gone = [line for line in lines if GONE_OBJECT.match(line)]
        boxes = len([s for s in self.reader.spoken()[self.start:] if s == BOX])
        self.assertEqual([line for line in lines if line not in gone], [],
                         "the game's output under a screen reader")
        self.assertLessEqual(len(gone), boxes,
                             f"answers about objects gone, for {boxes} boxes heard:\n" +
                             "\n".join(gone))

    def mark(self):
        return len(self.reader.spoken())

    def said_line(self, since, line, what):
        return self.reader.wait_for(lambda said: line in said, what, since)

    def heard_once(self, since, text, what):
        """Waits for the news text, and checks it came once, in one utterance."""
        said = self.reader.wait_for(lambda s: text in map(news, s), what, since)
        self.assertEqual([s for s in said if text in s], [s for s in said if news(s) == text],
                         f"{what}: not in an utterance of its own")
        self.assertEqual([news(s) for s in said].count(text), 1, f"{what}: heard twice")
        return said

    def reader_forgets(self):
        """Orca 48 says again what it generated for an object in the last two seconds (its
        generator's log names each part it makes), which a person hearing the button and
        playing a whole deal never meets; its log tells when it forgets, and the next step
        waits for that."""
        lines = self.reader.lines
        if any(CACHES in line for line in lines):
            since = len(lines)
            poll(lambda: any(FORGETS in line for line in lines[since:]), 10,
                 "Orca to clear what it generated")

    def deal(self, key):
        mark = self.mark()
        self.desktop.key(key)
        table = self.game.wait_table(lambda t: t.buttons == PLAYER_TURN, "the deal")
        said = self.said_line(mark, player_turn(table), "the dealt cards spoken")
        self.assertEqual(table.focused, "Voir carte suivante")
        if key != "space":
            # However fast, an access key leaves the menu bar alone.
            self.assertFalse([s for s in said if "Fichier" in s], said)
            self.assertFalse(self.game.menu_open())
        return table

    def answer(self, box, mark, table):
        """The box says what ended the deal, then both hands; Space answers it and the score
        is said as the focus comes back to "Nouvelle donne"."""
        self.assertIn(box.title, OUTCOME_TITLES)
        hands = settlement(table)
        said = self.reader.wait_for(lambda s: hands in s, "the box's account spoken", mark)
        # The box, then its title and prompt with the button, then the account, each once.
        alert = said.index(BOX)
        self.assertTrue(said[alert + 1].startswith(f"{box.title} {box.prompt} OK "), said)
        self.assertLess(alert + 1, said.index(hands))
        for text in (box.title, box.prompt, hands):
            self.assertEqual(len([s for s in said[alert:] if text in s]), 1, said)

        self.reader_forgets()
        mark = self.mark()
        self.desktop.key("space")
        self.game.wait_no_box()
        settled = self.game.wait_table(lambda t: t.buttons == BETWEEN_DEALS, "the settlement")
        self.said_line(mark, settled.score + ".", "the score spoken")
        return alert

    def card(self, key):
        """One more card by key; its news is heard once, before any box. Returns whether the
        player's turn goes on."""
        count = len(face_up(self.game.table().places[5:]))
        mark = self.card_mark = self.mark()
        self.desktop.key(key)
        table = self.game.wait_table(lambda t: len(face_up(t.places[5:])) == count + 1,
                                     "the next card")
        player = face_up(table.places[5:])
        text = new_card(player)
        if hand_total(player) <= 21 and len(player) == 5:
            # The fifth card disables the button: "Terminé" takes the focus and says the hand
            # with that card, and the computer's one card shown then; that is how the card
            # is heard (the caller checks that no news repeats it).
            shown = face_up(table.places[:1])
            hand = (f"Tes cartes {names(player)}, total {hand_total(player)}. "
                    f"L'ordi montre {names(shown)}.")
            said = self.said_line(mark, hand, "the hand spoken on Terminé")
            self.assertFalse([s for s in said if s.startswith("Tes cartes") and s != hand], said)
            return True
        said = self.heard_once(mark, text, "the new card")
        if hand_total(player) <= 21:
            # The button keeps the focus and says nothing more.
            self.assertFalse([s for s in said if s.startswith("Tes cartes")], said)
            return True
        box = self.game.wait_box()
        said = self.reader.spoken()[mark:]
        alert = self.answer(box, mark, self.game.table())
        self.assertLess([news(s) for s in said].index(text), alert,
                        "the card that ended the deal came after the box")
        return False

    def stand(self):
        """Tab to "Terminé", Space: each card the computer turns up is heard with its total, in
        order, all before the box, and each followed by a pause before the box came up."""
        mark = self.mark()
        self.desktop.key("Tab")
        table = self.game.table()
        said = self.said_line(mark, player_turn(table), "the hand spoken on Terminé")
        self.assertTrue([s for s in said if s.startswith("Terminé ")], said)
        mark = self.mark()
        self.desktop.key("space")
        box = self.game.wait_box()
        before_box = self.reader.spoken()[mark:]
        table = self.game.table()
        ordi = face_up(table.places[:5])
        told = [f"L'ordi retourne {card}, total {hand_total(ordi[:i + 2])}."
                for i, card in enumerate(ordi[1:])]
        said = self.reader.wait_for(lambda s: told[-1] in map(news, s),
                                    "the computer's last card", mark)
        heard = [news(s) for s in said]
        for text in told:
            self.assertEqual(heard.count(text), 1, f"{text!r} heard {heard.count(text)} times")
        self.assertEqual([t for t in heard if t.startswith("L'ordi retourne")], told)
        # The cards followed by a pause were heard while the computer played.
        for text in told[:-1]:
            self.assertIn(text, map(news, before_box), "a card heard only after the turn")
        alert = self.answer(box, mark, table)
        self.assertLess(heard.index(told[-1]), alert, "the last card came after the box")
        return table

    def test_declined_quit_heard(self):
        """The quit box from "Terminé", by the menu, then declined: the player hears the box,
        then the button they are back on; the window never lost the focus, so its title is
        not said again."""
        self.deal("space")
        mark = self.mark()
        self.desktop.key("Tab")
        self.said_line(mark, player_turn(self.game.table()), "the hand spoken on Terminé")
        self.reader.wait_quiet()
        mark = self.mark()
        self.game.choose("q")
        self.game.wait_box()
        said = self.reader.wait_for(
            lambda s: any(t.startswith(f"{QUIT_TITLE} {QUIT_PROMPT} Non ") for t in s),
            "the box's default button spoken, after its title and question", mark)
        self.assertEqual(said[said.index(BOX) + 1:][:1], [t for t in said if QUIT_PROMPT in t])
        self.reader.wait_quiet()
        self.reader_forgets()
        self.desktop.key("Escape")
        self.game.wait_no_box()
        said = self.reader.wait_for(lambda s: any(t.startswith("Terminé ") for t in s),
                                    "the button the player is back on", mark)
        print("\nOrca said, from the menu on:\n" + "\n".join(said), flush=True)
        self.assertFalse([s for s in said if TITLE in s], said)
        self.assertEqual(self.game.table().focused, "Terminé")
        self.assert_quiet()

    def test_whole_game_heard(self):
        """Deals until the game has had a bust and a stand on which the computer turned up
        more than two cards; the first deal by Space, the next by Alt+N; cards by Return."""
        busts = stands = 0
        for deal in range(20):
            self.deal("space" if deal == 0 else "alt+n")
            going = True
            # Hit up to a bust first; then up to 17, so that the computer has to draw.
            while going and len(face_up(self.game.table().places[5:])) < 5 and (
                    not busts or hand_total(face_up(self.game.table().places[5:])) < 17):
                going = self.card("Return")
            if not going:
                busts += 1
                continue
            if len(face_up(self.game.table().places[5:])) == 5:
                # Five cards and no bust: the computer plays on its own.
                mark = self.card_mark
                box = self.game.wait_box()
                table = self.game.table()
                self.answer(box, mark, table)
                fifth = new_card(face_up(table.places[5:]))
                self.assertNotIn(fifth, map(news, self.reader.spoken()[mark:]),
                                 "the fifth card told again after the hand")
                continue
            if busts:
                table = self.stand()
                stands += len(face_up(table.places[:5])) > 2
            if busts and stands:
                break
        self.assertTrue(busts and stands, f"twenty deals gave {busts} busts and {stands} stands "
                        "with more than two of the computer's cards")

        spoken = self.reader.spoken()[self.start:]
        for said in spoken:
            self.assertNotIn(":", said, "spoken with a colon")
        print("\nOrca said, for the whole game:\n" + "\n".join(spoken), flush=True)
        self.assert_quiet()


if __name__ == "__main__":
    # The desktop, the game and Orca, all where no other Orca of the user can be seen.
    enter_own_namespace()
    main()
