"""The game on Wayland itself: weston's headless compositor, Qt's Wayland platform and no X
anywhere. Deals are played through AT-SPI to their outcome boxes, the game is left through
its menu, and each box is drawn inside the window, below the cards, where no compositor
places it."""

import os
import subprocess
import unittest

from desktop import QUIT_PROMPT, QUIT_TITLE
from game import main
from referee import score_line
from wayland import (ActionReferee, WaylandTestCase, check_box_place, check_client_area,
                     check_native_wayland, own_output, seeded_random)

# A deal whose outcome moves the score comes within a few deals; ties leave it.
MAX_DEALS = 12


class WaylandTest(WaylandTestCase):
    def test_deals_then_quit(self):
        self.game = game = self.start_game()
        self.assertNotIn("DISPLAY", game.env)
        check_native_wayland(self, game)

        rng = seeded_random()
        referee = ActionReferee(self, game)
        for _ in range(MAX_DEALS):
            table = referee.deal()
            threshold = rng.randint(11, 17)
            going = True
            while going and int(table.player_total.split()[-1]) < threshold:
                going = referee.hit()
                table = game.table()
            if going:
                referee.stand()
            if referee.score != [0, 0]:
                break
        self.assertNotEqual(referee.score, [0, 0], f"{MAX_DEALS} deals, all tied")
        self.assertEqual(game.table().score, score_line(*referee.score))

        game.choose_item("Quitter")
        box = game.wait_box()
        check_box_place(self, game.box_place(box.title), box.title)
        self.assertEqual((box.title, box.prompt), (QUIT_TITLE, QUIT_PROMPT))
        self.assertEqual(set(box.buttons), {"Oui", "Non"})
        game.act(box.buttons["Oui"])
        self.assertEqual(game.wait_exit(), 0)
        self.assertEqual(own_output(game.output()), "", "the game wrote on its output")

    def test_client_area_under_qts_title_bar(self):
        # weston draws no title bar: Qt draws its own around the window, outside the client
        # area.
        self.game = game = self.start_game()
        check_client_area(self, game)

    @unittest.skipUnless(os.environ.get("TRESSAC_TST_MSGBOX"),
                         "the boxes' Qt Test is built with the sources, and not installed")
    def test_boxes_drawn_in_the_window(self):
        # The Qt Test of the boxes, run here on the Wayland platform: Qt falls back on no
        # other where QT_QPA_PLATFORM names one.
        run = subprocess.run([os.environ["TRESSAC_TST_MSGBOX"], "drawnInTheWindow"],
                             env=dict(self.desktop.env, QT_QPA_PLATFORM="wayland"),
                             stdin=subprocess.DEVNULL, capture_output=True, text=True,
                             timeout=60)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertIn("PASS   : TestMsgBox::drawnInTheWindow(quit, Yes and No)", run.stdout)


if __name__ == "__main__":
    main()
