"""A private session bus with an unlocked keyring on it, for window tests whose launcher stores a
secret: nothing of the desktop's own keyring is touched."""

import os
import subprocess
import tempfile
import time


class PrivateKeyring:
    """dbus-daemon on a bus of its own and gnome-keyring-daemon serving the Secret Service on it.
    Use as a context manager; `environment` holds what a program needs to reach it."""

    def __enter__(self):
        self.folder = tempfile.TemporaryDirectory(prefix="zenvar-keyring-", ignore_cleanup_errors=True)
        runtime = os.path.join(self.folder.name, "runtime")
        os.mkdir(runtime, 0o700)
        self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"], stdout=subprocess.PIPE, text=True)
        address = self.bus.stdout.readline().strip()
        if not address:
            self.__exit__()
            raise RuntimeError("the private session bus did not start")
        self.environment = {"DBUS_SESSION_BUS_ADDRESS": address, "XDG_RUNTIME_DIR": runtime}
        keyring_environment = dict(os.environ, HOME=self.folder.name, XDG_DATA_HOME=os.path.join(self.folder.name, "data"),
                                   **self.environment)
        self.keyring = subprocess.Popen(["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
                                        stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        env=keyring_environment, text=True)
        self.keyring.stdin.write("test-keyring-password")
        self.keyring.stdin.close()
        # A request made before the daemon owns its name would find no Secret Service.
        deadline = time.monotonic() + 20
        while not self._owned(keyring_environment):
            if time.monotonic() > deadline or self.keyring.poll() is not None:
                self.__exit__()
                raise RuntimeError("the keyring did not start on the private bus")
            time.sleep(0.02)
        return self

    @staticmethod
    def _owned(environment):
        reply = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"],
                               env=environment, capture_output=True, text=True)
        return "boolean true" in reply.stdout

    def __exit__(self, *exc):
        for process in (getattr(self, "keyring", None), self.bus):
            if process is not None and process.poll() is None:
                process.terminate()
                process.wait(timeout=10)
        self.folder.cleanup()
