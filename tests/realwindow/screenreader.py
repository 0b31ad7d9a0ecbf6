"""A real screen reader on the test's desktop: Orca, speaking through speech-dispatcher's dummy
module, with what it says read from its debug log.

Orca writes its log with ordinary buffering, so a file would hold the last utterances back
until the buffer fills; given a terminal it writes line by line, so its log goes to a pseudo
terminal that a thread drains.

Orca refuses to start while another process named orca runs for the same user anywhere it can
see (`pgrep -u <uid> -x orca`): another test run, a developer's own desktop. So the test script
starts itself again in a PID namespace of its own with its own /proc (`unshare`, a user
namespace too when not root), and the whole desktop (X, buses, game, Orca) runs in there:
they all see the same process ids, which Orca and the tests compare, and no outside Orca. A
namespace hides nothing from the one it was made in, so our Orca also goes by another process
name, which the user's Orca starting meanwhile does not take for an Orca, nor another test's
run outside a namespace. Where no namespace can be made, an Orca of the user makes the test
skip, naming it.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import tty
import unittest

from desktop import Timeout, poll

SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'\s*(\{.*\})?\s*$")
# Orca logs each event it receives as it comes in, before it decides what to say of it.
RECEIVED = re.compile(r"EVENT MANAGER: (\S+) for \[([^|\]]*) \| ([^\]]*)\] in \[application")
# Orca names its process through setproctitle where it finds the module; this one, found first,
# gives ours a name that `pgrep -x orca` does not match.
PROCESS_NAME = "tressac-orca"
NAMER = ("import ctypes\n\n\ndef setproctitle(title):\n"
         f"    ctypes.CDLL(None).prctl(15, b\"{PROCESS_NAME}\", 0, 0, 0)  # PR_SET_NAME\n")


class ScreenReaderError(AssertionError):
    pass


# Why this script runs outside a PID namespace of its own, once it has tried to make one.
_no_namespace = "the script asked for none"


def in_own_namespace():
    # --fork makes the script the first process of its namespace.
    return os.getpid() == 1


def _namespace_command():
    command = ["unshare", "--pid", "--fork", "--mount-proc", "--kill-child"]
    if os.geteuid() != 0:
        command[1:1] = ["--user", "--map-current-user"]
    return command


def enter_own_namespace():
    """Starts this script again as the first process of a PID namespace of its own, if this
    user may make one, and returns only where it may not. --kill-child ends everything in
    there when the test is killed from outside (CTest's timeout)."""
    global _no_namespace
    if in_own_namespace():
        return
    command = _namespace_command()
    try:
        probe = subprocess.run(command + ["true"], capture_output=True, text=True)
    except OSError as error:
        _no_namespace = str(error)
        return
    if probe.returncode != 0:
        _no_namespace = (probe.stderr.strip().splitlines() or [
            f"unshare ended with status {probe.returncode}"])[-1]
        return
    sys.stdout.flush()
    sys.stderr.flush()
    os.execvp(command[0], command + [sys.executable, *sys.orig_argv[1:]])


def _other_orcas():
    found = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"],
                           capture_output=True, text=True)
    return found.stdout.split()


def _orca_command():
    """Orca's launcher run by its interpreter: run by its own name, the process would be
    called orca until Orca renames it."""
    path = shutil.which("orca")
    if path is None:
        raise ScreenReaderError("orca is not installed")
    with open(path, "rb") as launcher:
        first = launcher.readline()
    return (first[2:].decode().split() if first.startswith(b"#!") else []) + [path]


def _command_line(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
            return cmdline.read().replace(b"\0", b" ").decode(errors="replace").strip()
    except OSError:
        return "(ended)"


def skip_beside_other_orcas():
    # The tests' Orcas go by another name: an orca is the user's own, and ours would refuse to
    # start beside it.
    others = _other_orcas()
    if others:
        named = "; ".join(f"Orca {pid} ({_command_line(pid)})" for pid in others)
        raise unittest.SkipTest(f"{named} of this user stops the screen-reader test, "
                                f"which has no PID namespace of its own ({_no_namespace})")


class ScreenReader:
    def __init__(self, desktop, start_timeout=60, braille=None):
        """With `braille` (a BrailleDisplay), Orca brailles on that display too."""
        self.desktop = desktop
        self.braille = braille
        self.lines = []
        try:
            if not in_own_namespace():
                skip_beside_other_orcas()
            self._start(start_timeout)
        except BaseException:
            self.stop()
            raise

    def _start(self, timeout):
        # A folder of its own in the desktop's runtime folder: each test of a class starts its
        # own reader on the class's desktop.
        runtime = tempfile.mkdtemp(prefix="reader-", dir=self.desktop.runtime)
        # speech-dispatcher of our own, on a socket of our own; the dummy module speaks
        # nowhere, and libao falls back to its null output where there is no sound card.
        config = os.path.join(runtime, "speech-dispatcher")
        os.makedirs(config)
        with open(os.path.join(config, "speechd.conf"), "w") as conf:
            conf.write('AddModule "dummy" "sd_dummy" ""\nDefaultModule dummy\n'
                       f'AudioOutputMethod "libao"\nLogDir "{runtime}"\n')
        socket = os.path.join(runtime, "speechd.sock")
        self.speechd_log = open(os.path.join(runtime, "speechd.out"), "w+")
        self.speechd = self.desktop._spawn(
            ["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", config,
             "--socket-path", socket, "--pid-file", os.path.join(runtime, "speechd.pid")],
            stdout=self.speechd_log, stderr=subprocess.STDOUT)
        try:
            poll(lambda: os.path.exists(socket) or self.speechd.poll() is not None, 15,
                 "speech-dispatcher's socket")
        except Timeout:
            raise ScreenReaderError(self._failure("speech-dispatcher did not open its socket"))
        if self.speechd.poll() is not None:
            raise ScreenReaderError(self._failure("speech-dispatcher ended at start"))

        # Both ends stay open here: the master reads EIO whenever no one holds the slave.
        master, slave = os.openpty()
        tty.setraw(slave)
        self._master, self._slave = master, slave
        threading.Thread(target=self._drain, daemon=True).start()
        prefs = os.path.join(runtime, "orca")
        os.makedirs(prefs)
        namer = os.path.join(runtime, "orca-name")
        os.makedirs(namer)
        with open(os.path.join(namer, "setproctitle.py"), "w") as module:
            module.write(NAMER)
        env = dict(self.desktop.env, SPEECHD_ADDRESS=f"unix_socket:{socket}", PYTHONPATH=namer)
        disabled = "braille-monitor,main-window,splash-window"
        if self.braille is None:
            disabled = "braille," + disabled
        else:
            env.update(self.braille.env())
        self.orca_out = open(os.path.join(runtime, "orca.out"), "w+")
        self.orca = subprocess.Popen(
            _orca_command() + ["--disable", disabled,
                               "--user-prefs", prefs, "--debug-file", os.ttyname(slave)],
            env=env, start_new_session=True, stdin=subprocess.DEVNULL,
            stdout=self.orca_out, stderr=subprocess.STDOUT)
        self.desktop.processes.append(self.orca)
        try:
            poll(lambda: self.spoken() or self.orca.poll() is not None, timeout,
                 "Orca's first words")
        except Timeout:
            raise ScreenReaderError(self._failure(f"Orca said nothing within {timeout} s"))
        if self.orca.poll() is not None:
            raise ScreenReaderError(
                self._failure(f"Orca ended at start, status {self.orca.returncode}"))

    def _drain(self):
        pending = b""
        while True:
            try:
                chunk = os.read(self._master, 65536)
            except OSError:
                return
            if not chunk:
                return
            pending += chunk
            *done, pending = pending.split(b"\n")
            self.lines.extend(line.decode(errors="replace").rstrip("\r") for line in done)

    def _failure(self, what):
        def tail(stream):
            if stream is None or stream.closed:
                return ""
            stream.flush()
            stream.seek(0)
            return stream.read()[-2000:]
        return (f"{what}.\norca output:\n{tail(getattr(self, 'orca_out', None))}\n"
                f"speech-dispatcher output:\n{tail(getattr(self, 'speechd_log', None))}\n"
                f"orca log, last lines:\n" + "\n".join(self.lines[-40:]))

    def spoken(self):
        """Everything Orca has said so far, one utterance a line."""
        said = []
        for line in list(self.lines):
            match = SPOKEN.search(line)
            if match:
                said.append(match.group(1))
        return said

    def events(self, since=0):
        """The events Orca received from log line `since` on: (kind, role, name)."""
        found = []
        for line in list(self.lines)[since:]:
            match = RECEIVED.search(line)
            if match:
                found.append(match.groups())
        return found

    def wait_for(self, predicate, what, since=0, timeout=15):
        """Waits until what Orca said from utterance `since` on satisfies predicate, and
        returns it."""
        def said():
            words = self.spoken()[since:]
            return words if predicate(words) else None
        try:
            return poll(said, timeout, what)
        except Timeout as error:
            raise AssertionError(f"{error}; Orca said {self.spoken()[since:]}") from None

    def wait_quiet(self, quiet=0.5, timeout=10):
        """Waits until Orca has written nothing to its log for `quiet` seconds: done with what
        it was taking in (a new window, say), it answers a key at once."""
        last = [len(self.lines), time.monotonic()]

        def settled():
            if len(self.lines) != last[0]:
                last[:] = [len(self.lines), time.monotonic()]
            return time.monotonic() - last[1] >= quiet
        poll(settled, timeout, "Orca to be done with what it was taking in")

    def stop(self):
        for process in (getattr(self, "orca", None), getattr(self, "speechd", None)):
            if process is not None and process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait(5)
            if process in self.desktop.processes:
                self.desktop.processes.remove(process)
        for stream in (getattr(self, "orca_out", None), getattr(self, "speechd_log", None)):
            if stream is not None:
                stream.close()
        for end in ("_master", "_slave"):
            if getattr(self, end, None) is not None:
                os.close(getattr(self, end))
                setattr(self, end, None)
