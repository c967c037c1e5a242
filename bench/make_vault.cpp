// make_vault <folder> [persons] [episodes per person] [reports per episode] [seed]
// Writes a synthetic vault; the same arguments always give the same vault.

#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string_view>

#include "vault_gen.h"

namespace {
// The whole string must be digits: from_chars stops at the first character it can't use, so "12x"
// leaves r.ptr on 'x' and is refused. Empty text, overflow and negative values fail too.
bool parse_int(const char* s, long long& out) {
  auto r = std::from_chars(s, s + std::strlen(s), out);
  return r.ec == std::errc() && *r.ptr == '\0' && out >= 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 6) {
    std::fprintf(stderr, "usage: make_vault <folder> [persons=100] [episodes=3] [reports=12] [seed=1]\n");
    // Exit code 2 means bad arguments; 1 means the vault could not be written.
    return 2;
  }
  mv::bench::VaultShape shape;
  // Filled with the shape's defaults first, so arguments left out keep them. Argument i goes to
  // v[i - 2], and the argc limit of 6 keeps that index at 3 or below.
  long long v[4] = {shape.persons, shape.episodes_per_person, shape.reports_per_episode,
                    static_cast<long long>(shape.seed)};
  for (int i = 2; i < argc; ++i) {
    if (!parse_int(argv[i], v[i - 2])) {
      std::fprintf(stderr, "make_vault: not a number: %s\n", argv[i]);
      return 2;
    }
  }
  shape.persons = static_cast<int>(v[0]);
  shape.episodes_per_person = static_cast<int>(v[1]);
  shape.reports_per_episode = static_cast<int>(v[2]);
  shape.seed = static_cast<std::uint64_t>(v[3]);
  try {
    auto stats = mv::bench::make_vault(argv[1], shape);
    std::printf("%s: %llu files, %llu folders, %llu bytes\n", argv[1], static_cast<unsigned long long>(stats.files),
                static_cast<unsigned long long>(stats.folders), static_cast<unsigned long long>(stats.bytes));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_vault: %s\n", e.what());
    return 1;
  }
  return 0;
}
