// Process entry of the desktop program.
#include <cstdio>
#include <exception>

#include "shell/run.h"

// Runs the shell and returns its exit code; an exception that escapes it is printed and gives 101.
int main(int argc, char** argv) {
  try {
    return mv::shell::run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fatal error: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "fatal error\n");
  }
  return 101;
}
