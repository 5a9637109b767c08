import type { ComponentChildren } from "preact";
import { useEffect, useRef } from "preact/hooks";

import { translate } from "../texts/translate";

interface ModalProps {
  title: string;
  onClose: () => void;
  locked?: boolean;
  class?: string;
  titleId?: string;
  children?: ComponentChildren;
}

// A modal dialog, open from the moment it is shown until its caller removes it. Escape and the
// close button ask the caller to close it, unless it is locked; a click on the backdrop does
// nothing.
export function Modal({ title, onClose, locked = false, class: extra, titleId, children }: ModalProps) {
  const dialog = useRef<HTMLDialogElement>(null);
  useEffect(() => {
    const element = dialog.current;
    if (element && !element.open) element.showModal();
  }, []);
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== "Escape") return;
    event.preventDefault();
    event.stopPropagation();
    if (!locked) onClose();
  };
  return (
    <dialog
      ref={dialog}
      class={extra ? `profile-modal v-mod-consent ${extra}` : "profile-modal v-mod-consent"}
      aria-label={title}
      onKeyDown={onKeyDown}
      onCancel={(event) => event.preventDefault()}
    >
      <div class="actions modal-heading">
        <h2 id={titleId}>{title}</h2>
        <button type="button" class="modal-close" aria-label={translate("Pencereyi kapat")} disabled={locked} onClick={onClose}>
          ×
        </button>
      </div>
      {children}
    </dialog>
  );
}
