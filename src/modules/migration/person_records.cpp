/*
 * Creates or completes person records for folders in the root, then adds the specialty folders
 * each person should have. One pass takes a map from person folder to company names and merges
 * those companies into existing records or starts new ones. The other scans the root for folders
 * named like a person that have no record yet. Both go through the injected services for loading,
 * writing and logging, and both stop at the first failed write.
 */
#include "modules/migration/person_records.h"

#include <chrono>
#include <system_error>

#include "core/clock.h"
#include "core/text.h"
#include "core/try.h"
#include "modules/migration/listing.h"

namespace mv::migration {

namespace fs = std::filesystem;

namespace {

// "Sample Person (1980-01-01)" → "Sample Person", "1980-01-01"; without "(…)" the whole name.
std::pair<std::string, std::string> split_person_folder_name(const std::string& folder) {
  // The last "(" is used, so "Ann (Lee) (1980-01-01)" keeps "Ann (Lee)" as the name.
  auto open = folder.rfind('(');
  if (!folder.ends_with(")") || open == std::string::npos) return {std::string(core::trim_white_space(folder)), ""};
  std::string name(core::trim_white_space(std::string_view(folder).substr(0, open)));
  // The length leaves out both brackets: "A (1980-01-01)" has 14 bytes with "(" at 2, so 14 - 2 -
  // 2 = 10 bytes are taken. The content is not checked to be a date.
  std::string date(core::trim_white_space(std::string_view(folder).substr(open + 1, folder.size() - open - 2)));
  return {name, date};
}

// A path as a debugging rendering of a string shows it: quoted, with escapes.
std::string quoted(const fs::path& p) {
  std::string out = "\"";
  // Unsigned bytes keep UTF-8 bytes from 0x80 up out of the control range, so they are copied
  // unchanged.
  for (unsigned char c : p.native()) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          static const char* hex = "0123456789abcdef";
          out += "\\u{";
          if (c >= 0x10) out += hex[c >> 4];
          out += hex[c & 0xF];
          out += "}";
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

}  // namespace

nlohmann::json employed_company_links(const std::vector<std::string>& companies) {
  nlohmann::json links = nlohmann::json::array();
  for (const auto& c : companies) links.push_back({{"name", c}, {"relationship", "employed"}, {"active", true}});
  return links;
}

// Name and birth date come from the folder name alone; the date is empty when the name does not
// end in a bracketed part.
nlohmann::json new_person_record(const std::string& folder, nlohmann::json companies) {
  auto [name, date] = split_person_folder_name(folder);
  return nlohmann::json{{"person_id", ""},
                        {"name", name},
                        {"date_of_birth", date},
                        {"companies", std::move(companies)},
                        {"treaters", nlohmann::json::array()},
                        {"linked_organizations", nlohmann::json::array()},
                        {"person_roles", nlohmann::json::array()},
                        {"qualified_specialties", nlohmann::json::array()},
                        {"created_at", core::unix_seconds_now()}};
}

// A list of an unexpected shape gives no names rather than an error. Entries are tested for being
// objects first, because `value` throws on other JSON types.
std::vector<std::string> always_create_names(const nlohmann::ordered_json& list) {
  std::vector<std::string> names;
  if (!list.is_object() || !list.contains("specialties") || !list["specialties"].is_array()) return names;
  for (const auto& s : list["specialties"])
    if (s.is_object() && s.value("alwaysCreate", false) && s.contains("name") && s["name"].is_string())
      names.push_back(s["name"].get<std::string>());
  return names;
}

void create_always_create_folders(const fs::path& person, const Services& services) {
  for (const auto& name : always_create_names(services.builtin_specialties())) {
    fs::path p = person / name;
    // Anything already using the name is left alone, even if it is not a folder.
    if (entry_exists(p)) continue;
    std::error_code ec;
    fs::create_directories(p, ec);
    if (ec)
      services.log("[Migration] Warning: failed to create specialty dir " + quoted(p) + ": " + core::io_error_text(ec));
  }
}

core::Status write_migrated_person_records(const fs::path& root, const PersonCompanies& map, const Services& services) {
  for (const auto& [folder, companies] : map) {
    auto loaded = services.load_person(root, folder);
    // A record that cannot be read is skipped, not replaced, so its file is never overwritten with
    // a fresh one.
    if (!loaded) {
      services.log("[Migration] Warning: could not read metadata for '" + folder +
                   "': " + core::describe_error(loaded.error()));
      continue;
    }
    nlohmann::json record;
    if (!*loaded) {
      record = new_person_record(folder, employed_company_links(companies));
    } else {
      record = std::move(**loaded);
      if (!record.contains("companies") || !record["companies"].is_array())
        record["companies"] = nlohmann::json::array();
      auto& links = record["companies"];
      // Links are matched by name only, so an existing link keeps its relationship and active
      // flag. With "A" on record and "A" and "B" in the map, only "B" is added. The search sees
      // links added by earlier turns, so a repeated name is added once.
      for (const auto& c : companies) {
        bool present = false;
        for (const auto& l : links)
          if (l.is_object() && l.contains("name") && l["name"] == c) present = true;
        if (!present) links.push_back(employed_company_links({c})[0]);
      }
    }
    // Written before the folders are made: a failed write ends the pass, whereas a failed folder
    // only logs a warning.
    if (auto w = services.write_person_file(root, folder, record); !w) return w;
    create_always_create_folders(root / folder, services);
  }
  return {};
}

core::Status add_missing_person_records(const fs::path& root, const Services& services) {
  auto entries = MV_TRY(list_folder(root));
  for (const auto& e : entries) {
    if (!e.is_dir || e.name.starts_with("_") || e.name.find('(') == std::string::npos || !e.name.ends_with(")"))
      continue;
    // Taken from the path because `e.name` may hold replacement characters, which would not match
    // the real folder.
    std::string folder = e.path.filename().string();
    auto loaded = services.load_person(root, folder);
    // Skips folders that already have a record as well as those whose record fails to load, so a
    // repeated run leaves existing records untouched.
    if (!loaded || *loaded) continue;
    if (auto w = services.write_person_file(root, folder, new_person_record(folder, nlohmann::json::array())); !w)
      return w;
    create_always_create_folders(e.path, services);
  }
  return {};
}

}  // namespace mv::migration
