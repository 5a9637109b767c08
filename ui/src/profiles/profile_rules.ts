import { markText } from "../texts/translate";

export const COPY_NAME_LIMIT = 40;
export const WIZARD_NAME_LIMIT = 32;
export const DESCRIPTION_LIMIT = 300;

const codePoints = (text: string) => [...text];
const CONTROL = /[\u0000-\u001f\u007f-\u009f]/;

// The name check of the copy and rename dialogs: the source text of the refusal, or null.
export function checkProfileName(name: string): string | null {
  const length = codePoints(name.trim()).length;
  if (length === 0 || codePoints(name).length > COPY_NAME_LIMIT) return markText("Profil adı 1–40 karakter olmalı.");
  if (CONTROL.test(name)) return markText("Metin alanı geçersiz.");
  return null;
}

// The wizard's first step: its name and description, or the source text of what is wrong.
export function checkWizardInformation(name: string, description: string): string | null {
  if (codePoints(name.trim()).length === 0 || codePoints(name).length > WIZARD_NAME_LIMIT || CONTROL.test(name)) {
    return markText("Profil adı 1–32 karakter olmalı.");
  }
  if (codePoints(description).length > DESCRIPTION_LIMIT) return markText("Açıklama en fazla 300 karakter olabilir.");
  return null;
}

// The wizard's second step: a version, and for a loader a chosen loader version once checked.
export function checkWizardVersion(versionId: string, loader: string, loaderVersion: string, checking: boolean): string | null {
  if (!versionId || (loader !== "Vanilla" && (checking || !loaderVersion))) return markText("Desteklenen bir sürüm ve yükleyici seçin.");
  return null;
}

// A copy's starting name: the first 32 characters of the name and the translated suffix, the
// name cut further when a long suffix would take the whole past the name limit.
export function copyName(name: string, suffix: string): string {
  const room = Math.max(0, Math.min(WIZARD_NAME_LIMIT, COPY_NAME_LIMIT - codePoints(suffix).length));
  return codePoints(name).slice(0, room).join("") + suffix;
}

const svg = (body: string, width: number, height: number) =>
  `data:image/svg+xml;charset=utf-8,${encodeURIComponent(
    `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}" shape-rendering="crispEdges">${body}</svg>`,
  )}`;

// The built-in pictures of a profile, drawn here: a block with a grassy top, and a night field.
const BUILT_IN_ICON = svg(
  '<rect width="16" height="16" fill="#7a5230"/><rect width="16" height="5" fill="#5daa3a"/><rect x="2" y="5" width="3" height="2" fill="#5daa3a"/><rect x="9" y="5" width="2" height="3" fill="#5daa3a"/><rect x="4" y="10" width="2" height="2" fill="#5e3e22"/><rect x="11" y="12" width="2" height="2" fill="#5e3e22"/>',
  16,
  16,
);
const BUILT_IN_BACKGROUND = svg(
  '<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#1b1630"/><stop offset="1" stop-color="#5a2a4a"/></linearGradient></defs><rect width="64" height="36" fill="url(#g)"/><rect x="48" y="5" width="6" height="6" fill="#f6e7c1"/><rect y="28" width="64" height="8" fill="#2e4a2a"/><rect x="8" y="26" width="10" height="2" fill="#2e4a2a"/><rect x="30" y="25" width="14" height="3" fill="#2e4a2a"/>',
  64,
  36,
);

// The picture to show for a stored value: the kind's built-in one when none is stored.
export function profileImageSource(value: string | null | undefined, kind: "icon" | "background"): string {
  if (!value || value === "builtin:profile-icon" || value === "builtin:profile-background") {
    return kind === "icon" ? BUILT_IN_ICON : BUILT_IN_BACKGROUND;
  }
  return value;
}

export const IMAGE_TYPES = ["image/png", "image/jpeg", "image/webp"];
export const IMAGE_BYTES_LIMIT = 5 * 1024 * 1024;
export const IMAGE_PIXELS_LIMIT = 40_000_000;
export const IMAGE_URL_LIMIT = 6_990_000;

// Where a picture of the given size is drawn: the icon takes the centred square scaled to
// 128 × 128; a background is scaled down to fit 1920 × 1080.
export function imagePlacement(kind: "icon" | "background", width: number, height: number) {
  if (kind === "icon") {
    const side = Math.min(width, height);
    return { canvas: { width: 128, height: 128 }, source: { x: (width - side) / 2, y: (height - side) / 2, width: side, height: side } };
  }
  const scale = Math.min(1, 1920 / width, 1080 / height);
  return {
    canvas: { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) },
    source: { x: 0, y: 0, width, height },
  };
}
