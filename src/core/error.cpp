/*
 * Builds the back end's error values and turns them into display text and JSON. One table gives
 * each kind its name and prefix and is read by the kind's number. Three kinds carry more than one
 * value, so they have their own factories and their own cases in describe_error and error_to_json.
 * The error_from functions choose the kind for failures of the system, the network and the
 * parsers.
 */
#include "core/error.h"

#include "core/json_node.h"

#include <cerrno>
#include <cstring>

#include <nlohmann/json.hpp>

namespace mv::core {

// Leaves the origin empty and the status 0, so a kind that needs them must come from its factory
// below.
MavrelError::MavrelError(ErrorKind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

MavrelError MavrelError::api(std::string provider, std::uint16_t status, std::string message) {
  MavrelError e;
  e.kind_ = ErrorKind::ApiError;
  e.origin_ = std::move(provider);
  e.status_ = status;
  e.text_ = std::move(message);
  return e;
}

MavrelError MavrelError::frontmatter_invalid_yaml(std::string path, std::string message) {
  MavrelError e;
  e.kind_ = ErrorKind::FrontmatterInvalidYaml;
  e.origin_ = std::move(path);
  e.text_ = std::move(message);
  return e;
}

// The text holds the name of the field, not a message, and goes out under "field" in the JSON
// form.
MavrelError MavrelError::frontmatter_schema_mismatch(std::string path, std::string field) {
  MavrelError e;
  e.kind_ = ErrorKind::FrontmatterSchemaMismatch;
  e.origin_ = std::move(path);
  e.text_ = std::move(field);
  return e;
}

namespace {

struct KindInfo {
  std::string_view name;
  std::string_view prefix;
};

// Row n belongs to the kind with value n: FileNotFound is 0, ApiError is 7. A new kind needs its
// row at the same place, or the kinds after it take a neighbour's name and prefix. ApiError has no
// prefix because its text starts with the provider.
constexpr KindInfo kKinds[] = {
    {"FileNotFound", "File not found: "},
    {"FileReadError", "Failed to read file: "},
    {"FileWriteError", "Failed to write file: "},
    {"DirectoryError", "Failed to create directory: "},
    {"DeleteError", "Failed to delete file: "},
    {"RenameError", "Failed to rename file: "},
    {"NetworkError", "Network error: "},
    {"ApiError", ""},
    {"ParseError", "Failed to parse response: "},
    {"MissingApiKey", "API key is missing for "},
    {"UnknownProvider", "Unknown provider: "},
    {"TranscriptionError", "Transcription failed: "},
    {"FfmpegNotFound", "FFmpeg is not installed: "},
    {"ChunkingError", "Audio chunking failed: "},
    {"ReportNotFound", "Report not found: "},
    {"SerializationError", "Serialization error: "},
    {"AppDataError", "Failed to get app data directory: "},
    {"ConfigError", "Configuration error: "},
    {"FrontmatterMissing", "Frontmatter missing in "},
    {"FrontmatterInvalidYaml", "Invalid YAML frontmatter in "},
    {"FrontmatterSchemaMismatch", "Frontmatter schema mismatch in "},
    {"ValidationError", "Validation error: "},
    {"InternalError", "Internal error: "},
};

const KindInfo& info(ErrorKind k) { return kKinds[static_cast<std::size_t>(k)]; }

}  // namespace

std::string_view kind_name(ErrorKind kind) { return info(kind).name; }

std::string describe_error(const MavrelError& e) {
  switch (e.kind()) {
    case ErrorKind::ApiError:
      return e.origin() + " API error (" + std::to_string(e.status()) + "): " + e.text();
    case ErrorKind::FrontmatterInvalidYaml:
    case ErrorKind::FrontmatterSchemaMismatch:
      // With path "a.md" and field "date" this gives "Frontmatter schema mismatch in a.md: date".
      return std::string(info(e.kind()).prefix) + e.origin() + ": " + e.text();
    default:
      return std::string(info(e.kind()).prefix) + e.text();
  }
}

// "message" is an object for the three kinds with several values and a plain string for the
// others, so a reader must look at "type" first.
nlohmann::json error_to_json(const MavrelError& e) {
  nlohmann::json j = nlohmann::json::object();
  j["type"] = std::string(kind_name(e.kind()));
  switch (e.kind()) {
    case ErrorKind::ApiError:
      j["message"] = {{"provider", e.origin()}, {"status", e.status()}, {"message", e.text()}};
      break;
    case ErrorKind::FrontmatterInvalidYaml:
      j["message"] = {{"path", e.origin()}, {"message", e.text()}};
      break;
    case ErrorKind::FrontmatterSchemaMismatch:
      j["message"] = {{"path", e.origin()}, {"field", e.text()}};
      break;
    default:
      j["message"] = e.text();
  }
  return j;
}

std::string io_error_text(const std::error_code& ec) {
  // Trailing spaces and line ends are cut so that the number follows the message on the same line.
  std::string msg = ec.message();
  while (!msg.empty() && (msg.back() == ' ' || msg.back() == '\n' || msg.back() == '\r')) msg.pop_back();
  return msg + " (os error " + std::to_string(ec.value()) + ")";
}

MavrelError error_from_io(const std::error_code& ec) {
  // Comparing with std::errc tests the meaning of the code, not its raw number, so it works for
  // system and generic codes alike.
  if (ec == std::errc::no_such_file_or_directory) return MavrelError::file_not_found(io_error_text(ec));
  return MavrelError::file_read(io_error_text(ec));
}

MavrelError error_from_errno(int err) { return error_from_io(std::error_code(err, std::generic_category())); }

MavrelError error_from_http(std::string text) { return MavrelError::network(std::move(text)); }
MavrelError error_from_json(std::string text) { return MavrelError::parse(std::move(text)); }
// YAML failures become SerializationError while JSON ones become ParseError, so their display
// prefixes differ.
MavrelError error_from_yaml(std::string text) { return MavrelError::serialization(std::move(text)); }

// Each failed check falls through to the last line: {"error": {"message": "bad key"}} gives "bad
// key", but {"error": "bad key"} gives the whole body.
MavrelError api_error_from_body(std::string provider, std::uint16_t status, std::string_view body) {
  auto j = parse_json_text(body);
  if (j && j->is_object()) {
    auto err = j->find("error");
    if (err != j->end() && err->is_object()) {
      auto msg = err->find("message");
      if (msg != err->end() && msg->is_string()) {
        return MavrelError::api(std::move(provider), status, msg->get<std::string>());
      }
    }
  }
  return MavrelError::api(std::move(provider), status, std::string(body));
}

Status to_rename_error(const std::error_code& ec) {
  // An empty code means the rename worked, so callers can pass the code on without testing it.
  if (!ec) return {};
  return fail(MavrelError::rename(io_error_text(ec)));
}

}  // namespace mv::core
