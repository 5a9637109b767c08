import { describe, expect, it } from "vitest";

import { FIRST_START_STATE } from "../shell/test_state";
import { homeLaunchLabel, launchButtonLabel, launchClick } from "./launch_rules";
import { loaderLabel } from "./game";

const account = { id: "a", name: "Steve", uuid: "u", kind: "Local" as const };
const withAccount = { ...FIRST_START_STATE, accounts: [account], selected_account: "a" };

describe("the launch button", () => {
  it.each([
    [{ running: true, busy: false, status: "" }, "OYUN ÇALIŞIYOR"],
    [{ busy: true, status: "Minecraft başlatılıyor…" }, "BAŞLATILIYOR"],
    [{ busy: true, status: "Profil ayarları yedeklendi." }, "BAŞLATILIYOR"],
    [{ busy: true, status: "Profil ayarları yedeklendi. Son 10 farklı ayar yedeği saklanır." }, "HAZIRLANIYOR"],
    [{ busy: true, status: "Kütüphaneler: 3 / 40" }, "İNDİRİLİYOR"],
    [{ busy: true, status: "Oyun kaynakları: 1 / 9" }, "İNDİRİLİYOR"],
    [{ busy: true, status: "Minecraft 1.21.4 indiriliyor ve doğrulanıyor…" }, "İNDİRİLİYOR"],
    [{ busy: true, status: "Oyun hazırlanıyor… İlk indirme biraz zaman alabilir." }, "HAZIRLANIYOR"],
    [{ busy: false, status: "" }, "OYUNA GİR"],
  ])("reads %o as %s", (overlay, label) => {
    expect(launchButtonLabel({ ...withAccount, running: false, ...overlay })).toBe(label);
  });

  it("asks for an account first, then for a version or a profile", () => {
    const noAccount = homeLaunchLabel(FIRST_START_STATE, "quick", false);
    expect([noAccount, launchClick(noAccount, "quick", false)]).toEqual(["HESAP EKLE", "account"]);
    const quick = homeLaunchLabel(withAccount, "quick", false);
    expect([quick, launchClick(quick, "quick", false)]).toEqual(["SÜRÜM SEÇ", "versions"]);
    const profile = homeLaunchLabel(withAccount, "profile", false);
    expect([profile, launchClick(profile, "profile", false)]).toEqual(["PROFİL SEÇ", "profiles"]);
    const ready = homeLaunchLabel(withAccount, "quick", true);
    expect([ready, launchClick(ready, "quick", true)]).toEqual(["OYUNA GİR", "launch"]);
  });

  it("names the loader with its version, only the first + read as a blank", () => {
    const profile = { id: "p", name: "P", kind: "Custom" as const, version: "1.20.1", appearance: { description: "" } };
    expect(loaderLabel(null)).toBe("Vanilla");
    expect(loaderLabel({ ...profile, loader: "Fabric", loader_version: "0.16+build+2" })).toBe("Fabric 0.16 build+2");
    expect(loaderLabel({ ...profile, loader: "Forge" })).toBe("Forge");
  });
});
