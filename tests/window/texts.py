"""The interface's translation catalogs, read from its sources: each language's translation of
every Turkish source text, so that the window tests can tell which language a text on the screen
is in."""

import json
import os

CATALOGS_FOLDER = os.path.join(os.path.dirname(__file__), "..", "..", "ui", "src", "texts", "catalogs")
LANGUAGES = ["en", "de", "es", "pt", "fr", "it", "pl", "hi", "ru", "tr"]


def catalogs():
    """{code: {source text: translation}}, "tr" mapping every source text to itself."""
    result = {}
    for code in LANGUAGES[:-1]:
        with open(os.path.join(CATALOGS_FOLDER, f"{code}.json"), encoding="utf-8") as file:
            result[code] = json.load(file)
    result["tr"] = {source: source for source in result["en"]}
    return result


CATALOGS = catalogs()


def translate(source, language, **values):
    """The source text in the language, its placeholders filled from the values."""
    text = CATALOGS[language][source]
    for name, value in values.items():
        text = text.replace("{" + name + "}", str(value))
    return text


def joined(sentences):
    """Sentences joined to their causes as the launcher joins them, each before a colon without
    its full stop ("।" in Hindi)."""
    sentences = list(sentences)
    return ": ".join([sentence.removesuffix(".").removesuffix("।") for sentence in sentences[:-1]] + sentences[-1:])


def foreign_texts(texts, language):
    """The texts that are some language's translation of a source text but not the given
    language's translation of it: text left over from another language."""
    sources_of = {}
    for catalog in CATALOGS.values():
        for source, text in catalog.items():
            sources_of.setdefault(text, set()).add(source)
    wanted = CATALOGS[language]
    return [text for text in texts if text in sources_of and all(wanted[source] != text for source in sources_of[text])]


def entries_in(texts, language):
    """How many of the texts are translations in the language's catalog."""
    translations = set(CATALOGS[language].values())
    return sum(1 for text in texts if text in translations)
