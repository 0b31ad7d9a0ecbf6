"""Runs a Qt Test program on the real-window desktop (Xvfb, a window manager, the session and
accessibility buses), on X11 with accessibility on, as a screen reader would have it: Qt
sends accessibility events only there. The program's own arguments follow."""

import os
import subprocess
import sys

from desktop import Desktop


def main():
    desktop = Desktop()
    try:
        env = dict(desktop.env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        run = subprocess.run(sys.argv[1:], env=env, stdin=subprocess.DEVNULL, timeout=120)
        status = run.returncode
    finally:
        desktop.stop()
    sys.exit(status)


if __name__ == "__main__":
    os.environ.setdefault("PYTHONDONTWRITEBYTECODE", "1")
    main()
