import { ProductMark } from "../appearance/ProductMark";
import { StartupUiOptions } from "../appearance/StartupUiOptions";
import { translate } from "../texts/translate";

// Asked once, after the first switch to the client interface: which one to open at start.
export function StartupQuestion({ onDone }: { onDone: () => void }) {
  const heading = translate("Launcher hangi arayüzle açılsın?");
  return (
    <div class="full-window-dialog startup-question" role="dialog" aria-modal="true" aria-label={heading}>
      <div class="full-window-card">
        <ProductMark size={64} />
        <h1>{heading}</h1>
        <p class="lbl">{translate("Bunu yalnızca bir kez soruyoruz. Daha sonra Ayarlar › Genel bölümünden değiştirebilirsin.")}</p>
        <StartupUiOptions focusFirst onPick={onDone} />
      </div>
    </div>
  );
}
