#include "modules/tracking/tracking_file.h"

#include "core/json_util.h"
#include "modules/tracking/json_pull.h"

namespace mv::tracking {

namespace {

template <class T>
using R = std::expected<T, std::string>;

// Reads one member value into a field, refusing a key seen before in the same record.
template <class F>
R<void> once(JsonPull& in, bool& seen, std::string_view key, F&& read) {
  if (seen) return std::unexpected(in.duplicate_field(key));
  seen = true;
  return read();
}

template <class T>
R<void> assign(R<T> value, T& field) {
  if (!value) return std::unexpected(std::move(value.error()));
  field = std::move(*value);
  return {};
}

template <class T, class F>
R<void> read_list(JsonPull& in, std::vector<T>& out, F&& read_item) {
  if (auto ok = in.begin_array(); !ok) return ok;
  for (;;) {
    auto more = in.next_element();
    if (!more) return std::unexpected(std::move(more.error()));
    if (!*more) return {};
    auto item = read_item(in);
    if (!item) return std::unexpected(std::move(item.error()));
    out.push_back(std::move(*item));
  }
}

R<Medication> read_medication(JsonPull& in) {
  Medication m;
  if (auto ok = in.begin_record("Medication"); !ok) return std::unexpected(std::move(ok.error()));
  bool id = false, name = false, dose = false, purpose = false, note = false;
  for (;;) {
    auto key = in.next_key();
    if (!key) return std::unexpected(std::move(key.error()));
    if (!*key) break;
    const std::string& k = **key;
    R<void> ok;
    if (k == "id") {
      ok = once(in, id, k, [&] { return assign(in.string_value(), m.id); });
    } else if (k == "name") {
      ok = once(in, name, k, [&] { return assign(in.string_value(), m.name); });
    } else if (k == "dose") {
      ok = once(in, dose, k, [&] { return assign(in.string_value(), m.dose); });
    } else if (k == "purpose") {
      ok = once(in, purpose, k, [&] { return assign(in.string_value(), m.purpose); });
    } else if (k == "note") {
      ok = once(in, note, k, [&] { return assign(in.string_value(), m.note); });
    } else {
      ok = in.skip_value();
    }
    if (!ok) return std::unexpected(std::move(ok.error()));
  }
  if (!id) return std::unexpected(in.missing_field("id"));
  if (!name) return std::unexpected(in.missing_field("name"));
  return m;
}

R<TrackingEntry> read_entry(JsonPull& in) {
  TrackingEntry e;
  if (auto ok = in.begin_record("TrackingEntry"); !ok) return std::unexpected(std::move(ok.error()));
  bool id = false, date = false, time = false, kind = false, title = false, detail = false, report = false,
       attachments = false, data = false, created = false, updated = false;
  for (;;) {
    auto key = in.next_key();
    if (!key) return std::unexpected(std::move(key.error()));
    if (!*key) break;
    const std::string& k = **key;
    R<void> ok;
    if (k == "id") {
      ok = once(in, id, k, [&] { return assign(in.string_value(), e.id); });
    } else if (k == "date") {
      ok = once(in, date, k, [&] { return assign(in.string_value(), e.date); });
    } else if (k == "time") {
      ok = once(in, time, k, [&] { return assign(in.optional_string(), e.time); });
    } else if (k == "kind") {
      ok = once(in, kind, k, [&] { return assign(in.string_value(), e.kind); });
    } else if (k == "title") {
      ok = once(in, title, k, [&] { return assign(in.string_value(), e.title); });
    } else if (k == "detail") {
      ok = once(in, detail, k, [&] { return assign(in.string_value(), e.detail); });
    } else if (k == "reportPath") {
      ok = once(in, report, k, [&] { return assign(in.optional_string(), e.report_path); });
    } else if (k == "attachments") {
      ok = once(in, attachments, k, [&] {
        return read_list(in, e.attachments, [](JsonPull& p) { return p.string_value(); });
      });
    } else if (k == "data") {
      ok = once(in, data, k, [&] { return assign(in.any_value(), e.data); });
    } else if (k == "createdAt") {
      ok = once(in, created, k, [&] { return assign(in.u64_value(), e.created_at); });
    } else if (k == "updatedAt") {
      ok = once(in, updated, k, [&] { return assign(in.u64_value(), e.updated_at); });
    } else {
      ok = in.skip_value();
    }
    if (!ok) return std::unexpected(std::move(ok.error()));
  }
  const std::pair<bool, const char*> required[] = {{id, "id"},       {date, "date"},           {kind, "kind"},
                                                   {title, "title"}, {created, "createdAt"}, {updated, "updatedAt"}};
  for (const auto& [given, name] : required) {
    if (!given) return std::unexpected(in.missing_field(name));
  }
  return e;
}

}  // namespace

std::expected<TrackingFile, std::string> parse_tracking_file(std::string_view text) {
  JsonPull in(text);
  TrackingFile f;
  if (auto ok = in.begin_record("TrackingFile"); !ok) return std::unexpected(std::move(ok.error()));
  bool entries = false, medications = false, confirmed = false;
  for (;;) {
    auto key = in.next_key();
    if (!key) return std::unexpected(std::move(key.error()));
    if (!*key) break;
    const std::string& k = **key;
    R<void> ok;
    if (k == "entries") {
      ok = once(in, entries, k, [&] { return read_list(in, f.entries, read_entry); });
    } else if (k == "medications") {
      ok = once(in, medications, k, [&] { return read_list(in, f.medications, read_medication); });
    } else if (k == "medicationsConfirmedAt") {
      ok = once(in, confirmed, k, [&] { return assign(in.optional_string(), f.medications_confirmed_at); });
    } else {
      ok = in.skip_value();
    }
    if (!ok) return std::unexpected(std::move(ok.error()));
  }
  if (auto ok = in.finish(); !ok) return std::unexpected(std::move(ok.error()));
  return f;
}

namespace {

nlohmann::ordered_json optional_text(const std::optional<std::string>& v) {
  return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
}

}  // namespace

nlohmann::ordered_json to_ordered_json(const Medication& m) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["id"] = m.id;
  j["name"] = m.name;
  j["dose"] = m.dose;
  j["purpose"] = m.purpose;
  j["note"] = m.note;
  return j;
}

nlohmann::ordered_json to_ordered_json(const TrackingEntry& e) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["id"] = e.id;
  j["date"] = e.date;
  j["time"] = optional_text(e.time);
  j["kind"] = e.kind;
  j["title"] = e.title;
  j["detail"] = e.detail;
  j["reportPath"] = optional_text(e.report_path);
  j["attachments"] = e.attachments;
  j["data"] = nlohmann::ordered_json(e.data);
  j["createdAt"] = e.created_at;
  j["updatedAt"] = e.updated_at;
  return j;
}

nlohmann::ordered_json to_ordered_json(const TrackingFile& f) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["entries"] = nlohmann::ordered_json::array();
  for (const auto& e : f.entries) j["entries"].push_back(to_ordered_json(e));
  j["medications"] = nlohmann::ordered_json::array();
  for (const auto& m : f.medications) j["medications"].push_back(to_ordered_json(m));
  j["medicationsConfirmedAt"] = optional_text(f.medications_confirmed_at);
  return j;
}

std::string tracking_file_text(const TrackingFile& file) { return core::dump_pretty(to_ordered_json(file)); }

}  // namespace mv::tracking

namespace mv::core {

template <>
std::expected<tracking::Medication, std::string> from_json_value<tracking::Medication>(const nlohmann::json& v) {
  if (!v.is_object()) return std::unexpected(json_invalid_type(v, "struct Medication"));
  tracking::Medication m;
  const std::pair<const char*, std::string*> fields[] = {
      {"id", &m.id}, {"name", &m.name}, {"dose", &m.dose}, {"purpose", &m.purpose}, {"note", &m.note}};
  for (const auto& [key, field] : fields) {
    auto it = v.find(key);
    if (it == v.end()) {
      if (std::string_view(key) == "id" || std::string_view(key) == "name") {
        return std::unexpected(std::string("missing field `") + key + "`");
      }
      continue;
    }
    auto s = json_to_string(*it);
    if (!s) return std::unexpected(std::move(s.error()));
    *field = std::move(*s);
  }
  return m;
}

}  // namespace mv::core
