import { useEffect, useState } from "preact/hooks";

import { invoke, type Skin } from "../bridge";
import type { Account } from "../shell/types";

// One request per account for the life of the page, shared by every picture of that account.
const requests = new Map<string, Promise<Skin | null>>();

const accountKey = (account: Pick<Account, "kind" | "name" | "uuid">) => JSON.stringify([account.kind, account.name, account.uuid]);

export function accountSkin(account: Pick<Account, "kind" | "name" | "uuid">): Promise<Skin | null> {
  const key = accountKey(account);
  let request = requests.get(key);
  if (!request) {
    request = invoke("player_skin", { name: account.name, uuid: account.kind === "Microsoft" ? account.uuid : null }).then(
      (skin) => (skin && typeof skin.data_url === "string" ? skin : null),
      () => null,
    );
    requests.set(key, request);
  }
  return request;
}

// The account's skin once it is known; none while it is asked for, when it has none, and
// without an account.
export function useAccountSkin(account: Account | undefined): Skin | null {
  const [skin, setSkin] = useState<Skin | null>(null);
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
