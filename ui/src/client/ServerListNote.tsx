import { translate } from "../texts/translate";

// What stands in place of a server list that could not be read, or is still on its way.
export function ServerListNote({ error }: { error: string }) {
  return error ? (
    <p class="zc-servers-note" role="alert">
      {error}
    </p>
  ) : (
    <p class="zc-servers-note">{translate("Sunucular yükleniyor…")}</p>
  );
}
