import { CANCELLED_TEXTS } from "../texts/native_literals";
import { markText } from "../texts/translate";

export const GENERIC_NOTICE = markText("İşlem bilgisi güncellendi. Ayrıntılar işlem geçmişinde.");
export const COMMAND_FAILED_NOTICE = markText("İşlem tamamlanamadı. Ayrıntıları görüntüleyebilirsin.");

// A letter, a colon and a slash or backslash: a drive path, or a web address's scheme.
const drivePath = /[A-Za-z]:[/\\]/;

// Whether a text is too long for the toast (110 UTF-16 code units) or holds a path; such texts
// are shown in the activity log only, and the toast says where to find them.
export function belongsInLogOnly(text: string): boolean {
  return text.length > 110 || drivePath.test(text);
}

// Whether a native text says that the operation was cancelled: an end the player asked for, shown
// plainly rather than as a failure.
export function isCancellation(text: string): boolean {
  return CANCELLED_TEXTS.some((cancelled) => text === cancelled || text.endsWith(`: ${cancelled}`));
}
