// The version families' pictures, drawn here: a blocky landscape per family, 24 × 32 blocks of
// 20 px (480 × 640), its colours and shapes chosen by the family's theme and laid out by a
// generator seeded with the family key, so that every build draws the same pictures.

interface Theme {
  sky: [string, string];
  ground: string[]; // top layer first, deeper layers after
  light: string; // sun, moon or glow
  accent: string; // scattered details: flowers, crystals, embers, bubbles
  water?: number; // rows of water over the terrain (from the bottom)
  night?: boolean;
}

const THEMES: Record<string, Theme> = {
  "1.0": { sky: ["#6fa8ff", "#cfe6ff"], ground: ["#5daa3a", "#7a5230", "#6b6b6b"], light: "#fff6a8", accent: "#f04040" },
  "1.1": { sky: ["#7cb4ff", "#e0f0ff"], ground: ["#62b040", "#80583a", "#707070"], light: "#fff3a0", accent: "#ffd23f" },
  "1.2": { sky: ["#2c3e74", "#7aa0d8"], ground: ["#4e9a36", "#6e4a2a", "#5c5c5c"], light: "#e8f0ff", accent: "#9ad4ff", night: true },
  "1.3": { sky: ["#ffb26b", "#ffe3b8"], ground: ["#d8c070", "#b89450", "#8a6a3a"], light: "#fff0c0", accent: "#2f8f3f" },
  "1.4": { sky: ["#4a3a7a", "#c08ad0"], ground: ["#5a9a48", "#6a4a30", "#4c4c58"], light: "#ffe0f0", accent: "#ff7ab0" },
  "1.5": { sky: ["#8a1c1c", "#e05a3a"], ground: ["#7a2a2a", "#5a1e1e", "#3a1212"], light: "#ffb040", accent: "#ff3030" },
  "1.6": { sky: ["#6aa0e0", "#d8ecff"], ground: ["#6ab04a", "#8a6a44", "#777777"], light: "#fffbd0", accent: "#c08040" },
  "1.7": { sky: ["#4bb0d8", "#d0f4ff"], ground: ["#3f9f5a", "#6e5634", "#5f6f6f"], light: "#fff8c0", accent: "#ff9f2f" },
  "1.8": { sky: ["#20507a", "#8ac8e8"], ground: ["#4a8a70", "#4e6a6a", "#3c4c5c"], light: "#e0ffff", accent: "#5fe0d0", water: 6 },
  "1.9": { sky: ["#281a40", "#8a5ab0"], ground: ["#e8e0b0", "#c8b890", "#a89870"], light: "#f0d8ff", accent: "#c070ff", night: true },
  "1.10": { sky: ["#c08a3a", "#ffd890"], ground: ["#e0c078", "#c8a060", "#a07840"], light: "#fff4d0", accent: "#f0f0f0" },
  "1.12": { sky: ["#ff7ac0", "#ffe07a"], ground: ["#40c0a0", "#f07a40", "#7a60e0"], light: "#ffffff", accent: "#ffe040" },
  "1.13": { sky: ["#0a4a8a", "#3ab0e0"], ground: ["#d8c890", "#b0a070", "#606a70"], light: "#bff4ff", accent: "#ff6aa0", water: 22 },
  "1.14": { sky: ["#5aa0e8", "#ffe0b0"], ground: ["#6aa844", "#9a7048", "#6a6a6a"], light: "#fff0b0", accent: "#c84a2a" },
  "1.15": { sky: ["#8ad0ff", "#fff6c0"], ground: ["#7ac84a", "#8a6838", "#707060"], light: "#fff2a0", accent: "#ffc820" },
  "1.16": { sky: ["#3a0a0a", "#b8301a"], ground: ["#8a2a2a", "#5a1a1a", "#2a0a0a"], light: "#ff8a2a", accent: "#21d6c4", night: true },
  "1.17": { sky: ["#2a6a8a", "#a0e0e0"], ground: ["#5aa84a", "#c87a4a", "#6a5a80"], light: "#f0fff8", accent: "#b070e0" },
  "1.18": { sky: ["#3a70c0", "#e8f4ff"], ground: ["#f4f8ff", "#7a8a9a", "#3a3a48"], light: "#ffffff", accent: "#40d0ff" },
  "1.19": { sky: ["#06161a", "#0e4a4a"], ground: ["#1a3a3a", "#102828", "#081414"], light: "#39e6da", accent: "#148f8c", night: true },
  "1.20": { sky: ["#ff9a9a", "#ffe8d8"], ground: ["#e8a0c0", "#c08a60", "#8a6a50"], light: "#fff0f0", accent: "#ffd0e8" },
  "1.21": { sky: ["#5a4a2a", "#d8a050"], ground: ["#c88a3a", "#9a6a2a", "#5a4a3a"], light: "#ffe0a0", accent: "#3ad0ff" },
  "26": { sky: ["#1a1a3a", "#ff5a7a"], ground: ["#4ac08a", "#3a6a8a", "#2a2a4a"], light: "#fff0f8", accent: "#ff2a3d", night: true },
  Alpha: { sky: ["#3a6ab0", "#a0c8f0"], ground: ["#4a8a2a", "#6a4a2a", "#585858"], light: "#ffffe0", accent: "#a0a0a0" },
  Beta: { sky: ["#4a8ad0", "#c8e0ff"], ground: ["#58983a", "#74522e", "#606060"], light: "#fffad0", accent: "#e0e060" },
  Snapshot: { sky: ["#202028", "#5a5a7a"], ground: ["#8a8aa0", "#60607a", "#3a3a50"], light: "#ffe0ff", accent: "#ff40ff", night: true },
};

export const FAMILY_PICTURE_KEYS = Object.keys(THEMES);

const COLUMNS = 24;
const ROWS = 32;
const BLOCK = 20;

// A small fast generator (mulberry32) seeded from the key: the same key draws the same picture.
function seededRandom(key: string): () => number {
  let seed = 0x9e3779b9;
  for (const character of key) seed = Math.imul(seed ^ character.charCodeAt(0), 0x85ebca6b) >>> 0;
  return () => {
    seed = (seed + 0x6d2b79f5) >>> 0;
    let t = seed;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function block(column: number, row: number, fill: string, opacity = 1): string {
  const shade = opacity === 1 ? "" : ` fill-opacity="${opacity}"`;
  return `<rect x="${column * BLOCK}" y="${row * BLOCK}" width="${BLOCK}" height="${BLOCK}" fill="${fill}"${shade}/>`;
}

export function drawFamilyPicture(key: string): string | null {
  const theme = THEMES[key];
  if (!theme) return null;
  const random = seededRandom(key);
  const parts: string[] = [
    `<svg xmlns="http://www.w3.org/2000/svg" width="480" height="640" viewBox="0 0 480 640" shape-rendering="crispEdges">`,
    `<defs><linearGradient id="s" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="${theme.sky[0]}"/><stop offset="1" stop-color="${theme.sky[1]}"/></linearGradient></defs>`,
    `<rect width="480" height="640" fill="url(#s)"/>`,
  ];
  if (theme.night) {
    for (let star = 0; star < 26; star += 1) {
      const x = Math.floor(random() * 480);
      const y = Math.floor(random() * 300);
      parts.push(`<rect x="${x}" y="${y}" width="4" height="4" fill="#ffffff" fill-opacity="${(0.4 + random() * 0.6).toFixed(2)}"/>`);
    }
  }
  const lightColumn = 3 + Math.floor(random() * 16);
  const lightRow = 3 + Math.floor(random() * 5);
  parts.push(`<rect x="${lightColumn * BLOCK - 10}" y="${lightRow * BLOCK - 10}" width="80" height="80" fill="${theme.light}" fill-opacity=".25"/>`);
  parts.push(`<rect x="${lightColumn * BLOCK}" y="${lightRow * BLOCK}" width="60" height="60" fill="${theme.light}"/>`);
  // Clouds or mist: a few long flat bands.
  for (let cloud = 0; cloud < 3; cloud += 1) {
    const row = 2 + Math.floor(random() * 9);
    const column = Math.floor(random() * 20) - 2;
    const width = 3 + Math.floor(random() * 5);
    parts.push(`<rect x="${column * BLOCK}" y="${row * BLOCK}" width="${width * BLOCK}" height="${BLOCK}" fill="#ffffff" fill-opacity=".35"/>`);
  }
  // The terrain: a walk of column heights, then its layers from the surface down.
  let height = 11 + Math.floor(random() * 5);
  const heights: number[] = [];
  for (let column = 0; column < COLUMNS; column += 1) {
    height = Math.max(7, Math.min(18, height + Math.floor(random() * 3) - 1));
    heights.push(height);
  }
  const waterLevel = theme.water ? ROWS - theme.water : ROWS;
  heights.forEach((columnHeight, column) => {
    const surface = ROWS - columnHeight;
    for (let row = surface; row < ROWS; row += 1) {
      const depth = row - surface;
      const layer = depth === 0 ? 0 : depth < 4 ? 1 : 2;
      parts.push(block(column, row, theme.ground[Math.min(layer, theme.ground.length - 1)]));
      if (depth > 0 && random() < 0.12) parts.push(block(column, row, "#000000", 0.15));
    }
    if (surface > waterLevel) {
      for (let row = waterLevel; row < surface; row += 1) parts.push(block(column, row, "#2a7ad0", 0.45));
    }
    if (random() < 0.28 && surface - 1 > 0) parts.push(block(column, surface - 1, theme.accent));
  });
  // A tree or pillar or two standing on the ground.
  for (let tree = 0; tree < 2; tree += 1) {
    const column = 2 + Math.floor(random() * (COLUMNS - 4));
    const surface = ROWS - heights[column];
    const trunk = 2 + Math.floor(random() * 3);
    for (let row = 1; row <= trunk; row += 1) parts.push(block(column, surface - row, theme.ground[1]));
    for (let dx = -1; dx <= 1; dx += 1) {
      for (let dy = 0; dy <= 1; dy += 1) parts.push(block(column + dx, surface - trunk - 1 - dy, theme.ground[0]));
    }
  }
  parts.push(`<rect width="480" height="640" fill="none" stroke="#000000" stroke-opacity=".25" stroke-width="8"/>`, "</svg>");
  return parts.join("");
}

const drawn = new Map<string, string | null>();

function pictureUrl(key: string): string | null {
  if (!drawn.has(key)) {
    const svg = drawFamilyPicture(key);
    drawn.set(key, svg === null ? null : `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`);
  }
  return drawn.get(key) ?? null;
}

// The picture of a family or version id: the key itself, else the id cut to its first two parts
// ("1.x") or its first part; "1.11" shares the picture of "1.1".
const SHARED_PICTURES: Record<string, string> = { "1.11": "1.1" };
const pictureOf = (key: string) => (key in THEMES ? key : (SHARED_PICTURES[key] ?? null));

export function familyPictureKey(id: string): string | null {
  const cut = id.startsWith("1.") ? id.split(".").slice(0, 2).join(".") : id.split(".")[0];
  return pictureOf(id) ?? pictureOf(cut);
}

export function familyPicture(id: string): string | null {
  const key = familyPictureKey(id);
  return key === null ? null : pictureUrl(key);
}
