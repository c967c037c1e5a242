/*
 * Makes a uniquely named directory and deletes it with its contents when the owning object is
 * destroyed.
 */
#include "modules/transcription/work_folder.h"

#include <cerrno>
#include <system_error>
#include <sys/stat.h>

#include "core/error.h"
#include "core/record_id.h"
#include "platform/temp_folder.h"

namespace mv::transcription {

std::expected<WorkFolder, std::string> WorkFolder::create() {
  auto tmp = platform::private_temp_folder();
  if (!tmp) return std::unexpected(tmp.error());
  auto p = *tmp / (std::string(kWorkFolderPrefix) + core::random_uuid());
  // mkdir fails on an existing name, so a returned folder is new; mode 0700 gives access to the
  // owner alone.
  if (::mkdir(p.c_str(), 0700) != 0) {
    return std::unexpected(core::io_error_text(std::error_code(errno, std::generic_category())));
  }
  return WorkFolder(p);
}

WorkFolder::~WorkFolder() {
  // A moved-from object has an empty path and must not delete the folder its successor owns.
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace mv::transcription
