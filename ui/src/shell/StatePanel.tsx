import type { AppState, CoreEventMessage } from "./types";

function eventText(message: CoreEventMessage): string {
  const result = message.event.result;
  if (typeof result === "string") return result;
  if (result && "Ok" in result) return typeof result.Ok === "string" ? result.Ok : JSON.stringify(result.Ok);
  if (result && "Err" in result) return result.Err;
  return "";
}

function Row({ id, label, value }: { id: string; label: string; value: string }) {
  return (
    <div class="state-row">
      <dt>{label}</dt>
      <dd id={id}>{value}</dd>
    </div>
  );
}

// The launcher state as the core last reported it. Every text that comes from outside (names,
// status texts, errors) is rendered as text, never as markup.
export function StatePanel({ state, lastEvent }: { state: AppState; lastEvent: CoreEventMessage | null }) {
  const account = state.accounts.find((candidate) => candidate.id === state.selected_account);
  return (
    <section class="panel" id="state-panel">
      <h2>Launcher durumu</h2>
      <dl>
        <Row id="state-status" label="Durum" value={state.status} />
        <Row id="state-account" label="Hesap" value={account?.name ?? "—"} />
        <Row id="state-profiles" label="Profiller" value={String(state.profiles.length)} />
        <Row id="state-version" label="Seçili sürüm" value={state.selected_version ?? "—"} />
        <Row id="state-versions" label="Bilinen sürümler" value={String(state.versions.length)} />
        <Row id="state-busy" label="Meşgul" value={state.busy ? "evet" : "hayır"} />
      </dl>
      <h2>Son çekirdek olayı</h2>
      <p id="core-event" data-sequence={lastEvent?.sequence ?? 0} data-kind={lastEvent?.event.kind ?? ""}>
        {lastEvent ? eventText(lastEvent) : "—"}
      </p>
    </section>
  );
}
