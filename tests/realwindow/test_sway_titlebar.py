"""The game on sway where Qt draws the title bar itself, as on GNOME, weston or a KWin without
its decorations, and where the compositor says so only once the window is up: the client area
keeps its size inside Qt's title bar and frame, though the compositor sends the size it worked
out without that bar again later, as KWin does, and a size set later is followed. A process of
its own: the accessibility library binds to one desktop's bus per process."""

import time

import wayland
from desktop import Timeout, poll
from game import main
from sway import OwnTitleBarSwayDesktop, SwayTestCase

# Time enough for the window to answer a size it was given, and to undo it if it did.
SETTLE = 0.5
# A size the player or the compositor sets once the window is up, knowing of Qt's title bar.
LATER_SIZE = (900, 700)


class OwnTitleBarTest(SwayTestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = OwnTitleBarSwayDesktop()
        cls.addClassCleanup(cls.desktop.stop)

    def wait_client_area(self, what):
        """Waits for the client area to measure 604x419, and checks it and its controls."""
        game = self.game
        # The check below says what is wrong if it never comes.
        try:
            poll(lambda: tuple(game.extents(game.client)[2:]) == wayland.CLIENT, 5, what)
        except Timeout:
            pass
        wayland.check_client_area(self, game)

    def window_up(self):
        """Waits for Qt's title bar around the window and for the window's own size inside
        it: the size sway gave before the title bar comes first, the game's own after it."""
        poll(lambda: self.desktop.title_bar_drawn(self.game), 10,
             "Qt's title bar around the window")
        self.wait_client_area("the client area back at its size")

    def window_size(self):
        """The size of the window's whole surface as sway holds it, Qt's frame included."""
        return tuple(self.desktop.content_rect(self.game.process.pid)[2:])

    def test_client_area_under_qts_title_bar(self):
        """The client area keeps its 604x419 inside Qt's title bar and frame, every control
        whole."""
        self.window_up()

    def test_frameless_size_sent_again(self):
        """The compositor sends again the size the window had before Qt's title bar came (the
        window's own, menu bar and client area, for the whole surface), as KWin does once the
        bar is there: the client area comes back to 604x419."""
        self.window_up()
        game = self.game
        self.desktop.resize(game.process.pid, *game.extents(game.frame)[2:])
        time.sleep(SETTLE)
        self.wait_client_area("the client area back at its size after the compositor's resize")

    def test_later_size_followed(self):
        """A size the compositor sets once the window is up stays, the client area growing
        with the window."""
        self.window_up()
        game = self.game
        surface = self.window_size()
        _, _, width, height = game.extents(game.client)
        frame = (surface[0] - width, surface[1] - height)
        self.desktop.resize(game.process.pid, *LATER_SIZE)
        expected = (LATER_SIZE[0] - frame[0], LATER_SIZE[1] - frame[1])
        try:
            poll(lambda: tuple(game.extents(game.client)[2:]) == expected, 5,
                 f"the client area at {expected[0]}x{expected[1]}")
        except Timeout:
            pass
        time.sleep(SETTLE)
        self.assertEqual((self.window_size(), tuple(game.extents(game.client)[2:])),
                         (LATER_SIZE, expected),
                         "the window and its client area after sway's resize to "
                         f"{LATER_SIZE[0]}x{LATER_SIZE[1]}")


if __name__ == "__main__":
    main()
