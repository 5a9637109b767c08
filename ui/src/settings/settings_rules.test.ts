import { describe, expect, it } from "vitest";

import { isLocalPlayerName } from "../accounts/account_rules";
import { folderSize, isDiskReport } from "../storage/storage_rules";
import { memorySliderMax, memoryWarning, rowsShown } from "./settings_rules";

describe("the memory slider", () => {
  it.each([
    [16384, 15360],
    [8192, 7168],
    [2048, 2048],
    [1024, 2048],
    [65536, 32768],
    [null, 15360],
  ])("ends at %s MiB of system memory at %s", (total, max) => {
    expect(memorySliderMax(total)).toBe(max);
  });

  it("warns above three quarters of the system memory", () => {
    expect([12288, 12800].map((value) => memoryWarning(value, 16384))).toEqual([false, true]);
    expect(memoryWarning(30000, null)).toBe(false);
  });
});

describe("the settings search", () => {
  const rows = [
    { id: "memory", category: "game", title: "Ayrılan bellek", description: "RAM" },
    { id: "java", category: "game", title: "Java", description: "Java yolu" },
    { id: "data", category: "advanced", title: "Veri", description: "Java dahil her şey" },
    { id: "language", category: "general", title: "Dil", description: "İSTANBUL" },
  ];
  const shown = (category: string, search: string) => rowsShown(rows, category, search, (text) => text, "tr").map((row) => row.id);
  it("finds rows of every category, and shows the chosen category without a search", () => {
    expect(shown("general", " java ")).toEqual(["java", "data"]);
    expect(shown("general", "istanbul")).toEqual(["language"]);
    expect(shown("game", "")).toEqual(["memory", "java"]);
  });
});

describe("local player names", () => {
  it.each([
    ["Steve", true],
    ["  Alex_01  ", true],
    ["ab", false],
    ["a".repeat(17), false],
    ["Çağan", false],
    ["two words", false],
  ])("%j is %s", (name, valid) => {
    expect(isLocalPlayerName(name)).toBe(valid);
  });
});

describe("disk reports", () => {
  it("need both lists, and size the profile's folders but never its backups", () => {
    expect([isDiskReport({ total: 1, categories: [], profiles: [] }), isDiskReport({ total: 1, categories: [] }), isDiskReport(null)]).toEqual([
      true,
      false,
      false,
    ]);
    const profile = { id: "p", name: "P", bytes: 900, folders: [{ key: "saves", bytes: 400 }] };
    expect(["profile", "saves", "mods", "backups"].map((target) => folderSize(profile, target))).toEqual([900, 400, null, null]);
  });
});
