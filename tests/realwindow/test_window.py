"""The window as it comes up, as the window manager closes it, and enlarged."""

from cards import BACK_ID, BACK_NAME, Pictures
from desktop import SCREEN, TITLE, Timeout, poll
from game import (BETWEEN_DEALS, BUTTON_SIZE, BUTTONS, PLACES, SCORE_LINE, TOTAL_ORDI,
                  TOTAL_PLAYER, GameTestCase, main)

# Every control's rectangle in the client area.
LAYOUT = {
    "Label1(0)": (*TOTAL_ORDI, 75, 35),
    "Label1(23)": (*TOTAL_PLAYER, 75, 27),
    "Label2": (*SCORE_LINE, 241, 33),
    **{f"Image1({i + 1})": (*PLACES[i], 73, 97) for i in range(10)},
    **{name: (*BUTTONS[name], *BUTTON_SIZE) for name in BUTTONS},
}


class WindowTest(GameTestCase):
    def layout(self):
        game = self.game
        controls = [*game.total_labels, game.score_label, *game.places, *game.buttons]
        ox, oy = game.extents(game.client)[:2]
        return {name: (x - ox, y - oy, w, h)
                for name, (x, y, w, h) in zip(LAYOUT, map(game.extents, controls))}

    def assert_backs_on_screen(self):
        pictures = Pictures()
        wrong = {}

        def all_backs():
            wrong.clear()
            for i in range(10):
                count = pictures.mismatches(BACK_ID, self.game.place_shot(i))
                if count:
                    wrong[f"Image1({i + 1})"] = count
            return not wrong
        # Polled: the window may still be repainting after a change of size.
        try:
            poll(all_backs, 5, "the backs on screen")
        except AssertionError:
            self.fail(f"pixels that differ from the back: {wrong}")

    def test_start_up(self):
        game = self.game
        self.assertEqual(game.windows(), [TITLE])

        # The client area lies right below a one-line menu bar.
        fx, fy, fw, fh = game.extents(game.frame)
        cx, cy, cw, ch = game.extents(game.client)
        self.assertEqual((cw, ch), (604, 419))
        self.assertEqual(cx, fx)
        self.assertTrue(10 <= cy - fy <= 40, f"menu bar {cy - fy} px high")
        self.assertEqual(fy + fh, cy + ch)

        # Centred on the screen; the frame the window manager adds may shift it.
        x, y, w, h = self.desktop.geometry(game.window)
        self.assertEqual((x, y, w, h), (fx, fy, fw, fh))
        left, right, top, bottom = self.desktop.frame_extents(game.window)
        self.assertLessEqual(abs(x + w / 2 - SCREEN[0] / 2), max(left, right) + 1)
        self.assertLessEqual(abs(y + h / 2 - SCREEN[1] / 2), max(top, bottom) + 1)

        self.assertEqual(self.layout(), LAYOUT)
        table = game.table()
        self.assertEqual(table.places, (BACK_NAME,) * 10)
        self.assert_backs_on_screen()
        self.assertEqual(table.score, "Joueur   0 - 0   Ordinateur")
        self.assertEqual((table.ordi_total, table.player_total), ("", ""))
        self.assertEqual(table.buttons, BETWEEN_DEALS)
        self.assertEqual(table.focused, "Nouvelle donne")

    def test_closing_through_the_window_manager(self):
        def close_box():
            x, y, w, _ = self.desktop.geometry(self.game.window)
            top = self.desktop.frame_extents(self.game.window)[2]
            self.desktop.click(x + w - 10, y - top // 2)

        for way, close in (("close box", close_box),
                           ("Alt+F4", lambda: self.desktop.key("alt+F4"))):
            with self.subTest(way=way):
                if self.game.process.poll() is not None:
                    self.game = self.start_game()
                game = self.game
                # The window manager closes the window it has given the focus to, which it
                # may do after Qt takes its window for active.
                poll(lambda: self.desktop.active_window() == game.window.id, 10,
                     "the window manager to give the game's window the focus")
                presses = self.desktop.key_presses(game.window)
                close()
                titles = set()

                def ended():
                    titles.update(game.windows())
                    return game.process.poll() is not None
                try:
                    poll(ended, 10, f"the game to end after {way}")
                except Timeout:
                    if not self.desktop.top_windows(game.process.pid):
                        self.fail(f"10 s after {way}, the window is gone but the game still runs")
                    keys = presses()
                    self.fail(f"10 s after {way}, the game's window is still up" +
                              (f"; keys reached it instead of the window manager: {keys}"
                               if keys else ""))
                self.assertEqual(titles - {TITLE}, set(), "a box was shown")
                self.assertEqual(game.process.returncode, 0)

    def test_enlarging_moves_no_control(self):
        before = self.layout()
        x, y, w, h = self.desktop.geometry(self.game.window)
        self.desktop.xdotool("windowsize", self.game.window.id, w + 300, h + 200)
        poll(lambda: self.desktop.geometry(self.game.window)[2:] == (w + 300, h + 200), 10,
             "the window to grow")
        poll(lambda: self.game.extents(self.game.client)[2] == w + 300, 10,
             "the client area to grow")
        self.assertEqual(self.layout(), before)
        self.assert_backs_on_screen()


if __name__ == "__main__":
    main()
