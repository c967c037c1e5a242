#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/error.h"
#include "modules/migration/log.h"

namespace mv::migration {

// Copies each JSON to-do file of "<company>/_todos" into "<root>/_general_todos", marked with
// the company and given the general scope, and removes the source. Returns how many moved.
core::Result<std::uint32_t> migrate_company_todos(const std::filesystem::path& root, const std::string& company,
                                                  const std::filesystem::path& company_path, const Log& log);

}  // namespace mv::migration
