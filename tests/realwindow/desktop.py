"""A private desktop for the real-window tests, and the running game seen from outside.

Desktop starts Xvfb, openbox, a D-Bus session bus and the accessibility bus, each in its own
process group, and stops all of them again. Game starts the real tressac executable on it and
gives the tests a person's means: xdotool for the mouse and keys, the X server for windows and
screenshots, AT-SPI for the texts, names and states a screen reader would read.
"""

import itertools
import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time

SCREEN = (1024, 768)
TITLE = "Tressac, par Ormelin"
OUTCOME_TITLES = ("Dommage !", "Hourra !", "Ouf !")
QUIT_TITLE = "Sale battard !"
QUIT_PROMPT = "Tu veux vraiment quitter ?"


class Timeout(AssertionError):
    pass


def poll(predicate, timeout, what, interval=0.02):
    """Calls predicate until it returns something true, at most timeout seconds (and the time
    of the last call: each AT-SPI or D-Bus query has a limit of its own)."""
    start = time.monotonic()
    deadline = start + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Timeout(f"gave up after {time.monotonic() - start:.1f} s (limit {timeout} s) "
                          f"waiting for {what}")
        time.sleep(interval)


def _read_line(fd, what, timeout=10):
    """The first line written on a pipe by a process starting up, at most timeout seconds."""
    deadline = time.monotonic() + timeout
    data = b""
    try:
        while not data.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                raise Timeout(f"gave up after {timeout} s waiting for {what}")
            chunk = os.read(fd, 256)
            if not chunk:
                break
            data += chunk
    finally:
        os.close(fd)
    return data.decode().strip()


def _group_alive(pgid):
    try:
        os.killpg(pgid, 0)
    except ProcessLookupError:
        return False
    return True


class Desktop:
    def __init__(self):
        self.processes = []
        self.runtime = tempfile.mkdtemp(prefix="tressac-rw-")
        os.chmod(self.runtime, 0o700)
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.runtime,
            "XDG_RUNTIME_DIR": self.runtime,
            "XDG_CONFIG_HOME": os.path.join(self.runtime, "config"),
            "XDG_CACHE_HOME": os.path.join(self.runtime, "cache"),
            "GSETTINGS_BACKEND": "memory",
            "LANG": "C.UTF-8",
        }
        try:
            self._start()
        except BaseException:
            self.stop()
            raise

    def _spawn(self, argv, **kwargs):
        # Not the test's own output: CTest waits until every holder of it has closed it, and a
        # service the buses start outlives the test if its group escapes the stop.
        kwargs.setdefault("stdout", subprocess.DEVNULL)
        kwargs.setdefault("stderr", subprocess.DEVNULL)
        process = subprocess.Popen(argv, env=self.env, start_new_session=True,
                                   stdin=subprocess.DEVNULL, **kwargs)
        self.processes.append(process)
        return process

    def _start(self):
        # Xvfb picks a free display itself and tells it through the pipe. -noreset: without it
        # the server resets whenever its last client leaves, and a short-lived client (the
        # accessibility bus launcher's probe) can come and go before openbox has connected.
        read_end, write_end = os.pipe()
        self._spawn(["Xvfb", "-displayfd", str(write_end), "-noreset", "-nolisten", "tcp",
                     "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24"],
                    pass_fds=[write_end], stderr=subprocess.DEVNULL)
        os.close(write_end)
        display = _read_line(read_end, "Xvfb to tell its display")
        if not display:
            raise RuntimeError("Xvfb did not start")
        self.env["DISPLAY"] = ":" + display

        self._start_session_bus()
        self._spawn(["openbox", "--sm-disable"], stderr=subprocess.DEVNULL)
        self._start_accessibility_bus()

        # pyatspi and python-xlib read these when they first connect.
        os.environ.update({k: self.env[k] for k in
                           ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR")})
        from Xlib import display as xdisplay
        self.x = xdisplay.Display(self.env["DISPLAY"])
        self.root = self.x.screen().root
        wm_check = self.x.intern_atom("_NET_SUPPORTING_WM_CHECK")
        poll(lambda: self.root.get_full_property(wm_check, 0), 10, "the window manager")
        self._settle_keyboard()
        poll(self._a11y_bus_up, 10, "the accessibility bus")

    def _settle_keyboard(self):
        """Types a first key and waits for openbox to have taken its key bindings again. The
        first key xdotool types makes the X server switch the core keyboard to the XTEST one
        and tell every client that the keyboard's mapping changed; openbox then lets go of all
        its key bindings and takes them again, and a key typed meanwhile reaches the focused
        window instead, Alt+F4 included. openbox handles events in turn: once it has answered
        a request for a window's frame extents, sent after the key, it has taken them."""
        from Xlib import X
        from Xlib.protocol import event
        self.key("shift")
        probe = self.root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        extents = self.x.intern_atom("_NET_FRAME_EXTENTS")
        request = event.ClientMessage(window=probe, client_type=self.x.intern_atom(
            "_NET_REQUEST_FRAME_EXTENTS"), data=(32, [0] * 5))

        def answered():
            if probe.get_full_property(extents, 0):
                return True
            # Asked again until answered: openbox may pass over a request that comes while
            # it is still starting.
            self.root.send_event(request, event_mask=X.SubstructureRedirectMask |
                                 X.SubstructureNotifyMask)
            self.x.flush()
            return False
        try:
            poll(answered, 10, "openbox to take its key bindings again after the first key",
                 interval=0.1)
        finally:
            probe.destroy()
            self.x.flush()

    def _start_session_bus(self):
        read_end, write_end = os.pipe()
        self._spawn(["dbus-daemon", "--session", "--nofork",
                     f"--address=unix:path={self.runtime}/bus", f"--print-address={write_end}"],
                    pass_fds=[write_end])
        os.close(write_end)
        address = _read_line(read_end, "the session bus to tell its address")
        if not address:
            raise RuntimeError("the session bus did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def _start_accessibility_bus(self):
        self._spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                    stderr=subprocess.DEVNULL)

    def _a11y_bus_up(self):
        try:
            reply = subprocess.run(
                ["dbus-send", "--session", "--print-reply", "--reply-timeout=2000",
                 "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                 "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
                env=self.env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                timeout=5)
        except subprocess.TimeoutExpired:
            return False
        return "true" in reply.stdout

    def stop(self):
        """Ends every process group, even one whose first process has gone: the services a
        bus starts stay in its group. Raises, once all is done, naming what would not end."""
        stuck = []
        for process in reversed(self.processes):
            for sig in (signal.SIGTERM, signal.SIGKILL):
                try:
                    os.killpg(process.pid, sig)
                except ProcessLookupError:
                    break
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    continue
                if not _group_alive(process.pid):
                    break
                time.sleep(0.1)
            if process.poll() is None:
                stuck.append(" ".join(process.args))
        self.processes.clear()
        shutil.rmtree(self.runtime, ignore_errors=True)
        if stuck:
            raise RuntimeError(f"still running after SIGKILL: {stuck}")

    # Input, as a person gives it.
    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, timeout=10)

    def key(self, *keys):
        self.xdotool("key", "--clearmodifiers", *keys)

    def click(self, x, y):
        # No --sync: it waits for a motion that never comes when the pointer is already there.
        self.xdotool("mousemove", x, y, "click", "1")

    def save_screenshot(self, path):
        """Saves the whole screen; returns where, or why not."""
        if shutil.which("import") is None:
            return "none taken (ImageMagick's import is not installed)"
        os.makedirs(os.path.dirname(path), exist_ok=True)
        subprocess.run(["import", "-display", self.env["DISPLAY"], "-window", "root", path],
                       env=self.env, timeout=30, check=False)
        return path

    def grab(self, x, y, width, height):
        """Screen pixels of a rectangle, as rows of 0xRRGGBB."""
        from Xlib import X
        image = self.root.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF)
        pixels = [p & 0xFFFFFF for p in memoryview(image.data).cast("I")]
        return [pixels[row * width:(row + 1) * width] for row in range(height)]

    def top_windows(self, pid):
        """Managed top-level windows of one process: {X window: title}."""
        from Xlib import error
        client_list = self.x.intern_atom("_NET_CLIENT_LIST")
        wm_pid = self.x.intern_atom("_NET_WM_PID")
        wm_name = self.x.intern_atom("_NET_WM_NAME")
        utf8 = self.x.intern_atom("UTF8_STRING")
        found = {}
        prop = self.root.get_full_property(client_list, 0)
        for wid in (prop.value if prop else []):
            window = self.x.create_resource_object("window", wid)
            try:
                owner = window.get_full_property(wm_pid, 0)
                if not owner or owner.value[0] != pid:
                    continue
                name = window.get_full_property(wm_name, utf8)
                found[window] = name.value.decode() if name else ""
            except error.XError:
                continue
        return found

    def key_presses(self, window):
        """Starts watching the key presses that reach a window, as another client may; returns
        a function giving their keycodes so far. A key the window manager binds never reaches
        the window."""
        from Xlib import X
        from Xlib import display as xdisplay
        watch = xdisplay.Display(self.env["DISPLAY"])
        watch.create_resource_object("window", window.id).change_attributes(
            event_mask=X.KeyPressMask)
        watch.sync()
        seen = []

        def presses():
            while watch.pending_events():
                news = watch.next_event()
                if news.type == X.KeyPress:
                    seen.append(news.detail)
            return seen
        return presses

    def active_window(self):
        """The window the window manager has given the focus to, as its id, or None."""
        prop = self.root.get_full_property(self.x.intern_atom("_NET_ACTIVE_WINDOW"), 0)
        return prop.value[0] if prop and len(prop.value) else None

    def frame_extents(self, window):
        prop = window.get_full_property(self.x.intern_atom("_NET_FRAME_EXTENTS"), 0)
        return tuple(prop.value) if prop else (0, 0, 0, 0)  # left, right, top, bottom

    def geometry(self, window):
        """A window's client rectangle on the screen."""
        g = window.get_geometry()
        origin = window.translate_coords(self.root, 0, 0)
        return (-origin.x, -origin.y, g.width, g.height)


def log_tail(path, size=3000):
    """The end of a log a helper writes, or nothing where it wrote none."""
    try:
        with open(path, errors="replace") as log:
            return log.read()[-size:]
    except OSError:
        return ""


def artifact_path(name):
    """A path of its own for a failure's screenshot: two taken within the same second, by one
    test or two, keep their own names."""
    base = os.environ.get("TRESSAC_ARTIFACTS", tempfile.gettempdir())
    stem = os.path.join(base, f"{re.sub(r'[^A-Za-z0-9_.-]', '_', name)}-{time.strftime('%H%M%S')}")
    path = f"{stem}.png"
    for count in itertools.count(2):
        if not os.path.exists(path):
            return path
        path = f"{stem}-{count}.png"
