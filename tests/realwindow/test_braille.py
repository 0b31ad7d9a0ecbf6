"""A whole game as a braille reader reads it, through a real screen reader (Orca, braille on) and
brltty's virtual driver, from a 40-cell display of the test's own (braille.py): the deal, each
card drawn, a bust, a stand with the computer's cards, the boxes answered, the score and the
quit box declined, the table and each outcome box reviewed flat. What the display shows is read from the display itself, window by window
as a reader pans along the line; brltty writes it in French computer braille (eight dots) from
the text Orca gives it, Orca translating nothing (uncontracted).

Each card's news comes as a flash, which must stay up for Orca's whole flash time unless the
game's next news or box replaces it, and no step leaves the display blank. A box's buttons are
labelled by its title and prompt, which both Orcas braille before the button's name. Orca 48
brailles a focused button's description after its name, so there the hand, the box's account
and the score are on the focused line, read by panning right; Orca 43 brailles the label, name
and role alone, after its containers, and there the table as the game labels the window's
client (the hand, the score, or the account at the end of a deal) comes before the box and the
button, read from the line's start."""

import re
import subprocess
import time

from braille import CELLS, BrailleDisplay
from cards import face_up, hand_total
from desktop import OUTCOME_TITLES, QUIT_PROMPT, QUIT_TITLE, poll
from game import BETWEEN_DEALS, PLAYER_TURN, GameTestCase, main
from screenreader import (ScreenReader, enter_own_namespace, in_own_namespace,
                          skip_beside_other_orcas)
from test_screenreader import new_card, player_turn, settlement

# Orca's own flash time (brailleFlashTime, 5 s), less what a slow machine loses in between.
FLASH_HELD = 4.5
# How long a step waits for its line: Orca brailles within a second of the game's change.
STEP_TIMEOUT = 10
# Orca answers a key of the display within a few tenths of a second once the display has
# settled; at the line's end it shows nothing new.
PAN_TIMEOUT = 1.5


def orca_release():
    version = subprocess.run(["orca", "--version"], capture_output=True, text=True).stdout
    return int(re.search(r"(\d+)\.", version).group(1))


def window(text):
    """What a 40-cell display shows of a flash message: its first cells."""
    return text[:CELLS].rstrip()


class BrailleTest(GameTestCase):
    def setUp(self):
        # Before brltty: Orca would not start beside another of the user's.
        if not in_own_namespace():
            skip_beside_other_orcas()
        self.display = BrailleDisplay(self.desktop)
        self.addCleanup(self.display.stop)
        self.reader = ScreenReader(self.desktop, braille=self.display)
        self.addCleanup(self.reader.stop)
        # Orca 48 brailles a button's description after its name; Orca 43 does not.
        self.descriptions = orca_release() >= 48
        super().setUp()
        self.reader.wait_quiet()
        self.first = next(i for i, line in enumerate(self.display.lines)
                          if line.text not in ("", "no screen"))

    def mark(self):
        return len(self.display.lines)

    def flash(self, since, text, what):
        """Waits for the news text as a flash message, and returns its index."""
        shown = window(text)
        lines = self.display.wait_for(lambda s: shown in s, f"{what}: {shown!r} flashed",
                                      since, STEP_TIMEOUT)
        return since + [line.text for line in lines].index(shown)

    def held(self, index, what):
        """The flash at `index` stays up for Orca's flash time, or until the game's next news
        or box replaces it."""
        lines = self.display.lines
        shown = lines[index]
        poll(lambda: len(lines) > index + 1 or time.monotonic() - shown.time >= FLASH_HELD,
             FLASH_HELD + STEP_TIMEOUT, f"{what}: the flash to be replaced or held")
        if len(lines) > index + 1:
            gap = lines[index + 1].time - shown.time
            if not self.replaced_by_game(lines[index + 1].text):
                self.assertGreaterEqual(gap, FLASH_HELD,
                                        f"{what}: {shown.text!r} shown only {gap:.2f} s")

    def replaced_by_game(self, text):
        return text.startswith(("L'ordi retourne", "Nouvelle carte", "OK") + OUTCOME_TITLES)

    def focused_line(self, since, name, what, rest="", label="", before=None):
        """Waits for the focused button's line, and reads it whole by panning: the label and
        the name and role, then the description (`rest`) where Orca brailles it (Orca 48);
        where it brailles the containers before the button instead (Orca 43), what they show
        (`before`, the table by default) comes first, and the line is read from its start."""
        head = f"{label} {name}" if label else name
        self.display.wait_for(lambda s: any(starts(t, head) for t in s),
                              f"{what}: the line of {head!r}", since, STEP_TIMEOUT)
        if not rest and not label:
            return
        if self.descriptions:
            line = self.read_line()
            self.assertTrue(line.startswith(head), f"{what}: the line reads {line!r}")
            wanted, end = rest, ""
        else:
            line = self.read_from_start()
            wanted, end = "", f"{rest if before is None else before} {head} push button"
        # Where a window begins again with the letters the last one ended with, they may be
        # read again or go on (Orca 43 cuts a word at a window's end): one of the ways of
        # reading the windows must hold the text, cell by cell.
        self.assertTrue(any(cells(wanted) in reading and reading.endswith(cells(end))
                            for reading in readings(self.windows)),
                        f"{what}: the line reads {line!r}")

    def read_from_start(self):
        """The whole line, panned back to its start, then read to its end."""
        self.settled()
        for _ in range(16):
            if not self.pan("FWINLT"):
                break
        return self.read_line(settle=False)

    def read_line(self, settle=True):
        """The whole line, panned through window by window to its end, where it stays until
        the next change (keys sent back would reach Orca after the next one)."""
        if settle:
            self.settled()
        pieces = self.windows = [self.display.lines[-1].text]
        while len(pieces) < 16 and self.pan("FWINRT"):
            pieces.append(self.display.lines[-1].text)
        return join_windows(pieces)

    def settled(self, quiet=0.5):
        """Waits until the display has shown no new line for `quiet` seconds: Orca takes a
        key of the display once it is done with what the game told it."""
        lines = self.display.lines
        last = [len(lines), time.monotonic()]

        def quiet_enough():
            if len(lines) != last[0]:
                last[:] = [len(lines), time.monotonic()]
            return time.monotonic() - last[1] >= quiet
        poll(quiet_enough, STEP_TIMEOUT, "the display to settle")

    def pan(self, command):
        """Pans once; False at the line's end, where the window stays."""
        before = len(self.display.lines)
        self.display.command(command)
        try:
            poll(lambda: len(self.display.lines) > before, PAN_TIMEOUT, "the next window")
        except AssertionError:
            return False
        return True

    def review(self, box, what):
        """Flat review (the keypad's minus, no Num Lock) starts on the box's button; the line
        above (7 on the keypad) is its prompt; minus again leaves it."""
        self.settled()
        mark = self.mark()
        self.desktop.key("KP_Subtract")
        self.display.wait_for(lambda s: any(t.startswith("OK") for t in s),
                              f"{what}: the button in flat review", mark, STEP_TIMEOUT)
        mark = self.mark()
        self.desktop.key("KP_Home")
        self.display.wait_for(lambda s: any(t.startswith(box.prompt) for t in s),
                              f"{what}: the prompt in flat review", mark, STEP_TIMEOUT)
        mark = self.mark()
        self.desktop.key("KP_Subtract")
        head = f"{box.title} {box.prompt} OK"
        self.display.wait_for(lambda s: any(starts(t, head) for t in s),
                              f"{what}: the button's line after flat review", mark,
                              STEP_TIMEOUT)

    def review_table(self, table):
        """Flat review from the focused button: the row above is the player's, its total first
        and then the first card, apart; above it, the computer's."""
        self.settled()
        player, ordi = face_up(table.places[5:]), face_up(table.places[:5])
        rows = (f"Ton total {hand_total(player)}. {player[0]} ",
                f"Total de l'ordi {hand_total(ordi)}. {ordi[0]} ")
        mark = self.mark()
        self.desktop.key("KP_Subtract")
        self.display.wait_for(lambda s: any(t.startswith("Voir carte suivante") for t in s),
                              "the deal: the focused button in flat review", mark, STEP_TIMEOUT)
        for row in rows:
            mark = self.mark()
            self.desktop.key("KP_Home")
            self.display.wait_for(lambda s: any(t.startswith(row) for t in s),
                                  f"the deal: {row!r} in flat review", mark, STEP_TIMEOUT)
        mark = self.mark()
        self.desktop.key("KP_Subtract")
        self.display.wait_for(lambda s: any(t.startswith("Voir carte suivante") for t in s),
                              "the deal: the focused line after flat review", mark, STEP_TIMEOUT)

    def score(self, since, table, what):
        self.focused_line(since, "Nouvelle donne", what, table.score)

    def deal(self):
        mark = self.mark()
        self.desktop.key("alt+n")
        table = self.game.wait_table(lambda t: t.buttons == PLAYER_TURN, "the deal")
        self.focused_line(mark, "Voir carte suivante", "the deal", player_turn(table))
        return table

    def draw(self, hold):
        count = len(face_up(self.game.table().places[5:]))
        mark = self.mark()
        self.desktop.key("alt+v")
        table = self.game.wait_table(lambda t: len(face_up(t.places[5:])) == count + 1,
                                     "the next card")
        player = face_up(table.places[5:])
        if hand_total(player) <= 21 and len(player) == 5:
            # "Terminé" takes the focus with the fifth card, and the computer's turn follows at
            # once: its line is up for too short a time to pan along it.
            self.focused_line(mark, "Terminé", "the fifth card")
            return table
        index = self.flash(mark, new_card(player), "the card drawn")
        if hold:
            self.held(index, "the card drawn")
        return table

    def box(self, mark, table, what):
        """The outcome box: its OK's line, with its title and prompt, and the account; Space
        answers it, and the score is shown."""
        box = self.game.wait_box()
        account = settlement(table)
        self.focused_line(mark, "OK", what, account, label=f"{box.title} {box.prompt}",
                          before=f"{account} alert")
        self.review(box, what)
        mark = self.mark()
        self.desktop.key("space")
        self.game.wait_no_box()
        settled = self.game.wait_table(lambda t: t.buttons == BETWEEN_DEALS, "the settlement")
        self.score(mark, settled, f"{what}: the score")

    def test_whole_game_read(self):
        """Deals until the game has had a bust and a stand on which the computer turned up
        more than one card; then the quit box, declined."""
        self.score(0, self.game.table(), "the start")
        busts = stands = 0
        for deal in range(20):
            table = self.deal()
            if deal == 0:
                self.review_table(table)
            if not busts:
                # Cards up to a bust; five cards and no bust, the computer plays on its own.
                while len(face_up(table.places[5:])) < 5 and hand_total(
                        face_up(table.places[5:])) <= 21:
                    mark = self.mark()
                    table = self.draw(hold=len(face_up(table.places[5:])) == 2)
                if hand_total(face_up(table.places[5:])) > 21:
                    busts += 1
                    self.box(mark, self.game.table(), "the bust")
                    continue
                self.game.wait_box()
                self.box(mark, self.game.table(), "five cards")
                continue
            mark = self.mark()
            self.desktop.key("alt+t")
            self.game.wait_box()
            table = self.game.table()
            ordi = face_up(table.places[:5])
            since = mark
            for i, card in enumerate(ordi[1:]):
                text = f"L'ordi retourne {card}, total {hand_total(ordi[:i + 2])}."
                since = self.flash(since, text, "the computer's card")
                self.held(since, "the computer's card")
            self.box(mark, table, "the stand")
            stands += len(ordi) > 2
            if busts and stands:
                break
        self.assertTrue(busts and stands, f"twenty deals gave {busts} busts and {stands} stands "
                        "with more than two of the computer's cards")

        mark = self.mark()
        self.desktop.key("alt+f")
        self.desktop.key("q")
        poll(lambda: self.game.box_title() == QUIT_TITLE, STEP_TIMEOUT, "the quit box")
        # The score stays on Orca 43's line, before the box.
        self.focused_line(mark, "Non", "the quit box", label=f"{QUIT_TITLE} {QUIT_PROMPT}",
                          before=f"{self.game.table().score} alert")
        self.desktop.key("Escape")
        self.game.wait_no_box()

        # From Orca's first line on: before it, brltty's own ("no screen") and a blank.
        shown = self.display.shown(self.first)
        self.assertNotIn("", shown, "the display went blank")
        print("\nThe display showed, for the whole game:\n" + "\n".join(shown), flush=True)


def starts(window, line):
    """Whether a display's window shows the start of a line: the line's first cells, or, where
    the line is longer than the display, all it holds of them up to a word's end."""
    return window.startswith(line) or (len(window) > CELLS // 2 and line.startswith(window))


def cells(text):
    """A text as the cells that show it, without the blanks between words."""
    return text.replace(" ", "")


def readings(pieces):
    """Every way of reading the windows in order, as cells: each window goes on from the last,
    or begins again with as many letters as the last one ended with."""
    lines = {pieces[0]}
    for piece in pieces[1:]:
        lines = {line + piece[overlap:] for line in lines
                 for overlap in range(min(len(line), len(piece)) + 1)
                 if line.endswith(piece[:overlap])}
    return {cells(line) for line in lines}


def join_windows(pieces):
    """The line a reader reads from its windows. Orca pans to the start of a word, so a window
    may begin again with what the last one ended with (Orca 43 takes back more: the words that
    did not fit whole, or what a cut word left, down to a letter), and that is read once."""
    line = pieces[0]
    last = pieces[0]
    for piece in pieces[1:]:
        overlap = next((k for k in range(min(len(line), len(piece)), 0, -1)
                        if line.endswith(piece[:k])), 0)
        cut = last.rsplit(" ", 1)[-1]
        if overlap:
            line = line + piece[overlap:]
        elif len(last) == CELLS and piece.split(" ", 1)[0].startswith(cut):
            line = line[:-len(cut)] + piece
        else:
            line = line + " " + piece
        last = piece
    return line


if __name__ == "__main__":
    # The desktop, brltty, the game and Orca, where no other Orca or brltty can be seen.
    enter_own_namespace()
    main()
