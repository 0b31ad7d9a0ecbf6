"""Where the window and its boxes come up: the framed window centred on the screen, and each
box drawn inside the window, over the band below the card rows, clear of the ten card places
wherever the window stands, with its title as its heading."""

from cards import PLACE_SIZE, Pictures, picture_id
from desktop import OUTCOME_TITLES, QUIT_TITLE, SCREEN, TITLE, poll
from game import BETWEEN_DEALS, PLACES, PLAYER_TURN, GameTestCase, main

# Deals played at most to see every outcome; standing on 17 or more makes ties common.
MAX_DEALS = 30
CLIENT = (604, 419)
# The bottom of the player's row: the band below it is the boxes'.
CARDS_BOTTOM = PLACES[5][1] + PLACE_SIZE[1]


def meets(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


class PlacementTest(GameTestCase):
    def framed(self, window):
        left, right, top, bottom = self.desktop.frame_extents(window)
        x, y, w, h = self.desktop.geometry(window)
        return (x - left, y - top, w + left + right, h + top + bottom)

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
        else:
            target = ((SCREEN[0] - w) // 2, (SCREEN[1] - h) // 2)
        # xdotool places the client area; the frame goes round it.
        self.desktop.xdotool("windowmove", game.window.id, target[0] + left, target[1] + top)
        poll(lambda: self.framed(game.window)[:2] == target, 10, f"the window {where}")

    def box_frame(self, title):
        """The box's frame, in client-area coordinates, and the texts of its labels."""
        game = self.game
        alert = next(a for a in game._box_alerts() if game.heading(a) == title)
        frame = alert.parent
        x, y, w, h = game.extents(frame)
        cx, cy = game.extents(game.client)[:2]
        labels = [c.name for c in frame if c.getRole() == game.pyatspi.ROLE_LABEL]
        return (x - cx, y - cy, w, h), labels

    def check_box(self, title):
        game = self.game
        box, labels = self.box_frame(title)
        self.assertEqual(labels, [title], "the box's heading")
        x, y, w, h = box
        self.assertTrue(x >= 0 and x + w <= CLIENT[0] and y >= CARDS_BOTTOM and
                        y + h <= CLIENT[1], f"the box {box} leaves the band below the cards")
        for i, place in enumerate(PLACES):
            self.assertFalse(meets(box, (*place, *PLACE_SIZE)), f"the box {box} hides "
                             f"Image1({i + 1})")
        # As drawn: every place shows what it says it shows.
        pictures = Pictures()
        for i, name in enumerate(game.table().places):
            self.assertEqual(pictures.mismatches(picture_id(name), game.place_shot(i)), 0,
                             f"Image1({i + 1}) is not shown whole under the box")

    def test_outcome_boxes(self):
        game = self.game
        seen = set()
        positions = ["in the middle", "near the bottom edge"]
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
            box = game.wait_box(20)
            self.assertIn(box.title, OUTCOME_TITLES)
            self.assertEqual(game.windows(), sorted([TITLE, box.title]), "a window of its own")
            with self.subTest("place", deal=deal + 1, window=where, title=box.title):
                self.check_box(box.title)
            seen.add(box.title)
            self.desktop.key("Return")
            game.wait_no_box()
            game.wait_table(lambda t: t.buttons == BETWEEN_DEALS, "the settlement")
        self.assertEqual(positions, [], "not every window position was tried")
        print(f"\noutcomes seen: {sorted(seen)}", flush=True)

    def test_quit_box(self):
        game = self.game
        game.choose("q")
        box = game.wait_box()
        self.assertEqual(box.title, QUIT_TITLE)
        self.check_box(box.title)
        self.desktop.key("Escape")
        game.wait_no_box()


if __name__ == "__main__":
    main()
