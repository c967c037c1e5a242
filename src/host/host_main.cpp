// mavrel-vuvod-host: the program's commands without a window, for tests, benchmarks and
// scripts. The default vault follows XDG_DATA_HOME, as in the desktop program.

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "host/stdio_host.h"

int main(int argc, char** argv) {
  if (argc != 2 || std::strcmp(argv[1], "--stdio") != 0) {
    std::fprintf(stderr, "usage: %s --stdio\n", argc > 0 ? argv[0] : "mavrel-vuvod-host");
    return 2;
  }
  std::signal(SIGPIPE, SIG_IGN);
  std::ios::sync_with_stdio(false);
  return mv::host::serve_stdio(std::cin, stdout);
}
