import type { JSX } from "preact";

import { FlagPicture } from "../controls/flags";
import { LANGUAGES, type LanguageCode } from "../texts/languages";

// The flag shown for a language: English has the Union flag, Hindi India's.
const FLAG_OF: Partial<Record<LanguageCode, string>> = { en: "gb", hi: "in" };

interface LanguageGridProps {
  selected: LanguageCode;
  onChange: (code: LanguageCode) => void;
  disabled?: boolean;
}

// The ten languages, each under its own name and its English name.
export function LanguageGrid({ selected, onChange, disabled = false }: LanguageGridProps) {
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
          lang={language.code}
          disabled={disabled}
          style={{ "--i": index } as JSX.CSSProperties}
          onClick={() => onChange(language.code)}
        >
          <FlagPicture code={FLAG_OF[language.code] ?? language.code} />
          <span class="language-names">
            <b>{language.name}</b>
            <small>{language.english}</small>
          </span>
          {language.code === selected && <span class="check">✓</span>}
        </button>
      ))}
    </div>
  );
}
