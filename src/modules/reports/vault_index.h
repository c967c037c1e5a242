#pragma once

// The vault index: one JSON object describing every person folder with the few person facts
// the page filters on, the person's cases, and the tree of specialties, episodes and file
// names. Built afresh on every call; only person records and case files are opened.

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "core/error.h"

namespace mv::reports {

// The index of the vault at `root`. A root that does not exist gives the empty object; a root
// that cannot be listed gives the error of error_from_io. Person folders are walked on
// `threads` threads (0: the default); the result does not depend on the number.
core::Result<nlohmann::json> build_vault_index(const std::filesystem::path& root, unsigned threads = 0);

// The persons of the index without the names inside their episode folders: every person entry
// as build_vault_index makes it, except that the value of each episode folder is the number of
// its consultation folders, files and recordings (the "Legacy" list of a specialty's loose files
// stays a list). A fraction of the whole index's size on a large vault.
core::Result<nlohmann::json> build_vault_persons(const std::filesystem::path& root, unsigned threads = 0);

// One person's entry of build_vault_index, or null when `person` names no person folder (or
// one that cannot be listed). `person` must already be a valid path segment.
core::Result<nlohmann::json> build_person_index(const std::filesystem::path& root, const std::string& person);

// Appends the strings and numbers of a JSON value to `out`, each followed by one space;
// object values in key order, array elements in order.
void flatten_value_text(const nlohmann::json& value, std::string& out);

}  // namespace mv::reports
