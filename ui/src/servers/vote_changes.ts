import type { Vote } from "./types";

// The player's own changes of one server's record, as the native side makes them: a vote counts
// one more and starts the cool-down, a rating of 0 clears it, a favourite is set or unset.
export type VoteChange = { kind: "vote" } | { kind: "rate"; stars: number } | { kind: "favourite"; favorite: boolean };

const MAX_VOTES = 0xffffffff;
const NO_VOTE: Vote = { votes: 0, last_vote: 0, rating: null, favorite: false };

// The record the change will leave, shown at once while the command runs.
export function expectedVote(current: Vote | undefined, change: VoteChange, nowSeconds: number): Vote {
  const vote: Vote = current ?? NO_VOTE;
  switch (change.kind) {
    case "vote":
      return { ...vote, votes: Math.min(vote.votes + 1, MAX_VOTES), last_vote: nowSeconds };
    case "rate":
      return { ...vote, rating: change.stars === 0 ? null : change.stars };
    case "favourite":
      return { ...vote, favorite: change.favorite };
  }
}

type Votes = Record<string, Vote>;

// The records once the command has answered: the confirmed record, or on failure the one from
// before, unless a later change already replaced the expected one (its own answer settles it).
export function settledVotes(votes: Votes, id: string, expected: Vote, outcome: { confirmed: Vote } | { before: Vote | undefined }): Votes {
  if (votes[id] !== expected) return votes;
  if ("confirmed" in outcome) return { ...votes, [id]: outcome.confirmed };
  const rest = { ...votes };
  if (outcome.before === undefined) delete rest[id];
  else rest[id] = outcome.before;
  return rest;
}
