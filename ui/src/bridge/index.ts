export { errorText, insideDesktopWindow, type CommandArguments } from "./channel";
export { invoke } from "./invoke";
export { listen, type EventHandler, type NativeEvent, type Unlisten } from "./events";
export { appWindow } from "./window";
