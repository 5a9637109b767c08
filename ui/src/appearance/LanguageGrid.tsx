import type { JSX } from "preact";
import { useEffect } from "preact/hooks";

import { FlagPicture } from "../controls/flags";
import { LANGUAGES, type LanguageCode } from "../texts/languages";
import { loadLanguage } from "../texts/translate";

// Long enough for the grid's own first frame to be drawn before the tables are fetched.
const PRELOAD_DELAY_MS = 200;

// The flag shown for a language: English has the Union flag, Hindi India's.
const FLAG_OF: Partial<Record<LanguageCode, string>> = { en: "gb", hi: "in" };

interface LanguageGridProps {
  selected: LanguageCode;
  onChange: (code: LanguageCode) => void;
  disabled?: boolean;
}

// The ten languages, each under its own name and its English name.
export function LanguageGrid({ selected, onChange, disabled = false }: LanguageGridProps) {
  // The grid is where a language is chosen: every table is fetched while the player looks, so a
  // change is drawn without waiting for its table. A table that fails here is asked again by the
  // change itself, which reports the failure.
  useEffect(() => {
    const timer = setTimeout(() => LANGUAGES.forEach((language) => loadLanguage(language.code).catch(() => undefined)), PRELOAD_DELAY_MS);
    return () => clearTimeout(timer);
  }, []);
  return (
    <div class="language-grid" role="radiogroup">
      {LANGUAGES.map((language, index) => (
        <button
          key={language.code}
          type="button"
          role="radio"
          aria-checked={language.code === selected}
          class={language.code === selected ? "language-option on" : "language-option"}
          data-language={language.code}
          disabled={disabled}
          style={{ "--i": index } as JSX.CSSProperties}
          onClick={() => onChange(language.code)}
        >
          <FlagPicture code={FLAG_OF[language.code] ?? language.code} />
          <span class="language-names">
            {/* Only the name in its own language is marked with it: each language marked costs the
                web view a font lookup of its own, paid when the grid is first drawn. */}
            <b lang={language.code}>{language.name}</b>
            <small>{language.english}</small>
          </span>
          {language.code === selected && <span class="check">✓</span>}
        </button>
      ))}
    </div>
  );
}
