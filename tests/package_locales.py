"""What a French desktop and every other one show of the game: the launcher's entry as GLib
looks up its localized keys, and the software centre's component as appstreamcli compose wrote
it in the catalog. French locales get the French texts; the C locale and the languages without
a translation get the English ones, which tell that the game itself is in French.
    package_locales.py DESKTOP_ENTRY CATALOG_XML_GZ
"""

import gzip
import sys
import unittest
import xml.etree.ElementTree as ET

import gi

gi.require_version("GLib", "2.0")
from gi.repository import GLib  # noqa: E402

XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"

ENGLISH = {
    "name": "Tressac",
    "summary": "Game of twenty-one against the computer",
    "keywords": ["cards", "twenty-one", "21", "card game", "computer"],
    # The opening of each paragraph of the description, and a phrase it must hold.
    "paragraphs": ["Tressac is a game of twenty-one", "The computer then plays its hand"],
    "says": "The game is in French",
    # The opening of each paragraph of each release's note, newest first.
    "releases": [["First release: the deal, the player's turn"]],
}
FRENCH = {
    "name": "Tressac",
    "summary": "Jeu de vingt-et-un contre l'ordinateur",
    "keywords": ["cartes", "vingt-et-un", "21", "jeu de cartes", "ordinateur"],
    "paragraphs": ["Tressac est un jeu de vingt-et-un", "L'ordinateur joue ensuite sa main"],
    "says": "le gagnant de la donne marque un point au tableau des scores.",
    "releases": [["Première version : la donne, le tour du joueur"]],
}
LOCALES = [
    ("fr_FR.UTF-8", FRENCH),
    ("fr_CA", FRENCH),
    ("fr", FRENCH),
    ("C", ENGLISH),
    ("C.UTF-8", ENGLISH),
    ("en_GB.UTF-8", ENGLISH),
    ("de_DE.UTF-8", ENGLISH),
]


def text(element):
    return " ".join("".join(element.itertext()).split())


def localized(pairs, locale):
    """Of (language, value) pairs, the values a reader in this locale gets: those of its most
    precise language, else the untranslated ones."""
    by_lang = {}
    for lang, value in pairs:
        by_lang.setdefault(lang, []).append(value)
    for variant in GLib.get_locale_variants(locale):
        if variant in by_lang:
            return by_lang[variant]
    return by_lang.get(None, [])


def languages(elements):
    return [(e.get(XML_LANG), e) for e in elements]


def paragraphs(parent, locale):
    """The paragraphs of the one description a reader in this locale gets under parent."""
    descriptions = localized(languages(parent.findall("description")), locale)
    if len(descriptions) != 1:
        raise AssertionError(f"{len(descriptions)} descriptions")
    return [text(p) for p in descriptions[0].findall("p")]


def openings(paragraphs, expected):
    """The paragraphs cut to the length of the openings expected of them; every paragraph
    stays, so that one too many shows."""
    return [p[:len(o)] for p, o in zip(paragraphs, expected)] + paragraphs[len(expected):]


class Locales(unittest.TestCase):
    entry_path = None
    catalog_path = None

    @classmethod
    def setUpClass(cls):
        cls.entry = GLib.KeyFile()
        cls.entry.load_from_file(cls.entry_path, GLib.KeyFileFlags.KEEP_TRANSLATIONS)
        with gzip.open(cls.catalog_path) as catalog:
            components = ET.parse(catalog).getroot().findall("component")
        assert len(components) == 1, f"{len(components)} components in the catalog"
        cls.component = components[0]

    def test_desktop_entry(self):
        group = GLib.KEY_FILE_DESKTOP_GROUP
        for locale, texts in LOCALES:
            with self.subTest(locale=locale):
                self.assertEqual(self.entry.get_locale_string(group, "Name", locale),
                                 texts["name"])
                self.assertEqual(self.entry.get_locale_string(group, "Comment", locale),
                                 texts["summary"])
                self.assertEqual(
                    sorted(self.entry.get_locale_string_list(group, "Keywords", locale)),
                    sorted(texts["keywords"]))

    def test_catalog_component(self):
        component = self.component
        for locale, texts in LOCALES:
            with self.subTest(locale=locale):
                for tag in ("name", "summary"):
                    got = localized(languages(component.findall(tag)), locale)
                    self.assertEqual([text(e) for e in got], [texts[tag]], tag)
                # A catalog gives each language a list, or each keyword its language.
                keywords = [(k.get(XML_LANG, ks.get(XML_LANG)), text(k))
                            for ks in component.findall("keywords") for k in ks.findall("keyword")]
                self.assertEqual(sorted(localized(keywords, locale)), sorted(texts["keywords"]))
                described = paragraphs(component, locale)
                self.assertEqual(openings(described, texts["paragraphs"]), texts["paragraphs"])
                self.assertIn(texts["says"], " ".join(described))
                # Each release's note, its paragraphs in this locale's language alone.
                releases = component.find("releases").findall("release")
                self.assertEqual(len(releases), len(texts["releases"]), "releases")
                for release, expected in zip(releases, texts["releases"]):
                    self.assertEqual(openings(paragraphs(release, locale), expected), expected,
                                     f"release {release.get('version')}")


if __name__ == "__main__":
    Locales.entry_path, Locales.catalog_path = sys.argv[1:3]
    unittest.main(argv=sys.argv[:1], verbosity=2)
