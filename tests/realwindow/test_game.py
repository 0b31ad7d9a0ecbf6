"""A whole game of many deals, played to settlement through the window."""

import os
import random

from game import GameTestCase, main
from referee import Referee

DEALS = 24


class WholeGameTest(GameTestCase):
    def test_whole_game(self):
        seed = int(os.environ.get("TRESSAC_SEED", random.randrange(1 << 32)))
        print(f"TRESSAC_SEED={seed}", flush=True)
        rng = random.Random(seed)
        referee = Referee(self, self.game)
        for deal in range(DEALS):
            with self.subTest(deal=deal + 1, seed=seed):
                how = lambda: rng.choice(("click", "key"))
                table = referee.deal(how())
                # Each deal the player stops drawing at a threshold of its own, so that
                # busts, stands on every count and fifth cards all come up.
                threshold = rng.randint(11, 21)
                going = True
                while going and int(table.player_total.split()[-1]) < threshold:
                    going = referee.hit(how())
                    table = self.game.table()
                if going:
                    referee.stand(how())
            if self._problems() > self._problems_before:
                break


if __name__ == "__main__":
    main()
