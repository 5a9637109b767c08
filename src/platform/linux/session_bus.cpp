#include "platform/session_bus.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace zenvar::platform {

bool session_bus_usable() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address != nullptr) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return false;
  struct stat socket_status {};
  return ::stat((std::string(runtime) + "/bus").c_str(), &socket_status) == 0 && S_ISSOCK(socket_status.st_mode);
}

}  // namespace zenvar::platform
