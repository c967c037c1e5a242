/*
 * Builds person and private consultation folder names, splits a person folder name back into its
 * parts, and creates the specialty folders a person should start with. The name functions work on
 * text alone; the last one reads the vault's specialties list and writes to disk.
 */
#include "modules/person/folder_names.h"

#include <sys/stat.h>

#include "core/slug.h"
#include "core/text.h"
#include "core/vault_path.h"
#include "modules/specialties/builtin.h"
#include "modules/specialties/specialty_list.h"

namespace mv::person {

namespace fs = std::filesystem;

std::string person_folder_name(std::string_view name, std::string_view date_of_birth) {
  std::string_view n = core::trim_white_space(name);
  std::string_view d = core::trim_white_space(date_of_birth);
  if (d.empty()) return std::string(n);
  return std::string(n) + " (" + std::string(d) + ")";
}

// Cuts at the first "T" or space. "2024-05-01" has neither, so the time is empty and the result is
// "Private 2024-05-01" with no trailing space.
std::string private_consultation_folder_name(std::string_view appointment) {
  std::string_view t = core::trim_white_space(appointment);
  std::size_t cut = t.find_first_of("T ");
  std::string_view date = cut == std::string_view::npos ? t : t.substr(0, cut);
  std::string_view time = cut == std::string_view::npos ? std::string_view{} : t.substr(cut + 1);
  std::string digits = core::take_ascii_digits(time, 4);
  std::string out = "Private " + std::string(date);
  if (!digits.empty()) out += " " + digits;
  return out;
}

std::pair<std::string, std::string> split_person_folder_name(std::string_view folder) {
  // The last "(" counts, so "Ann (X) (1980-01-01)" splits into "Ann (X)" and "1980-01-01". Without
  // a closing pair the folder name comes back untrimmed, with an empty second part.
  std::size_t open = folder.rfind('(');
  if (open == std::string_view::npos || !folder.ends_with(')')) return {std::string(folder), std::string()};
  std::string_view name = folder.substr(0, open);
  std::string_view inner = folder.substr(open + 1, folder.size() - open - 2);
  return {std::string(core::trim_white_space(name)), std::string(core::trim_white_space(inner))};
}

core::Status create_always_create_specialty_folders(const fs::path& vault_root, std::string_view folder) {
  auto list = specialties::load_specialties_list(vault_root);
  if (!list) return std::unexpected(std::move(list.error()));
  const fs::path person = vault_root / std::string(folder);
  for (const auto& s : list->specialties) {
    if (!s.always_create) continue;
    // A name read from the vault file becomes a folder name only when it is one segment.
    if (!core::validate_path_segment(s.name, "Specialty name")) continue;
    fs::path target = person / s.name;
    struct stat st;
    // stat follows links, and whatever already holds the name, even a file, is left alone.
    if (::stat(target.c_str(), &st) == 0) continue;
    std::error_code ec;
    // Also creates the person folder itself if it is not there yet.
    fs::create_directories(target, ec);
    if (ec) return core::fail(core::error_from_io(ec));
  }
  return {};
}

}  // namespace mv::person
