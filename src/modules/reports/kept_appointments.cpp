/*
 * Holds the facts of listed reports in compact form and converts a vault of them to and from a
 * binary text. A KeptReport packs its strings into one block, a PersonAppointments adds a sorted
 * index over its reports, and a VaultAppointments finds persons by name. The index has to be built
 * after the last report is added and before any look-up by key. Only settled reports are stored;
 * reading back rebuilds the indexes and gives up on the whole text at the first part that does not
 * fit.
 */
#include "modules/reports/kept_appointments.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace mv::reports {

namespace {

std::int64_t timespec_ns(const struct timespec& t) {
  // The cast comes before the multiplication so that it is done in 64 bits: 1 s and 5 ns give
  // 1000000005.
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + static_cast<std::int64_t>(t.tv_nsec);
}

// Numbers in the stored form: little-endian as the machine writes them (the file is this
// machine's own), read back only where the text holds them whole.
template <class N>
void put_number(std::string& out, N n) {
  char b[sizeof n];
  std::memcpy(b, &n, sizeof n);
  out.append(b, sizeof n);
}
template <class N>
bool take_number(std::string_view& in, N& n) {
  // A number that is cut short leaves `in` untouched.
  if (in.size() < sizeof n) return false;
  std::memcpy(&n, in.data(), sizeof n);  // NOLINT(bugprone-suspicious-stringview-data-usage): the size is checked above
  in.remove_prefix(sizeof n);
  return true;
}
bool take_text(std::string_view& in, std::string& text) {
  std::uint32_t n = 0;
  // When the text is shorter than its length says, the length has already been taken from `in`.
  // The caller cannot resume from there and has to give up the whole decoding.
  if (!take_number(in, n) || in.size() < n) return false;
  text.assign(in.substr(0, n));
  in.remove_prefix(n);
  return true;
}
void put_text(std::string& out, std::string_view text) {
  put_number(out, static_cast<std::uint32_t>(text.size()));
  out += text;
}

}  // namespace

// The change time is kept beside the modification time because a program can set the latter back,
// while doing so moves the former.
ReportStamp stamp_of(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::int64_t>(st.st_size), timespec_ns(st.st_mtim), timespec_ns(st.st_ctim)};
}

std::string place_key(std::string_view specialty, std::string_view episode, std::string_view filename) {
  std::string key;
  key.reserve(specialty.size() + episode.size() + filename.size() + 2);
  // NUL is the lowest byte, so sorted keys go by specialty, then episode, then file name.
  key.append(specialty).append(1, '\0').append(episode).append(1, '\0').append(filename);
  return key;
}

KeptReport::KeptReport(ReportStamp stamp, std::string key, const std::optional<AppointmentFacts>& facts, bool settled)
    : stamp_(stamp), bytes_(std::move(key)) {
  // The block holds key, appointment, type and title in that order. A key of 10 bytes, an
  // appointment of 5, no type and a title of 4 give the ends 10, 15 and 15, with the title at 15
  // to 19. Starting all ends at the key's size leaves a report without facts with empty parts.
  ends_[0] = ends_[1] = ends_[2] = static_cast<std::uint32_t>(bytes_.size());
  if (settled) flags_ |= kSettled;
  if (facts) {
    flags_ |= kListed;
    put(facts->appointment, kAppointment);
    ends_[1] = static_cast<std::uint32_t>(bytes_.size());
    put(facts->type, kType);
    ends_[2] = static_cast<std::uint32_t>(bytes_.size());
    put(facts->title, kTitle);
    if (facts->created_at) {
      flags_ |= kCreatedAt;
      created_at_ = *facts->created_at;
    }
  }
  bytes_.shrink_to_fit();
}

void KeptReport::put(const std::optional<std::string>& text, std::uint8_t flag) {
  // The flag tells a missing text from an empty one, since neither adds a byte.
  if (!text) return;
  flags_ |= flag;
  bytes_ += *text;
}

// For "cardio", "ep1" and "r.md" the NULs are at 6 and 10, so the parts start at 0, 7 and 11. The
// views point into this report's own text and must not outlive it.
std::array<std::string_view, 3> KeptReport::place() const {
  std::string_view k = key();
  std::size_t a = k.find('\0');
  std::size_t b = k.find('\0', a + 1);
  return {k.substr(0, a), k.substr(a + 1, b - a - 1), k.substr(b + 1)};
}

std::optional<AppointmentFacts> KeptReport::facts() const {
  if ((flags_ & kListed) == 0) return std::nullopt;
  std::string_view all = bytes_;
  auto part = [&](std::uint8_t flag, std::size_t from, std::size_t to) -> std::optional<std::string> {
    if ((flags_ & flag) == 0) return std::nullopt;
    return std::string(all.substr(from, to - from));
  };
  AppointmentFacts f;
  f.appointment = part(kAppointment, ends_[0], ends_[1]);
  f.type = part(kType, ends_[1], ends_[2]);
  f.title = part(kTitle, ends_[2], all.size());
  if ((flags_ & kCreatedAt) != 0) f.created_at = created_at_;
  return f;
}

std::optional<std::string_view> KeptReport::appointment() const {
  if ((flags_ & kListed) == 0 || (flags_ & kAppointment) == 0) return std::nullopt;
  return std::string_view(bytes_).substr(ends_[0], ends_[1] - ends_[0]);
}

std::optional<std::uint64_t> KeptReport::created_at() const {
  if ((flags_ & kCreatedAt) == 0) return std::nullopt;
  return created_at_;
}

// The order and widths have to match decode. Fields are written one by one, so no padding gets in:
// 61 bytes of numbers and a 4-byte length, 65 before the text.
void KeptReport::encode(std::string& out) const {
  put_number(out, stamp_.device);
  put_number(out, stamp_.inode);
  put_number(out, stamp_.size);
  put_number(out, stamp_.modified_ns);
  put_number(out, stamp_.changed_ns);
  put_number(out, created_at_);
  for (std::uint32_t end : ends_) put_number(out, end);
  put_number(out, flags_);
  put_text(out, bytes_);
}

std::optional<KeptReport> KeptReport::decode(std::string_view& in) {
  KeptReport r;
  bool whole = take_number(in, r.stamp_.device) && take_number(in, r.stamp_.inode) && take_number(in, r.stamp_.size) &&
               take_number(in, r.stamp_.modified_ns) && take_number(in, r.stamp_.changed_ns) &&
               take_number(in, r.created_at_) && take_number(in, r.ends_[0]) && take_number(in, r.ends_[1]) &&
               take_number(in, r.ends_[2]) && take_number(in, r.flags_) && take_text(in, r.bytes_);
  if (!whole) return std::nullopt;
  // The parts must lie in order within the text, and the key must name three places.
  if (r.ends_[0] > r.ends_[1] || r.ends_[1] > r.ends_[2] || r.ends_[2] > r.bytes_.size()) return std::nullopt;
  // place() cuts at the first two NULs without checking that they exist, so the count is settled
  // here.
  if (std::ranges::count(r.key(), '\0') != 2) return std::nullopt;
  return r;
}

void PersonAppointments::index() {
  // Positions are sorted rather than reports, which keeps the walk order: keys c, a, b give 1, 2,
  // 0. Any later change to `reports` calls for a new index.
  by_key.resize(reports.size());
  for (std::uint32_t i = 0; i < by_key.size(); ++i) by_key[i] = i;
  std::ranges::sort(by_key, [&](std::uint32_t a, std::uint32_t b) { return reports[a].key() < reports[b].key(); });
}

std::optional<std::size_t> PersonAppointments::find(std::string_view key) const {
  auto it = std::ranges::lower_bound(by_key, key, {}, [&](std::uint32_t i) { return reports[i].key(); });
  // The search gives the first key not less than the wanted one, which may be a different key. The
  // result is a position in `reports`, not in `by_key`.
  if (it == by_key.end() || reports[*it].key() != key) return std::nullopt;
  return *it;
}

void VaultAppointments::add(std::shared_ptr<const PersonAppointments> person) {
  // The map key is a view of the person's own name. It stays valid as `persons` grows because the
  // person lives behind the shared pointer. The position is the size before the push.
  by_name.emplace(person->patient, persons.size());
  persons.push_back(std::move(person));
}

std::shared_ptr<const PersonAppointments> VaultAppointments::find(std::string_view patient) const {
  auto it = by_name.find(patient);
  return it == by_name.end() ? nullptr : persons[it->second];
}

std::string encode_vault(const VaultAppointments& vault) {
  std::string out;
  for (const auto& person : vault.persons) {
    // The count goes ahead of the reports, so they are counted in a first pass. A person without
    // settled reports is left out altogether.
    std::uint32_t settled = 0;
    for (const auto& r : person->reports) settled += r.settled() ? 1 : 0;
    if (settled == 0) continue;
    put_text(out, person->patient);
    put_number(out, settled);
    for (const auto& r : person->reports)
      if (r.settled()) r.encode(out);
  }
  return out;
}

std::shared_ptr<const VaultAppointments> decode_vault(std::string_view in) {
  // An empty text gives an empty vault, while a damaged one gives a null pointer and no partial
  // result.
  auto vault = std::make_shared<VaultAppointments>();
  while (!in.empty()) {
    auto person = std::make_shared<PersonAppointments>();
    std::uint32_t count = 0;
    if (!take_text(in, person->patient) || !take_number(in, count) || person->patient.empty()) return nullptr;
    // Each report takes more than 64 bytes: a count past that is no count of this text.
    if (count > in.size() / 64) return nullptr;
    // The bound above limits this allocation: with 640 bytes left, a count over 10 has been
    // refused.
    person->reports.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      auto r = KeptReport::decode(in);
      if (!r) return nullptr;
      person->reports.push_back(std::move(*r));
    }
    person->index();
    // add() would keep a second person of the same name in the list but not in the map, so a
    // repeated name is refused.
    if (vault->find(person->patient)) return nullptr;
    vault->add(std::move(person));
  }
  return vault;
}

}  // namespace mv::reports
