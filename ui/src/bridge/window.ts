import { call } from "./channel";

// The operations of the launcher's own frameless window that its title bar and the shell use.
export const appWindow = {
  close: () => call<null>("close"),
  isFullscreen: () => call<boolean>("is_fullscreen"),
  minimize: () => call<null>("minimize"),
  unminimize: () => call<null>("unminimize"),
  setFocus: () => call<null>("set_focus"),
  setFullscreen: (fullscreen: boolean) => call<null>("set_fullscreen", { fullscreen }),
  // Moves the window with the pointer while the button that started it stays down.
  startDragging: () => call<null>("start_dragging"),
  toggleMaximize: () => call<null>("toggle_maximize"),
};
