import { useEffect, useState } from "preact/hooks";

import { invoke, type ZClientVersionStatus } from "../bridge";

export type { ZClientVersionStatus } from "../bridge";

// The edition shown until the native side has answered, and when it cannot.
export const FALLBACK_EDITION = "26.3";

export const readEditions = () => invoke("zclient_versions", {});

export const selectedEdition = (editions: readonly ZClientVersionStatus[] | null | undefined) =>
  Array.isArray(editions) ? editions.find((edition) => edition.selected) : undefined;

// The selected edition's game version, read again whenever the core's busy flag changes.
export function useSelectedEdition(busy: boolean): string {
  const [version, setVersion] = useState(FALLBACK_EDITION);
  useEffect(() => {
    let current = true;
    readEditions().then(
      (editions) => current && setVersion(selectedEdition(editions)?.minecraft ?? FALLBACK_EDITION),
      () => current && setVersion(FALLBACK_EDITION),
    );
    return () => {
      current = false;
    };
  }, [busy]);
  return version;
}
