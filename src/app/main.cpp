#include <cstdio>

// The window, the core and the command-line test modes are not part of the program yet; until
// they are, starting it says so instead of pretending to run.
int main() {
  std::fputs("ZenvarLauncher: the window and the core service are not available in this build yet.\n", stderr);
  return 1;
}
