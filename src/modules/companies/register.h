#pragma once

// The organisation register: one Markdown file per organisation in `_meta/companies` (front
// matter: the record without notes; body: the notes), migrated from the older
// `_meta/companies.json`.

#include <filesystem>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/try.h"
#include "modules/companies/company_metadata.h"
#include "modules/frontmatter/file_lock.h"

namespace mv::companies {

std::filesystem::path register_folder(const std::filesystem::path& vault_root);

// Hold this across a load-change-save of the register so that concurrent changes are not
// lost. Recursive: load and save take it too.
class RegisterLock {
 public:
  // The held lock, or the busy error to answer with, changing nothing.
  static core::Result<RegisterLock> take(const std::filesystem::path& vault_root) {
    return RegisterLock(MV_TRY(frontmatter::FileLock::take(vault_root, register_folder(vault_root))));
  }

 private:
  explicit RegisterLock(frontmatter::FileLock lock) : lock_(std::move(lock)) {}

  frontmatter::FileLock lock_;
};

// Every organisation: the folder's records sorted by lower-cased name, or (migrating) the
// older file's records in their order.
core::Result<std::vector<CompanyMetadata>> load_companies(const std::filesystem::path& vault_root);

// Writes every record as its file, removes the files of organisations no longer listed and
// the older register file.
core::Status save_companies(const std::filesystem::path& vault_root, const std::vector<CompanyMetadata>& companies);

// The file names (without ".md") the records get: the slug of the name, "-2", "-3", ... for
// later records whose slug is taken.
std::vector<std::string> register_file_names(const std::vector<CompanyMetadata>& companies);

}  // namespace mv::companies
