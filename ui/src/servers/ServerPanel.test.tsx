// @vitest-environment happy-dom
import { render } from "preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import {
  answerNatively,
  nativeAnswer,
  stopAnsweringNatively,
  type NativeAnswer,
  type PostedMessage,
  type SentCommand,
} from "../bridge/test_native";
import { PreferencesContext, type PreferencesContextValue } from "../preferences/context";
import { DEFAULT_PREFERENCES } from "../preferences/preferences";
import { FIRST_START_STATE } from "../shell/test_state";
import type { AppState } from "../shell/types";
import { loadLanguage, setCurrentLanguage, translate } from "../texts/translate";
import { ServerPanel } from "./ServerPanel";
import type { Server, Vote } from "./types";

let root: HTMLElement;
let sent: SentCommand[];
let votes: Record<string, Vote>;

const server = (id: string, country: string, extra: Partial<Server> = {}): Server => ({
  id,
  name: id.toUpperCase(),
  address: "127.0.0.1",
  port: 25000 + id.length,
  country,
  languages: ["en"],
  tags: ["SMP"],
  description: {},
  versions: "1.21",
  sponsored: false,
  featured: false,
  ...extra,
});
const SERVERS = [server("alpha", "us", { featured: true }), server("bravo", "gb"), server("charlie", "tr")];

function native(pings: Record<string, NativeAnswer>) {
  const vote = (args: Record<string, unknown>, change: Partial<Vote>): [boolean, unknown] => {
    const id = args.id as string;
    votes[id] = { ...(votes[id] ?? { votes: 0 }), ...change };
    return [true, votes[id]];
  };
  sent = answerNatively({
    servers_list: () => [true, { servers: SERVERS, source: "bundled" }],
    servers_votes: () => [true, votes],
    server_ping: (args) => (pings[args.id as string] ?? (() => [false, "Sunucu adresi çözülemedi."]))(args),
    server_rate: (args) => vote(args, { rating: args.stars === 0 ? null : (args.stars as number) }),
    server_favorite: (args) => vote(args, { favorite: args.favorite as boolean }),
    server_vote: (args) => vote(args, { votes: (votes[args.id as string]?.votes ?? 0) + 1, last_vote: Math.floor(Date.now() / 1000) }),
  });
}

const account = { id: "acc", name: "Oyuncu", uuid: "u", kind: "Local" as const };
const quick = { id: "q", name: "Hızlı", kind: "Quick" as const, version: "1.21.4", loader: "Vanilla" as const, appearance: { description: "" } };
const READY: AppState = { ...FIRST_START_STATE, accounts: [account], selected_account: "acc", quick_profile: quick };

const PREFERENCES: PreferencesContextValue = {
  prefs: DEFAULT_PREFERENCES,
  update: () => undefined,
  open: () => undefined,
  preview: () => undefined,
  error: "",
  language: "en",
  switchUi: () => undefined,
};

function show(s: AppState, notice = vi.fn()) {
  render(
    <PreferencesContext.Provider value={PREFERENCES}>
      <ServerPanel s={s} run={async () => undefined} notice={notice} />
    </PreferencesContext.Provider>,
    root,
  );
  return notice;
}

// Holds the answers of one command until the returned function lets them go; a refusal given
// is the answer then.
function holdAnswers(command: string, refusal?: string): () => Promise<void> {
  const handler = (globalThis as { webkit: { messageHandlers: { zenvar: { postMessage: (message: PostedMessage) => Promise<unknown> } } } }).webkit.messageHandlers.zenvar;
  const send = handler.postMessage;
  const held: (() => void)[] = [];
  handler.postMessage = (message) => {
    if (message.cmd !== command) return send(message);
    // Sent now, so that the message is recorded; its answer is let go later.
    const answer = refusal === undefined ? send(message) : nativeAnswer([false, refusal]);
    answer.catch(() => undefined);
    return new Promise((resolve) => held.push(() => resolve(answer)));
  };
  return async () => {
    held.splice(0).forEach((release) => release());
    await new Promise((resolve) => setTimeout(resolve, 0));
  };
}

const pinged = () => sent.filter((message) => message.cmd === "server_ping").map((message) => message.args.id);
const row = (id: string) => root.querySelector(`.server-panel [data-server="${id}"]`)!;
const detail = () => document.querySelector(".server-browser-detail")!;

beforeEach(async () => {
  localStorage.clear();
  votes = {};
  root = document.createElement("div");
  document.body.appendChild(root);
  await loadLanguage("en");
  setCurrentLanguage("en");
});

afterEach(() => {
  vi.useRealTimers();
  render(null, root);
  root.remove();
  stopAnsweringNatively();
  setCurrentLanguage("tr");
});

describe("the server panel", () => {
  it("shows the home countries' servers with their live status, keeping a failed server checking and joinable", async () => {
    native({ alpha: () => [true, { online: true, players: 12, max_players: 100, latency_ms: 42 }] });
    show(READY);
    await vi.waitFor(() => expect(root.querySelectorAll(".server-panel .server-row")).toHaveLength(2));
    expect(root.querySelector('[data-scope="home"]')!.textContent).toContain("United States · United Kingdom");
    await vi.waitFor(() => expect(row("alpha").textContent).toContain("12/100"));
    expect(row("alpha").querySelector(".latency.good")!.textContent).toBe("42 ms");
    expect(root.querySelector(".server-online")!.textContent).toContain("12");
    expect(pinged().sort()).toEqual(["alpha", "bravo"]);
    expect(row("bravo").querySelector(".player-count")!.textContent).toBe(translate("Kontrol ediliyor…"));
    expect(row("bravo").querySelector<HTMLButtonElement>(".server-join")!.disabled).toBe(false);
  });

  it("draws the list it already holds at once when shown again, without asking for it again", async () => {
    native({});
    show(READY);
    await vi.waitFor(() => expect(root.querySelectorAll(".server-panel .server-row")).toHaveLength(2));
    render(null, root);
    show(READY);
    expect(root.querySelectorAll(".server-panel .server-row")).toHaveLength(2);
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(sent.filter((message) => message.cmd === "servers_list")).toHaveLength(1);
  });

  it("sends no ping while the game runs and starts a pass as soon as it ends", async () => {
    native({});
    show({ ...READY, running: true });
    await vi.waitFor(() => expect(root.querySelectorAll(".server-panel .server-row")).toHaveLength(2));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(pinged()).toEqual([]);
    expect(row("alpha").querySelector<HTMLButtonElement>(".server-join")!.disabled).toBe(true);
    show(READY);
    await vi.waitFor(() => expect(pinged()).toHaveLength(2));
  });

  it("clears a rating by clicking its star again, and a favourite opens the favourites region", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2026-12-14T22:00:00Z"));
    votes = { alpha: { votes: 1, last_vote: Math.floor(Date.now() / 1000) - 23 * 3600, rating: 3 } };
    native({});
    show(READY);
    await vi.waitFor(() => expect(row("alpha")).not.toBeNull());
    (row("alpha").querySelector(".server-main") as HTMLButtonElement).click();
    await vi.waitFor(() => expect(detail()).not.toBeNull());
    const vote = detail().querySelector<HTMLButtonElement>(".sbd-vote")!;
    expect(vote.disabled).toBe(true);
    expect(vote.title).toBe(translate("Tekrar oy verebilmek için {hours} sa {minutes} dk bekle.", { hours: 1, minutes: 0 }));
    const stars = [...detail().querySelectorAll<HTMLButtonElement>(".star")];
    expect(stars.map((star) => star.getAttribute("aria-checked"))).toEqual(["false", "false", "true", "false", "false"]);
    stars[2].click();
    await vi.waitFor(() => expect(detail().querySelectorAll('.star[aria-checked="true"]')).toHaveLength(0));
    expect(sent.find((message) => message.cmd === "server_rate")!.args).toEqual({ id: "alpha", stars: 0 });
    expect(root.querySelector('[data-scope="fav"]')).toBeNull();
    detail().querySelector<HTMLButtonElement>(".sbd-favourite")!.click();
    await vi.waitFor(() => expect(root.querySelector('.server-panel [data-scope="fav"]')).not.toBeNull());
    expect(sent.find((message) => message.cmd === "server_favorite")!.args).toEqual({ id: "alpha", favorite: true });
    expect(row("alpha").querySelector(".server-fav")).not.toBeNull();
  });

  const voteButton = () => detail().querySelector<HTMLButtonElement>(".sbd-vote")!;
  const favouriteButton = () => detail().querySelector<HTMLButtonElement>(".sbd-favourite")!;
  const voted = () => [voteButton().disabled, voteButton().querySelector("small")!.textContent];
  const favoured = () => [favouriteButton().getAttribute("aria-pressed"), row("alpha").querySelector(".server-fav") !== null];
  const REFUSAL = "Oy dosyası yazılamadı.";
  it.each([
    { command: "server_vote", button: voteButton, shown: voted, before: [false, "0"], after: [true, "1"], refusal: undefined },
    { command: "server_vote", button: voteButton, shown: voted, before: [false, "0"], after: [true, "1"], refusal: REFUSAL },
    { command: "server_favorite", button: favouriteButton, shown: favoured, before: ["false", false], after: ["true", true], refusal: undefined },
    { command: "server_favorite", button: favouriteButton, shown: favoured, before: ["false", false], after: ["true", true], refusal: REFUSAL },
  ])("shows $command's change before the answer, keeping it or putting it back with the reason ($refusal)", async ({ command, button, shown, before, after, refusal }) => {
    native({});
    const release = holdAnswers(command, refusal);
    const notice = show(READY);
    await vi.waitFor(() => expect(row("alpha")).not.toBeNull());
    (row("alpha").querySelector(".server-main") as HTMLButtonElement).click();
    await vi.waitFor(() => expect(detail()).not.toBeNull());
    expect(shown()).toEqual(before);
    button().click();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(shown(), "shown before the answer").toEqual(after);
    expect(notice).not.toHaveBeenCalled();
    await release();
    await vi.waitFor(() => expect(shown()).toEqual(refusal ? before : after));
    if (refusal) expect(notice).toHaveBeenCalledWith(refusal);
    else if (command === "server_vote") expect(notice).toHaveBeenCalledWith(translate("{name} için oyun kaydedildi. Teşekkürler!", { name: "ALPHA" }));
    else expect(notice).not.toHaveBeenCalled();
  });

  it("sends a second change only after the first is answered, and shows both", async () => {
    native({});
    const release = holdAnswers("server_vote");
    show(READY);
    await vi.waitFor(() => expect(row("alpha")).not.toBeNull());
    (row("alpha").querySelector(".server-main") as HTMLButtonElement).click();
    await vi.waitFor(() => expect(detail()).not.toBeNull());
    voteButton().click();
    await new Promise((resolve) => setTimeout(resolve, 0));
    favouriteButton().click();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect([...voted(), ...favoured()]).toEqual([true, "1", "true", true]);
    expect(sent.map((message) => message.cmd)).not.toContain("server_favorite");
    await release();
    await vi.waitFor(() => expect(sent.map((message) => message.cmd)).toContain("server_favorite"));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect([...voted(), ...favoured()]).toEqual([true, "1", "true", true]);
  });

  it("says the address was copied once the clipboard took it, and how to copy it by hand when it refuses", async () => {
    native({});
    const notice = show(READY);
    await vi.waitFor(() => expect(row("alpha")).not.toBeNull());
    (row("alpha").querySelector(".server-main") as HTMLButtonElement).click();
    await vi.waitFor(() => expect(detail()).not.toBeNull());
    const address = "127.0.0.1:25005";
    let settle: { take: () => void; refuse: (reason: Error) => void } = { take: () => undefined, refuse: () => undefined };
    const writeText = () => new Promise<void>((take, refuse) => (settle = { take, refuse }));
    Object.defineProperty(navigator, "clipboard", { configurable: true, value: { writeText } });
    detail().querySelector<HTMLButtonElement>(".sbd-copy")!.click();
    expect(notice).not.toHaveBeenCalled();
    settle.take();
    await vi.waitFor(() => expect(notice).toHaveBeenLastCalledWith(translate("Adres kopyalandı: {address}", { address })));
    detail().querySelector<HTMLButtonElement>(".sbd-copy")!.click();
    settle.refuse(new Error("denied"));
    await vi.waitFor(() => expect(notice).toHaveBeenLastCalledWith(translate("Adres panoya kopyalanamadı. Elle kopyala: {address}", { address })));
  });
});
