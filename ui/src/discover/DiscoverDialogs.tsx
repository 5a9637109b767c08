import { invoke } from "../bridge";
import { allowedLink } from "../description/addresses";
import { ProxiedImage } from "../description/ProxiedImage";
import { Modal } from "../controls/Modal";
import { translate } from "../texts/translate";
import { commandError } from "./mod_jobs";

export interface Picture {
  src: string;
  alt: string;
}

// A link from a description opens in the system browser only after the user confirms it, and
// only when it is still one of the allowed links.
export function ExternalLinkDialog({
  link,
  notice,
  close,
  technical = false,
}: {
  link: string;
  notice: (text: string) => void;
  close: () => void;
  technical?: boolean;
}) {
  const openLink = async () => {
    const url = allowedLink(link);
    if (url) {
      try {
        await invoke("open_external", { url });
      } catch (failure) {
        notice(commandError(failure));
      }
    }
    close();
  };
  return (
    <Modal title={translate("Dış bağlantıyı aç")} onClose={close} class="mod-link-dialog">
      <p>{translate("Bu bağlantı sistem tarayıcında açılacak:")}</p>
      {technical ? (
        <details open class="technical-details">
          <code>{link}</code>
        </details>
      ) : (
        <p class="mod-link-address">{link}</p>
      )}
      <div class="actions">
        <button type="button" class="btn primary" onClick={openLink}>
          {translate("Tarayıcıda aç")}
        </button>
      </div>
    </Modal>
  );
}

export function PictureViewer({ picture, close }: { picture: Picture; close: () => void }) {
  return (
    <Modal title={picture.alt || translate("Görsel")} onClose={close} class="mod-picture-viewer">
      <ProxiedImage src={picture.src} alt={picture.alt} />
    </Modal>
  );
}
