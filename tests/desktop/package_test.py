#!/usr/bin/env python3
"""The Debian package as a player gets it: made by CPack from this build, its control fields and
file list, lintian without errors, and its tree extracted (dpkg-deb -x) and run from there: the
version, a command-line mode against the loopback mirror, and the window opening from the
installed layout with the launcher's class and icon.

The packaged launcher has no test hook, so the command-line mode runs in a network namespace of
its own (unshare: no interface but its own loopback), where the services' real host names resolve
to 127.0.0.1 through a hosts file of the test's, port 443 is passed on to the mirror, and the
system's CA bundle is the mirror's own CA: the release program makes its real HTTPS requests and
nothing can leave the namespace.

package_test.py --build <build folder> --mirror <zenvar-fake-services> --suppressions <file>
(the window part needs DISPLAY: run it under xvfb-run)."""
import argparse
import configparser
import fcntl
import glob
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

APPLICATION_ID = "com.zenvarlauncher.launcher"


def run(command, **options):
    return subprocess.run(command, capture_output=True, text=True, **options)


def cache_value(build: str, name: str) -> str:
    for line in open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8"):
        if line.startswith(name + ":"):
            return line.split("=", 1)[1].strip()
    sys.exit(f"{name} is not in {build}/CMakeCache.txt")


def launcher_environment(work: str, suppressions: str) -> dict:
    home = os.path.join(work, "home")
    os.makedirs(home, exist_ok=True)
    environment = dict(os.environ, HOME=home, ZENVARLAUNCHER_DATA_DIR=os.path.join(work, "data"),
                       XDG_DATA_HOME=os.path.join(home, "data"), XDG_CACHE_HOME=os.path.join(home, "cache"),
                       LC_ALL="C.UTF-8", LANG="C.UTF-8")
    for variable in ("XDG_DATA_HOME", "XDG_CACHE_HOME"):
        os.makedirs(environment[variable], exist_ok=True)
    # A sanitizer build's package: its reports fail the run, the window's system libraries' own
    # leaks excepted as in the window tests.
    environment["ASAN_OPTIONS"] = "detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0:fast_unwind_on_malloc=0"
    environment["LSAN_OPTIONS"] = f"suppressions={suppressions}:print_suppressions=0"
    environment["UBSAN_OPTIONS"] = "print_stacktrace=1:halt_on_error=1"
    return environment


class Problems:
    def __init__(self):
        self.found = []

    def check(self, condition: bool, text: str):
        if not condition:
            self.found.append(text)
            print("FAILED: " + text, flush=True)


def make_package(build: str, work: str) -> str:
    made = run(["cpack", "-G", "DEB", "-B", work, "--config", os.path.join(build, "CPackConfig.cmake")])
    if made.returncode != 0:
        sys.exit(f"cpack failed:\n{made.stdout}\n{made.stderr}")
    packages = glob.glob(os.path.join(work, "zenvarlauncher_*_amd64.deb"))
    if len(packages) != 1:
        sys.exit(f"cpack made {packages}, not one zenvarlauncher_<version>_amd64.deb:\n{made.stdout}")
    return packages[0]


def check_control(package: str, problems: Problems):
    fields = {}
    for line in run(["dpkg-deb", "-f", package], check=True).stdout.splitlines():
        if re.match(r"\S+: ", line):
            name, value = line.split(": ", 1)
            fields[name] = value
    print("control fields:", fields, flush=True)
    expected = {"Package": "zenvarlauncher", "Version": "1.0.0", "Architecture": "amd64", "Section": "misc",
                "Priority": "optional", "Recommends": "xdg-utils"}
    for name, value in expected.items():
        problems.check(fields.get(name) == value, f"control field {name} is {fields.get(name)!r}, not {value!r}")
    problems.check(bool(re.match(r".+ <[^@\s]+@[^@\s]+>$", fields.get("Maintainer", ""))),
                   "the Maintainer field is a name and an address")
    depends = {re.split(r"[\s(]", entry.strip())[0] for entry in fields.get("Depends", "").split(",")}
    # The executable's libraries and the window module's, found by dpkg-shlibdeps.
    for library in ("libc6", "libcurl4", "libsecret-1-0", "libgtk-3-0", "libwebkit2gtk-4.1-0"):
        problems.check(library in depends, f"Depends lacks {library}: {fields.get('Depends')}")
    for build_package in ("g++", "cmake", "libgtk-3-dev", "libwebkit2gtk-4.1-dev", "nodejs", "npm"):
        problems.check(build_package not in depends, f"Depends names the build package {build_package}")


def check_files(package: str, libdir: str, problems: Problems):
    listed = set()
    for line in run(["dpkg-deb", "-c", package], check=True).stdout.splitlines():
        path = line.split()[5]
        if not path.endswith("/"):
            listed.add(path[2:] if path.startswith("./") else path)
    icons = {f"usr/share/icons/hicolor/{size}x{size}/apps/{APPLICATION_ID}.png" for size in (16, 24, 32, 48, 64, 128, 256, 512)}
    expected = icons | {
        "usr/bin/zenvarlauncher",
        f"usr/{libdir}/zenvarlauncher/zenvarlauncher-window.so",
        f"usr/share/applications/{APPLICATION_ID}.desktop",
        f"usr/share/metainfo/{APPLICATION_ID}.metainfo.xml",
        f"usr/share/icons/hicolor/scalable/apps/{APPLICATION_ID}.svg",
        "usr/share/man/man6/zenvarlauncher.6.gz",
        "usr/share/doc/zenvarlauncher/copyright",
        "usr/share/doc/zenvarlauncher/changelog.gz",
    }
    for path in sorted(expected - listed):
        problems.check(False, f"the package lacks {path}")
    for path in sorted(listed - expected):
        problems.check(False, f"the package holds {path}, which it should not (a test hook, a build file?)")


def check_lintian(package: str, problems: Problems):
    checked = run(["lintian", "--no-tag-display-limit", package])
    print("lintian:\n" + checked.stdout + checked.stderr, flush=True)
    errors = [line for line in checked.stdout.splitlines() if line.startswith("E:")]
    problems.check(not errors and "internal error" not in checked.stderr.lower(), f"lintian errors: {errors}")


def check_metadata(root: str, problems: Problems) -> str:
    entry_path = os.path.join(root, "usr/share/applications", APPLICATION_ID + ".desktop")
    validated = run(["desktop-file-validate", entry_path])
    problems.check(validated.returncode == 0 and not validated.stdout.strip(),
                   f"desktop-file-validate: {validated.stdout}{validated.stderr}")
    metainfo = os.path.join(root, "usr/share/metainfo", APPLICATION_ID + ".metainfo.xml")
    validated = run(["appstreamcli", "validate", "--no-net", "--pedantic", metainfo])
    problems.check(validated.returncode == 0, f"appstreamcli validate: {validated.stdout}{validated.stderr}")
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(entry_path, encoding="utf-8")
    fields = entry["Desktop Entry"]
    problems.check(fields.get("Exec") == "/usr/bin/zenvarlauncher" and fields.get("TryExec") == "/usr/bin/zenvarlauncher",
                   f"the entry starts {fields.get('Exec')!r}, not the installed /usr/bin/zenvarlauncher")
    problems.check(fields.get("Icon") == APPLICATION_ID, f"the entry's icon is {fields.get('Icon')!r}")
    for language in ("de", "en", "es", "fr", "hi", "it", "pl", "pt", "ru", "tr"):
        for key in ("Name", "GenericName", "Comment", "Keywords"):
            problems.check(bool(fields.get(f"{key}[{language}]")), f"the entry has no {key}[{language}]")
    return fields.get("StartupWMClass", "")


# ---- The command-line mode in a network namespace of its own ------------------------------------

def bring_loopback_up():
    flags_request, set_flags_request, interface_up = 0x8913, 0x8914, 0x1
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as control:
        request = struct.pack("16sH14s", b"lo", 0, b"")
        flags = struct.unpack("16sH", fcntl.ioctl(control, flags_request, request)[:18])[1]
        fcntl.ioctl(control, set_flags_request, struct.pack("16sH14s", b"lo", flags | interface_up, b""))


def pass_on(listener: socket.socket, port: int):
    def pipe(source, target):
        try:
            while data := source.recv(65536):
                target.sendall(data)
        except OSError:
            pass
        finally:
            for end in (source, target):
                try:
                    end.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

    while True:
        client, _ = listener.accept()
        server = socket.create_connection(("127.0.0.1", port))
        threading.Thread(target=pipe, args=(client, server), daemon=True).start()
        threading.Thread(target=pipe, args=(server, client), daemon=True).start()


def inside_namespace(given) -> int:
    """Runs as the namespace's root: the mirror, the names, the CA and the packaged launcher."""
    bring_loopback_up()
    work = given.work
    mirror = subprocess.Popen([given.mirror, os.path.join(work, "mirror")], stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, text=True)
    settings = {}
    for line in mirror.stdout:
        if line.startswith("export "):
            name, value = line[len("export "):].strip().split("=", 1)
            settings[name] = value.strip("'")
        if line.startswith("ready"):
            break
    entries = [entry.split(":") for entry in settings.get("ZENVARLAUNCHER_TEST_CONNECT_TO", "").split(",") if entry]
    ports = {entry[3] for entry in entries}
    if not entries or len(ports) != 1 or any(entry[1] != "443" for entry in entries):
        print(f"the mirror's addresses are not one port for port 443: {entries}", flush=True)
        return 1
    hosts = os.path.join(work, "hosts")
    with open(hosts, "w") as written:
        written.write("127.0.0.1 localhost " + " ".join(sorted({entry[0] for entry in entries})) + "\n")
    certificates = os.path.join(work, "certs")
    os.makedirs(certificates)
    shutil.copy(settings["ZENVARLAUNCHER_TEST_CA_FILE"], os.path.join(certificates, "ca-certificates.crt"))
    subprocess.run(["mount", "--bind", hosts, "/etc/hosts"], check=True)
    subprocess.run(["mount", "--bind", certificates, "/etc/ssl/certs"], check=True)
    listener = socket.create_server(("127.0.0.1", 443))
    threading.Thread(target=pass_on, args=(listener, int(ports.pop())), daemon=True).start()

    environment = launcher_environment(work, given.suppressions)
    mode = run([os.path.join(given.root, "usr/bin/zenvarlauncher"), "--install-java", "17"], env=environment)
    print("--install-java 17 from the package:\n" + mode.stdout + mode.stderr, flush=True)
    mirror.stdin.close()
    mirror.wait()
    java = glob.glob(os.path.join(environment["ZENVARLAUNCHER_DATA_DIR"], "**", "bin", "java"), recursive=True)
    if mode.returncode != 0 or not java:
        print(f"the packaged --install-java 17 ended with {mode.returncode} and installed {java}", flush=True)
        return 1
    return 0


def check_command_line_mode(given, root: str, work: str, problems: Problems):
    os.makedirs(work)
    probe = run(["unshare", "--map-root-user", "--net", "--mount", "true"])
    problems.check(probe.returncode == 0, f"no network namespace can be made here (unshare): {probe.stderr}")
    if probe.returncode != 0:
        return
    inside = run(["unshare", "--map-root-user", "--net", "--mount", sys.executable, os.path.abspath(__file__),
                  "--inside", "--root", root, "--work", work, "--mirror", given.mirror,
                  "--suppressions", given.suppressions])
    print(inside.stdout + inside.stderr, flush=True)
    problems.check(inside.returncode == 0, "the packaged launcher's --install-java 17 against the mirror failed")


# ---- The window from the installed layout ---------------------------------------------------------

def launcher_window(wm_class: str):
    """The launcher's own window: titled ZenvarLauncher, of its class, at least its minimum size
    (GTK's small unmapped leader window has the same title and class)."""
    tree = run(["xwininfo", "-root", "-tree"]).stdout
    for line in tree.splitlines():
        match = re.match(r'\s*(0x[0-9a-f]+) "ZenvarLauncher": \("([^"]*)" "([^"]*)"\)\s+(\d+)x(\d+)', line)
        if match and wm_class in (match.group(2), match.group(3)) and int(match.group(4)) >= 600 and int(match.group(5)) >= 500:
            return match.group(1), match.group(2), match.group(3)
    return None


def check_window(root: str, work: str, suppressions: str, wm_class: str, problems: Problems):
    if not os.environ.get("DISPLAY"):
        problems.check(False, "no DISPLAY: the package test runs under xvfb-run")
        return
    environment = launcher_environment(os.path.join(work, "window"), suppressions)
    launcher = subprocess.Popen([os.path.join(root, "usr/bin/zenvarlauncher")], env=environment,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    window = None
    # Until the window is mapped, or the launcher has ended (the time limit is the test's own).
    while window is None and launcher.poll() is None:
        window = launcher_window(wm_class)
        if window is None:
            time.sleep(0.2)
    problems.check(window is not None, f"no window of class {wm_class!r} titled ZenvarLauncher appeared")
    if window is not None:
        print(f"window {window[0]}, WM_CLASS {window[1]!r}, {window[2]!r}", flush=True)
        # GTK sets a window's icon when it makes the window, before it maps it: once it shows,
        # the icon is there or never will be.
        while launcher.poll() is None and "IsViewable" not in run(["xwininfo", "-id", window[0]]).stdout:
            time.sleep(0.2)
        icons = run(["xprop", "-id", window[0], "-notype", "_NET_WM_ICON"]).stdout
        sizes = re.findall(r"Icon \((\d+) x (\d+)\)", icons)
        print(f"window icons: {sizes}", flush=True)
        for size in ("16", "32", "48", "64", "128"):
            problems.check((size, size) in sizes, f"the window carries no {size}×{size} icon: {sizes}")
        launcher.send_signal(signal.SIGTERM)
    output, _ = launcher.communicate()
    print("the packaged window's output:\n" + output, flush=True)
    problems.check(launcher.returncode == 0, f"the packaged window ended with {launcher.returncode}, not 0")


def main() -> int:
    arguments = argparse.ArgumentParser()
    arguments.add_argument("--build")
    arguments.add_argument("--mirror", required=True)
    arguments.add_argument("--suppressions", required=True)
    arguments.add_argument("--inside", action="store_true")
    arguments.add_argument("--root")
    arguments.add_argument("--work")
    given = arguments.parse_args()
    if given.inside:
        return inside_namespace(given)

    problems = Problems()
    with tempfile.TemporaryDirectory(prefix="zenvar-package-") as work:
        package = make_package(given.build, os.path.join(work, "package"))
        print("package:", os.path.basename(package), flush=True)
        check_control(package, problems)
        check_files(package, cache_value(given.build, "CMAKE_INSTALL_LIBDIR"), problems)
        check_lintian(package, problems)
        root = os.path.join(work, "root")
        subprocess.run(["dpkg-deb", "-x", package, root], check=True)
        wm_class = check_metadata(root, problems)
        version = run([os.path.join(root, "usr/bin/zenvarlauncher"), "--version"])
        problems.check(version.stdout == "ZenvarLauncher 1.0.0\n" and version.returncode == 0,
                       f"--version of the package said {version.stdout!r} ({version.returncode})")
        check_command_line_mode(given, root, os.path.join(work, "mode"), problems)
        check_window(root, work, given.suppressions, wm_class, problems)
    if problems.found:
        print("\n".join(["The package's problems:"] + problems.found))
        return 1
    print("the package holds, installs and runs as a player gets it")
    return 0


sys.exit(main())
