import { describe, expect, it, vi } from "vitest";

import type { CatalogVersion } from "../shell/types";
import { drawFamilyPicture, FAMILY_PICTURE_KEYS, familyPictureKey } from "./artwork";
import { DEFAULT_EFFECT, FAMILY_EFFECTS, familyEffect, PARTICLE_LIMIT, particleAlpha, spawn, step } from "./effects";
import { familyGradient, filterFamilies, groupFamilies, POPULAR_FAMILIES, sortFamilies, versionFamily } from "./families";
import { findInstalled } from "./installed";

const entry = (id: string, type: string, releaseTime: string): CatalogVersion => ({ id, type, releaseTime, url: "", sha1: "", installed: false });

const CATALOG = [
  entry("1.21.4", "release", "2024-12-03"),
  entry("1.21.4-rc1", "snapshot", "2024-11-25"),
  entry("1.21", "release", "2024-06-13"),
  entry("24w14a", "snapshot", "2024-04-03"),
  entry("1.14.4-pre1", "snapshot", "2019-07-05"),
  entry("1.9.4", "release", "2016-05-10"),
  entry("1.8.9", "release", "2015-12-09"),
  entry("b1.7.3", "old_beta", "2011-07-08"),
  entry("26.1", "release", "2026-03-01"),
];

describe("version families", () => {
  it.each([
    ["1.21.4", "release", "1.21"],
    ["1.21.4-rc1", "snapshot", "1.21"],
    ["1.14.4-pre1", "snapshot", "1.14"],
    ["24w14a", "snapshot", "Snapshot"],
    ["b1.7.3", "old_beta", "Beta"],
    ["a1.0.4", "old_alpha", "Alpha"],
    ["26.1", "release", "26"],
    ["026", "release", "26"],
    ["1", "release", "1"],
    ["experiment", "pending", "experiment"],
  ])("%s (%s) belongs to %s", (id, type, family) => {
    expect(versionFamily({ id, type })).toBe(family);
  });

  it("shows only the popular families by default, in their order, and more with each toggle", () => {
    const ids = (kinds: { snapshots: boolean; old: boolean }, showAll: boolean) =>
      sortFamilies(filterFamilies(groupFamilies(CATALOG, kinds), { search: "", installedOnly: false, showAll }, new Set()), "popular").map(
        (family) => family.id,
      );
    expect(ids({ snapshots: false, old: false }, false)).toEqual(["26", "1.21", "1.8"]);
    expect(ids({ snapshots: true, old: false }, false)).toEqual(["26", "1.21", "1.14", "1.8", "Snapshot"]);
    expect(ids({ snapshots: false, old: true }, true)).toEqual(["26", "1.21", "1.8", "1.9", "Beta"]);
  });

  it("sorts a family's versions and the families by release time", () => {
    const families = groupFamilies(CATALOG, { snapshots: true, old: true });
    expect(families.find((family) => family.id === "1.21")!.versions.map((version) => version.id)).toEqual(["1.21.4", "1.21.4-rc1", "1.21"]);
    const newest = sortFamilies(families, "newest").map((family) => family.id);
    expect(newest.slice(0, 3)).toEqual(["26", "1.21", "Snapshot"]);
    expect(sortFamilies(families, "oldest").map((family) => family.id)).toEqual([...newest].reverse());
    expect(POPULAR_FAMILIES[0]).toBe("26");
  });

  it("finds by key, title or version id, and keeps installed ones when asked", () => {
    const families = groupFamilies(CATALOG, { snapshots: false, old: false });
    const found = (search: string, installedOnly = false) =>
      filterFamilies(families, { search, installedOnly, showAll: true }, new Set(["1.8.9"])).map((family) => family.id);
    expect(found("Tricky")).toEqual(["1.21"]);
    expect(found("1.9.4")).toEqual(["1.9"]);
    expect(found("", true)).toEqual(["1.8"]);
  });

  it("has a stable gradient per key", () => {
    expect(familyGradient("1.16")).toBe(familyGradient("1.16"));
    expect(familyGradient("1.16")).toMatch(/^linear-gradient\(155deg, hsl\(\d+, 55%, 31%\), hsl\(\d+, 48%, 13%\)\)$/);
  });
});

describe("family pictures", () => {
  it("draws 25 different pictures, the same each time", () => {
    expect(FAMILY_PICTURE_KEYS).toHaveLength(25);
    const pictures = FAMILY_PICTURE_KEYS.map((key) => drawFamilyPicture(key));
    expect(new Set(pictures).size).toBe(25);
    expect(drawFamilyPicture("1.16")).toBe(pictures[FAMILY_PICTURE_KEYS.indexOf("1.16")]);
    expect(drawFamilyPicture("1.99")).toBeNull();
  });

  it.each([
    ["1.16", "1.16"],
    ["1.16.5", "1.16"],
    ["1.11", "1.1"],
    ["1.11.2", "1.1"],
    ["26.1", "26"],
    ["Snapshot", "Snapshot"],
    ["1.99", null],
    ["experiment", null],
  ])("%s shows the picture of %s", (id, key) => {
    expect(familyPictureKey(id)).toBe(key);
  });
});

describe("installed combinations", () => {
  const installed = [
    { mc: "1.21.4", loader: "Vanilla" as const, loader_version: null, quick_id: "q1" },
    { mc: "1.21.4", loader: "Fabric" as const, loader_version: "0.16.9", quick_id: null },
  ];
  it("match Vanilla by version and a loader by its exact version", () => {
    expect(findInstalled(installed, "1.21.4", "Vanilla", "ignored")?.quick_id).toBe("q1");
    expect(findInstalled(installed, "1.21.4", "Fabric", "0.16.9")).toBe(installed[1]);
    expect(findInstalled(installed, "1.21.4", "Fabric", "0.16.8")).toBeUndefined();
  });
});

describe("family effects", () => {
  const fixed = () => 0.5;
  it("names the effect of a version by its family, with a default for others", () => {
    expect(familyEffect("1.16.5").a).toBe("#ff4b1f");
    expect(familyEffect("Snapshot")).toBe(FAMILY_EFFECTS.Snapshot);
    expect(familyEffect("1.99")).toBe(DEFAULT_EFFECT);
    expect(Object.keys(FAMILY_EFFECTS)).toHaveLength(26);
  });

  it("spawns what the rate owes, never more than 70 at once, and lets particles live out their life", () => {
    const effect = FAMILY_EFFECTS["1.16"];
    const owed: number[] = [];
    let particles = step([], owed, effect, true, 0.05, { width: 100, height: 100 }, fixed);
    expect(particles).toHaveLength(0); // 0.65 and 0.45 owed: nothing whole yet
    particles = step(particles, owed, effect, true, 0.05, { width: 100, height: 100 }, fixed);
    expect(particles).toHaveLength(1);
    for (let frame = 0; frame < 200; frame += 1) particles = step(particles, owed, { ...effect, emitters: effect.emitters.map((e) => ({ ...e, life: [9, 9] as [number, number] })) }, true, 0.05, { width: 100, height: 100 }, fixed);
    expect(particles.length).toBeLessThanOrEqual(PARTICLE_LIMIT);
    for (let frame = 0; frame < 400; frame += 1) particles = step(particles, owed, effect, false, 0.05, { width: 100, height: 100 }, fixed);
    expect(particles).toHaveLength(0);
  });

  it("starts rising particles below the bottom and fading in", () => {
    const particle = spawn(FAMILY_EFFECTS["1.16"].emitters[0], 100, 80, fixed);
    expect([particle.y, particle.vy < 0, particleAlpha(particle)]).toEqual([84, true, 0]);
  });
});
