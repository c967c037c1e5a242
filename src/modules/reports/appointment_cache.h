#pragma once

// The calendar's facts of every report of a vault, kept between listings: a listing stats each
// report and reads again only those whose stat (size, modification and change times to the
// nanosecond, inode) differs from what was kept, the new ones, and forgets the removed ones. A
// report changed within the last few seconds before a listing is not kept at all (a rewrite
// within the file system's timestamp granule could leave its stat as it was), so the next
// listing reads it again. Held by the program for its lifetime; safe to use from any thread.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "modules/reports/appointment_dates.h"
#include "modules/reports/appointments.h"

namespace mv::reports {

// What a listing did: the reports whose front matter it read, those whose kept facts it used.
struct AppointmentScanCounts {
  std::size_t read = 0;
  std::size_t kept = 0;
};

struct VaultAppointments;

class AppointmentCache {
 public:
  // Vaults whose facts are kept at once; the one listed longest ago goes first.
  static constexpr std::size_t kVaults = 3;
  // How long after its last change a report is trusted to keep its stat until it changes again.
  static constexpr std::chrono::seconds kSettled{2};

  AppointmentCache();
  ~AppointmentCache();
  AppointmentCache(const AppointmentCache&) = delete;
  AppointmentCache& operator=(const AppointmentCache&) = delete;

  // The listing of `root` as collect_appointments / write_appointments give it, from the
  // reports' facts brought up to date first. `counts`, when given, receives what was read.
  std::vector<AppointmentEntry> collect(const std::filesystem::path& root, unsigned threads = 0,
                                        AppointmentScanCounts* counts = nullptr);
  std::vector<std::string> write(const std::filesystem::path& root, unsigned threads = 0,
                                 AppointmentScanCounts* counts = nullptr);
  // The same listing cut to the entries whose date lies within `dates`, in the same order. The
  // facts are brought up to date as for the whole listing; the reports dated outside are passed
  // over before their entries are made.
  std::vector<AppointmentEntry> collect(const std::filesystem::path& root, const AppointmentDates& dates,
                                        unsigned threads = 0, AppointmentScanCounts* counts = nullptr);
  std::vector<std::string> write(const std::filesystem::path& root, const AppointmentDates& dates, unsigned threads = 0,
                                 AppointmentScanCounts* counts = nullptr);

  // The facts kept between runs of the program, per user and machine in its cache folder
  // `cache_dir` (never in the vault), for the vault listed last only. `load` takes in those of
  // `root` when this cache holds none for it yet (the first listing after a start); they are
  // checked against each report's stat as any kept facts are. `save` writes the facts of
  // `root` as last listed, unless they are those last written or taken in. A file that is not
  // whole as written is read as none; a failed write is not reported (the cache saves time only).
  void load(const std::filesystem::path& cache_dir, const std::filesystem::path& root);
  void save(const std::filesystem::path& cache_dir, const std::filesystem::path& root);

 private:
  std::shared_ptr<const VaultAppointments> refresh(const std::filesystem::path& root, unsigned threads,
                                                   AppointmentScanCounts* counts);

  struct Vault {
    std::string key;
    // The facts as last listed, and as last written to or read from the cache folder.
    std::shared_ptr<const VaultAppointments> listed;
    std::shared_ptr<const VaultAppointments> saved;
  };

  std::mutex mu_;
  // Most recently listed first.
  std::list<Vault> vaults_;
  // Held while the facts are written to the cache folder, one write at a time.
  std::mutex save_mu_;
};

}  // namespace mv::reports
