#include "app/start_launcher.h"

#include <iostream>

#include "app/test_modes.h"

namespace zenvar {

int start_launcher(std::span<const std::string> arguments) {
  auto ran = parse_command_line(arguments);
  if (!ran) {
    std::cerr << ran.error().text() << std::endl;
    return 1;
  }
  if (*ran) return 0;
  std::cerr << "ZenvarLauncher başlatılamadı: bu derlemede pencere yok." << std::endl;
  return 1;
}

}  // namespace zenvar
