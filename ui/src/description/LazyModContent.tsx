import type { ComponentType } from "preact";
import { useEffect, useState } from "preact/hooks";

import { translate } from "../texts/translate";
import type { ModContentProps } from "./ModContent";

// The renderer and its Markdown and sanitising libraries form their own part of the interface,
// fetched the first time a description is shown.
let loaded: ComponentType<ModContentProps> | null = null;
let loading: Promise<ComponentType<ModContentProps>> | null = null;

function loadRenderer(): Promise<ComponentType<ModContentProps>> {
  loading ??= import("./ModContent").then(
    (module) => (loaded = module.default),
    (error: unknown) => {
      loading = null;
      throw error;
    },
  );
  return loading;
}

export function LazyModContent(props: ModContentProps) {
  const [Renderer, setRenderer] = useState<ComponentType<ModContentProps> | null>(() => loaded);
  useEffect(() => {
    if (Renderer) return;
    let current = true;
    loadRenderer().then(
      (component) => current && setRenderer(() => component),
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, []);
  if (!Renderer) return <p class="image-skeleton">{translate("İçerik yükleniyor…")}</p>;
  return <Renderer {...props} />;
}
