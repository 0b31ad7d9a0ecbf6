"""Where the window and its boxes come up: the framed window centred on the screen, and each
outcome box wide enough for its title beside the title bar's buttons, clear of the ten card
places and on the screen wherever the window stands."""

from cards import PLACE_SIZE
from desktop import OUTCOME_TITLES, SCREEN, Timeout, poll
from game import BETWEEN_DEALS, PLACES, PLAYER_TURN, GameTestCase, main

# Deals played at most to see every outcome; standing on 17 or more makes ties common.
MAX_DEALS = 30


def meets(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


def on_screen(rect):
    x, y, w, h = rect
    return x >= 0 and y >= 0 and x + w <= SCREEN[0] and y + h <= SCREEN[1]


class PlacementTest(GameTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # Each title as the window manager draws it with room to spare, to look for on the
        # boxes' title bars.
        cls.titles = {title: cls.title_as_drawn(title) for title in OUTCOME_TITLES}

    @classmethod
    def title_as_drawn(cls, title):
        desktop = cls.desktop
        x = desktop.x
        screen = x.screen()
        window = screen.root.create_window(100, 100, 600, 100, 0, screen.root_depth,
                                           background_pixel=screen.white_pixel)
        window.set_wm_name(title)
        window.change_property(x.intern_atom("_NET_WM_NAME"), x.intern_atom("UTF8_STRING"), 8,
                               title.encode())
        try:
            active = x.intern_atom("_NET_ACTIVE_WINDOW")

            def framed_and_active():
                prop = desktop.root.get_full_property(active, 0)
                return prop and prop.value[0] == window.id and desktop.frame_extents(window)[2]
            # A window mapped while the window manager still starts up stays unmanaged:
            # mapped again, it is taken.
            for attempt in range(5):
                window.map()
                x.sync()
                try:
                    poll(framed_and_active, 2, f"a window titled {title!r} to be framed")
                    break
                except Timeout:
                    window.unmap()
                    x.sync()
            else:
                raise Timeout(f"a window titled {title!r} was never framed and active")
            # Read once the window manager has drawn it, and drawn it the same way twice.
            last = [None]

            def drawn():
                text, last[0] = last[0], cls.text_of(cls.title_bar(window))
                return text if text and text == last[0] else None
            return poll(drawn, 10, f"the title {title!r} to be drawn")
        finally:
            window.destroy()
            x.sync()

    @classmethod
    def title_bar(cls, window):
        left, right, top, _ = cls.desktop.frame_extents(window)
        x, y, w, _ = cls.desktop.geometry(window)
        return cls.desktop.grab(x - left, y - top, w + left + right, top)

    @staticmethod
    def text_of(bar):
        """The columns of a wide title bar that differ from its plain middle stretches: the
        title, which the window manager draws away from the buttons and the icon at the ends."""
        width = len(bar[0])
        plain = [row[width // 8] for row in bar]
        inner = range(width // 8, width - width // 8)
        written = [c for c in inner if any(row[c] != plain[r] for r, row in enumerate(bar))]
        return [row[written[0]:written[-1] + 1] for row in bar] if written else None

    def assert_title_in_full(self, window, title):
        """Waits for the box's title bar to show the title whole: the window manager draws
        it a moment after the box comes up, and again once the box is active."""
        text = self.titles[title]
        width = len(text[0])

        def shown():
            bar = self.title_bar(window)
            return len(bar) == len(text) and any(
                all(row[c:c + width] == line for row, line in zip(bar, text))
                for c in range(len(bar[0]) - width + 1))
        try:
            poll(shown, 10, f"the title {title!r} on its box", interval=0.1)
        except Timeout:
            self.assertEqual(len(self.title_bar(window)), len(text),
                             "title bars of different heights")
            self.fail(f"the title {title!r} ({width} px) is not shown in full on its box, "
                      f"{self.desktop.geometry(window)[2]} px wide")

    def framed(self, window):
        left, right, top, bottom = self.desktop.frame_extents(window)
        x, y, w, h = self.desktop.geometry(window)
        return (x - left, y - top, w + left + right, h + top + bottom)

    def box_window(self, title):
        for window, name in self.desktop.top_windows(self.game.process.pid).items():
            if name == title:
                return window
        return None

    def test_window_centred_with_its_frame(self):
        x, y, w, h = self.framed(self.game.window)
        self.assertLessEqual(abs(x + w / 2 - SCREEN[0] / 2), 2, (x, y, w, h))
        self.assertLessEqual(abs(y + h / 2 - SCREEN[1] / 2), 2, (x, y, w, h))

    def move_window(self, where):
        game = self.game
        x, y, w, h = self.framed(game.window)
        left, _, top, _ = self.desktop.frame_extents(game.window)
        if where == "near the bottom edge":
            target = (x, SCREEN[1] - h - 2)
        elif where == "over the bottom edge":
            target = (x + 200, SCREEN[1] - h + 120)
        else:
            target = ((SCREEN[0] - w) // 2, (SCREEN[1] - h) // 2)
        # xdotool places the client area; the frame goes round it.
        self.desktop.xdotool("windowmove", game.window.id, target[0] + left, target[1] + top)
        poll(lambda: self.framed(game.window)[:2] == target, 10, f"the window {where}")

    def test_outcome_boxes(self):
        game = self.game
        seen = set()
        positions = ["in the middle", "near the bottom edge", "over the bottom edge"]
        for deal in range(MAX_DEALS):
            if not positions and seen == set(OUTCOME_TITLES):
                break
            where = positions.pop(0) if positions else "in the middle"
            self.move_window(where)
            self.desktop.key("alt+n")
            table = game.wait_table(lambda t: t.buttons != BETWEEN_DEALS, "the deal")
            while table.buttons == PLAYER_TURN and int(table.player_total[8:]) < 17:
                self.desktop.key("alt+v")
                table = game.wait_table(lambda t, before=table: t != before or game.box_title(),
                                        "the next card")
                if game.box_title():
                    break
            if not game.box_title() and table.buttons == PLAYER_TURN:
                self.desktop.key("alt+t")
            title = poll(game.box_title, 20, "the outcome box")
            self.assertIn(title, OUTCOME_TITLES)
            window = self.box_window(title)
            with self.subTest("title", deal=deal + 1, title=title):
                self.assert_title_in_full(window, title)
            with self.subTest("place", deal=deal + 1, window=where):
                box = self.framed(window)
                ox, oy = game.origin()
                for i, (px, py) in enumerate(PLACES):
                    place = (ox + px, oy + py, *PLACE_SIZE)
                    self.assertFalse(meets(box, place), f"the box {box} hides Image1({i + 1})")
                self.assertTrue(on_screen(box), f"the box {box} leaves the screen")
            seen.add(title)
            game.wait_box()
            self.desktop.key("Return")
            game.wait_no_box()
            game.wait_table(lambda t: t.buttons == BETWEEN_DEALS, "the settlement")
        self.assertEqual(positions, [], "not every window position was tried")
        print(f"\noutcomes seen: {sorted(seen)}", flush=True)


if __name__ == "__main__":
    main()
