#!/usr/bin/env python3
"""The manual page names the same options and variables as the launcher's --help, no more and no
fewer: the help is the launcher's own list, and the page must follow it.
manual_page_test.py --launcher <zenvarlauncher> --page <zenvarlauncher.6>"""
import argparse
import os
import re
import subprocess
import sys

NAME = re.compile(r"(?<![\w-])(--?[a-z][a-z-]*|[A-Z][A-Z0-9_]{2,})")


def help_names(launcher: str) -> tuple[set[str], set[str]]:
    # The help in English: a locale that names none of the launcher's languages.
    environment = dict(os.environ, LC_ALL="C", LC_MESSAGES="", LANG="")
    shown = subprocess.run([launcher, "--help"], env=environment, capture_output=True, text=True, check=True).stdout
    options_part, _, environment_part = shown.partition("\n\n" + "Environment variables:")
    if not environment_part:
        sys.exit(f"the help has no 'Environment variables:' part:\n{shown}")
    # The entries' first lines are indented by two blanks, their descriptions further.
    def entries(part: str) -> set[str]:
        return {name for line in part.splitlines() if re.match(r"  \S", line) for name in NAME.findall(line)}
    return entries(options_part), entries(environment_part)


def page_names(page: str) -> tuple[set[str], set[str]]:
    sections: dict[str, set[str]] = {}
    section, heading_next = "", False
    for line in open(page, encoding="utf-8"):
        line = line.rstrip("\n")
        if line.startswith(".SH "):
            section = line[4:].strip()
        elif line == ".TP":
            heading_next = True
        elif heading_next:
            heading_next = False
            # The heading of an item, without the font requests' escapes and quotes.
            plain = re.sub(r"\\f[BIRP]", "", line.split(" ", 1)[1] if line.startswith(".") else line).replace("\\-", "-")
            words = [word for word in re.split(r"[\s\",\[\]]+", plain) if word]
            # Only the item's first word, and a second option or variable joined to it with a comma
            # (-h, --help); its arguments are not names.
            names = {words[0]} | {word for word in words[1:] if NAME.fullmatch(word) and (word.startswith("-") or word.isupper())}
            sections.setdefault(section, set()).update(name for name in names if NAME.fullmatch(name))
    return sections.get("OPTIONS", set()), sections.get("ENVIRONMENT", set())


def main() -> None:
    arguments = argparse.ArgumentParser()
    arguments.add_argument("--launcher", required=True)
    arguments.add_argument("--page", required=True)
    given = arguments.parse_args()
    help_options, help_variables = help_names(given.launcher)
    page_options, page_variables = page_names(given.page)
    problems = []
    for kind, shown, written in (("option", help_options, page_options), ("variable", help_variables, page_variables)):
        if not shown:
            problems.append(f"no {kind} found in --help")
        for name in sorted(shown - written):
            problems.append(f"the {kind} {name} of --help is missing from the manual page's list")
        for name in sorted(written - shown):
            problems.append(f"the manual page lists the {kind} {name}, which --help does not")
    # The page must also read without a complaint of the formatter.
    checked = subprocess.run(["groff", "-man", "-ww", "-z", given.page], capture_output=True, text=True)
    if checked.returncode != 0 or checked.stderr:
        problems.append(f"groff complains about the manual page: {checked.stderr.strip()}")
    if problems:
        sys.exit("\n".join(problems))
    print(f"options {sorted(help_options)} and variables {sorted(help_variables)} agree")


main()
