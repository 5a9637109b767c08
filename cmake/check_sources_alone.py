#!/usr/bin/env python3
"""Checks that every source file of a unity build compiles on its own.

A unity build compiles a target's sources in batches, each batch one file that includes them in
turn; a source that forgets an include can lean on what an earlier source of its batch included,
and only a build without batches finds out. This check takes the build's compile commands and
runs each batched source but the first of its batch (which the build itself compiles with
nothing before it) through the compiler alone, with its target's own options and precompiled
header.

Only the parsing is paid for. After the source comes a static assertion that always fails, and
the compiler stops at its first error: a source that parses to its end reaches the assertion;
one that uses a name it does not include stops earlier, at that name. The compiler never gets to
the template instantiations it defers to the end of a file, most of a file's cost alone; what
only those would find (a type that a source alone leaves incomplete, yet only a template
instantiated at the end of the file needs complete) is left to a build without batches.

Parsed so, a source costs from half a second to two seconds of a processor, most of it the
launcher's own headers. On two otherwise quiet processors the whole check takes about five minutes
of processor time with --preload and six without; on a machine whose other processors are busy,
sharing its caches and memory, up to twice that (its output says what it took). CTest runs it in
parts, each part a test of its own (--part K/N: every N-th of the sources in the order of their
paths, from the K-th on), so that the parts fill the processors beside the other tests and none
runs long.

With --preload, the compiler runs with that library preloaded: the build's huge_pages.so, which
asks the kernel for huge pages for the compiler's memory and so saves a fifth of the processor
time (cmake/huge_pages.cpp).

Usage: check_sources_alone.py <build folder> [--jobs N] [--under FOLDER]... [--part K/N] [--preload LIBRARY]
"""

import argparse
import json
import os
import re
import resource
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

UNITY_FILE = re.compile(r"/Unity/unity_[0-9]+_cxx\.cxx$")
BATCHED_SOURCE = re.compile(r'^#include "(.+)"$', re.MULTILINE)
# Options that write files: the object and the dependency file of the batch.
WITH_VALUE = {"-o", "-MT", "-MF", "-MQ"}
ALONE = {"-MD", "-MMD", "-c"}
END_REACHED = "zenvarlauncher: the source parsed to its end"


def alone_command(arguments, batch):
    """The batch's compile command for one source read from the standard input."""
    command = []
    skip = False
    for argument in arguments:
        if skip:
            skip = False
        elif argument in WITH_VALUE:
            skip = True
        elif argument in ALONE:
            pass
        elif argument == batch:
            command += ["-x", "c++", "-"]
        else:
            command.append(argument)
    return command + ["-fsyntax-only", "-Wfatal-errors"]


def checks(build, under=None):
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as file:
        entries = json.load(file)
    for entry in entries:
        batch = entry["file"]
        if not UNITY_FILE.search(batch):
            continue  # compiled on its own by the build itself
        arguments = entry.get("arguments") or shlex.split(entry["command"])
        with open(batch, encoding="utf-8") as file:
            sources = BATCHED_SOURCE.findall(file.read())
        for source in sources[1:]:
            if under is None or any(source.startswith(folder) for folder in under):
                yield source, entry["directory"], alone_command(arguments, batch)


def compiler_environment(preload):
    """The compiler's environment: this one, with the library to preload, if any, first."""
    environment = dict(os.environ)
    if preload:
        environment["LD_PRELOAD"] = ":".join(filter(None, [preload, environment.get("LD_PRELOAD")]))
    return environment


def run(check, environment=None):
    source, directory, command = check
    # Included as the batch includes it, so that its own includes resolve from its folder.
    text = f'#include "{source}"\nstatic_assert(false, "{END_REACHED}");\n'
    done = subprocess.run(command, cwd=directory, input=text, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, env=environment)
    errors = [line for line in done.stdout.splitlines() if " error: " in line]
    parsed = len(errors) == 1 and END_REACHED in errors[0]
    return source, parsed, done.stdout


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    parser.add_argument("--under", action="append", help="only the sources below this folder (repeatable)")
    parser.add_argument("--part", help="K/N: only every N-th source from the K-th on, in the order of their paths")
    parser.add_argument("--preload", help="a library for the compiler to preload (huge_pages.so of the build)")
    options = parser.parse_args()
    if options.preload and not os.path.isfile(options.preload):
        print("the library to preload is not there: " + options.preload)
        return 2
    # Absolute: the compiler runs in its target's folder.
    environment = compiler_environment(options.preload and os.path.abspath(options.preload))
    under = [os.path.join(os.path.abspath(folder), "") for folder in options.under] if options.under else None
    every = sorted(checks(options.build, under))
    if options.part:
        part, parts = (int(number) for number in options.part.split("/"))
        every = every[part - 1::parts]
    if not every:
        print("no batched sources in " + options.build + ": nothing to check")
        return 0
    failed = []
    with ThreadPoolExecutor(max_workers=options.jobs) as pool:
        for source, parsed, output in pool.map(lambda check: run(check, environment), every):
            if not parsed:
                failed.append(source)
                print(output, end="")
    if failed:
        print("\nThese sources do not compile on their own (each must include what it uses):")
        for source in sorted(failed):
            print("  " + source)
        return 1
    used = resource.getrusage(resource.RUSAGE_CHILDREN)
    print(f"{len(every)} sources parse on their own ({used.ru_utime + used.ru_stime:.0f} processor-seconds)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
