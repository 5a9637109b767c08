#!/usr/bin/env python3
"""The Debian package as a player gets it: made by CPack from this build, its control fields and
file list, lintian without errors, the fonts its dependencies bring, and its tree extracted
(dpkg-deb -x) and run from there: the version, a command-line mode against the loopback mirror,
and the window opening from the installed layout with the launcher's class and icon.

The packaged launcher has no test hook, so the command-line mode runs in a network namespace of
its own (unshare: no interface but its own loopback), where the services' real host names resolve
to 127.0.0.1 through a hosts file of the test's, port 443 is passed on to the mirror, and the
system's CA bundle is the mirror's own CA: the release program makes its real HTTPS requests and
nothing can leave the namespace.

A minimal Debian has no fonts: the package names the ones its interface needs. The fonts are read
from the package itself: the packages its Depends (and, apart, its Recommends) name, and the font
files each of them installs, from this machine's dpkg database, where scripts/setup installed them.
fontconfig, with a configuration of the test's own that knows those files alone, tells which
characters they draw: with the Depends alone, every character of each language's own name and of
each language's texts; with the Recommends added, the emoji the interface shows.

The window opens from the extracted tree in Hindi, in a network namespace of its own, with the
Depends' fonts alone, and leaves a picture in the artifacts folder.

package_test.py --build <build folder> --mirror <zenvar-fake-services> --suppressions <file>
                --interface <ui/src> --artifacts <folder>
(the window part needs DISPLAY: run it under xvfb-run)."""
import argparse
import configparser
import fcntl
import glob
import json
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
import unicodedata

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
                "Priority": "optional"}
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
    # xdg-open opens the web addresses the launcher shows; the recommended fonts are checked by
    # what they draw (check_fonts).
    problems.check("xdg-utils" in named_packages(package, "Recommends"),
                   f"Recommends lacks xdg-utils: {fields.get('Recommends')}")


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


# ---- The fonts the package's dependencies bring --------------------------------------------------

# Where Debian's font packages put their fonts, and the one folder of the system's that fontconfig
# reads on a player's Debian (beside /usr/local/share/fonts and the player's own, which no package
# fills).
SYSTEM_FONTS = "/usr/share/fonts/"
FONT_SUFFIXES = (".ttf", ".otf", ".ttc", ".otc", ".pfa", ".pfb", ".pcf", ".pcf.gz", ".bdf", ".woff", ".woff2")


def running_in_ci() -> bool:
    return any(os.environ.get(name, "") not in ("", "0", "false") for name in ("ZENVARLAUNCHER_CI", "CI"))


def named_packages(package: str, field: str) -> list:
    """The packages a relation field of the package names: of each group of alternatives the
    first, which apt installs; without versions and architectures."""
    value = run(["dpkg-deb", "-f", package, field], check=True).stdout
    return [re.split(r"[\s(:]", group.split("|")[0].strip())[0] for group in value.split(",") if group.strip()]


def font_files(names: list) -> tuple:
    """Each named package's font files, as this machine's dpkg database lists them (dpkg -L), and
    the packages that are not installed here, whose files it cannot tell."""
    fonts, missing = {}, []
    for name in names:
        listed = run(["dpkg-query", "--listfiles", name])
        if listed.returncode != 0:
            missing.append(name)
            continue
        files = [path for path in listed.stdout.splitlines()
                 if path.startswith(SYSTEM_FONTS) and path.lower().endswith(FONT_SUFFIXES)
                 and os.path.isfile(path)]
        if files:
            fonts[name] = sorted(files)
    return fonts, missing


def font_coverage(fonts: dict, work: str) -> tuple:
    """What fontconfig finds with a configuration that knows the given fonts alone (linked into a
    folder of their own, with a cache of its own, and none of the system's configuration, folders
    or the user's), and the characters those fonts cover together: what the window's text can
    draw, each character from whichever font has it."""
    folder = tempfile.mkdtemp(prefix="fonts-", dir=work)
    for name, files in fonts.items():
        for file in files:
            link = os.path.join(folder, "fonts", name, os.path.relpath(file, SYSTEM_FONTS))
            os.makedirs(os.path.dirname(link), exist_ok=True)
            os.symlink(file, link)
    configuration = os.path.join(folder, "fonts.conf")
    with open(configuration, "w", encoding="utf-8") as written:
        written.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n'
                      f'<fontconfig>\n  <dir>{folder}/fonts</dir>\n  <cachedir>{folder}/cache</cachedir>\n</fontconfig>\n')
    environment = {name: value for name, value in os.environ.items() if not name.startswith("FONTCONFIG_")}
    environment.update(FONTCONFIG_FILE=configuration, HOME=folder, XDG_CONFIG_HOME=os.path.join(folder, "config"),
                       XDG_DATA_HOME=os.path.join(folder, "data"), XDG_CACHE_HOME=os.path.join(folder, "cache"))
    listed = run(["fc-list", "--format", r"%{file}\t%{charset}\n"], env=environment, check=True).stdout
    files, covered = set(), set()
    for line in listed.splitlines():
        file, _, charset = line.partition("\t")
        files.add(file)
        for part in charset.split():
            first, _, last = part.partition("-")
            covered.update(range(int(first, 16), int(last or first, 16) + 1))
    linked = {os.path.join(folder, "fonts", name, os.path.relpath(file, SYSTEM_FONTS))
              for name, fonts_of in fonts.items() for file in fonts_of}
    if files != linked:
        sys.exit(f"fontconfig did not read the given fonts alone: it read {sorted(files - linked)} beside them "
                 f"and not {sorted(linked - files)}")
    return configuration, covered


def interface_texts(interface: str) -> tuple:
    """Each language's own name, as the language pickers show it, and all of the language's texts
    in one string: its catalog's translations, and for Turkish the source texts they translate
    (the catalogs' keys)."""
    texts = os.path.join(interface, "texts")
    listed = open(os.path.join(texts, "languages.ts"), encoding="utf-8").read()
    names = dict(re.findall(r'\{ code: "(\w+)", name: "([^"]+)"', listed))
    if len(names) != 10 or "tr" not in names:
        sys.exit(f"languages.ts names {len(names)} languages, not ten with Turkish among them: {names}")
    all_texts, sources = {}, set()
    for code in names:
        if code != "tr":
            catalog = json.load(open(os.path.join(texts, "catalogs", f"{code}.json"), encoding="utf-8"))
            all_texts[code] = "".join(catalog.values())
            sources.update(catalog)
    all_texts["tr"] = "".join(sorted(sources))
    return names, all_texts


def interface_emoji(interface: str) -> str:
    """The emoji the interface draws (past the Basic Multilingual Plane: the server list's globe,
    the ambience layers' symbols)."""
    found = set()
    for source in glob.glob(os.path.join(interface, "**", "*.tsx"), recursive=True):
        if ".test." not in source:
            found.update(c for c in open(source, encoding="utf-8").read() if ord(c) >= 0x1F000)
    return "".join(sorted(found))


def uncovered(text: str, covered: set) -> str:
    # Controls, format characters (joiners) and variation selectors are no glyphs of their own.
    return "".join(sorted({c for c in text if ord(c) not in covered and unicodedata.category(c) not in ("Cc", "Cf")
                           and not 0xFE00 <= ord(c) <= 0xFE0F}))


def described(characters: str) -> str:
    shown = ", ".join(f"U+{ord(c):04X} {c} {unicodedata.name(c, '')}" for c in characters[:12])
    return shown + (f" and {len(characters) - 12} more" if len(characters) > 12 else "")


def check_fonts(given, package: str, work: str, problems: Problems):
    """The fonts of the Depends draw every language the player can pick (a player may leave the
    Recommends out); with the Recommends', the interface's emoji draw too. Returns the
    fontconfig configuration of the Depends' fonts, or None when they are not all on this
    machine (outside CI, the check is skipped then)."""
    depends, recommends = named_packages(package, "Depends"), named_packages(package, "Recommends")
    depends_fonts, missing = font_files(depends)
    recommends_fonts, missing_recommended = font_files(recommends)
    missing += missing_recommended
    if missing:
        text = (f"the package's dependencies {', '.join(missing)} are not installed here, so the fonts they bring "
                "cannot be told (scripts/setup installs them)")
        problems.check(not running_in_ci(), text)
        print(f"skipped the fonts' check: {text}", flush=True)
        return None
    print(f"fonts of the Depends: {depends_fonts}\nfonts of the Recommends: {recommends_fonts}", flush=True)
    names, texts = interface_texts(given.interface)
    configuration, covered = font_coverage(depends_fonts, work)
    for code, name in names.items():
        absent = uncovered(name, covered)
        problems.check(not absent, f"no font of the package's Depends draws {code}'s own name {name!r}: {described(absent)}")
        absent = uncovered(texts[code], covered)
        problems.check(not absent,
                       f"no font of the package's Depends draws these characters of {code}'s texts: {described(absent)}")
    emoji = interface_emoji(given.interface)
    _, covered = font_coverage(depends_fonts | recommends_fonts, work)
    absent = uncovered(emoji, covered)
    problems.check(bool(emoji) and not absent,
                   f"no font of the package's Depends and Recommends draws the interface's emoji {described(absent or emoji)}")
    return configuration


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


def settled_picture(window_id: str, path: str, launcher: subprocess.Popen):
    """Saves the window's picture once the page has drawn: of more colours than the blank window
    before the page has (a handful), and alike in ten pictures in a row, past the frames drawn
    before the language's texts were loaded (the home asks for reduced motion, so the page draws
    no endless animation). For a person to look at; the fonts are checked above."""
    import gi
    gi.require_version("Gdk", "3.0")
    gi.require_version("GdkX11", "3.0")
    from gi.repository import Gdk, GdkX11
    Gdk.init([])
    window = GdkX11.X11Window.foreign_new_for_display(Gdk.Display.get_default(), int(window_id, 16))
    picture, previous, alike = None, None, 0
    for _ in range(1000):
        if launcher.poll() is not None or alike == 10:
            break
        picture = Gdk.pixbuf_get_from_window(window, 0, 0, window.get_width(), window.get_height())
        if picture is None:
            break
        pixels, stride, channels = picture.get_pixels(), picture.get_rowstride(), picture.get_n_channels()
        colours = {pixels[y * stride + x * channels:y * stride + x * channels + 3]
                   for y in range(0, picture.get_height(), 8) for x in range(0, picture.get_width(), 8)}
        alike = alike + 1 if pixels == previous and len(colours) > 100 else 0
        previous = pixels
        time.sleep(0.1)
    if picture is not None:
        picture.savev(path, "png", [], [])
        print(f"the first start: {path}", flush=True)


def check_window(root: str, work: str, given, wm_class: str, fonts: str, problems: Problems):
    """Opens the extracted launcher in Hindi, with the Depends' fonts alone when they are known, in
    a network namespace of its own where no service can be reached, and leaves a picture of its
    first start."""
    if not os.environ.get("DISPLAY"):
        problems.check(False, "no DISPLAY: the package test runs under xvfb-run")
        return
    environment = launcher_environment(os.path.join(work, "window"), given.suppressions)
    if fonts:
        environment["FONTCONFIG_FILE"] = fonts
    data = environment["ZENVARLAUNCHER_DATA_DIR"]
    os.makedirs(data)
    with open(os.path.join(data, "appearance.json"), "w", encoding="utf-8") as written:
        json.dump({"skin": "zenvar", "language": "hi", "splash": False, "ui_mode": "launcher", "startup_ui": "last"},
                  written)
    # GTK's animations off, which the page takes as a wish for reduced motion: it then settles for
    # its picture.
    settings = os.path.join(environment["HOME"], ".config", "gtk-3.0")
    os.makedirs(settings)
    with open(os.path.join(settings, "settings.ini"), "w", encoding="utf-8") as written:
        written.write("[Settings]\ngtk-enable-animations=false\n")
    launcher = subprocess.Popen(["unshare", "--map-root-user", "--net", sys.executable, os.path.abspath(__file__),
                                 "--loopback-up", os.path.join(root, "usr/bin/zenvarlauncher")], env=environment,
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
        os.makedirs(given.artifacts, exist_ok=True)
        settled_picture(window[0], os.path.join(given.artifacts, "package_first_start_hi.png"), launcher)
        launcher.send_signal(signal.SIGTERM)
    output, _ = launcher.communicate()
    print("the packaged window's output:\n" + output, flush=True)
    problems.check(launcher.returncode == 0, f"the packaged window ended with {launcher.returncode}, not 0")


def main() -> int:
    arguments = argparse.ArgumentParser()
    arguments.add_argument("--build")
    arguments.add_argument("--mirror", required=True)
    arguments.add_argument("--suppressions", required=True)
    arguments.add_argument("--interface")
    arguments.add_argument("--artifacts")
    arguments.add_argument("--inside", action="store_true")
    arguments.add_argument("--root")
    arguments.add_argument("--work")
    given = arguments.parse_args()
    if given.inside:
        return inside_namespace(given)
    if not (given.build and given.interface and given.artifacts):
        arguments.error("--build, --interface and --artifacts are needed")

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
        fonts = check_fonts(given, package, work, problems)
        version = run([os.path.join(root, "usr/bin/zenvarlauncher"), "--version"])
        problems.check(version.stdout == "ZenvarLauncher 1.0.0\n" and version.returncode == 0,
                       f"--version of the package said {version.stdout!r} ({version.returncode})")
        check_command_line_mode(given, root, os.path.join(work, "mode"), problems)
        check_window(root, work, given, wm_class, fonts, problems)
    if problems.found:
        print("\n".join(["The package's problems:"] + problems.found))
        return 1
    if fonts is None:
        return 77
    print("the package holds, installs and runs as a player gets it")
    return 0


if len(sys.argv) > 2 and sys.argv[1] == "--loopback-up":
    # In a network namespace of its own: its loopback up, then the command given.
    bring_loopback_up()
    os.execv(sys.argv[2], sys.argv[2:])
sys.exit(main())
