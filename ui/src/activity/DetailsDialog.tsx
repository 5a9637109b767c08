import { Modal } from "../controls/Modal";
import { translateNative } from "../texts/native_texts";
import { translate } from "../texts/translate";

// The full text of the failed command it was opened for, kept while the dialog is open, or what
// the core is doing when it was opened with no failure; both in the display language.
export function DetailsDialog({ error, status, onClose, onActivity }: { error: string; status: string; onClose: () => void; onActivity: () => void }) {
  return (
    <Modal title={translate("İşlem ayrıntıları")} onClose={onClose}>
      <pre class="technical-details">{translateNative(error || status)}</pre>
      <div class="actions">
        <button type="button" class="btn" onClick={onActivity}>
          {translate("İşlem geçmişine git")}
        </button>
      </div>
    </Modal>
  );
}
