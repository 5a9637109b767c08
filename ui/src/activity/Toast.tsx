import { Icon } from "../controls/Icon";
import { translate } from "../texts/translate";

// What the toast shows: a text as it was given, or a source text translated when shown, so that
// a change of language reaches it too.
export interface ToastMessage {
  text: string;
  source: boolean;
}

export function Toast({ message, visible, raised, onClose }: { message: ToastMessage; visible: boolean; raised: boolean; onClose: () => void }) {
  const classes = ["toast", visible ? "show" : "", raised ? "raised" : ""].filter(Boolean).join(" ");
  return (
    <div id="toast" class={classes} role="status">
      <span class="toast-dot" aria-hidden="true" />
      <span class="toast-text">{message.source ? translate(message.text) : message.text}</span>
      {visible && (
        <button type="button" class="toast-close" aria-label={translate("Kapat")} onClick={onClose}>
          <Icon name="close" />
        </button>
      )}
    </div>
  );
}
