import { useRef } from "preact/hooks";

import { errorText, invoke } from "../bridge";
import { translateNative } from "../texts/native_texts";
import { translate } from "../texts/translate";
import type { Server, Vote } from "./types";
import { expectedVote, settledVotes, type VoteChange } from "./vote_changes";

type Votes = Record<string, Vote>;

export interface VoteActions {
  vote: (server: Server) => Promise<unknown>;
  rate: (server: Server, stars: number) => Promise<unknown>;
  favourite: (server: Server) => Promise<unknown>;
}

// The player's vote, rating and favourite of a server, in both interfaces. A change of one record
// shows at once; the command's answer confirms it, or its failure puts the record back and says
// why. The commands go out one after another, so the answer of the last change, the one that
// settles the record, holds every change before it.
export function useVoteActions(votes: Votes, setVotes: (change: (current: Votes) => Votes) => void, notice: (text: string) => void): VoteActions {
  const changes = useRef<Promise<unknown>>(Promise.resolve());
  const change = (server: Server, wanted: VoteChange, send: () => Promise<Vote>) => {
    const before = votes[server.id];
    const expected = expectedVote(before, wanted, Math.floor(Date.now() / 1000));
    setVotes((current) => ({ ...current, [server.id]: expected }));
    const sent = changes.current.then(send);
    changes.current = sent.catch(() => undefined);
    return sent.then(
      (confirmed) => {
        setVotes((current) => settledVotes(current, server.id, expected, { confirmed }));
        return true;
      },
      (failure: unknown) => {
        setVotes((current) => settledVotes(current, server.id, expected, { before }));
        notice(translateNative(errorText(failure)));
        return false;
      },
    );
  };
  return {
    vote: (server) =>
      change(server, { kind: "vote" }, () => invoke("server_vote", { id: server.id })).then(
        (confirmed) => confirmed && notice(translate("{name} için oyun kaydedildi. Teşekkürler!", { name: server.name })),
      ),
    rate: (server, stars) => change(server, { kind: "rate", stars }, () => invoke("server_rate", { id: server.id, stars })),
    favourite: (server) => {
      const favorite = !votes[server.id]?.favorite;
      return change(server, { kind: "favourite", favorite }, () => invoke("server_favorite", { id: server.id, favorite }));
    },
  };
}
