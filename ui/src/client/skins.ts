import { useEffect, useState } from "preact/hooks";

import { invoke } from "../bridge";
import type { Account } from "../shell/types";

// A player's skin picture as the native side answers it.
export interface PlayerSkin {
  data_url: string;
  slim: boolean;
}

// One request per account for the life of the page, shared by every picture of that account.
const requests = new Map<string, Promise<PlayerSkin | null>>();

const accountKey = (account: Pick<Account, "kind" | "name" | "uuid">) => JSON.stringify([account.kind, account.name, account.uuid]);

export function accountSkin(account: Pick<Account, "kind" | "name" | "uuid">): Promise<PlayerSkin | null> {
  const key = accountKey(account);
  let request = requests.get(key);
  if (!request) {
    request = invoke<PlayerSkin | null>("player_skin", { name: account.name, uuid: account.kind === "Microsoft" ? account.uuid : null }).then(
      (skin) => (skin && typeof skin.data_url === "string" ? skin : null),
      () => null,
    );
    requests.set(key, request);
  }
  return request;
}

// The account's skin once it is known; none while it is asked for, when it has none, and
// without an account.
export function useAccountSkin(account: Account | undefined): PlayerSkin | null {
  const [skin, setSkin] = useState<PlayerSkin | null>(null);
  useEffect(() => {
    setSkin(null);
    if (!account) return;
    let current = true;
    accountSkin(account).then((found) => current && setSkin(found));
    return () => {
      current = false;
    };
  }, [account?.kind, account?.name, account?.uuid]);
  return skin;
}
