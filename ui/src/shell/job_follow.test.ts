import { describe, expect, it } from "vitest";

import { followCommand, JobEndFollower } from "./job_follow";
import type { JobEnd } from "./shell_rules";

const end = (text: string, outcome: JobEnd["outcome"] = "done"): JobEnd => ({ outcome, text });

// A follower whose handlers write down what they were given, in order.
function recording() {
  const heard: string[] = [];
  const follower = new JobEndFollower(() => ({
    own: (ended) => heard.push(`own ${ended.text}`),
    other: (ended, job) => heard.push(`other #${job} ${ended.text}`),
  }));
  return { heard, follower };
}

describe("following one job's end", () => {
  // What happens to the ends of jobs 4 (another) and 5 (the followed one), by when they come.
  it.each([
    ["both after the answer", ["answer", 4, 5], ["other #4 four", "own five"]],
    ["both before the answer, kept in order", [4, 5, "answer"], ["other #4 four", "own five"]],
    ["its own before the answer, another's after", [5, "answer", 4], ["own five", "other #4 four"]],
    ["its own twice: the second is no longer its own", ["answer", 5, 5], ["own five", "other #5 five"]],
  ] as const)("tells its own end once and every other as another's: %s", (_, order, told) => {
    const { heard, follower } = recording();
    follower.expectAnswer();
    for (const step of order) {
      if (step === "answer") follower.answered(5);
      else follower.hear(end(step === 4 ? "four" : "five"), step);
    }
    expect(heard).toEqual(told);
    expect(follower.waiting).toBe(false);
  });

  it("follows nothing when the command started no job or was refused", () => {
    for (const finish of [(f: JobEndFollower) => f.answered(null), (f: JobEndFollower) => f.stop()]) {
      const { heard, follower } = recording();
      follower.expectAnswer();
      follower.hear(end("held"), 3);
      finish(follower);
      follower.hear(end("later"), 3);
      expect(heard).toEqual(["other #3 held", "other #3 later"]);
    }
  });

  it("waits for the ends to be heard before it sends, and stops following a command that failed", async () => {
    const { heard, follower } = recording();
    const order: string[] = [];
    let listening: () => void = () => undefined;
    const heardAtAll = new Promise<void>((resolve) => (listening = resolve));
    const sent = followCommand(follower, heardAtAll, async () => {
      order.push("sent");
      return { job: 9 };
    });
    await Promise.resolve();
    expect(order).toEqual([]);
    listening();
    expect(await sent).toEqual({ job: 9 });
    expect(order).toEqual(["sent"]);
    follower.hear(end("nine", "failed"), 9);

    await expect(followCommand(follower, Promise.resolve(), () => Promise.reject(new Error("refused")))).rejects.toThrow("refused");
    expect(follower.waiting).toBe(false);
    follower.hear(end("nine again"), 9);
    expect(heard).toEqual(["own nine", "other #9 nine again"]);
  });
});
