// Where each face of the player figure's six boxes lies on a skin picture.

export type FaceName = "f" | "b" | "r" | "l" | "t" | "u";
export type PartName = "head" | "body" | "arm-r" | "arm-l" | "leg-r" | "leg-l";

interface Corner {
  x: number;
  y: number;
}

export interface Size {
  w: number;
  h: number;
  d: number;
}

export interface SkinPart {
  name: PartName;
  size: Size;
  base: Corner;
  overlay: Corner | null;
}

export interface FaceRect {
  face: FaceName;
  x: number;
  y: number;
  w: number;
  h: number;
}

export const FACES: readonly FaceName[] = ["f", "b", "r", "l", "t", "u"];

// The figure's parts for a skin: slim arms are three pixels wide; the old 64 × 32 format has
// only the head's overlay and gives the left limbs the right ones' pictures.
export function skinParts(slim: boolean, oldFormat: boolean): SkinPart[] {
  const arm = slim ? 3 : 4;
  const overlay = (corner: Corner) => (oldFormat ? null : corner);
  return [
    { name: "head", size: { w: 8, h: 8, d: 8 }, base: { x: 0, y: 0 }, overlay: { x: 32, y: 0 } },
    { name: "body", size: { w: 8, h: 12, d: 4 }, base: { x: 16, y: 16 }, overlay: overlay({ x: 16, y: 32 }) },
    { name: "arm-r", size: { w: arm, h: 12, d: 4 }, base: { x: 40, y: 16 }, overlay: overlay({ x: 40, y: 32 }) },
    { name: "arm-l", size: { w: arm, h: 12, d: 4 }, base: oldFormat ? { x: 40, y: 16 } : { x: 32, y: 48 }, overlay: overlay({ x: 48, y: 48 }) },
    { name: "leg-r", size: { w: 4, h: 12, d: 4 }, base: { x: 0, y: 16 }, overlay: overlay({ x: 0, y: 32 }) },
    { name: "leg-l", size: { w: 4, h: 12, d: 4 }, base: oldFormat ? { x: 0, y: 16 } : { x: 16, y: 48 }, overlay: overlay({ x: 0, y: 48 }) },
  ];
}

// One face's rectangle on the skin, from its box's corner and size.
export function faceRect({ x, y }: Corner, { w, h, d }: Size, face: FaceName): FaceRect {
  switch (face) {
    case "t":
      return { face, x: x + d, y, w, h: d };
    case "u":
      return { face, x: x + d + w, y, w, h: d };
    case "l":
      return { face, x, y: y + d, w: d, h };
    case "f":
      return { face, x: x + d, y: y + d, w, h };
    case "r":
      return { face, x: x + d + w, y: y + d, w: d, h };
    case "b":
      return { face, x: x + 2 * d + w, y: y + d, w, h };
  }
}
