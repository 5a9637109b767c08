import type { CustomTheme, Skin } from "../preferences/preferences";
import { markText } from "../texts/translate";

// The skins in the order the grid shows them, with the colours their miniature is drawn in (the
// style sheet holds their full palettes).
export const SKIN_CHOICES: readonly { key: Skin; label: string; base: string; colour: string; second: string }[] = [
  { key: "zenvar", label: markText("Zenvar Kırmızı"), base: "#141720", colour: "#fa5265", second: "#c8213a" },
  { key: "mavi", label: markText("Gece Mavisi"), base: "#111726", colour: "#4f8cff", second: "#2455d6" },
  { key: "orman", label: markText("Orman"), base: "#101a16", colour: "#3ddc84", second: "#1f9e5a" },
  { key: "mor", label: markText("Neon Mor"), base: "#18122a", colour: "#b388ff", second: "#7a43e0" },
  { key: "amoled", label: markText("AMOLED"), base: "#000000", colour: "#ff4d5e", second: "#c8213a" },
  { key: "custom", label: markText("Özel tema"), base: "", colour: "", second: "" },
];

type PaletteColours = Pick<CustomTheme, "accent" | "accent2" | "background" | "particle_color">;

// Ready palettes of the custom theme: they set its four colours and keep its three numbers.
export const PALETTES: readonly { label: string; colours: PaletteColours }[] = [
  { label: markText("Gün batımı"), colours: { accent: "#ff5a36", accent2: "#c2185b", background: "#0c0a12", particle_color: "#ffb454" } },
  { label: markText("Okyanus"), colours: { accent: "#22d3ee", accent2: "#2563eb", background: "#06101a", particle_color: "#7dd3fc" } },
  { label: markText("Zehir"), colours: { accent: "#a3e635", accent2: "#15803d", background: "#080d06", particle_color: "#d9f99d" } },
  { label: markText("Altın"), colours: { accent: "#fbbf24", accent2: "#b45309", background: "#0f0c06", particle_color: "#fde68a" } },
  { label: markText("Şeker"), colours: { accent: "#f472b6", accent2: "#8b5cf6", background: "#110a14", particle_color: "#f9a8d4" } },
];
