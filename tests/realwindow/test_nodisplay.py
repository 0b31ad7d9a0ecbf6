"""The game started where no window can be shown, under X or Wayland: one plain line naming
what is missing, and status 1."""

import os
import subprocess
import tempfile
import unittest


def unused_display():
    """A display number with no server: Xvfb picks the lowest free ones."""
    return next(f":{n}" for n in range(64000, 65000)
                if not os.path.exists(f"/tmp/.X11-unix/X{n}"))


class NoDisplayTest(unittest.TestCase):
    def test_message_and_status(self):
        with tempfile.TemporaryDirectory() as home:
            base = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home,
                    "XDG_RUNTIME_DIR": home, "LANG": "C.UTF-8"}
            display = unused_display()
            cases = (
                ("no DISPLAY", {}, "DISPLAY"),
                ("a display with no server", {"DISPLAY": display}, display),
                ("xcb and no DISPLAY", {"QT_QPA_PLATFORM": "xcb"}, "DISPLAY"),
                ("a platform that does not exist",
                 {"QT_QPA_PLATFORM": "nosuchplatform", "DISPLAY": display}, "nosuchplatform"),
                # The runtime folder is fresh: no compositor listens in it.
                ("wayland and no WAYLAND_DISPLAY", {"QT_QPA_PLATFORM": "wayland"},
                 "WAYLAND_DISPLAY"),
                ("wayland with no compositor",
                 {"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": "tressac-none"},
                 '"tressac-none" (WAYLAND_DISPLAY)'),
                ("a Wayland session with no compositor", {"WAYLAND_DISPLAY": "tressac-none"},
                 '"tressac-none" (WAYLAND_DISPLAY)'),
                ("a Wayland session type alone", {"XDG_SESSION_TYPE": "wayland"},
                 "WAYLAND_DISPLAY"),
                ("both sessions named, neither there",
                 {"WAYLAND_DISPLAY": "tressac-none", "DISPLAY": display}, display),
            )
            for name, extra, named in cases:
                with self.subTest(name):
                    run = subprocess.run([os.environ["TRESSAC"]], env={**base, **extra},
                                         stdin=subprocess.DEVNULL, capture_output=True,
                                         timeout=30)
                    message = run.stderr.decode(errors="replace")
                    self.assertEqual(run.returncode, 1, message)
                    lines = message.splitlines()
                    self.assertEqual(len(lines), 1, message)
                    self.assertTrue(lines[0].startswith("tressac : "), message)
                    self.assertIn(named, message)
                    self.assertNotIn("einstall", message)
                    self.assertEqual(run.stdout, b"")


if __name__ == "__main__":
    unittest.main(verbosity=2)
