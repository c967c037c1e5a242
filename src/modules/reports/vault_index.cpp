/*
 * Builds a JSON index of the vault, in which each person folder gets an entry with its cases,
 * company names, search text and a tree of specialties, episodes and file names. persons_index
 * lists the root and runs person_entry for the persons in parallel; that reads the person record
 * and the cases, then specialties_of descends through episode_entry. Folders are opened through
 * their parent's open handle. An unreadable file or folder below a person mostly just drops out of
 * the result, while a root that exists but cannot be listed fails the full index. The walk also
 * removes stale temporary files that it meets.
 */
#include "modules/reports/vault_index.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <ranges>
#include <string>
#include <unordered_set>
#include <vector>

#include <sys/stat.h>

#include "core/json_node.h"
#include "core/json_util.h"
#include "modules/frontmatter/split.h"
#include "modules/frontmatter/write_leftovers.h"
#include "modules/reports/dir_walk.h"
#include "modules/reports/layout.h"
#include "modules/reports/parallel.h"
#include "modules/reports/yaml_bridge.h"

namespace mv::reports {

using nlohmann::json;

// Appends the scalars, each followed by a space, for text search. Object keys, booleans and nulls
// add nothing. {"b": "two", "a": 1, "c": [true, "x"]} gives "1 two x ", as the object is walked in
// key order.
void flatten_value_text(const json& v, std::string& out) {
  switch (v.type()) {
    case json::value_t::string:
      out += v.get_ref<const std::string&>();
      out += ' ';
      break;
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: {
      // The longest 64-bit integer takes 20 characters, sign included, so to_chars cannot run out
      // of room.
      char buf[24];
      // Unsigned values are read as such, since those above the signed 64-bit maximum would not
      // survive the other branch.
      auto r = v.is_number_unsigned() ? std::to_chars(buf, buf + sizeof buf, v.get<std::uint64_t>())
                                      : std::to_chars(buf, buf + sizeof buf, v.get<std::int64_t>());
      out.append(buf, r.ptr);
      out += ' ';
      break;
    }
    case json::value_t::number_float:
      out += core::format_double(v.get<double>());
      out += ' ';
      break;
    case json::value_t::array:
      for (const auto& e : v) flatten_value_text(e, out);
      break;
    case json::value_t::object:
      for (const auto& [k, e] : v.items()) flatten_value_text(e, out);
      break;
    default:
      break;
  }
}

namespace {

// The person record: person.md's front matter, else person.json or patient.json; none when
// it cannot be read.
std::optional<json> read_person_record(const Dir& pdir) {
  // Once person.md exists it decides alone: if it is unreadable, lacks front matter or does not
  // parse, the result is none and the JSON files are not tried.
  if (exists_at(pdir, kPersonFile)) {
    auto text = read_whole_at(pdir, kPersonFile);
    // The JSON library throws when it serialises a string that is not valid UTF-8, so such text is
    // kept out of the index from the start.
    if (!text || !is_utf8(*text)) return std::nullopt;
    auto split = frontmatter::split_frontmatter(*text);
    if (!split) return std::nullopt;
    auto value = yaml_to_json(split->frontmatter);
    if (!value) return std::nullopt;
    return std::move(*value);
  }
  // patient.json is looked at only when person.json does not exist, not when person.json fails to
  // parse.
  std::string_view json_name = exists_at(pdir, kPersonJson) ? kPersonJson : kPatientJson;
  if (!exists_at(pdir, json_name)) return std::nullopt;
  auto text = read_whole_at(pdir, json_name);
  if (!text || !is_utf8(*text)) return std::nullopt;
  auto value = core::parse_json_text(*text);
  if (!value) return std::nullopt;
  return std::move(*value);
}

// Returns an array in every case, empty when the folder is missing or cannot be listed. Markdown
// cases come first, then JSON ones, each group in listing order.
json read_cases(const Dir& pdir) {
  json cases = json::array();
  Dir cdir = pdir.open_child(kCasesFolder);
  if (!cdir.valid()) return cases;
  std::vector<DirEntry> entries;
  if (list_dir(cdir, entries)) {
    std::unordered_set<std::string> seen;
    for (const auto& e : entries) {
      if (!has_md_extension(e.name)) continue;
      std::string stem = file_stem(e.name);
      if (!is_utf8(stem) || entry_kind(cdir, e) != EntryKind::File) continue;
      auto text = read_whole_at(cdir, e.name);
      if (!text || !is_utf8(*text)) continue;
      auto split = frontmatter::split_frontmatter(*text);
      if (!split) continue;
      auto value = yaml_to_json(split->frontmatter);
      if (!value || !value->is_object()) continue;
      std::string_view notes = trim_ws(split->body);
      // The text below the front matter becomes "notes" and replaces a key of that name in the
      // front matter; a blank body leaves the key alone.
      if (!notes.empty()) (*value)["notes"] = std::string(notes);
      // Recorded only after the file has parsed, so a broken a7.md does not hide a readable
      // a7.json.
      seen.insert(stem);
      cases.push_back(std::move(*value));
    }
    // The older JSON case files, unless a Markdown case of the same id was read.
    for (const auto& e : entries) {
      // The extension must be exactly "json" in lower case, and a file named just ".json" is
      // passed over because its dot is at position 0.
      std::size_t dot = e.name.rfind('.');
      if (dot == std::string::npos || dot == 0 || std::string_view(e.name).substr(dot + 1) != "json") continue;
      std::string stem = file_stem(e.name);
      if (!is_utf8(stem) || seen.contains(stem) || entry_kind(cdir, e) != EntryKind::File) continue;
      auto text = read_whole_at(cdir, e.name);
      if (!text || !is_utf8(*text)) continue;
      auto value = core::parse_json_text(*text);
      if (!value) continue;
      cases.push_back(std::move(*value));
    }
  }
  return cases;
}

// Spares an attempt to open a subfolder that the episode's listing does not contain. The binary
// search needs the entries sorted by name in byte order.
bool listed(const std::vector<DirEntry>* entries, std::string_view name) {
  if (entries == nullptr) return true;  // unknown: try the path
  auto it = std::lower_bound(entries->begin(), entries->end(), name,
                             [](const DirEntry& e, std::string_view n) { return e.name < n; });
  return it != entries->end() && it->name == name;
}

// A write's temporary file is never one of the listed files; one that no running write owns
// any more is removed (through the open folder, whatever path reached it), under the lock that
// the writers of the vault take: the vault is `depth` folders above the open folder.
bool is_leftover(const Dir& d, const std::string& name, unsigned depth) {
  if (!frontmatter::is_write_leftover_name(name)) return false;
  // On Linux this path leads to the folder behind the open descriptor, and reading it as a link
  // gives the folder's real location.
  const std::filesystem::path folder = "/proc/self/fd/" + std::to_string(d.fd());
  std::error_code ec;
  std::filesystem::path vault = std::filesystem::read_symlink(folder, ec);
  if (!ec) {
    // With depth 4, vault/person/specialty/episode/Reports climbs back to vault. Callers pass 3
    // for an episode folder and 2 for a specialty folder; a wrong depth would name the wrong vault
    // for the lock.
    for (unsigned i = 0; i < depth; ++i) vault = vault.parent_path();
    frontmatter::remove_stale_write_leftover(vault, folder, name);
  }
  // Holds also when the link could not be read or nothing was removed: the name alone keeps the
  // file out of the lists.
  return true;
}

// Adds the names of the regular files of a subfolder of the episode, when it is a folder.
void add_subfolder_files(const Dir& edir, const std::vector<DirEntry>* edir_entries, std::string_view sub,
                         bool skip_underscore, std::vector<std::string>& names, std::vector<DirEntry>& scratch) {
  if (!listed(edir_entries, sub)) return;
  Dir d = edir.open_child(sub);
  if (!d.valid() || !list_dir(d, scratch)) return;
  for (const auto& e : scratch) {
    // The empty test comes first because name[0] is read later. The leftover test precedes the dot
    // test, as a leftover whose name starts with a dot would otherwise be skipped before it could
    // be removed.
    if (e.name.empty() || is_leftover(d, e.name, 4) || e.name[0] == '.' || (skip_underscore && e.name[0] == '_'))
      continue;
    if (entry_kind(d, e) != EntryKind::File) continue;
    names.push_back(name_text(e.name));
  }
}

// Files of several folders are merged here, so a name found in two of them is listed once. Sorting
// must come before unique, which drops only neighbours: a, c, a gives c, a. The strings are moved
// out of `names`.
json descending_unique(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  json arr = json::array();
  for (auto& name : std::views::reverse(names)) arr.push_back(std::move(name));
  return arr;
}

// The result has two shapes: a plain array of file names, or an object once the episode has a
// consultation folder or a recording. Code that reads an entry has to handle both, as item_count
// does.
json episode_entry(const Dir& edir) {
  std::vector<DirEntry> entries;
  // A failed listing does not end the work: the known subfolders are still tried by path, while
  // consultations and files lying directly in the episode are left out.
  bool listed_ok = list_dir(edir, entries);
  std::vector<DirEntry> scratch;

  json consultations = json::object();
  bool has_consultation = false;
  if (listed_ok) {
    for (const auto& e : entries) {
      if (!e.name.starts_with(kConsultationPrefix) || entry_kind(edir, e) != EntryKind::Folder) continue;
      // Set before the folder is opened, so an empty or unreadable consultation folder still
      // appears, with an empty array.
      has_consultation = true;
      json files = json::array();
      Dir cdir = edir.open_child(e.name);
      std::vector<std::string> names;
      if (cdir.valid() && list_dir(cdir, scratch)) {
        for (const auto& f : scratch)
          if (!is_leftover(cdir, f.name, 4) && f.name[0] != '.' && entry_kind(cdir, f) == EntryKind::File)
            names.push_back(name_text(f.name));
      }
      // Consultation files run in ascending order, unlike the descending lists below, and need no
      // removal of duplicates as they come from one folder.
      std::sort(names.begin(), names.end());
      for (auto& n : names) files.push_back(std::move(n));
      consultations[name_text(e.name)] = std::move(files);
    }
  }

  // A null pointer tells `listed` that the names are unknown, which differs from a listing that is
  // empty.
  const std::vector<DirEntry>* known = listed_ok ? &entries : nullptr;
  std::vector<std::string> files;
  for (std::string_view sub : {kReportsFolder, kReportsFolderLower, kFilesFolder, kFilesFolderLower})
    add_subfolder_files(edir, known, sub, false, files, scratch);
  if (listed_ok) {
    for (const auto& e : entries) {
      // Files lying directly in the episode join the same list, except the episode's own record
      // files and names starting with a dot or underscore.
      if (is_leftover(edir, e.name, 3) || e.name[0] == '.' || e.name[0] == '_' || e.name == kEpisodeFile ||
          e.name == kEpisodeLegacyJson)
        continue;
      if (entry_kind(edir, e) != EntryKind::File) continue;
      files.push_back(name_text(e.name));
    }
  }
  std::vector<std::string> recordings;
  for (std::string_view sub : {kRecordingsFolder, kRecordingsFolderLower})
    add_subfolder_files(edir, known, sub, true, recordings, scratch);

  json file_list = descending_unique(files);
  json recording_list = descending_unique(recordings);
  // Files a.md and b.md alone give ["b.md", "a.md"]. With a recording r.wav added, the entry
  // becomes {"files": ["b.md", "a.md"], "recordings": ["r.wav"]}. Empty parts are left out of the
  // object.
  if (!has_consultation && recording_list.empty()) return file_list;
  json entry = json::object();
  if (has_consultation) entry["consultations"] = std::move(consultations);
  if (!file_list.empty()) entry["files"] = std::move(file_list);
  if (!recording_list.empty()) entry["recordings"] = std::move(recording_list);
  return entry;
}

// The number of consultation folders, files and recordings of an episode entry.
std::size_t item_count(const json& entry) {
  // Counts the direct members of each part, so a consultation folder counts as one whatever it
  // holds: one such folder with two files, plus one plain file, gives 2.
  if (entry.is_array()) return entry.size();
  std::size_t n = 0;
  for (const char* key : {"consultations", "files", "recordings"})
    if (auto it = entry.find(key); it != entry.end()) n += it->size();
  return n;
}

// With `contents` false an episode's value is the number of its items, not their names.
std::optional<json> specialties_of(const Dir& pdir, bool contents) {
  std::vector<DirEntry> entries;
  // None is returned only when the person folder itself cannot be listed; a specialty that cannot
  // be opened or listed is skipped below.
  if (!list_dir(pdir, entries)) return std::nullopt;
  json specialties = json::object();
  std::vector<DirEntry> sentries;
  for (const auto& s : entries) {
    if (!s.name.empty() && s.name[0] == '_') continue;
    if (entry_kind(pdir, s) != EntryKind::Folder) continue;
    Dir sdir = pdir.open_child(s.name);
    if (!sdir.valid() || !list_dir(sdir, sentries)) continue;
    json episodes = json::object();
    std::vector<std::string> loose;
    for (const auto& e : sentries) {
      EntryKind k = entry_kind(sdir, e);
      if (k == EntryKind::Folder) {
        Dir edir = sdir.open_child(e.name);
        // An episode folder that cannot be opened keeps its place, as an empty array or, without
        // contents, as 0.
        json value = edir.valid() ? episode_entry(edir) : json::array();
        episodes[name_text(e.name)] = contents ? std::move(value) : json(item_count(value));
      } else if (k == EntryKind::File && !is_leftover(sdir, e.name, 2) && e.name[0] != '.') {
        loose.push_back(name_text(e.name));
      }
    }
    // Files lying directly in the specialty folder are gathered under "Legacy". They stay a list
    // of names even when `contents` is false.
    if (!loose.empty()) {
      std::sort(loose.begin(), loose.end());
      json arr = json::array();
      for (auto& n : loose) arr.push_back(std::move(n));
      episodes["Legacy"] = std::move(arr);
    }
    json entry = json::object();
    entry["episodes"] = std::move(episodes);
    entry["type"] = "episodes";
    specialties[name_text(s.name)] = std::move(entry);
  }
  return specialties;
}

// None when the person folder cannot be opened or listed. A missing or broken record does not drop
// the person: the entry then has no companies and an empty searchText.
std::optional<json> person_entry(const Dir& root, const std::string& name, bool contents) {
  Dir pdir = root.open_child(name);
  if (!pdir.valid()) return std::nullopt;
  std::optional<json> record = read_person_record(pdir);
  json entry = json::object();
  json companies = json::array();
  std::string search;
  if (record) {
    if (record->is_object()) {
      auto c = record->find("companies");
      if (c != record->end() && c->is_array()) {
        for (const auto& link : *c) {
          if (!link.is_object()) continue;
          auto n = link.find("name");
          // Only the name of each company link is taken over, in record order; links that are not
          // objects or have no name are skipped.
          if (n != link.end()) companies.push_back(*n);
        }
      }
      auto priv = record->find("is_private");
      // The key is written only when it is a true boolean, so readers must take its absence as
      // false.
      if (priv != record->end() && priv->is_boolean() && priv->get<bool>()) entry["is_private"] = true;
      auto appt = record->find("appointment_datetime");
      if (appt != record->end() && appt->is_string()) entry["appointment_datetime"] = *appt;
    }
    // Outside the object test, so a record that is a bare string or list can still be searched.
    flatten_value_text(*record, search);
  }
  entry["cases"] = read_cases(pdir);
  auto specialties = specialties_of(pdir, contents);
  if (!specialties) return std::nullopt;
  entry["companies"] = std::move(companies);
  entry["searchText"] = std::move(search);
  entry["specialties"] = std::move(*specialties);
  return entry;
}

// The index of every person folder below `root`, each entry as person_entry makes it.
core::Result<json> persons_index(const std::filesystem::path& root, unsigned threads, bool contents) {
  struct stat st;
  // A root that stat cannot reach gives an empty index, not an error.
  if (::stat(root.c_str(), &st) != 0) return json::object();
  int err = 0;
  Dir rdir = Dir::open(root.native(), &err);
  std::vector<DirEntry> entries;
  if (!rdir.valid() || !list_dir(rdir, entries)) {
    // When the folder opened but listing failed, Dir::open has set no cause, so errno is read
    // before another call can change it.
    if (rdir.valid()) err = errno;
    return core::fail(core::error_from_errno(err));
  }
  // These point into `entries`, which must not change until the last use of persons below.
  std::vector<const DirEntry*> persons;
  for (const auto& e : entries) {
    if (!e.name.empty() && e.name[0] == '_') continue;
    if (entry_kind(rdir, e) != EntryKind::Folder) continue;
    persons.push_back(&e);
  }
  // Each task writes only the slot of its own index, so the results need no lock and the merge
  // below does not depend on which thread finishes first.
  std::vector<std::optional<json>> results(persons.size());
  for_each_index(persons.size(), threads == 0 ? default_walk_threads() : threads,
                 [&](std::size_t i) { results[i] = person_entry(rdir, persons[i]->name, contents); });
  json index = json::object();
  // Persons whose folder could not be opened or listed have an empty slot and are left out.
  for (std::size_t i = 0; i < persons.size(); ++i)
    if (results[i]) index[name_text(persons[i]->name)] = std::move(*results[i]);
  return index;
}

}  // namespace

// The full form, with the file names of each episode.
core::Result<json> build_vault_index(const std::filesystem::path& root, unsigned threads) {
  return persons_index(root, threads, true);
}

// The light form: same walk and same entries, but each episode folder carries its item count,
// which keeps the result small.
core::Result<json> build_vault_persons(const std::filesystem::path& root, unsigned threads) {
  return persons_index(root, threads, false);
}

// Gives one person's entry in the same form as build_vault_index. An empty or underscore name, an
// unreadable root and a missing person all give JSON null, so unlike the full index this reports
// no error for the root.
core::Result<json> build_person_index(const std::filesystem::path& root, const std::string& person) {
  if (person.empty() || person[0] == '_') return json(nullptr);
  int err = 0;
  Dir rdir = Dir::open(root.native(), &err);
  if (!rdir.valid()) return json(nullptr);
  Dir pdir = rdir.open_child(person);
  if (!pdir.valid()) return json(nullptr);
  auto entry = person_entry(rdir, person, true);
  if (!entry) return json(nullptr);
  return std::move(*entry);
}

}  // namespace mv::reports
