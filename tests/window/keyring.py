"""A private session bus with an unlocked keyring on it, for window tests whose launcher stores a
secret: nothing of the desktop's own keyring is touched. The keyring can be locked as a screen lock
would, or left out (a bus on which nobody serves the Secret Service)."""

import os
import subprocess
import tempfile
import time


# A session bus that listens on a socket of its own and starts no service on demand.
BUS_WITHOUT_SERVICES = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class PrivateKeyring:
    """dbus-daemon on a bus of its own and gnome-keyring-daemon serving the Secret Service on it;
    with `keyring=False` the bus alone, which starts no service, so that nobody serves the Secret
    Service. Use as a context manager; `environment` holds what a program needs to reach it."""

    def __init__(self, keyring=True):
        self.with_keyring = keyring

    def __enter__(self):
        self.folder = tempfile.TemporaryDirectory(prefix="zenvar-keyring-", ignore_cleanup_errors=True)
        runtime = os.path.join(self.folder.name, "runtime")
        os.mkdir(runtime, 0o700)
        bus = ["dbus-daemon", "--session"]
        if not self.with_keyring:
            config = os.path.join(self.folder.name, "bus.conf")
            with open(config, "w") as file:
                file.write(BUS_WITHOUT_SERVICES)
            bus = ["dbus-daemon", f"--config-file={config}"]
        self.keyring = None
        self.bus = subprocess.Popen([*bus, "--nofork", "--print-address"], stdout=subprocess.PIPE, text=True)
        address = self.bus.stdout.readline().strip()
        if not address:
            self.__exit__()
            raise RuntimeError("the private session bus did not start")
        self.environment = {"DBUS_SESSION_BUS_ADDRESS": address, "XDG_RUNTIME_DIR": runtime}
        if not self.with_keyring:
            return self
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

    def lock(self):
        """Locks the default keyring as the desktop's screen lock would; no prompt is involved."""
        environment = dict(os.environ, **self.environment)
        reply = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.secrets",
                                "/org/freedesktop/secrets", "org.freedesktop.Secret.Service.Lock",
                                "array:objpath:/org/freedesktop/secrets/aliases/default"],
                               env=environment, capture_output=True, text=True)
        if reply.returncode != 0:
            raise RuntimeError(f"the keyring could not be locked: {reply.stderr}")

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
