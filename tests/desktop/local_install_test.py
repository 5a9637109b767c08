#!/usr/bin/env python3
"""A player's install without root and its removal: `cmake --install <build> --prefix <home>/.local`
puts every part where Linux programs live, the installed launcher finds its window module there
(and a lone copy of the executable does not), and scripts/uninstall removes exactly the installed
files, leaving what was there before.
local_install_test.py --build <build folder> --uninstall <scripts/uninstall>"""
import argparse
import configparser
import os
import shutil
import subprocess
import sys
import tempfile

APPLICATION_ID = "com.zenvarlauncher.launcher"
WINDOW_MODULE_MISSING = "The window module could not be loaded"
NO_DISPLAY = "Could not connect to the desktop display"


def files_under(folder: str) -> set[str]:
    return {os.path.relpath(os.path.join(parent, name), folder)
            for parent, _, names in os.walk(folder) for name in names}


def window_start_error(program: str, work: str) -> tuple[int, str]:
    """The window's start without a display: the module is opened first, the display then."""
    environment = {key: value for key, value in os.environ.items() if key not in ("DISPLAY", "WAYLAND_DISPLAY")}
    environment.update(HOME=work, ZENVARLAUNCHER_DATA_DIR=os.path.join(work, "data"), LC_ALL="C.UTF-8")
    started = subprocess.run([program], env=environment, capture_output=True, text=True)
    return started.returncode, started.stderr


def main() -> int:
    arguments = argparse.ArgumentParser()
    arguments.add_argument("--build", required=True)
    arguments.add_argument("--uninstall", required=True)
    given = arguments.parse_args()
    problems = []

    def check(condition: bool, text: str):
        if not condition:
            problems.append(text)

    libdir = next(line.split("=", 1)[1].strip() for line in open(os.path.join(given.build, "CMakeCache.txt"))
                  if line.startswith("CMAKE_INSTALL_LIBDIR:"))
    with tempfile.TemporaryDirectory(prefix="zenvar-install-") as work:
        prefix = os.path.join(work, "home", ".local")
        # What the player had there before: it stays.
        before = ["bin/another-program", "share/applications/another.desktop", "share/icons/hicolor/48x48/apps/another.png"]
        for path in before:
            os.makedirs(os.path.dirname(os.path.join(prefix, path)), exist_ok=True)
            open(os.path.join(prefix, path), "w").close()

        installed = subprocess.run(["cmake", "--install", given.build, "--prefix", prefix], capture_output=True, text=True)
        check(installed.returncode == 0, f"cmake --install failed: {installed.stdout}{installed.stderr}")
        present = files_under(prefix)
        expected = {"bin/zenvarlauncher", f"{libdir}/zenvarlauncher/zenvarlauncher-window.so",
                    f"share/applications/{APPLICATION_ID}.desktop", f"share/metainfo/{APPLICATION_ID}.metainfo.xml",
                    f"share/icons/hicolor/scalable/apps/{APPLICATION_ID}.svg", "share/man/man6/zenvarlauncher.6.gz"}
        expected |= {f"share/icons/hicolor/{size}x{size}/apps/{APPLICATION_ID}.png" for size in (16, 32, 48, 256, 512)}
        for path in sorted(expected - present):
            check(False, f"the install lacks {path}")
        check(not any(path.startswith("bin/") and path.endswith(".so") for path in present),
              "a module was installed in bin/")

        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(os.path.join(prefix, "share/applications", APPLICATION_ID + ".desktop"), encoding="utf-8")
        program = os.path.join(prefix, "bin", "zenvarlauncher")
        check(entry["Desktop Entry"].get("Exec") == program, f"the entry starts {entry['Desktop Entry'].get('Exec')!r}, not {program}")

        # The installed launcher finds its module in the library folder: only the display is missing.
        code, said = window_start_error(program, os.path.join(work, "run"))
        check(code == 101 and NO_DISPLAY in said and WINDOW_MODULE_MISSING not in said,
              f"the installed launcher without a display ended with {code}: {said}")
        # A lone copy of the executable has no module to find.
        lone = os.path.join(work, "lone", "zenvarlauncher")
        os.makedirs(os.path.dirname(lone))
        shutil.copy(program, lone)
        code, said = window_start_error(lone, os.path.join(work, "run-lone"))
        check(code == 101 and WINDOW_MODULE_MISSING in said, f"a lone executable ended with {code}: {said}")

        removed = subprocess.run([given.uninstall, given.build], capture_output=True, text=True)
        check(removed.returncode == 0, f"scripts/uninstall failed: {removed.stdout}{removed.stderr}")
        left = files_under(prefix)
        check(left == set(before), f"after the removal, {sorted(left ^ set(before))} differ from what was there before")
        check(not os.path.exists(os.path.join(prefix, libdir, "zenvarlauncher")), "the module's folder is left")
    if problems:
        print("\n".join(problems))
        return 1
    print("installed into a home's ~/.local and removed again")
    return 0


sys.exit(main())
