"""The game on sway, natively on Wayland with no Xwayland, played as a person plays it: keys
typed through the compositor, the table read through AT-SPI, the screen through grim. Each
access key takes effect, an outcome box is answered by one fresh press and settles its deal
once, a key held from before the box came up answers nothing, the menu's quit ends the
program cleanly, and a box is drawn inside the game's window below the cards."""

import os
import re
import time

from cards import PLACE_SIZE, Pictures, check_settlement, face_up, hand_total, picture_id
from desktop import QUIT_PROMPT, QUIT_TITLE, poll
from game import PLACES, PLAYER_TURN, main
from referee import score_line
import wayland
from sway import KeyReferee, SwayTestCase, game_env

# Widens the race of Qt's Wayland client (up to 6.4) between a frame's end and its window's
# going, so that a window that goes with a frame pending meets the frame's end every time.
FRAME_RACE = os.environ["TRESSAC_FRAMERACE"]
# A deal whose outcome moves the score comes within a few deals; ties leave it.
MAX_DEALS = 12
# The client repeats a held key from the compositor's repeat settings (sway's: from 600 ms on,
# 25 a second): held this long it has repeated many times.
HELD = 1.5
SETTLE = 0.5
# The card rows end there in the client area; a box drawn inside the window goes below.
CARD_ROWS_BOTTOM = PLACES[9][1] + PLACE_SIZE[1]
# Qt 6.8 warns of each of wtype's virtual keyboards, which announce that they have no keymap
# (format 0) before they send their own.
WTYPE_KEYMAP = re.compile(r"qt\.qpa\.wayland: unknown keymap format: 0\n")


def own_output(output):
    """What the game wrote, less the bridge's late answers and wtype's keymap notices."""
    return WTYPE_KEYMAP.sub("", wayland.own_output(output))


def overlap(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


class SwayTest(SwayTestCase):
    def test_deals_played_with_keys(self):
        """Alt+N deals, Alt+V turns up the next card, Alt+T stands; Space answers the box and
        the deal is settled once."""
        game = self.game
        wayland.check_native_wayland(self, game)

        rng = wayland.seeded_random()
        referee = KeyReferee(self, game, answer_key="space")
        hits = stands = 0
        for _ in range(MAX_DEALS):
            before = list(referee.score)
            table = referee.deal()
            threshold = rng.randint(11, 17)
            going = True
            while going and int(table.player_total.split()[-1]) < threshold:
                going = referee.hit()
                hits += 1
                table = game.table()
            if going:
                referee.stand()
                stands += 1
            # Settled once: no second box, and the score stays where the one settlement left it.
            time.sleep(SETTLE)
            self.assertEqual(game.box_title(), None, "a second box after the settlement")
            self.assertEqual(game.table().score, score_line(*referee.score))
            self.assertLessEqual(sum(referee.score) - sum(before), 1)
            if referee.score != [0, 0] and hits and stands:
                break
        self.assertNotEqual(referee.score, [0, 0], f"{MAX_DEALS} deals, all tied")
        self.assertTrue(hits and stands, f"{MAX_DEALS} deals: {hits} Alt+V, {stands} Alt+T")

    def test_return_held_from_before_the_box(self):
        """Return held from the computer's first pause past the box's coming up answers
        nothing, neither by its repeats nor by its release; a fresh press does."""
        game = self.game
        referee = KeyReferee(self, game, answer_key="Return")
        pictures = Pictures()
        referee.deal()
        self.desktop.key("alt+t")
        # The computer's turn holds the game and AT-SPI with it: its second card is seen on
        # the screen.
        back = picture_id("Dos de carte")
        poll(lambda: pictures.mismatches(back, game.place_shot(1)) != 0, 15,
             "the computer's second card on the screen")
        holder = self.desktop.hold("Return")
        pressed = time.monotonic()
        try:
            box = game.wait_box()
            table = game.table()
            time.sleep(max(SETTLE, pressed + HELD - time.monotonic()))
            self.assertEqual(game.box_title(), box.title, "Return held answered the box")
        finally:
            self.desktop.release(holder)
        time.sleep(SETTLE)
        self.assertEqual(game.box_title(), box.title, "Return let go answered the box")
        self.assertEqual(game.table(), table)

        outcome, _ = check_settlement(hand_total(face_up(table.places[5:])),
                                      face_up(table.places[:5]))
        self.assertEqual((box.title, box.prompt), outcome)
        referee.finish(box, outcome, table)

    def test_quit_from_the_menu(self):
        """Alt+F, Q asks; Alt+O on "&Oui" ends the program with status 0 and nothing written."""
        self.quit_from_the_menu()

    # The menu's popup goes as Q is typed, just after it was drawn, and the window as the game
    # quits, just after the box went: each with a frame of the compositor pending.
    @game_env(LD_PRELOAD=FRAME_RACE)
    def test_quit_from_the_menu_as_a_frame_ends(self):
        """The menu's quit ends the program cleanly though the compositor's frames end just as
        the popup and the window go."""
        self.quit_from_the_menu()

    # The close takes the box and the window down in the pass that draws the box's going,
    # before that frame reaches the compositor.
    def test_close_with_the_quit_box_up(self):
        """sway's close while the quit box is up ends the program with status 0 and nothing
        written."""
        game = self.game
        game.open_file_menu()
        self.desktop.key("q")
        self.assertEqual(game.wait_box().title, QUIT_TITLE)
        self.desktop.close_window(game.process.pid)
        self.assertEqual(game.wait_exit(), 0)
        self.assertEqual(own_output(game.output()), "", "the game wrote on its output")

    def quit_from_the_menu(self):
        game = self.game
        game.open_file_menu()
        self.desktop.key("q")
        box = game.wait_box()
        self.assertEqual((box.title, box.prompt), (QUIT_TITLE, QUIT_PROMPT))
        self.assertEqual(set(box.buttons), {"Oui", "Non"})
        self.desktop.key("alt+o")
        self.assertEqual(game.wait_exit(), 0)
        self.assertEqual(own_output(game.output()), "", "the game wrote on its output")

    def test_box_drawn_inside_the_window(self):
        """While the outcome box is up, it sits inside the game's window below the card rows,
        and every card place shows the card AT-SPI names."""
        game = self.game
        pictures = Pictures()
        KeyReferee(self, game).deal()
        before = self.desktop.screenshot()
        self.desktop.key("alt+t")
        box = game.wait_box()
        table = game.table()
        shot = self.desktop.screenshot()
        ox, oy = game.screen_origin()

        with self.subTest("every card place unobscured"):
            wrong = {}
            for index, name in enumerate(table.places):
                x, y = PLACES[index]
                count = pictures.mismatches(picture_id(name),
                                            shot.grab(ox + x, oy + y, *PLACE_SIZE))
                if count:
                    wrong[index] = (name, count)
            self.assertEqual(wrong, {}, f"places not showing their card (pixels wrong); "
                             f"windows {self.desktop.top_windows(game.process.pid)}")

        with self.subTest("the box inside the window"):
            self.assertTrue(box.in_window, f"the box {box.title!r} is a window of its own: "
                            f"{self.desktop.top_windows(game.process.pid)}")
            cx, cy, cw, ch = game.extents(game.client)
            bx, by, bw, bh = game.extents(box.accessible)
            inner = (bx - cx, by - cy, bw, bh)
            self.assertTrue(0 <= inner[0] and inner[0] + bw <= cw and inner[1] + bh <= ch,
                            f"box at {inner} outside the client area {cw}x{ch}")
            self.assertGreater(inner[1], CARD_ROWS_BOTTOM, f"box at {inner}")
            covered = [i for i, (x, y) in enumerate(PLACES)
                       if overlap(inner, (x, y, *PLACE_SIZE))]
            self.assertEqual(covered, [], f"box at {inner} over card places")
            # Drawn there: its rectangle on the screen is not what was there before it.
            region = (ox + inner[0], oy + inner[1], bw, bh)
            changed = sum(a != b for old, new in zip(before.grab(*region), shot.grab(*region))
                          for a, b in zip(old, new))
            self.assertGreater(changed, bw * bh // 20, f"box at {inner}: {changed} pixels "
                               "changed on the screen")

        self.assertEqual(table.buttons, PLAYER_TURN, "buttons while the box is open")
        outcome, _ = check_settlement(hand_total(face_up(table.places[5:])),
                                      face_up(table.places[:5]))
        self.assertEqual((box.title, box.prompt), outcome)


if __name__ == "__main__":
    main()
