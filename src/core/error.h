#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

#include <nlohmann/json_fwd.hpp>

namespace mv::core {

// The one error type of the back end. Each alternative is a small struct; the ones with one
// text carry it in `text`. The order of the alternatives is the order of `ErrorKind`.
enum class ErrorKind : std::uint8_t {
  FileNotFound,
  FileReadError,
  FileWriteError,
  DirectoryError,
  DeleteError,
  RenameError,
  NetworkError,
  ApiError,
  ParseError,
  MissingApiKey,
  UnknownProvider,
  TranscriptionError,
  FfmpegNotFound,
  ChunkingError,
  ReportNotFound,
  SerializationError,
  AppDataError,
  ConfigError,
  FrontmatterMissing,
  FrontmatterInvalidYaml,
  FrontmatterSchemaMismatch,
  ValidationError,
  InternalError,
};

class MavrelError {
 public:
  // One-text alternatives (every kind but ApiError, FrontmatterInvalidYaml and
  // FrontmatterSchemaMismatch).
  MavrelError(ErrorKind kind, std::string text);

  static MavrelError file_not_found(std::string t) { return {ErrorKind::FileNotFound, std::move(t)}; }
  static MavrelError file_read(std::string t) { return {ErrorKind::FileReadError, std::move(t)}; }
  static MavrelError file_write(std::string t) { return {ErrorKind::FileWriteError, std::move(t)}; }
  static MavrelError directory(std::string t) { return {ErrorKind::DirectoryError, std::move(t)}; }
  static MavrelError delete_error(std::string t) { return {ErrorKind::DeleteError, std::move(t)}; }
  static MavrelError rename(std::string t) { return {ErrorKind::RenameError, std::move(t)}; }
  static MavrelError network(std::string t) { return {ErrorKind::NetworkError, std::move(t)}; }
  static MavrelError parse(std::string t) { return {ErrorKind::ParseError, std::move(t)}; }
  static MavrelError missing_api_key(std::string t) { return {ErrorKind::MissingApiKey, std::move(t)}; }
  static MavrelError unknown_provider(std::string t) { return {ErrorKind::UnknownProvider, std::move(t)}; }
  static MavrelError transcription(std::string t) { return {ErrorKind::TranscriptionError, std::move(t)}; }
  static MavrelError ffmpeg_not_found(std::string t) { return {ErrorKind::FfmpegNotFound, std::move(t)}; }
  static MavrelError chunking(std::string t) { return {ErrorKind::ChunkingError, std::move(t)}; }
  static MavrelError report_not_found(std::string t) { return {ErrorKind::ReportNotFound, std::move(t)}; }
  static MavrelError serialization(std::string t) { return {ErrorKind::SerializationError, std::move(t)}; }
  static MavrelError app_data(std::string t) { return {ErrorKind::AppDataError, std::move(t)}; }
  static MavrelError config(std::string t) { return {ErrorKind::ConfigError, std::move(t)}; }
  static MavrelError frontmatter_missing(std::string t) { return {ErrorKind::FrontmatterMissing, std::move(t)}; }
  static MavrelError validation(std::string t) { return {ErrorKind::ValidationError, std::move(t)}; }
  static MavrelError internal(std::string t) { return {ErrorKind::InternalError, std::move(t)}; }

  static MavrelError api(std::string provider, std::uint16_t status, std::string message);
  static MavrelError frontmatter_invalid_yaml(std::string path, std::string message);
  static MavrelError frontmatter_schema_mismatch(std::string path, std::string field);

  ErrorKind kind() const { return kind_; }
  // The payload text of a one-text alternative; for the three others: ApiError → message,
  // FrontmatterInvalidYaml → message, FrontmatterSchemaMismatch → field.
  const std::string& text() const { return text_; }
  // ApiError: provider; Frontmatter*: path. Empty otherwise.
  const std::string& origin() const { return origin_; }
  std::uint16_t status() const { return status_; }

  bool operator==(const MavrelError&) const = default;

 private:
  MavrelError() = default;
  ErrorKind kind_ = ErrorKind::InternalError;
  std::string text_;
  std::string origin_;
  std::uint16_t status_ = 0;
};

template <class T>
using Result = std::expected<T, MavrelError>;
using Status = std::expected<void, MavrelError>;

inline std::unexpected<MavrelError> fail(MavrelError e) { return std::unexpected(std::move(e)); }

// The alternative's name, as in "type" of the JSON form ("FileNotFound", ...).
std::string_view kind_name(ErrorKind kind);

// Display text: "File not found: ...", "<provider> API error (<status>): <message>", ...
std::string describe_error(const MavrelError& e);

// {"message": <payload>, "type": <name>}, members sorted by key.
nlohmann::json error_to_json(const MavrelError& e);

// The system's message for an error code, then " (os error N)".
std::string io_error_text(const std::error_code& ec);
// ENOENT (and only "not found" kinds) → FileNotFound, everything else → FileReadError.
MavrelError error_from_io(const std::error_code& ec);
// Same, for the current errno.
MavrelError error_from_errno(int err);
MavrelError error_from_http(std::string text);
MavrelError error_from_json(std::string text);
MavrelError error_from_yaml(std::string text);

// ApiError whose message is the body's error.message when the body is a JSON object holding
// {"error": {"message": "<string>"}}, else the whole body as received.
MavrelError api_error_from_body(std::string provider, std::uint16_t status, std::string_view body);

// A failed rename becomes RenameError with the system's text, whatever the kind.
Status to_rename_error(const std::error_code& ec);

}  // namespace mv::core
