/*
 * Folder listing, existence test and rename used by the migration steps, with failures returned as
 * values instead of thrown.
 */
#include "modules/migration/listing.h"
#include "core/rename.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <fcntl.h>

#include "core/vault_path.h"

namespace mv::migration {

namespace fs = std::filesystem;

core::Result<std::vector<Entry>> list_folder(const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return core::fail(core::error_from_io(ec));
  std::vector<Entry> out;
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    // A failed step leaves `ec` set, and the check after the loop then returns an error rather
    // than a partial list.
    if (ec) break;
    const fs::directory_entry& de = *it;
    std::error_code sec;
    fs::file_status own = de.symlink_status(sec);
    if (sec) continue;
    Entry e;
    e.path = de.path();
    e.name = core::path_display(de.path().filename());
    e.is_real_dir = fs::is_directory(own);
    // This second query follows links. When it fails, the entry is still listed, with `is_dir` and
    // `is_file` both false.
    fs::file_status target = de.status(sec);
    if (!sec) {
      e.is_dir = fs::is_directory(target);
      e.is_file = fs::is_regular_file(target);
    }
    out.push_back(std::move(e));
  }
  if (ec) return core::fail(core::error_from_io(ec));
  // Directory order is unspecified; sorting makes runs process entries in a repeatable order.
  std::sort(out.begin(), out.end(),
            [](const Entry& a, const Entry& b) { return a.path.filename().native() < b.path.filename().native(); });
  return out;
}

bool entry_exists(const fs::path& p) {
  // Asks about the name itself without following a link; the answer is also false when the status
  // cannot be read.
  std::error_code ec;
  auto st = fs::symlink_status(p, ec);
  return !ec && st.type() != fs::file_type::not_found;
}

std::string system_text(int err) { return core::io_error_text(std::error_code(err, std::generic_category())); }

std::expected<void, std::string> rename_no_replace(const fs::path& from, const fs::path& to) {
  if (auto ec = core::rename_no_replace(from, to)) return std::unexpected(core::io_error_text(ec));
  return {};
}

}  // namespace mv::migration
