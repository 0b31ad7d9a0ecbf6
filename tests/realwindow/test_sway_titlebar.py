"""The game on sway where Qt draws the title bar itself, as on GNOME, weston or a KWin without
its decorations, and where the compositor says so only once the window is up: the client area
keeps its size inside Qt's title bar and frame. A process of its own: the accessibility library
binds to one desktop's bus per process."""

import wayland
from desktop import Timeout, poll
from game import main
from sway import OwnTitleBarSwayDesktop, SwayTestCase


class OwnTitleBarTest(SwayTestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = OwnTitleBarSwayDesktop()
        cls.addClassCleanup(cls.desktop.stop)

    def test_client_area_under_qts_title_bar(self):
        """The client area keeps its 604x419 inside Qt's title bar and frame, every control
        whole."""
        game = self.game
        poll(lambda: self.desktop.title_bar_drawn(game), 10, "Qt's title bar around the window")
        # The size sway gave before the title bar comes first, the game's own after it: the
        # check below says what is wrong if it never comes.
        try:
            poll(lambda: tuple(game.extents(game.client)[2:]) == wayland.CLIENT, 5,
                 "the client area back at its size")
        except Timeout:
            pass
        wayland.check_client_area(self, game)


if __name__ == "__main__":
    main()
