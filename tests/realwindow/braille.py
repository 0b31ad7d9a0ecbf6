"""A braille display on the test's desktop: brltty with its virtual driver, and a display of our
own on that driver's socket, 40 cells wide, which keeps every line brltty shows on it.

brltty's virtual driver speaks plain text over its socket: the display asks for its cells
("cells 40"), and brltty sends each line as "Visual" (the characters) and "Braille" (the dots,
cell by cell). Screen readers reach brltty through BrlAPI, whose local socket has a fixed
folder (/var/lib/BrlAPI). Run inside the screen-reader test's own PID and mount namespace,
that folder is a private one bound over it; where the test has no namespace (a chroot, whose
root is no mount point, allows none), BrlAPI listens on a free port of the loopback instead.
brltty keeps its pid, preferences and writable files in the desktop's runtime folder: this
display neither meets nor stops another brltty on the machine, nor a braille reader's own.
"""

import os
import re
import shutil
import socket
import subprocess
import threading
import time
from collections import namedtuple

from desktop import Timeout, poll

CELLS = 40
API_FOLDER = "/var/lib/BrlAPI"
# BrlAPI's TCP ports are 4101 and up; a braille reader's own brltty takes the first.
FIRST_PORT = 4151
# French computer braille, eight dots: what brltty shows of a text a reader writes.
TEXT_TABLE = "fr-2007"
STRING = re.compile(r'^(\w+) "((?:[^"\\]|\\.)*)"')

# A line brltty put on the display, with when it came.
Line = namedtuple("Line", "time text dots")


class BrailleError(AssertionError):
    pass


def _unescape(text):
    return re.sub(r"\\(X[0-9A-Fa-f]{2}|.)",
                  lambda m: chr(int(m.group(1)[1:], 16)) if len(m.group(1)) == 3 else m.group(1),
                  text)


def _listening(port):
    with socket.socket() as probe:
        return probe.connect_ex(("127.0.0.1", port)) == 0


def _free_port():
    for port in range(FIRST_PORT, FIRST_PORT + 200):
        with socket.socket() as probe:
            try:
                probe.bind(("127.0.0.1", port))
            except OSError:
                continue
            return port
    raise BrailleError("no free port for BrlAPI on the loopback")


class BrailleDisplay:
    def __init__(self, desktop, timeout=15):
        self.desktop = desktop
        self.lines = []
        self._socket = None
        self.brltty = None
        try:
            self._start(timeout)
        except BaseException:
            self.stop()
            raise

    def _start(self, timeout):
        if shutil.which("brltty") is None:
            raise BrailleError("brltty is not installed")
        runtime = self.desktop.runtime
        folder = os.path.join(runtime, "brltty")
        os.makedirs(folder)
        if os.getpid() == 1:
            # The first process of a namespace of the test's own (screenreader.py).
            api = os.path.join(runtime, "BrlAPI")
            os.makedirs(api)
            os.makedirs(API_FOLDER, exist_ok=True)
            subprocess.run(["mount", "--bind", api, API_FOLDER], check=True)
            self._mounted = True
            self.host, api_ready = ":0", lambda: os.path.exists(os.path.join(API_FOLDER, "0"))
        else:
            port = _free_port()
            self.host, api_ready = f"127.0.0.1:{port - 4101}", lambda: _listening(port)
        path = os.path.join(folder, "display.sock")
        self.log = open(os.path.join(runtime, "brltty.out"), "w+")
        self.brltty = self.desktop._spawn(
            ["brltty", "--no-daemon", "--standard-error", "--quiet",
             "--braille-driver=vr", f"--braille-device=server:{path}",
             "--screen-driver=no", "--speech-driver=no",
             f"--api-parameters=host={self.host},auth=none", f"--text-table={TEXT_TABLE}",
             "--configuration-file=/dev/null", f"--preferences-file={folder}/brltty.prefs",
             f"--pid-file={folder}/brltty.pid", f"--writable-directory={folder}",
             f"--updatable-directory={folder}"],
            stdout=self.log, stderr=subprocess.STDOUT)
        try:
            poll(lambda: os.path.exists(path) or self.brltty.poll() is not None, timeout,
                 "brltty's display socket")
        except Timeout:
            raise BrailleError(self._failure("brltty did not open its display socket"))
        if self.brltty.poll() is not None:
            raise BrailleError(self._failure(f"brltty ended at start, status "
                                             f"{self.brltty.returncode}"))
        self._socket = socket.socket(socket.AF_UNIX)
        self._socket.connect(path)
        self._socket.sendall(f"cells {CELLS}\n".encode())
        threading.Thread(target=self._read, args=(self._socket,), daemon=True).start()
        try:
            poll(lambda: self.lines and api_ready(), timeout,
                 "brltty's first line and its BrlAPI socket")
        except Timeout:
            raise BrailleError(self._failure("brltty showed nothing or opened no BrlAPI socket"))

    def _read(self, connection):
        pending = b""
        text = None
        while True:
            try:
                chunk = connection.recv(65536)
            except OSError:
                return
            if not chunk:
                return
            pending += chunk
            *done, pending = pending.split(b"\n")
            for raw in done:
                match = STRING.match(raw.decode(errors="replace").rstrip("\r"))
                if not match:
                    continue
                kind, value = match.group(1), _unescape(match.group(2))
                if kind == "Visual":
                    text = value.rstrip()
                elif kind == "Braille" and text is not None:
                    line = Line(time.monotonic(), text, value)
                    if not self.lines or self.lines[-1][1:] != line[1:]:
                        self.lines.append(line)
                    text = None

    def env(self):
        """What a BrlAPI client needs to find this brltty."""
        return {"BRLAPI_HOST": self.host, "BRLAPI_AUTH": "none"}

    def command(self, name):
        """A key of the display, by brltty's name for its command (FWINRT pans right)."""
        self._socket.sendall(f"{name}\n".encode())

    def shown(self, since=0):
        return [line.text for line in list(self.lines)[since:]]

    def wait_for(self, predicate, what, since=0, timeout=10):
        """Waits until the lines shown from line `since` on satisfy predicate, and returns
        them."""
        def shown():
            lines = list(self.lines)[since:]
            return lines if predicate([line.text for line in lines]) else None
        try:
            return poll(shown, timeout, what)
        except Timeout as error:
            raise AssertionError(f"{error}; the display showed {self.shown(since)}") from None

    def _failure(self, what):
        if getattr(self, "log", None) is None or self.log.closed:
            return what
        self.log.flush()
        self.log.seek(0)
        return f"{what}.\nbrltty output:\n{self.log.read()[-2000:]}"

    def stop(self):
        if self._socket is not None:
            try:
                self._socket.sendall(b"quit\n")
            except OSError:
                pass
            self._socket.close()
            self._socket = None
        if self.brltty is not None:
            if self.brltty.poll() is None:
                self.brltty.terminate()
                try:
                    self.brltty.wait(10)
                except subprocess.TimeoutExpired:
                    self.brltty.kill()
                    self.brltty.wait(5)
            if self.brltty in self.desktop.processes:
                self.desktop.processes.remove(self.brltty)
            self.brltty = None
        if getattr(self, "_mounted", False):
            subprocess.run(["umount", API_FOLDER], check=False)
            self._mounted = False
        if getattr(self, "log", None) is not None:
            self.log.close()
