import { afterEach } from "vitest";

// Each test starts with no command answers held from the one before. Imported only when a test
// has ended, so that a test file's own stand-in for the bridge is the one the cache was built on.
afterEach(async () => (await import("./shell/command_query")).commandAnswers.clear());
