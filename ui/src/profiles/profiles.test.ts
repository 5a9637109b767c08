import { describe, expect, it } from "vitest";

import { checkProfileName, checkWizardInformation, checkWizardVersion, copyName, imagePlacement, profileImageSource } from "./profile_rules";

describe("profile names", () => {
  it.each([
    ["Survival", null],
    ["   ", "Profil adı 1–40 karakter olmalı."],
    ["x".repeat(41), "Profil adı 1–40 karakter olmalı."],
    ["🙂".repeat(40), null],
    ["tab\there", "Metin alanı geçersiz."],
    ["c1\u0085", "Metin alanı geçersiz."],
  ])("copy and rename check %j", (name, refusal) => {
    expect(checkProfileName(name)).toBe(refusal);
  });

  it.each([
    ["Survival", "", null],
    ["", "", "Profil adı 1–32 karakter olmalı."],
    ["x".repeat(33), "", "Profil adı 1–32 karakter olmalı."],
    ["new\nline", "", "Profil adı 1–32 karakter olmalı."],
    ["Survival", "d".repeat(301), "Açıklama en fazla 300 karakter olabilir."],
    ["Survival", "tabs\tare fine in a description", null],
  ])("the wizard's information %j %j", (name, description, refusal) => {
    expect(checkWizardInformation(name, description)).toBe(refusal);
  });

  it.each([
    ["1.21.4", "Vanilla", "", false, null],
    ["", "Vanilla", "", false, "Desteklenen bir sürüm ve yükleyici seçin."],
    ["1.21.4", "Fabric", "", false, "Desteklenen bir sürüm ve yükleyici seçin."],
    ["1.21.4", "Fabric", "0.16.9", true, "Desteklenen bir sürüm ve yükleyici seçin."],
    ["1.21.4", "Fabric", "0.16.9", false, null],
  ])("the wizard's version %s %s %j checking=%s", (version, loader, loaderVersion, checking, refusal) => {
    expect(checkWizardVersion(version, loader, loaderVersion, checking)).toBe(refusal);
  });

  it("cuts a copy's name so that the suffix of any language stays within the limit", () => {
    const forty = "a".repeat(40);
    expect(copyName(forty, " kopyası")).toBe("a".repeat(32) + " kopyası");
    for (const suffix of [" kopyası", " (copy)", " (Kopie)", " (копия)", " — copia de seguridad larga"]) {
      const copied = copyName(forty, suffix);
      expect([...copied].length).toBeLessThanOrEqual(40);
      expect(checkProfileName(copied)).toBeNull();
    }
  });
});

describe("profile pictures", () => {
  it("uses the built-in pictures for missing or built-in values", () => {
    for (const value of [undefined, null, "", "builtin:profile-icon", "builtin:profile-background"]) {
      expect(profileImageSource(value, "icon")).toMatch(/^data:image\/svg\+xml/);
    }
    expect(profileImageSource("data:image/png;base64,AAAA", "background")).toBe("data:image/png;base64,AAAA");
  });

  it("scales a background to fit 1920 × 1080 and an icon to its centred square", () => {
    expect(imagePlacement("background", 4000, 1000).canvas).toEqual({ width: 1920, height: 480 });
    expect(imagePlacement("background", 800, 600).canvas).toEqual({ width: 800, height: 600 });
    expect(imagePlacement("icon", 300, 200)).toEqual({ canvas: { width: 128, height: 128 }, source: { x: 50, y: 0, width: 200, height: 200 } });
  });
});
