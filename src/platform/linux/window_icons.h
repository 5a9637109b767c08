#pragma once

// The launcher's icon in the sizes the window hands to the desktop (taskbar, window switcher),
// as PNG files made by the build from the icon's drawing (desktop/icons/) and embedded in the
// window module, so that the window carries it wherever the launcher was started from.

#include <cstddef>
#include <span>

namespace zenvar::platform {

struct WindowIconPicture {
  const unsigned char* png;
  std::size_t size;
};

// Smallest first.
std::span<const WindowIconPicture> window_icon_pictures();

}  // namespace zenvar::platform
