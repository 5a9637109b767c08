// @vitest-environment happy-dom
import { describe, expect, it } from "vitest";

import { cachedCatalog, catalogWindowEvent, storeCatalog } from "./catalog";

describe("the version catalog cache", () => {
  it("takes a stored list only when every entry has a text id and type, and tells the screens of a new one", () => {
    for (const stored of ["not json", JSON.stringify({ id: "1.21.4" }), JSON.stringify([{ id: "1.21.4", type: "release" }, { id: 7, type: "release" }])]) {
      localStorage.setItem("zenvar-version-catalog", stored);
      expect(cachedCatalog()).toEqual([]);
    }
    const valid = [{ id: "1.21.4", type: "release" }];
    localStorage.setItem("zenvar-version-catalog", JSON.stringify(valid));
    expect(cachedCatalog()).toEqual(valid);

    let told = 0;
    window.addEventListener(catalogWindowEvent, () => (told += 1));
    const newer = [{ id: "26.1", type: "release" }, ...valid] as Parameters<typeof storeCatalog>[0];
    storeCatalog(newer);
    expect(told).toBe(1);
    expect(cachedCatalog()).toEqual(newer);
    expect(JSON.parse(localStorage.getItem("zenvar-version-catalog")!)).toEqual(newer);
    // The same list again, as a refresh answers it, keeps the list held and tells no screen.
    storeCatalog(JSON.parse(JSON.stringify(newer)));
    expect(told).toBe(1);
    expect(cachedCatalog()).toBe(newer);
  });
});
