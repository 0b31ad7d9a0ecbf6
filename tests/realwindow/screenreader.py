"""A real screen reader on the test's desktop: Orca, speaking through speech-dispatcher's dummy
module, with what it says read from its debug log.

Orca writes its log with ordinary buffering, so a file would hold the last utterances back
until the buffer fills; given a terminal it writes line by line, so its log goes to a pseudo
terminal that a thread drains. Orca refuses to start while another process named orca runs
for the same user, so one lock keeps this machine's screen-reader tests from overlapping.
"""

import fcntl
import os
import re
import subprocess
import threading
import time
import tty

from desktop import Timeout, poll

LOCK = "/tmp/tressac-screenreader.lock"
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'\s*(\{.*\})?\s*$")
# Orca logs each event it receives as it comes in, before it decides what to say of it.
RECEIVED = re.compile(r"EVENT MANAGER: (\S+) for \[([^|\]]*) \| ([^\]]*)\] in \[application")


class ScreenReaderError(AssertionError):
    pass


def _other_orcas():
    found = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"],
                           capture_output=True, text=True)
    return found.stdout.split()


class ScreenReader:
    def __init__(self, desktop, start_timeout=60):
        self.desktop = desktop
        self.lines = []
        self._lock = open(LOCK, "w")
        try:
            self._wait_for_turn(start_timeout)
            self._start(start_timeout)
        except BaseException:
            self.stop()
            raise

    def _wait_for_turn(self, timeout):
        deadline = time.monotonic() + timeout
        while True:
            try:
                fcntl.flock(self._lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
                break
            except BlockingIOError:
                if time.monotonic() > deadline:
                    raise ScreenReaderError(
                        f"another screen-reader test held {LOCK} for {timeout} s") from None
                time.sleep(0.2)
        # An orca left by a crashed run, or started by someone else, would make ours refuse.
        try:
            poll(lambda: not _other_orcas(), timeout, "other orca processes to end")
        except Timeout:
            raise ScreenReaderError(
                f"orca cannot start: other orca processes run for this user "
                f"({' '.join(_other_orcas())})") from None

    def _start(self, timeout):
        runtime = self.desktop.runtime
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
        env = dict(self.desktop.env, SPEECHD_ADDRESS=f"unix_socket:{socket}")
        self.orca_out = open(os.path.join(runtime, "orca.out"), "w+")
        self.orca = subprocess.Popen(
            ["orca", "--disable", "braille,braille-monitor,main-window,splash-window",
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
        # The lock goes once no orca of ours is left to stop the next run starting.
        self._lock.close()
