#!/usr/bin/env python3
"""The Debian package as a player gets it: made by CPack from this build, its control fields and
file list, lintian without errors, its tree extracted (dpkg-deb -x) for its metadata, version and a
command-line mode against the loopback mirror, and the package installed by apt into a clean
Debian 12, where its fonts are checked and its window opens.

The packaged launcher has no test hook, so the command-line mode runs in a network namespace of
its own (unshare: no interface but its own loopback), where the services' real host names resolve
to 127.0.0.1 through a hosts file of the test's, port 443 is passed on to the mirror, and the
system's CA bundle is the mirror's own CA: the release program makes its real HTTPS requests and
nothing can leave the namespace.

The clean Debian 12 is a minimal tree that debootstrap makes from the host's Debian mirror, once
for the build folder (tests/desktop/debian-12/, beside the packages apt downloaded for it, so that
later runs reach no mirror until the package's dependencies change). Each run copies it, installs
the package there with apt, first without its recommendations, and checks in that tree alone that
a font covers every character of each language's own name and of each language's texts; it then
opens the window there, in Hindi and in a network namespace of its own, and leaves a picture of
the first start in the artifacts folder. Last it installs the recommendations, checks the
interface's emoji and opens the window again for a second picture. This part needs root
(debootstrap, chroot, mounts).

package_test.py --build <build folder> --mirror <zenvar-fake-services> --suppressions <file>
                --texts <ui/src/texts> --interface <ui/src> --artifacts <folder>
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
                "Priority": "optional", "Recommends": "fonts-noto-color-emoji, xdg-utils"}
    for name, value in expected.items():
        problems.check(fields.get(name) == value, f"control field {name} is {fields.get(name)!r}, not {value!r}")
    problems.check(bool(re.match(r".+ <[^@\s]+@[^@\s]+>$", fields.get("Maintainer", ""))),
                   "the Maintainer field is a name and an address")
    depends = {re.split(r"[\s(]", entry.strip())[0] for entry in fields.get("Depends", "").split(",")}
    # The executable's libraries and the window module's, found by dpkg-shlibdeps.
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


# ---- A clean Debian 12 with the package installed -------------------------------------------------

SYSTEM_PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"


def running_in_ci() -> bool:
    return any(os.environ.get(name, "") not in ("", "0", "false") for name in ("ZENVARLAUNCHER_CI", "CI"))


def debian_sources() -> tuple:
    """The host's Debian release, its archive's address and the apt lines of the release, its
    updates and its security updates, as the host's apt has them."""
    release = ""
    for line in open("/etc/os-release", encoding="utf-8"):
        if line.startswith("VERSION_CODENAME="):
            release = line.split("=", 1)[1].strip().strip('"')
    targets = run(["apt-get", "indextargets", "--format", "$(REPO_URI) $(RELEASE) $(COMPONENT)",
                   "Identifier: Packages"], check=True).stdout
    archive, lines = "", set()
    for target in targets.splitlines():
        uri, suite, component = target.split()
        if component == "main" and suite in (release, f"{release}-updates", f"{release}-security"):
            lines.add(f"deb {uri} {suite} main")
            archive = uri if suite == release else archive
    if not archive:
        sys.exit(f"the host's apt has no Debian archive of its release {release!r}:\n{targets}")
    return release, archive, sorted(lines)


def take_host_downloads(archives: str):
    """Links the packages that the host's apt keeps (scripts/setup brought most of the libraries)
    into the tree's downloads, so that they are not fetched again; apt checks each against its
    list before using it. Nothing is taken from another file system."""
    host = "/var/cache/apt/archives"
    for name in os.listdir(host) if os.path.isdir(host) else []:
        if name.endswith(".deb") and not os.path.exists(os.path.join(archives, name)):
            try:
                os.link(os.path.join(host, name), os.path.join(archives, name))
            except OSError:
                return


def clean_debian(cache: str) -> str:
    """A minimal Debian of the host's release (debootstrap's minbase), made once for the build
    folder; the packages downloaded for it and into its copies are kept in cache/archives."""
    base = os.path.join(cache, "base")
    archives = os.path.join(cache, "archives")
    os.makedirs(os.path.join(archives, "partial"), exist_ok=True)
    take_host_downloads(archives)
    if os.path.isdir(base):
        return base
    release, archive, sources = debian_sources()
    partial = base + ".partial"
    shutil.rmtree(partial, ignore_errors=True)
    print(f"making a clean Debian {release} from {archive} in {base}", flush=True)
    # In a mount namespace of its own, so that a debootstrap killed midway leaves nothing mounted
    # in the half-made tree.
    made = run(["unshare", "--mount", "--propagation", "private", "debootstrap", "--variant=minbase",
                f"--cache-dir={archives}", release, partial, archive])
    if made.returncode != 0:
        sys.exit(f"debootstrap failed:\n{made.stdout[-4000:]}\n{made.stderr[-4000:]}")
    with open(os.path.join(partial, "etc/apt/sources.list"), "w") as written:
        written.write("\n".join(sources) + "\n")
    # Each run's copy is thrown away: dpkg need not sync every file it writes.
    with open(os.path.join(partial, "etc/dpkg/dpkg.cfg.d/unsafe-io"), "w") as written:
        written.write("force-unsafe-io\n")
    updated = apt(partial, "update")
    if updated.returncode != 0:
        sys.exit(f"apt-get update in the clean Debian failed:\n{updated.stdout}\n{updated.stderr}")
    os.rename(partial, base)
    return base


def apt(tree: str, *arguments: str):
    return run(["chroot", tree, "apt-get", "-q", "-y", *arguments],
               env={"PATH": SYSTEM_PATH, "DEBIAN_FRONTEND": "noninteractive", "LC_ALL": "C.UTF-8"})


def apt_install(tree: str, base: str, *arguments: str) -> bool:
    """apt-get install in the tree, from the kept downloads where it can. Lists older than the
    mirror name packages it no longer has: then they are fetched anew, for later runs too."""
    installed = apt(tree, "install", *arguments)
    if installed.returncode != 0 and "apt-get update" in installed.stderr:
        print("the clean Debian's package lists are out of date: fetching them anew", flush=True)
        updated = apt(tree, "update")
        installed = apt(tree, "install", *arguments)
        if updated.returncode == 0 and installed.returncode == 0:
            lists = "var/lib/apt/lists"
            shutil.rmtree(os.path.join(base, lists))
            shutil.copytree(os.path.join(tree, lists), os.path.join(base, lists), symlinks=True)
    print(f"apt-get install {' '.join(arguments)}:", flush=True)
    for line in installed.stdout.splitlines():
        if re.match(r"(\d+ upgraded|Need to get|After this operation)", line):
            print("  " + line, flush=True)
    if installed.returncode != 0:
        print(installed.stdout + installed.stderr, flush=True)
    return installed.returncode == 0


def interface_texts(interface: str) -> tuple:
    """Each language's own name, as the language pickers show it, and all of the language's texts
    in one string: its catalog's translations, and for Turkish the sources they translate."""
    texts = os.path.join(interface, "texts")
    listed = open(os.path.join(texts, "languages.ts"), encoding="utf-8").read()
    names = dict(re.findall(r'\{ code: "(\w+)", name: "([^"]+)"', listed))
    if len(names) != 10:
        sys.exit(f"languages.ts names {len(names)} languages, not ten: {names}")
    all_texts = {}
    for code in names:
        if code == "tr":
            sources = [os.path.join(texts, "source.ts"), os.path.join(texts, "native", "source.ts")]
            all_texts[code] = "".join(open(source, encoding="utf-8").read() for source in sources)
        else:
            catalog = json.load(open(os.path.join(texts, "catalogs", f"{code}.json"), encoding="utf-8"))
            all_texts[code] = "".join(catalog.values())
    return names, all_texts


def interface_emoji(interface: str) -> str:
    """The emoji the interface draws (past the Basic Multilingual Plane: the server list's globe,
    the ambience layers' symbols)."""
    found = set()
    for source in glob.glob(os.path.join(interface, "**", "*.tsx"), recursive=True):
        if ".test." not in source:
            found.update(c for c in open(source, encoding="utf-8").read() if ord(c) >= 0x1F000)
    return "".join(sorted(found))


def font_coverage(tree: str, work: str) -> tuple:
    """The fonts fontconfig finds in the tree alone (its configuration and its font folders, by
    FONTCONFIG_SYSROOT, with a home of no fonts) and the characters they cover together: what the
    window's text can draw, each character from whichever font has it."""
    home = tempfile.mkdtemp(dir=work)
    environment = {"PATH": SYSTEM_PATH, "FONTCONFIG_SYSROOT": tree, "HOME": home,
                   "XDG_DATA_HOME": os.path.join(home, "data"), "XDG_CONFIG_HOME": os.path.join(home, "config"),
                   "XDG_CACHE_HOME": os.path.join(home, "cache")}
    listed = run(["fc-list", "--format", r"%{file}\t%{charset}\n"], env=environment, check=True).stdout
    files, covered = [], set()
    for line in listed.splitlines():
        file, charset = line.split("\t")
        files.append(file)
        for part in charset.split():
            first, _, last = part.partition("-")
            covered.update(range(int(first, 16), int(last or first, 16) + 1))
    return files, covered


def uncovered(text: str, covered: set) -> str:
    # Controls, format characters (joiners) and variation selectors are no glyphs of their own.
    return "".join(sorted({c for c in text if ord(c) not in covered and unicodedata.category(c) not in ("Cc", "Cf")
                           and not 0xFE00 <= ord(c) <= 0xFE0F}))


def described(characters: str) -> str:
    shown = ", ".join(f"U+{ord(c):04X} {c} {unicodedata.name(c, '')}" for c in characters[:12])
    return shown + (f" and {len(characters) - 12} more" if len(characters) > 12 else "")


def check_fonts(tree: str, work: str, names: dict, texts: dict, problems: Problems):
    files, covered = font_coverage(tree, work)
    print(f"fonts in the clean Debian: {sorted(files)}", flush=True)
    problems.check(bool(files) and all(os.path.isfile(tree + file) for file in files),
                   f"fontconfig did not read the clean Debian's fonts alone: {files}")
    for code, name in names.items():
        missing = uncovered(name, covered)
        problems.check(not missing, f"no font of the clean Debian draws {code}'s own name {name!r}: {described(missing)}")
        missing = uncovered(texts[code], covered)
        problems.check(not missing, f"no font of the clean Debian draws these characters of {code}'s texts: {described(missing)}")


def check_emoji(tree: str, work: str, emoji: str, problems: Problems):
    files, covered = font_coverage(tree, work)
    missing = uncovered(emoji, covered)
    problems.check(bool(emoji) and not missing,
                   f"with the recommended packages, no font of the clean Debian draws the interface's emoji {described(missing or emoji)}")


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


def hindi_player(tree: str, given, problems: Problems):
    """The environment of a player in the tree whose language is Hindi, on the test's display; none
    when it cannot be made."""
    if not os.environ.get("DISPLAY"):
        problems.check(False, "no DISPLAY: the package test runs under xvfb-run")
        return None
    # Such a player has the locale, made as locale-gen makes it; the web view takes the page's
    # language from it.
    if not apt_install(tree, given.base, "--no-install-recommends", "locales"):
        problems.check(False, "apt could not install locales into the clean Debian")
        return None
    made = run(["chroot", tree, "localedef", "-i", "hi_IN", "-f", "UTF-8", "hi_IN.UTF-8"], env={"PATH": SYSTEM_PATH})
    problems.check(made.returncode == 0, f"localedef hi_IN.UTF-8 failed: {made.stdout}{made.stderr}")
    home = "/tmp/player"
    os.makedirs(os.path.join(tree + home, ".config", "gtk-3.0"))
    with open(os.path.join(tree + home, ".config", "gtk-3.0", "settings.ini"), "w") as written:
        written.write("[Settings]\ngtk-enable-animations=false\n")
    os.makedirs(tree + "/tmp/runtime", mode=0o700)
    os.makedirs(tree + "/tmp/.X11-unix", exist_ok=True)
    subprocess.run(["mount", "--bind", "/tmp/.X11-unix", tree + "/tmp/.X11-unix"], check=True)
    shutil.copy(given.suppressions, tree + "/tmp/leak_suppressions.txt")
    environment = {"PATH": SYSTEM_PATH, "DISPLAY": os.environ["DISPLAY"], "HOME": home,
                   "ZENVARLAUNCHER_DATA_DIR": home + "/data", "XDG_RUNTIME_DIR": "/tmp/runtime",
                   "LANG": "hi_IN.UTF-8",
                   # A sanitizer build's package: its reports fail the run, the window's system
                   # libraries' own leaks excepted as in the window tests.
                   "ASAN_OPTIONS": "detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0:fast_unwind_on_malloc=0",
                   "LSAN_OPTIONS": "suppressions=/tmp/leak_suppressions.txt:print_suppressions=0",
                   "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1"}
    if os.environ.get("XAUTHORITY"):
        shutil.copy(os.environ["XAUTHORITY"], tree + "/tmp/xauthority")
        environment["XAUTHORITY"] = "/tmp/xauthority"
    return environment


def check_window(tree: str, environment: dict, wm_class: str, picture: str, problems: Problems):
    """Opens the installed launcher in the tree (chroot), in a network namespace of its own where
    no service can be reached, and leaves a picture of its first start."""
    # The helper that brings the namespace's loopback up is a Python of the host, which has no Hindi
    # locale: told not to replace it in the environment with C.UTF-8 (PEP 538).
    launcher = subprocess.Popen(["unshare", "--net", sys.executable, os.path.abspath(__file__), "--loopback-up",
                                 "chroot", tree, "/usr/bin/zenvarlauncher"],
                                env=dict(environment, PYTHONCOERCECLOCALE="0"),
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
        settled_picture(window[0], picture, launcher)
        launcher.send_signal(signal.SIGTERM)
    output, _ = launcher.communicate()
    print("the packaged window's output:\n" + output, flush=True)
    problems.check(launcher.returncode == 0, f"the packaged window ended with {launcher.returncode}, not 0")


def in_clean_debian(given) -> int:
    """Runs as root in a mount namespace of its own, whose mounts into the tree end with it."""
    problems = Problems()
    tree = os.path.join(given.work, "tree")
    subprocess.run(["cp", "-a", given.base, tree], check=True)
    subprocess.run(["mount", "--bind", given.archives, tree + "/var/cache/apt/archives"], check=True)
    subprocess.run(["mount", "-t", "proc", "proc", tree + "/proc"], check=True)
    subprocess.run(["mount", "--rbind", "/dev", tree + "/dev"], check=True)
    package = "/tmp/" + os.path.basename(given.package)
    shutil.copy(given.package, tree + package)
    names, texts = interface_texts(given.interface)
    # Its dependencies alone: every language the player can pick must draw without the
    # recommendations, which a player may leave out.
    if not apt_install(tree, given.base, "--no-install-recommends", package):
        problems.check(False, "apt could not install the package into the clean Debian")
        return 1
    check_fonts(tree, given.work, names, texts, problems)
    player = hindi_player(tree, given, problems)
    os.makedirs(given.artifacts, exist_ok=True)
    if player:
        check_window(tree, player, given.wm_class, os.path.join(given.artifacts, "package_first_start_hi.png"), problems)
    recommended = [entry.strip() for entry in run(["dpkg-deb", "-f", given.package, "Recommends"]).stdout.split(",")]
    if not apt_install(tree, given.base, *recommended):
        problems.check(False, f"apt could not install the package's recommendations {recommended}")
        return 1
    check_emoji(tree, given.work, interface_emoji(given.interface), problems)
    # The same first start with the emoji font: the server list's globe behind it.
    if player:
        check_window(tree, player, given.wm_class,
                     os.path.join(given.artifacts, "package_first_start_hi_recommended.png"), problems)
    return 1 if problems.found else 0


def check_clean_debian(given, package: str, work: str, wm_class: str, problems: Problems) -> bool:
    """False when it could not run here (not root, outside CI)."""
    if os.geteuid() != 0:
        text = "the clean Debian's part needs root (debootstrap, chroot, mounts)"
        problems.check(not running_in_ci(), text + " (in CI)")
        print(f"skipped: {text}", flush=True)
        return False
    cache = os.path.join(given.build, "tests", "desktop", "debian-12")
    base = clean_debian(cache)
    os.makedirs(work)
    inside = subprocess.run(["unshare", "--mount", "--propagation", "private", sys.executable, os.path.abspath(__file__),
                             "--clean-debian", "--base", base, "--archives", os.path.join(cache, "archives"),
                             "--package", package, "--work", work, "--interface", given.interface,
                             "--artifacts", given.artifacts, "--suppressions", given.suppressions,
                             "--wm-class", wm_class])
    problems.check(inside.returncode == 0, "the package in a clean Debian failed (above)")
    return True


def main() -> int:
    arguments = argparse.ArgumentParser()
    arguments.add_argument("--build")
    arguments.add_argument("--mirror")
    arguments.add_argument("--suppressions", required=True)
    arguments.add_argument("--interface")
    arguments.add_argument("--artifacts")
    arguments.add_argument("--inside", action="store_true")
    arguments.add_argument("--clean-debian", action="store_true")
    arguments.add_argument("--root")
    arguments.add_argument("--work")
    arguments.add_argument("--base")
    arguments.add_argument("--archives")
    arguments.add_argument("--package")
    arguments.add_argument("--wm-class")
    given = arguments.parse_args()
    if given.inside:
        return inside_namespace(given)
    if given.clean_debian:
        return in_clean_debian(given)
    if not (given.build and given.mirror and given.interface and given.artifacts):
        arguments.error("--build, --mirror, --interface and --artifacts are needed")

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
        whole = check_clean_debian(given, package, os.path.join(work, "debian"), wm_class, problems)
    if problems.found:
        print("\n".join(["The package's problems:"] + problems.found))
        return 1
    if not whole:
        return 77
    print("the package holds, installs and runs as a player gets it")
    return 0


if len(sys.argv) > 1 and sys.argv[1] == "--loopback-up":
    # In a network namespace of its own: its loopback up, then the command given.
    bring_loopback_up()
    os.environ.pop("PYTHONCOERCECLOCALE", None)
    os.execvp(sys.argv[2], sys.argv[2:])
sys.exit(main())
