#!/usr/bin/env python3
"""Whole-command benchmarks of the launcher, measured side by side in one run against the offline
mirror of the services (zenvar-fake-services serving one large version):

- cold: `--smoke-launch <version>` into an empty data folder, up to the game's start (the status
  "Minecraft çalışıyor"): wall, the launcher's own CPU and its peak resident size at that moment;
  beside a curl fetch of the same files with 8 parallel transfers and, when its packages are
  installed (bench/npm_peer, `npm ci`), the npm installer @xmcl/installer with 32 connections;
- warm: the same command again with everything installed, up to the game's start, beside the
  floor of one stat() per installed file (the files the launcher's receipt lists), and beside the
  start-up of the program alone (a run that ends right after reading its arguments).

Each measurement is a function in MEASUREMENTS that adds its figures to the report; a benchmark
of another part of the launcher adds its own function there and is run by the same command
(`--only` picks some). Prints one line per figure and, last, the whole report as JSON. Ratios are
what counts on a shared machine: every figure of a ratio comes from the same run, and the load
average is printed with them.
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

VERSION = "1.20.1"
SPAWNED = "Minecraft çalışıyor"
TICKS = os.sysconf("SC_CLK_TCK")


def log(text):
    print(text, flush=True)


class Mirror:
    """The offline mirror of the services, serving one version of `assets` objects and `libraries`
    libraries; stopped when its input closes."""

    def __init__(self, program, folder, assets, libraries, min_bytes, max_bytes):
        self.process = subprocess.Popen(
            [program, str(folder), VERSION, str(assets), str(libraries), str(min_bytes), str(max_bytes)],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.env = {}
        for line in self.process.stdout:
            match = re.match(r"export (\w+)='(.*)'$", line.strip())
            if match:
                self.env[match.group(1)] = match.group(2)
            elif line.startswith("ready"):
                return
        raise RuntimeError("the mirror did not start")

    def stop(self):
        self.process.stdin.close()
        self.process.wait(timeout=60)


def process_cpu(pid):
    """The process's own CPU seconds so far (all its threads, no children)."""
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def process_peak_rss_mb(pid):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1]) / 1024
    return 0.0


def launch_until_spawn(launcher, data, env):
    """Runs --smoke-launch up to the game's start: wall seconds, the launcher's CPU seconds and peak
    RSS (MiB) at that moment; then lets the stand-in game end."""
    # The launcher's own Turkish lines, which SPAWNED is one of, whatever the machine's locale.
    run_env = dict(os.environ, **env, ZENVARLAUNCHER_DATA_DIR=str(data), LC_ALL="tr_TR.UTF-8")
    start = time.monotonic()
    process = subprocess.Popen([launcher, "--smoke-launch", VERSION], env=run_env, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True)
    figures = None
    lines = []
    for line in process.stdout:
        lines.append(line.rstrip("\n"))
        if figures is None and line.startswith(SPAWNED):
            wall = time.monotonic() - start
            figures = {"wall": wall, "cpu": process_cpu(process.pid), "peak_rss_mb": process_peak_rss_mb(process.pid)}
    if process.wait() != 0 or figures is None:
        raise RuntimeError("the launch failed:\n" + "\n".join(lines[-20:]))
    return figures


def timed_child(command, env=None):
    """Wall, CPU (user + system) and peak RSS (MiB) of a command run to its end."""
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.monotonic() - start
    error = process.stderr.read().decode(errors="replace")
    process.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError(f"{command[0]} failed: {error[-2000:]}")
    return {"wall": wall, "cpu": usage.ru_utime + usage.ru_stime, "peak_rss_mb": usage.ru_maxrss / 1024}


def installed_urls(data):
    """Every file of the installed version with the address it came from: the version file, the
    client jar, the libraries and natives of this system, the asset index and the objects."""
    manifest = json.loads((data / "version-manifest.json").read_text())
    entry = next(v for v in manifest["versions"] if v["id"] == VERSION)
    version_dir = data / "minecraft" / "versions" / VERSION
    document = json.loads((version_dir / f"{VERSION}.json").read_text())
    files = [(entry["url"], version_dir / f"{VERSION}.json"),
             (document["downloads"]["client"]["url"], version_dir / f"{VERSION}.jar")]
    libraries = data / "minecraft" / "libraries"
    for library in document["libraries"]:
        downloads = library.get("downloads", {})
        rules = library.get("rules")
        if rules and not any(r.get("action") == "allow" and r.get("os", {}).get("name") in (None, "linux") for r in rules):
            continue
        if "artifact" in downloads:
            files.append((downloads["artifact"]["url"], libraries / downloads["artifact"]["path"]))
        native = library.get("natives", {}).get("linux")
        if native:
            artifact = downloads["classifiers"][native]
            files.append((artifact["url"], libraries / artifact["path"]))
    index = document["assetIndex"]
    assets = data / "minecraft" / "assets"
    files.append((index["url"], assets / "indexes" / f"{index['id']}.json"))
    for object_ in json.loads((assets / "indexes" / f"{index['id']}.json").read_text())["objects"].values():
        digest = object_["hash"]
        files.append((f"https://resources.download.minecraft.net/{digest[:2]}/{digest}", assets / "objects" / digest[:2] / digest))
    return files


def curl_fetch(files, target, env):
    """curl with 8 parallel transfers fetching the same files into a fresh folder."""
    target.mkdir(parents=True)
    config = target / "curl.config"
    with config.open("w") as out:
        for url, path in files:
            out.write(f'url = "{url}"\noutput = "{target / "files" / path.name}"\n')
    command = ["curl", "--silent", "--show-error", "--fail", "--parallel", "--parallel-max", "8", "--create-dirs",
               "--cacert", env["ZENVARLAUNCHER_TEST_CA_FILE"]]
    for route in env["ZENVARLAUNCHER_TEST_CONNECT_TO"].split(","):
        command += ["--connect-to", route]
    return timed_child(command + ["--config", str(config)])


def npm_peer(args, target, env):
    peer = Path(args.npm_peer)
    if not (peer / "node_modules" / "@xmcl" / "installer").is_dir():
        return None
    run_env = dict(os.environ, NODE_EXTRA_CA_CERTS=env["ZENVARLAUNCHER_TEST_CA_FILE"])
    try:
        return timed_child(["node", str(peer / "install_peer.mjs"), str(target), VERSION,
                            env["ZENVARLAUNCHER_TEST_CONNECT_TO"]], run_env)
    except RuntimeError as error:
        log(f"npm peer: {str(error)[:300]}")
        return None


def best(runs):
    return {key: min(run[key] for run in runs) for key in runs[0]}


def start_up(launcher):
    """The program alone: loaded, its arguments read (a usage error), ended."""
    runs = []
    for _ in range(5):
        start = time.monotonic()
        process = subprocess.Popen([launcher, "--smoke-launch"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(process.pid, 0)
        runs.append({"wall": time.monotonic() - start, "cpu": usage.ru_utime + usage.ru_stime})
        assert os.waitstatus_to_exitcode(status) != 0
    return best(runs)


def measure_launch_and_install(args, report):
    work = Path(tempfile.mkdtemp(prefix="zenvar-bench-"))
    mirror = Mirror(args.mirror, work / "mirror", args.assets, args.libraries, args.min_bytes, args.max_bytes)
    try:
        env = mirror.env
        # Cold: each side into a folder of its own, the same files from the same mirror.
        cold = launch_until_spawn(args.launcher, work / "data", env)
        files = installed_urls(work / "data")
        curl = curl_fetch(files, work / "curl", env)
        peer = npm_peer(args, work / "npm", env)
        report["cold"] = {"files": len(files), "launcher": cold, "curl_8": curl, "npm_peer_32": peer,
                          "ratio_wall_to_curl": cold["wall"] / curl["wall"],
                          "ratio_cpu_to_curl": cold["cpu"] / curl["cpu"]}
        if peer:
            report["cold"]["ratio_wall_to_npm_peer"] = cold["wall"] / peer["wall"]
            report["cold"]["ratio_cpu_to_npm_peer"] = cold["cpu"] / peer["cpu"]

        # Warm: the same command again, beside one stat() per installed file.
        receipt = work / "data" / "minecraft" / "installations" / f"{VERSION}-vanilla-none.json"
        warm = best([launch_until_spawn(args.launcher, work / "data", env) for _ in range(args.warm_runs)])
        floor = json.loads(subprocess.run([args.stat_floor, str(work / "data"), str(receipt), "15"], check=True,
                                          capture_output=True, text=True).stdout)
        program = start_up(args.launcher)
        report["warm"] = {"installed_files": floor["files"], "launcher": warm, "stat_floor": floor["best"],
                          "start_up": program,
                          "ratio_to_stat_floor": warm["wall"] / floor["best"],
                          "ratio_to_stat_floor_net_of_start_up": (warm["wall"] - program["wall"]) / floor["best"],
                          "cpu_net_of_start_up": warm["cpu"] - program["cpu"]}
    finally:
        mirror.stop()
        shutil.rmtree(work, ignore_errors=True)


MEASUREMENTS = {"launch_install": measure_launch_and_install}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--launcher", required=True, help="zenvarlauncher-test-hooks")
    parser.add_argument("--mirror", required=True, help="zenvar-fake-services")
    parser.add_argument("--stat-floor", required=True, help="zenvar-stat-floor")
    parser.add_argument("--npm-peer", default=str(Path(__file__).parent / "npm_peer"))
    parser.add_argument("--assets", type=int, default=4000)
    parser.add_argument("--libraries", type=int, default=70)
    parser.add_argument("--min-bytes", type=int, default=1024)
    parser.add_argument("--max-bytes", type=int, default=64 * 1024)
    parser.add_argument("--warm-runs", type=int, default=7)
    parser.add_argument("--only", nargs="*", choices=sorted(MEASUREMENTS), help="run only these measurements")
    args = parser.parse_args()

    report = {"load_average_before": os.getloadavg()}
    for name in args.only or MEASUREMENTS:
        MEASUREMENTS[name](args, report)
    report["load_average_after"] = os.getloadavg()
    for section, figures in report.items():
        log(f"{section}: {json.dumps(figures)}")
    log(json.dumps(report))


if __name__ == "__main__":
    sys.exit(main())
