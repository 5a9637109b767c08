# cmake -DOUTPUT=<file.cpp> -DPICTURES=<png;png;…> -P embed_icons.cmake: writes the window module's
# embedded icon pictures (platform/linux/window_icons.h), in the order given.
set(arrays "")
set(table "")
set(index 0)
foreach(picture IN LISTS PICTURES)
  file(READ "${picture}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "(..)" "0x\\1," bytes "${hex}")
  string(APPEND arrays "constexpr unsigned char kPicture${index}[] = {${bytes}};\n")
  string(APPEND table "    {kPicture${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(CONFIGURE OUTPUT "${OUTPUT}.new" @ONLY CONTENT [[
// Made by desktop/embed_icons.cmake from the icon's pictures; never edited.
#include "platform/linux/window_icons.h"

namespace zenvar::platform {
namespace {
@arrays@
constexpr WindowIconPicture kPictures[] = {
@table@};
}  // namespace

std::span<const WindowIconPicture> window_icon_pictures() { return kPictures; }

}  // namespace zenvar::platform
]])
# Rewritten only when it changed, so that an unchanged icon compiles nothing again.
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
