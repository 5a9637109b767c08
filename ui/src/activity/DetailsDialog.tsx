import { Modal } from "../controls/Modal";
import { translateNative } from "../texts/native_texts";
import { translate } from "../texts/translate";

// The full text of the last failed command, or what the core is doing when nothing failed.
export function DetailsDialog({ lastError, status, onClose, onActivity }: { lastError: string; status: string; onClose: () => void; onActivity: () => void }) {
  return (
    <Modal title={translate("İşlem ayrıntıları")} onClose={onClose}>
      <pre class="technical-details">{lastError || translateNative(status)}</pre>
      <div class="actions">
        <button type="button" class="btn" onClick={onActivity}>
          {translate("İşlem geçmişine git")}
        </button>
      </div>
    </Modal>
  );
}
