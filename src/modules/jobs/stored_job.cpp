/*
 * Turns a report job into JSON text, kept in a hidden file beside its report, and back. Writing
 * goes through the record spec, job_file_text and write_job_sidecar, and the spec blanks the
 * provider key on the way. Reading goes through parse_job_text to read_payload, which checks the
 * nested payload's keys before the llm reader gets it. Writing, reading and deleting derive the
 * file's name from the report path with job_sidecar_path, so they meet at the same file.
 */
#include "modules/jobs/stored_job.h"

#include <cerrno>
#include <set>
#include <system_error>
#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/json_node.h"
#include "core/text.h"
#include "core/try.h"
#include "core/unique_fd.h"
#include "modules/frontmatter/atomic_write.h"

namespace fs = std::filesystem;

namespace mv::jobs {

namespace {

// The payload's keys that must be present, in declared order (the first one missing is named).
constexpr const char* kPayloadRequired[] = {"provider",    "model",         "api_key",    "max_tokens",
                                            "temperature", "system_prompt", "user_prompt"};

// The key checks come before the conversion to a JSON value, while the key list with its repeats
// and their positions is still at hand.
core::ReadStatus read_payload(StoredJob& job, const core::JsonNode& n) {
  if (!n.is_object()) return std::unexpected(core::json_node_invalid_type(n, "struct LlmJobPayload"));
  // The views point into n.keys, which does not change during the call.
  std::set<std::string_view> seen;
  for (std::size_t i = 0; i < n.keys.size(); ++i) {
    if (!seen.insert(n.keys[i]).second) {
      // A key without a recorded position falls back to the position of the whole object.
      const core::Mark& at = i < n.key_marks.size() ? n.key_marks[i] : n.mark;
      return std::unexpected("payload: duplicate field `" + n.keys[i] + "`" + core::json_position(at));
    }
  }
  // With both "model" and "user_prompt" missing, the error names "model", and its position is the
  // end of the object.
  for (const char* key : kPayloadRequired) {
    if (!seen.contains(key))
      return std::unexpected("payload: missing field `" + std::string(key) + "`" + core::json_position(n.end));
  }
  auto p = llm::payload_from_json(core::json_from_node(n));
  if (!p) return std::unexpected("payload: " + p.error() + core::json_position(n.mark));
  // The job's payload is assigned after every check has passed; a refused payload leaves it
  // untouched.
  job.payload = std::move(*p);
  return {};
}

}  // namespace

const core::Record<SessionDocPayload>& SessionDocPayload::record_spec() {
  static const auto spec = core::Record<SessionDocPayload>("SessionDocPayload")
                               .required("reportType", &SessionDocPayload::report_type)
                               .required("displayFilename", &SessionDocPayload::display_filename)
                               .required("title", &SessionDocPayload::title)
                               .required("userPrompt", &SessionDocPayload::user_prompt);
  return spec;
}

const core::Record<StoredJob>& StoredJob::record_spec() {
  static const auto spec =
      core::Record<StoredJob>("StoredJob")
          .required("patient", &StoredJob::patient)
          .required("specialty", &StoredJob::specialty)
          .required("episode", &StoredJob::episode)
          .required("filename", &StoredJob::filename)
          .field("vault_path", &StoredJob::vault_path)
          .custom("payload",
                  core::CustomField<StoredJob>{
                      .read_yaml = [](StoredJob&, const core::YamlNode& n, core::YamlCtx& c) -> core::ReadStatus {
                        // Reading a job from YAML fails at the payload, so this record can be read
                        // from JSON only.
                        return c.at(n, "job payloads are JSON only");
                      },
                      .read_json = read_payload,
                      // The key is blanked, but for Ollama, whose key is the server's address.
                      .write = [](const StoredJob& job) -> std::optional<core::Value> {
                        // The key is blanked in a value built for output; the job in memory keeps
                        // its own key.
                        core::Value v = core::to_value(job.payload);
                        // The member stays in place with a new value, because read_payload refuses
                        // a payload without "api_key".
                        if (!is_ollama(job.payload.provider)) v.set(core::Value("api_key"), core::Value(""));
                        return v;
                      }},
                  true)
          .field("original_patient_name", &StoredJob::original_patient_name)
          .field("original_company_name", &StoredJob::original_company_name)
          .field("report_date", &StoredJob::report_date)
          .field("appointment_datetime", &StoredJob::appointment_datetime)
          .field("session_documents", &StoredJob::session_documents)
          .field("model_profile", &StoredJob::model_profile);
  return spec;
}

fs::path job_sidecar_path(const fs::path& report_path) {
  std::string name = core::utf8_lossy(report_path.filename().string());
  std::string stem = name;
  // Only the last extension is cut: "visit.v2.md" gives ".visit.v2.job.json". A dot in first place
  // starts a hidden name, not an extension, so ".notes" is kept whole and gives
  // "..notes.job.json".
  if (auto dot = name.rfind('.'); dot != std::string::npos && dot != 0) stem = name.substr(0, dot);
  return report_path.parent_path() / ("." + stem + ".job.json");
}

bool is_ollama(std::string_view provider) {
  // The length test makes the match exact and keeps the index below within the six letters.
  if (provider.size() != 6) return false;
  for (std::size_t i = 0; i < 6; ++i) {
    char c = provider[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != "ollama"[i]) return false;
  }
  return true;
}

core::Result<std::string> job_file_text(const StoredJob& job) {
  try {
    // dump throws on a string that is not valid UTF-8; the catch turns that into an error result.
    return core::to_json_value(job).dump(2);
  } catch (const nlohmann::json::exception& e) {
    return core::fail(core::error_from_json(e.what()));
  }
}

core::Status write_job_sidecar(const fs::path& report_path, const StoredJob& job) {
  const fs::path path = job_sidecar_path(report_path);
  // The text is made before the file is opened, since opening cuts an existing job file to length
  // zero. A job that cannot be serialised thus leaves the old file as it was.
  auto text = MV_TRY(job_file_text(job));
  // Never through a link: a link planted at the job file's name is refused, not followed.
  core::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (fd.get() < 0) return core::fail(core::error_from_errno(errno));
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    // One write may take only part of the text: of 10000 bytes, 4096 may go first, and the loop
    // then sends the other 5904.
    ssize_t n = ::write(fd.get(), p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return core::fail(core::error_from_errno(errno));
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // The descriptor is released first, so that UniqueFd does not close it a second time. Closing
  // can still report a failed write, which counts as a failure here; an interrupted close does
  // not.
  if (::close(fd.release()) != 0 && errno != EINTR) return core::fail(core::error_from_errno(errno));
  return {};
}

std::expected<StoredJob, std::string> parse_job_text(std::string_view text) {
  return core::from_json_text<StoredJob>(text);
}

core::Result<StoredJob> read_job_sidecar(const fs::path& report_path) {
  const fs::path path = job_sidecar_path(report_path);
  auto text = core::read_text_file(path);
  if (!text) {
    return core::fail(core::MavrelError::file_read("Cannot read job sidecar " + core::utf8_lossy(path.string()) + ": " +
                                                   text.error().text()));
  }
  auto job = parse_job_text(*text);
  if (!job) return core::fail(core::error_from_json(std::move(job.error())));
  return std::move(*job);
}

void delete_job_sidecar(const fs::path& report_path) {
  // With the error code passed in, a failed removal does not throw, and a file that is already
  // gone is no error.
  std::error_code ec;
  fs::remove(job_sidecar_path(report_path), ec);
}

bool rewrite_job_sidecar(const fs::path& vault, const fs::path& sidecar_path, std::string_view content) {
  // The call's result tests true on failure, hence the negation.
  return !frontmatter::write_atomic_code(vault, sidecar_path, content);
}

std::string generation_job_key(std::string_view patient, std::string_view specialty, std::string_view episode,
                               std::string_view filename) {
  std::string key;
  // The 3 is for the separators: "p", "s", "e" and "f.md" need 7 + 3 = 10 characters for
  // "p|s|e|f.md".
  key.reserve(patient.size() + specialty.size() + episode.size() + filename.size() + 3);
  key.append(patient).append("|").append(specialty).append("|").append(episode).append("|").append(filename);
  return key;
}

}  // namespace mv::jobs
