#pragma once

#include <filesystem>

namespace zenvar::platform {

// Whether this machine offers the web view a graphics device to draw with: a DRM render node the
// process may open. Without one, every GL frame is computed on the processor by a software
// rasteriser, which costs several cores for the window's animations and makes each page change
// wait for it; drawing without compositing is then several times cheaper.
bool has_render_node(const std::filesystem::path& device_folder = "/dev/dri");

}  // namespace zenvar::platform
