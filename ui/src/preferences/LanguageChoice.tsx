import { LanguageGrid } from "../appearance/LanguageGrid";
import { ProductMark } from "../appearance/ProductMark";
import type { LanguageCode } from "../texts/languages";
import { translate } from "../texts/translate";

interface LanguageChoiceProps {
  selected: LanguageCode;
  onPick: (code: LanguageCode) => void;
  onContinue: () => void;
}

// The first start's question: the interface follows every pick at once, and the button keeps it.
export function LanguageChoice({ selected, onPick, onContinue }: LanguageChoiceProps) {
  return (
    <div class="full-window-dialog language-choice" role="dialog" aria-modal="true" aria-label={translate("Dilini seç")}>
      <div class="full-window-card">
        <ProductMark size={72} />
        <h1>{translate("ZenvarLauncher’a hoş geldin")}</h1>
        <p class="lbl">{translate("Başlamak için launcher dilini seç. Daha sonra Ayarlar › Genel bölümünden değiştirebilirsin.")}</p>
        <LanguageGrid selected={selected} onChange={onPick} />
        <div class="full-window-footer">
          <button type="button" class="btn primary language-continue" onClick={onContinue}>
            {`${translate("Devam et")} →`}
          </button>
        </div>
      </div>
    </div>
  );
}
