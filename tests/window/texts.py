"""The interface's translation tables, read from its sources: the Turkish source texts and each
language's translations, entry for entry, so that the window tests can tell which language a
text on the screen is in."""

import json
import os
import re

TEXTS = os.path.join(os.path.dirname(__file__), "..", "..", "ui", "src", "texts")
LANGUAGES = ["en", "de", "es", "pt", "fr", "it", "pl", "hi", "ru", "tr"]
_ENTRY = re.compile(r'\s*/\* \d+ \*/ (".*"),\s*$')


def _read(path):
    with open(path, encoding="utf-8") as file:
        return [json.loads(match.group(1)) for match in map(_ENTRY.match, file) if match]


def tables():
    """{code: [text, …]} with "tr" holding the source texts; native texts follow the interface's."""
    result = {"tr": _read(os.path.join(TEXTS, "source.ts")) + _read(os.path.join(TEXTS, "native", "source.ts"))}
    for code in LANGUAGES[:-1]:
        result[code] = _read(os.path.join(TEXTS, f"{code}.ts")) + _read(os.path.join(TEXTS, "native", f"{code}.ts"))
    return result


TABLES = tables()


def translate(source, language, **values):
    """The source text in the language, its placeholders filled from the values."""
    text = TABLES[language][TABLES["tr"].index(source)]
    for name, value in values.items():
        text = text.replace("{" + name + "}", str(value))
    return text


def foreign_texts(texts, language):
    """The texts that are entries of some language's table but not the given language's entry
    at that place: text left over from another language."""
    entries = {}
    for code, table in TABLES.items():
        for index, text in enumerate(table):
            entries.setdefault(text, set()).add(index)
    wanted = TABLES[language]
    return [text for text in texts if text in entries and all(wanted[index] != text for index in entries[text])]


def entries_in(texts, language):
    """How many of the texts are entries of the language's table."""
    table = set(TABLES[language])
    return sum(1 for text in texts if text in table)



# The interface's table ends with the native side's 53 templates; the native table's entries
# with placeholders are tried after them.
_INTERFACE_TEXTS = len(_read(os.path.join(TEXTS, "source.ts")))
TEMPLATES = TABLES["tr"][_INTERFACE_TEXTS - 53:_INTERFACE_TEXTS] + [
    entry for entry in TABLES["tr"][_INTERFACE_TEXTS:] if re.search(r"\{\w+\}", entry)]


def _template_pattern(template):
    body = re.escape(template)
    for name in re.findall(r"\{(\w+)\}", template):
        body = body.replace(re.escape("{" + name + "}"), rf"(?P<{name}>\S(?:.*?\S)?)", 1)
    return re.compile(body + r"\Z", re.DOTALL)


def native_text(text, language):
    """A native text as the interface shows it: an entry's translation, or the translation of
    the first template that takes it, with the matched parts filled in."""
    if text in TABLES["tr"]:
        return translate(text, language)
    for template in TEMPLATES:
        match = _template_pattern(template).match(text)
        if match:
            return translate(template, language, **match.groupdict())
    return text
