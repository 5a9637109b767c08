// Checked by tsc with the rest of the interface and never imported: each line marked as an
// expected error must stay a type error, so invoke and listen keep refusing what the native side
// does not declare.

import { invoke, listen, type AppState } from "./index";

export async function typingChecks(state: AppState): Promise<void> {
  // @ts-expect-error: a command the native side does not have
  await invoke("get_states");
  // @ts-expect-error: an argument by a name the command does not read
  await invoke("select_profile", { profile: "x" });
  // @ts-expect-error: an argument of the wrong type
  await invoke("list_versions", { refresh: "no" });
  // @ts-expect-error: a required argument left out
  await invoke("add_local_account");
  // @ts-expect-error: get_state answers {state, news}, not the state itself
  const misread: AppState = await invoke("get_state");
  const read: AppState = (await invoke("get_state")).state;
  // @ts-expect-error: an event the native side does not emit
  await listen("zenvarlauncher://stat", () => undefined);
  await listen("zenvarlauncher://state", ({ payload }) => payload.busy === state.busy && read === misread);
}
