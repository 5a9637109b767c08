import { createContext } from "preact";
import { useContext } from "preact/hooks";

// Tells a failure as the shell tells a failed command's: a line of the activity log and the alert
// with its details, whichever page is shown. For a long request whose own view may have closed
// before it ended (the music service's sign-in, the check of a CurseForge key), which the player
// would otherwise never see fail.
export const FailureTeller = createContext<(text: string) => void>(() => undefined);

export const useFailureTeller = () => useContext(FailureTeller);

// Opens the operation-details dialog for a failure that a dialog of a page shows: the status
// strip's own button lies under that dialog.
export const DetailsOpener = createContext<(error: string) => void>(() => undefined);

export const useDetailsOpener = () => useContext(DetailsOpener);
