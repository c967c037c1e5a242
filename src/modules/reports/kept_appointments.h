#pragma once

// What the appointment cache keeps of a vault's reports, and its form in the program's cache
// folder.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
#include <sys/stat.h>

#include "modules/reports/appointment_listing.h"

namespace mv::reports {

// What tells one state of a report file from another without reading it.
struct ReportStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  bool operator==(const ReportStamp&) const = default;
};

ReportStamp stamp_of(const struct stat& st);

// Where a report lies under its person folder, as one text: specialty, episode and file name
// with a NUL between them (which no name holds), so that two places are one text only when
// they are the same place.
std::string place_key(std::string_view specialty, std::string_view episode, std::string_view filename);

// One report as a listing found it: its place, its stat and its facts when it can be listed,
// in one block of text with the ends of its parts.
class KeptReport {
 public:
  KeptReport(ReportStamp stamp, std::string key, const std::optional<AppointmentFacts>& facts, bool settled);

  const ReportStamp& stamp() const { return stamp_; }
  // Whether the report had not changed for a while when it was read: only then does an equal
  // stat later mean that it is still as it was read.
  bool settled() const { return (flags_ & kSettled) != 0; }
  std::string_view key() const { return std::string_view(bytes_).substr(0, ends_[0]); }
  // The specialty, episode and file name of the key.
  std::array<std::string_view, 3> place() const;
  std::optional<AppointmentFacts> facts() const;
  // Parts of the facts, read without copying them: whether the report is listed at all, its
  // appointment (none for a consultation without one) and its creation time.
  bool listed() const { return (flags_ & kListed) != 0; }
  std::optional<std::string_view> appointment() const;
  std::optional<std::uint64_t> created_at() const;

  // The stored form: appended to `out`, and read back from the front of `in` (which it leaves
  // after the report); none when `in` does not begin with a whole report.
  void encode(std::string& out) const;
  static std::optional<KeptReport> decode(std::string_view& in);

 private:
  KeptReport() = default;
  static constexpr std::uint8_t kSettled = 1, kListed = 2, kAppointment = 4, kType = 8, kTitle = 16, kCreatedAt = 32;

  void put(const std::optional<std::string>& text, std::uint8_t flag);

  ReportStamp stamp_;
  std::string bytes_;
  std::uint64_t created_at_ = 0;
  // Where the key, the appointment and the type end in `bytes_`; the title runs to its end.
  std::array<std::uint32_t, 3> ends_{};
  std::uint8_t flags_ = 0;
};

// One person folder's reports, in walk order, with their order by key for look-ups.
struct PersonAppointments {
  std::string patient;
  std::vector<KeptReport> reports;
  std::vector<std::uint32_t> by_key;

  void index();
  // The position of the report kept at `key`, or none.
  std::optional<std::size_t> find(std::string_view key) const;
};

// The reports of every person folder of a vault that holds any, in the root's listing order.
struct VaultAppointments {
  std::vector<std::shared_ptr<const PersonAppointments>> persons;
  std::unordered_map<std::string_view, std::size_t> by_name;

  void add(std::shared_ptr<const PersonAppointments> person);
  std::shared_ptr<const PersonAppointments> find(std::string_view patient) const;
};

// The stored form of the settled reports of `vault`, and the vault read back from it (none
// when the text is not whole as encode wrote it).
std::string encode_vault(const VaultAppointments& vault);
std::shared_ptr<const VaultAppointments> decode_vault(std::string_view text);

}  // namespace mv::reports
