// Recording and transcription commands: temporary recordings, recordings in the vault,
// transcription, meeting mix and split, document text recognition.

#include <nlohmann/json.hpp>

#include "lib/command.h"
#include "modules/llm/service_addresses.h"
#include "modules/transcription/meeting.h"
#include "modules/transcription/ocr.h"
#include "modules/transcription/pipeline.h"
#include "modules/transcription/startup.h"
#include "modules/transcription/temp_recordings.h"
#include "modules/transcription/vault_recordings.h"

namespace mv::commands {

// Exposes recording, transcription and document text recognition as named commands, each handler a
// thin layer over the transcription module. Several handlers share the recordings instance of the
// app: finishing a recording and listing interrupted ones work through it, discarding one releases
// it there, and saving, mixing and splitting register it before they start.
// transcription_commands() ties each command name and its keys to a handler. Errors from the
// module are passed on as they are, with no retry at this level.
std::vector<lib::Command> transcription_commands();

namespace {

// Command handlers take their arguments by value: the dispatcher moves each decoded argument in,
// so none is copied.
// NOLINTBEGIN(performance-unnecessary-value-param)

namespace tr = mv::transcription;
using lib::arg;
using lib::Mode;

core::Result<tr::TranscriptionResult> transcribe_audio(const lib::App& app, std::string provider, std::string model,
                                                       std::string api_key, std::string file_path,
                                                       double max_file_size_mb, std::optional<std::string> endpoint) {
  tr::ProviderContext ctx;
  // This points at the client cell in the app state instead of holding its own, so ctx is valid
  // only while that state lives. Here ctx ends with the call.
  ctx.cloud_cell = &app.state().get<tr::CloudSttClientCell>();
  // Read from the state on each call, not remembered between calls.
  ctx.groq_base = app.state().get<llm::ServiceAddresses>().groq;
  return tr::transcribe_audio_file(tr::Ffmpeg{}, ctx, provider, model, api_key, file_path, max_file_size_mb, endpoint);
}

core::Result<std::string> save_temp_audio(const lib::App& app, std::string audio_base64, std::string extension) {
  // Registration comes first, so it is already in place when the temporary file is written. Mixing
  // and splitting keep the same order.
  tr::register_recordings_instance(app);
  auto r = tr::save_temp_audio(audio_base64, extension);
  if (!r) return core::fail(r.error());
  return r;
}

// Unlike saving, this needs the instance itself, because the module finishes a recording that is
// still being made.
core::Result<std::string> finish_temp_audio(const lib::App& app, std::string path) {
  auto r = tr::finish_live_recording(tr::recordings_instance(app), path);
  if (!r) return core::fail(r.error());
  return r;
}

core::Result<std::vector<tr::InterruptedRecording>> list_interrupted_recordings(const lib::App& app) {
  return tr::interrupted_recordings(tr::recordings_instance(app));
}

// The file is deleted first and the recording released only once that has succeeded. If the delete
// fails, the early return skips release_live, so the instance goes on holding the path as live.
core::Status delete_temp_audio(const lib::App& app, std::string path) {
  auto r = tr::delete_temp_audio(path);
  if (!r) return core::fail(r.error());
  tr::recordings_instance(app).release_live(path);  // a recording being made that is discarded
  return {};
}

core::Result<std::string> copy_audio_to(const lib::App&, std::string source_path, std::string dest_path) {
  auto r = tr::copy_audio_to(source_path, dest_path);
  if (!r) return core::fail(r.error());
  return r;
}

core::Result<std::string> save_recording_to_vault(const lib::App&, std::string source_path, std::string patient_folder,
                                                  std::string episode_name, std::string specialty,
                                                  std::string vault_path, std::optional<std::string> target_filename,
                                                  std::optional<std::string> transcript) {
  // The braces fill the module's argument struct by position, and its order differs from the
  // handler's: specialty comes before episode_name here, but after it in the parameters. Both are
  // strings, so putting them in the handler's order would compile and exchange the two. The vault
  // path is a plain string here, not an optional as in the tracking commands.
  auto r = tr::save_recording_to_vault(
      {source_path, patient_folder, specialty, episode_name, vault_path, target_filename, transcript});
  if (!r) return core::fail(r.error());
  return r;
}

// sys_lead_ms is signed, so a negative lead can be passed too; it reaches the module without a
// range check here.
core::Result<std::string> mix_meeting_audio(const lib::App& app, std::string mic_path, std::string system_path,
                                            std::int64_t sys_lead_ms) {
  tr::register_recordings_instance(app);
  auto r = tr::mix_meeting_audio(tr::Ffmpeg{}, mic_path, system_path, sys_lead_ms);
  if (!r) return core::fail(r.error());
  return r;
}

// The result is a struct and not a path as in mixing, since one mixed file yields more than one
// part.
core::Result<tr::MeetingSplit> split_meeting_audio(const lib::App& app, std::string mixed_path) {
  tr::register_recordings_instance(app);
  auto r = tr::split_meeting_audio(tr::Ffmpeg{}, mixed_path);
  if (!r) return core::fail(r.error());
  return r;
}

core::Result<std::string> ocr_document(const lib::App& app, std::string provider, std::string model,
                                       std::string api_key, std::optional<std::string> endpoint,
                                       std::uint32_t max_tokens, std::string source_path) {
  // Hands over the whole app state, where transcribe_audio picks out the two pieces it needs.
  auto r = tr::ocr_document(app.state(), provider, model, api_key, endpoint, max_tokens, source_path);
  if (!r) return core::fail(r.error());
  return r;
}

// NOLINTEND(performance-unnecessary-value-param)
}  // namespace

std::vector<lib::Command> transcription_commands() {
  // Keys are matched to parameters by position, and their types must agree with the handler's. In
  // save_recording_to_vault the third key is episodeName and the fourth specialty, the reverse of
  // the order in the tracking commands, so a list copied from there would exchange them.
  return {
      lib::command("transcribe_audio", Mode::Task, &transcribe_audio, arg<std::string>("provider"),
                   arg<std::string>("model"), arg<std::string>("apiKey"), arg<std::string>("filePath"),
                   arg<double>("maxFileSizeMb"), arg<std::optional<std::string>>("endpoint")),
      lib::command("save_temp_audio", Mode::Task, &save_temp_audio, arg<std::string>("audioBase64"),
                   arg<std::string>("extension")),
      lib::command("finish_temp_audio", Mode::Task, &finish_temp_audio, arg<std::string>("path")),
      lib::command("list_interrupted_recordings", Mode::Task, &list_interrupted_recordings),
      lib::command("delete_temp_audio", Mode::Task, &delete_temp_audio, arg<std::string>("path")),
      lib::command("copy_audio_to", Mode::Task, &copy_audio_to, arg<std::string>("sourcePath"),
                   arg<std::string>("destPath")),
      lib::command("save_recording_to_vault", Mode::Task, &save_recording_to_vault, arg<std::string>("sourcePath"),
                   arg<std::string>("patientFolder"), arg<std::string>("episodeName"), arg<std::string>("specialty"),
                   arg<std::string>("vaultPath"), arg<std::optional<std::string>>("targetFilename"),
                   arg<std::optional<std::string>>("transcript")),
      lib::command("mix_meeting_audio", Mode::Task, &mix_meeting_audio, arg<std::string>("micPath"),
                   arg<std::string>("systemPath"), arg<std::int64_t>("sysLeadMs")),
      lib::command("split_meeting_audio", Mode::Task, &split_meeting_audio, arg<std::string>("mixedPath")),
      lib::command("ocr_document", Mode::Task, &ocr_document, arg<std::string>("provider"), arg<std::string>("model"),
                   arg<std::string>("apiKey"), arg<std::optional<std::string>>("endpoint"),
                   arg<std::uint32_t>("maxTokens"), arg<std::string>("sourcePath")),
  };
}

}  // namespace mv::commands
