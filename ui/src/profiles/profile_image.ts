import { markText } from "../texts/translate";
import { IMAGE_BYTES_LIMIT, IMAGE_PIXELS_LIMIT, IMAGE_TYPES, IMAGE_URL_LIMIT, imagePlacement } from "./profile_rules";

// A refusal whose text is a source text of the table.
export class ImageRefusal extends Error {}

// A chosen picture made ready to be stored with a profile: checked, decoded, scaled and encoded
// as a PNG data URL.
export async function prepareProfileImage(file: File, icon: boolean): Promise<string> {
  if (!IMAGE_TYPES.includes(file.type)) throw new ImageRefusal(markText("PNG, JPEG veya WebP seçin."));
  if (file.size > IMAGE_BYTES_LIMIT) throw new ImageRefusal(markText("Görsel en fazla 5 MB olabilir."));
  const bitmap = await createImageBitmap(file);
  try {
    if (bitmap.width * bitmap.height > IMAGE_PIXELS_LIMIT) throw new ImageRefusal(markText("Görsel çözünürlüğü çok büyük."));
    const { canvas: size, source } = imagePlacement(icon ? "icon" : "background", bitmap.width, bitmap.height);
    const canvas = document.createElement("canvas");
    canvas.width = size.width;
    canvas.height = size.height;
    canvas.getContext("2d")!.drawImage(bitmap, source.x, source.y, source.width, source.height, 0, 0, size.width, size.height);
    const url = canvas.toDataURL("image/png");
    if (url.length > IMAGE_URL_LIMIT) throw new ImageRefusal(markText("Hazırlanan görsel 5 MB sınırını aşıyor. Daha küçük bir görsel seçin."));
    return url;
  } finally {
    bitmap.close();
  }
}
