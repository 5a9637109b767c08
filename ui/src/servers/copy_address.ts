import { translate } from "../texts/translate";

// Puts a server's address on the clipboard and says how that went: copied, or, when the
// clipboard is refused or missing, the address to copy by hand.
export async function copyAddress(address: string, notice: (text: string) => void): Promise<void> {
  try {
    if (!navigator.clipboard) throw new Error("no clipboard");
    await navigator.clipboard.writeText(address);
    notice(translate("Adres kopyalandı: {address}", { address }));
  } catch {
    notice(translate("Adres panoya kopyalanamadı. Elle kopyala: {address}", { address }));
  }
}
