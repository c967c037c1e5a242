#include "modules/reports/appointment_cache.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <sys/stat.h>

#include "core/clock.h"
#include "modules/reports/appointment_listing.h"
#include "modules/reports/cache_files.h"
#include "modules/reports/dir_walk.h"
#include "modules/reports/kept_appointments.h"
#include "modules/reports/parallel.h"
#include "modules/reports/report_walk.h"

namespace mv::reports {

namespace fs = std::filesystem;

namespace {

// One person folder as a listing walks it: the reports kept for it before, those found now.
struct PersonScan {
  bool started = false;
  std::shared_ptr<const PersonAppointments> before;
  std::shared_ptr<PersonAppointments> now;
  // Whether every report so far was kept as it was, at the same position; while so, those
  // reports (`matched` of them) are not copied, as they may all stand as they were.
  bool unchanged = true;
  std::size_t matched = 0;
  AppointmentScanCounts counts;

  // Takes in the reports matched so far: what follows differs from what was kept.
  void diverge() {
    if (!unchanged) return;
    unchanged = false;
    for (std::size_t i = 0; i < matched; ++i) now->reports.push_back(before->reports[i]);
  }
};

}  // namespace

AppointmentCache::AppointmentCache() = default;
AppointmentCache::~AppointmentCache() = default;

std::shared_ptr<const VaultAppointments> AppointmentCache::refresh(const fs::path& root, unsigned threads,
                                                                   AppointmentScanCounts* counts) {
  const std::string key = vault_key(root);
  std::shared_ptr<const VaultAppointments> before;
  {
    std::lock_guard lock(mu_);
    auto it = std::ranges::find(vaults_, key, &Vault::key);
    if (it != vaults_.end()) before = it->listed;
  }
  // A report changed after this moment may have been changed again since within the same tick
  // of the file system's clock, leaving its stat as it is now: it is read again next time.
  const std::int64_t settled_before =
      std::chrono::duration_cast<std::chrono::nanoseconds>((core::wall_now() - kSettled).time_since_epoch()).count();

  auto scans = walk_reports_per_person<PersonScan>(
      root, threads,
      [&](const ReportPlace& place, const Dir& folder, const DirEntry& file, PersonScan& scan) {
        if (!scan.started) {
          scan.started = true;
          if (before) scan.before = before->find(place.patient);
          scan.now = std::make_shared<PersonAppointments>();
          scan.now->patient = place.patient;
        }
        // The stat is taken before the file is read: a change between the two leaves a stat
        // that the next listing finds changed.
        struct stat st {};
        if (::fstatat(folder.fd(), file.name.c_str(), &st, 0) != 0) return;  // gone since the listing
        ReportStamp stamp = stamp_of(st);
        std::string at = place_key(place.specialty, place.episode, file.name);
        auto& reports = scan.now->reports;
        if (scan.before) {
          if (auto i = scan.before->find(at)) {
            const KeptReport& kept = scan.before->reports[*i];
            if (kept.settled() && kept.stamp() == stamp) {
              ++scan.counts.kept;
              if (scan.unchanged && *i == scan.matched) {
                ++scan.matched;
                return;
              }
              scan.diverge();
              reports.push_back(kept);
              return;
            }
          }
        }
        scan.diverge();
        ++scan.counts.read;
        auto prefix = read_frontmatter_prefix(folder, file);
        std::optional<AppointmentFacts> facts;
        if (prefix) facts = appointment_facts(prefix->frontmatter());
        // A file that gave no front matter may have failed to be read: it is read again.
        bool settled = prefix && stamp.modified_ns < settled_before && stamp.changed_ns < settled_before;
        reports.emplace_back(stamp, std::move(at), facts, settled);
      },
      [](PersonScan& scan) {
        if (!scan.now) return;
        if (scan.unchanged && scan.before && scan.before->reports.size() == scan.matched) {
          scan.now.reset();  // the same reports as before: the kept ones stand
          return;
        }
        scan.diverge();
        scan.now->reports.shrink_to_fit();
        scan.now->index();
      });

  auto vault = std::make_shared<VaultAppointments>();
  AppointmentScanCounts total;
  // Whether every person's reports stand as they were: then so does the vault's listing.
  bool same = before != nullptr;
  for (auto& scan : scans) {
    total.read += scan.counts.read;
    total.kept += scan.counts.kept;
    if (!scan.started) continue;
    if (scan.now) same = false;
    vault->add(scan.now ? std::move(scan.now) : std::move(scan.before));
  }
  if (counts) *counts = total;
  std::shared_ptr<const VaultAppointments> result = vault;
  if (same && vault->persons.size() == before->persons.size()) result = before;
  {
    std::lock_guard lock(mu_);
    std::shared_ptr<const VaultAppointments> saved;
    if (auto it = std::ranges::find(vaults_, key, &Vault::key); it != vaults_.end()) {
      saved = std::move(it->saved);
      vaults_.erase(it);
    }
    vaults_.push_front(Vault{key, result, std::move(saved)});
    while (vaults_.size() > kVaults) vaults_.pop_back();
  }
  before.reset();
  return result;
}

namespace {

// The stored facts: a file per vault, of the vault listed last only. Some 300,000 reports fit.
constexpr CacheKind kStoredFacts{"appointments", ".bin", std::uint64_t{256} << 20};
// The stored form's version, first in the body: a program that reads reports otherwise, or
// stores them otherwise, changes it, and every file of another version is read as none.
constexpr std::string_view kStoredVersion = "appointment facts 1\n";

}  // namespace

void AppointmentCache::load(const fs::path& cache_dir, const fs::path& root) {
  const std::string key = vault_key(root);
  {
    std::lock_guard lock(mu_);
    if (std::ranges::find(vaults_, key, &Vault::key) != vaults_.end()) return;
  }
  auto body = load_vault_cache(cache_dir, kStoredFacts, root);
  if (!body || !std::string_view(*body).starts_with(kStoredVersion)) return;
  auto vault = decode_vault(std::string_view(*body).substr(kStoredVersion.size()));
  body.reset();
  if (!vault) return;
  std::lock_guard lock(mu_);
  if (std::ranges::find(vaults_, key, &Vault::key) != vaults_.end()) return;
  vaults_.push_front(Vault{key, vault, vault});
  while (vaults_.size() > kVaults) vaults_.pop_back();
}

void AppointmentCache::save(const fs::path& cache_dir, const fs::path& root) {
  const std::string key = vault_key(root);
  std::lock_guard saving(save_mu_);
  std::shared_ptr<const VaultAppointments> listed;
  {
    std::lock_guard lock(mu_);
    auto it = std::ranges::find(vaults_, key, &Vault::key);
    if (it == vaults_.end() || it->listed == it->saved) return;
    listed = it->listed;
  }
  std::string body(kStoredVersion);
  body += encode_vault(*listed);
  store_vault_cache(cache_dir, kStoredFacts, root, body);
  std::lock_guard lock(mu_);
  if (auto it = std::ranges::find(vaults_, key, &Vault::key); it != vaults_.end()) it->saved = std::move(listed);
}

namespace {

// Whether the report's entry is dated within `dates`, told from its kept facts without making
// the entry: its appointment, or the date a consultation without one is given.
bool dated_within(const KeptReport& r, const AppointmentDates& dates) {
  if (auto appointment = r.appointment()) return dates.holds(*appointment);
  auto date = consultation_date(r.created_at(), r.place()[2]);
  return date && dates.holds(*date);
}

// Calls add(entry) for each listed entry of the person's reports dated within `dates`, in walk
// order.
template <class Add>
void entries_of(const PersonAppointments& person, const AppointmentDates& dates, Add add) {
  for (const auto& r : person.reports) {
    if (!r.listed() || (!dates.whole() && !dated_within(r, dates))) continue;
    auto facts = r.facts();
    if (!facts) continue;
    auto [specialty, episode, filename] = r.place();
    if (auto e = appointment_entry(person.patient, specialty, episode, filename, *facts)) add(*e);
  }
}

unsigned walk_threads(unsigned threads) { return threads == 0 ? default_walk_threads() : threads; }

}  // namespace

std::vector<AppointmentEntry> AppointmentCache::collect(const fs::path& root, unsigned threads,
                                                        AppointmentScanCounts* counts) {
  return collect(root, AppointmentDates{}, threads, counts);
}

std::vector<std::string> AppointmentCache::write(const fs::path& root, unsigned threads,
                                                 AppointmentScanCounts* counts) {
  return write(root, AppointmentDates{}, threads, counts);
}

std::vector<AppointmentEntry> AppointmentCache::collect(const fs::path& root, const AppointmentDates& dates,
                                                        unsigned threads, AppointmentScanCounts* counts) {
  auto vault = refresh(root, threads, counts);
  std::vector<std::vector<AppointmentEntry>> per_person(vault->persons.size());
  for_each_index(per_person.size(), walk_threads(threads), [&](std::size_t i) {
    entries_of(*vault->persons[i], dates, [&](AppointmentEntry& e) { per_person[i].push_back(std::move(e)); });
  });
  std::vector<AppointmentEntry> all;
  for (auto& list : per_person)
    for (auto& e : list) all.push_back(std::move(e));
  std::stable_sort(all.begin(), all.end(),
                   [](const AppointmentEntry& a, const AppointmentEntry& b) { return a.datetime < b.datetime; });
  return all;
}

std::vector<std::string> AppointmentCache::write(const fs::path& root, const AppointmentDates& dates, unsigned threads,
                                                 AppointmentScanCounts* counts) {
  auto vault = refresh(root, threads, counts);
  std::vector<WrittenPerson> persons(vault->persons.size());
  for_each_index(persons.size(), walk_threads(threads), [&](std::size_t i) {
    entries_of(*vault->persons[i], dates, [&](const AppointmentEntry& e) { persons[i].add(e); });
  });
  return write_sorted_listing(std::move(persons));
}

}  // namespace mv::reports
