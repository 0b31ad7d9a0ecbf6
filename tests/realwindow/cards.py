"""The cards as the player reads them: names, values, pictures, and the computer's rule."""

import os
import struct

BACK_NAME = "Dos de carte"
BACK_ID = 505
RANKS = {"As": 1, "Valet": 11, "Dame": 12, "Roi": 13, **{str(n): n for n in range(2, 11)}}
SUITS = {"carreau": 1, "cœur": 2, "pique": 3, "trèfle": 4}  # picture id blocks
FACE_NAMES = {f"{rank} de {suit}": 100 * block + value
              for rank, value in RANKS.items() for suit, block in SUITS.items()}
NAMES = {**FACE_NAMES, BACK_NAME: BACK_ID}

PICTURE_SIZE = (71, 96)
PLACE_SIZE = (73, 97)


def picture_id(name):
    return NAMES[name]


def value(name):
    rank = picture_id(name) % 100
    return min(rank, 10)


def hand_total(names):
    """The total of the given cards: one ace counts 11 while that keeps the hand at 21."""
    total = sum(value(n) for n in names)
    if total <= 11 and any(value(n) == 1 for n in names):
        total += 10
    return total


def caption(total):
    return f"Total : {total}"


def face_up(places):
    """The leading face-up cards of a side's five places; the rest must be backs."""
    shown = [n for n in places if n != BACK_NAME]
    assert list(places[:len(shown)]) == shown, f"face-up cards not in front: {places}"
    return shown


ORDI_WINS = ("Dommage !", "l'ordi gagne !")
ORDI_LOSES = ("Hourra !", "l'ordi perd !")
TIE = ("Ouf !", "Egalité !")


def computer_decides(player, totals):
    """The computer's rule against the player's total. totals[k - 1] is its total over its
    first k cards (a shorter list holds the cards shown so far). Returns the number of cards
    it turns up, the outcome (title, prompt) and the cards after which it pauses."""
    def total(k):
        assert k <= len(totals), (
            f"the computer stopped at totals {totals} against {player}; its rule draws on")
        return totals[k - 1]

    two = total(2)
    pauses = [2]
    if two > player:
        return 2, ORDI_WINS, pauses
    if player > two >= 17:
        return 2, ORDI_LOSES, pauses
    if player == two >= 17:
        return 2, TIE, pauses
    for k in (3, 4, 5):
        current = total(k)
        if player > current >= 17 or current >= 22:
            return k, ORDI_LOSES, pauses
        if player < current and current >= 17:
            return k, ORDI_WINS, pauses
        if player == current and 17 <= current <= 21:
            return k, TIE, pauses
        pauses.append(k)
    # Five cards still at 16 or less: settled on the totals like any other deal.
    five = total(5)
    outcome = ORDI_LOSES if player > five else ORDI_WINS if player < five else TIE
    return 5, outcome, pauses


def check_settlement(player_total, ordi_cards):
    """Checks the computer's cards shown at settlement against its rule; returns the outcome
    its box must show and the cards after which it paused."""
    totals = [hand_total(ordi_cards[:k]) for k in range(1, len(ordi_cards) + 1)]
    shown, outcome, pauses = computer_decides(player_total, totals)
    assert shown == len(ordi_cards), (
        f"the computer turned up {ordi_cards} (totals {totals}) against {player_total}; "
        f"its rule stops at {shown} cards")
    return outcome, pauses


class Pictures:
    """The card pictures the window must show, as rows of 0xRRGGBB pixels."""

    def __init__(self, directory=None):
        self.directory = directory or os.environ.get("TRESSAC_CARDS", "")
        self.cache = {}

    def __getitem__(self, picture):
        if picture not in self.cache:
            self.cache[picture] = self._load(picture)
        return self.cache[picture]

    def _load(self, picture):
        path = os.path.join(self.directory, f"{picture}.dib")
        data = open(path, "rb").read()
        assert len(data) == 3560, f"{path}: {len(data)} bytes"
        width, height, _, bits = struct.unpack_from("<iiHH", data, 4)
        assert (width, height, bits) == (71, 96, 4), f"{path}: {width}x{height}x{bits}"
        palette = [data[40 + 4 * i + 2] << 16 | data[40 + 4 * i + 1] << 8 | data[40 + 4 * i]
                   for i in range(16)]
        rows = []
        for row in range(height):
            start = 104 + (height - 1 - row) * 36  # bottom-up rows
            line = []
            for col in range(width):
                byte = data[start + col // 2]
                line.append(palette[byte >> 4 if col % 2 == 0 else byte & 0x0F])
            rows.append(line)
        return rows

    def mismatches(self, picture, shot):
        """How many pixels of a place's screenshot (73 x 97, top left at the place) differ
        from the picture, drawn either at its own 71 x 96 or scaled to the place by the
        nearest pixel; the better of the two."""
        source = self[picture]
        unscaled = sum(a != b for y in range(PICTURE_SIZE[1])
                       for a, b in zip(source[y], shot[y][:PICTURE_SIZE[0]]))
        if unscaled == 0:
            return 0
        return min(unscaled, self._scaled_mismatches(source, shot))

    @staticmethod
    def _scaled_mismatches(source, shot):
        sw, sh = PICTURE_SIZE
        dw, dh = PLACE_SIZE
        # Any source pixel that the destination pixel's span covers will do: toolkits round
        # the nearest-pixel mapping differently at the edges.
        def span(d, src, dst):
            first = d * src // dst
            last = min(src - 1, ((d + 1) * src - 1) // dst)
            return range(first, last + 1)
        wrong = 0
        for y in range(dh):
            rows = [source[sy] for sy in span(y, sh, dh)]
            for x in range(dw):
                if not any(row[sx] == shot[y][x] for row in rows for sx in span(x, sw, dw)):
                    wrong += 1
        return wrong

OUTCOMES = (ORDI_WINS, ORDI_LOSES, TIE)
