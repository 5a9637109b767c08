export { errorText, insideDesktopWindow } from "./channel";
export { invoke, type ArgumentsOf, type ArgumentList, type CommandName, type ReplyOf } from "./invoke";
export { listen, type EventHandler, type EventName, type NativeEvent, type PayloadOf, type Unlisten } from "./events";
export { appWindow } from "./window";
export type * from "./generated/commands";
