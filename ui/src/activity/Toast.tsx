import { useLayoutEffect, useRef } from "preact/hooks";

import { Icon } from "../controls/Icon";
import { translate } from "../texts/translate";

// What the toast shows: a text as it was given, or a source text translated when shown, so that
// a change of language reaches it too.
export interface ToastMessage {
  text: string;
  source: boolean;
}

// The toast lies in the page's top layer as a manual popover, so that it shows above an open
// dialog and its backdrop too. Each new message shows it again, which puts it above a dialog
// opened since; once shown it stays open, hidden only by its fading class.
export function Toast({ message, visible, raised, onClose }: { message: ToastMessage; visible: boolean; raised: boolean; onClose: () => void }) {
  const element = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const toast = element.current;
    if (!visible || !toast || typeof toast.showPopover !== "function") return;
    if (toast.matches(":popover-open")) toast.hidePopover();
    toast.showPopover();
  }, [visible, message]);
  const classes = ["toast", visible ? "show" : "", raised ? "raised" : ""].filter(Boolean).join(" ");
  return (
    <div id="toast" ref={element} popover="manual" class={classes} role="status">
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
