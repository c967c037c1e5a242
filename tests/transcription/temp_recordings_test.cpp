/*
 * Follows recording files through their life: written whole or piece by piece, held while being
 * made, offered again after an interruption, then renamed, deleted, swept up or moved into a
 * vault. The temporary-file cases work in one real recordings folder, so those that count or list
 * entries empty it first. RecordingsInstance objects stand for separate runs of the program; what
 * a sweep may remove and what is offered depend on which of them are alive, so the scopes and
 * resets in these tests are part of what is tested. The vault cases keep to a directory of their
 * own.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <memory>
#include <regex>

#include "audio_test_support.h"
#include "core/text.h"
#include "modules/transcription/temp_recordings.h"
#include "modules/transcription/vault_recordings.h"

namespace fs = std::filesystem;
namespace tr = mv::transcription;
using mv::core::ErrorKind;
using mv::test::read_file;
using mv::test::recordings_folder;
using mv::test::TempDir;

namespace {

// Subfolders go with their contents, and hidden files such as the instance lock go too; the folder
// itself stays.
void clear_recordings() {
  for (const auto& e : fs::directory_iterator(recordings_folder())) fs::remove_all(e.path());
}

// Makes missing parent folders and replaces an existing file. The stream is a temporary that
// closes at the end of its statement, so the content is written out before the path is returned.
fs::path put(const fs::path& p, const std::string& content = "x") {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << content;
  return p;
}

}  // namespace

TEST(TempRecordings, SaveWritesAPrivateUniqueFile) {
  // The same data and extension are saved twice, so a name derived from the content would collide.
  auto a = tr::save_temp_audio("aGVsbG8=", "webm");
  auto b = tr::save_temp_audio("aGVsbG8=", "webm");
  ASSERT_TRUE(a.has_value() && b.has_value());
  EXPECT_NE(*a, *b);
  // The random part has the form of a version 4 UUID: the third group begins with 4 and the fourth
  // with 8, 9, a or b.
  std::regex name("mavrel_recording_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.webm");
  EXPECT_TRUE(std::regex_match(fs::path(*a).filename().string(), name)) << *a;
  EXPECT_EQ(fs::path(*a).parent_path(), recordings_folder());
  EXPECT_EQ(read_file(*a), "hello");
  struct stat sb {};
  ASSERT_EQ(::stat(a->c_str(), &sb), 0);
  // The mask drops the file-type bits that st_mode also holds. The owner alone may read and write
  // the file, and the folder is closed to others as well.
  EXPECT_EQ(sb.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(recordings_folder().c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 0777, 0700u);

  // Empty audio is not an error: it gives a file of zero bytes.
  auto empty = tr::save_temp_audio("", "ogg");
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(fs::file_size(*empty), 0u);
}

TEST(TempRecordings, SaveRefusesBadExtensionsAndBase64BeforeWriting) {
  clear_recordings();
  // Covers separators of both styles, dots, an empty extension, eleven plain letters and an
  // embedded NUL. That last string needs its explicit length of 3, as it would otherwise end at
  // the NUL and be just "a".
  for (const std::string& ext :
       std::vector<std::string>{"../x", "a\\b", "..", "", "we.bm", "abcdefghijk", std::string("a\0b", 3)}) {
    auto r = tr::save_temp_audio("aGVsbG8=", ext);
    ASSERT_FALSE(r.has_value()) << ext;
    EXPECT_EQ(r.error().kind(), ErrorKind::ValidationError);
  }
  // The line feed has code 10 and follows the four symbols "aGVs", hence offset 4: white space is
  // not skipped.
  auto lf = tr::save_temp_audio("aGVs\nbG8=", "webm");
  ASSERT_FALSE(lf.has_value());
  EXPECT_EQ(lf.error().text(), "Invalid base64 audio data: Invalid symbol 10, offset 4.");
  // The folder was emptied at the start, so a file left by any of the refused calls would show
  // here.
  EXPECT_TRUE(fs::is_empty(recordings_folder()));
}

TEST(TempRecordings, PiecesAreAppendedToOneRecordingAsTheyCome) {
  clear_recordings();
  std::string path;
  {
    auto w = tr::TempAudioWriter::create("webm");
    ASSERT_TRUE(w.has_value());
    // A piece counts once finish() has succeeded, and the path is taken from that result.
    ASSERT_TRUE(w->append("first-"));
    auto done = w->finish();
    ASSERT_TRUE(done.has_value());
    path = *done;
  }
  EXPECT_EQ(fs::path(path).parent_path(), recordings_folder());
  struct stat sb {};
  ASSERT_EQ(::stat(path.c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 0777, 0600u);
  // Each piece opens the file afresh by its path, so no writer has to stay open between pieces.
  for (const char* piece : {"second-", "third"}) {
    auto more = tr::TempAudioWriter::append_to(path);
    ASSERT_TRUE(more.has_value());
    ASSERT_TRUE(more->append(piece));
    ASSERT_TRUE(more->finish().has_value());
  }
  EXPECT_EQ(read_file(path), "first-second-third");
  // A piece that is not finished leaves what was there.
  { ASSERT_TRUE(tr::TempAudioWriter::append_to(path).has_value()); }
  EXPECT_EQ(read_file(path), "first-second-third");

  // A new recording left unfinished goes; bad names and files elsewhere are refused.
  { ASSERT_TRUE(tr::TempAudioWriter::create("ogg").has_value()); }
  // Only the finished webm is left: dropping the ogg writer without finish() removed its new file.
  EXPECT_EQ(std::distance(fs::directory_iterator(recordings_folder()), fs::directory_iterator()), 1);
  EXPECT_EQ(tr::TempAudioWriter::create("../x").error().kind(), ErrorKind::ValidationError);
  TempDir other;
  // This file has an acceptable name and exists, so its folder is the only ground for refusing it.
  // The next case has the right folder and name but no file, and the last lacks the name's prefix.
  const fs::path outside = put(other / "mavrel_recording_x.webm");
  for (const std::string& bad : {outside.string(), (recordings_folder() / "mavrel_recording_missing.webm").string(),
                                 (recordings_folder() / "other.webm").string()}) {
    auto r = tr::TempAudioWriter::append_to(bad);
    ASSERT_FALSE(r.has_value()) << bad;
    EXPECT_EQ(r.error().kind(), ErrorKind::ValidationError) << bad;
  }
  EXPECT_EQ(read_file(outside), "x");
}

TEST(TempRecordings, ARecordingBeingMadeOutlivesItsRunAndIsOfferedAtTheNextStart) {
  clear_recordings();
  auto tmp = recordings_folder();
  std::string path;
  // A run records two pieces and ends before the recording stops.
  auto earlier = std::make_unique<tr::RecordingsInstance>();
  {
    auto w = tr::TempAudioWriter::create("webm");
    ASSERT_TRUE(w.has_value());
    // The hold is taken before the first piece is finished, so the recording is already marked as
    // being made when its writer closes.
    earlier->hold_live(w->path());
    ASSERT_TRUE(w->append("first-"));
    path = *w->finish();
  }
  // This writer is dropped without finish(), as when a run ends in the middle of a piece. The
  // bytes already appended stay, as the read further down expects.
  ASSERT_TRUE(tr::TempAudioWriter::append_to(path)->append("second"));
  EXPECT_TRUE(fs::path(path).filename().string().starts_with("mavrel_live_")) << path;

  // The next run: its sweep keeps the file, and it is offered once the run that made it is over.
  tr::RecordingsInstance next;
  testing::internal::CaptureStderr();
  tr::sweep_orphan_recordings(next);
  // The sweep reports what it removes, so silence goes with the file still being there.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(read_file(path), "first-second");
  EXPECT_TRUE(tr::interrupted_recordings(next).empty());  // still held by the run making it
  // Destroying the instance ends its hold, which is what makes the recording count as interrupted.
  earlier.reset();
  auto offered = tr::interrupted_recordings(next);
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0].path, path);
  // Six bytes from "first-" and six from "second".
  EXPECT_EQ(offered[0].bytes, 12u);
  EXPECT_GE(offered[0].seconds, 1u);

  // Its length runs from its first piece (named in the file) to its last write, that piece's
  // second included; a recording this run makes is not offered.
  const auto stamped = put(tmp / "mavrel_live_a_1000000.ogg", "x");
  // The name gives the start as 1000000 ms, which is 1000 s, and the last write is set to 1059.4
  // s. The span of 59.4 s therefore counts as 60 seconds.
  const timespec times[2] = {{1059, 400'000'000}, {1059, 400'000'000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, stamped.c_str(), times, 0), 0);
  const auto current = put(tmp / "mavrel_live_b_1.ogg", "x");
  // The first entry is the access time, the second the last write. Nothing holds this file, so its
  // write time, set five seconds ahead and thus after this run began, is what keeps it from being
  // offered.
  const timespec later[2] = {{0, UTIME_NOW}, {std::time(nullptr) + 5, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, current.c_str(), later, 0), 0);
  offered = tr::interrupted_recordings(next);
  ASSERT_EQ(offered.size(), 2u);
  // The file last written in 1970 comes ahead of the one made just now.
  EXPECT_EQ(offered[0].path, stamped.string());
  EXPECT_EQ(offered[0].seconds, 60u);
  EXPECT_EQ(offered[1].path, path);

  // Saved: it gets the recording name (a file already named so is answered as it is); discarded:
  // it goes.
  auto done = tr::finish_live_recording(next, path);
  ASSERT_TRUE(done.has_value());
  EXPECT_TRUE(fs::path(*done).filename().string().starts_with("mavrel_recording_")) << *done;
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(read_file(*done), "first-second");
  EXPECT_EQ(*tr::finish_live_recording(next, *done), *done);
  // Deletion accepts the live name as well as the final recording name.
  EXPECT_TRUE(tr::delete_temp_audio(stamped.string()).has_value());
  EXPECT_FALSE(fs::exists(stamped));
  clear_recordings();
}

TEST(TempRecordings, PathCheckAndDelete) {
  TempDir dir;
  auto tmp = recordings_folder();
  // Nothing there: no error, wherever and whatever it is.
  EXPECT_TRUE(tr::delete_temp_audio((dir / "mavrel_recording_gone.webm").string()).has_value());
  // A missing file is answered with success before its folder or name is judged, so deleting twice
  // does no harm.
  EXPECT_TRUE(tr::delete_temp_audio("/etc/nothing-here").has_value());

  auto plain = put(tmp / "recording.webm");
  auto r = tr::delete_temp_audio(plain.string());
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().text(), "Refused: not a Mavrel recording filename");
  EXPECT_TRUE(fs::exists(plain));

  // A sibling folder whose name merely begins with the temporary folder's name.
  auto sibling = put(fs::path(tmp.string() + "2") / "mavrel_recording_x.webm");
  // Comparing the paths as plain text would accept this one, because the temporary folder's path
  // is a prefix of it. The check has to respect whole path components.
  r = tr::delete_temp_audio(sibling.string());
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().text(), "Refused: path is not inside the temp directory");
  EXPECT_TRUE(fs::exists(sibling));
  fs::remove_all(sibling.parent_path());

  // A link in the temporary folder to a file outside is judged by where it leads.
  auto outside = put(dir / "mavrel_recording_outside.webm");
  // The link's own name and folder would both pass, so only resolving it reveals the outside file.
  fs::create_symlink(outside, tmp / "mavrel_recording_link.webm");
  r = tr::delete_temp_audio((tmp / "mavrel_recording_link.webm").string());
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().text(), "Refused: path is not inside the temp directory");
  EXPECT_TRUE(fs::exists(outside));
  // Removes the link itself, since fs::remove does not follow it.
  fs::remove(tmp / "mavrel_recording_link.webm");

  // The prefix includes the last underscore and is matched by case.
  for (const char* n : {"mavrel_recording", "Mavrel_recording_x.webm"}) {
    auto f = put(tmp / n);
    EXPECT_EQ(tr::check_temp_recording_path(f.string()).error().text(), "Refused: not a Mavrel recording filename")
        << n;
  }
  // Nothing has to follow the prefix; the bare prefix is a valid name.
  auto exact = put(tmp / "mavrel_recording_");
  EXPECT_TRUE(tr::check_temp_recording_path(exact.string()).has_value());
  // A file in a subfolder counts as inside the temporary folder here, although the sweep leaves
  // such files alone.
  auto nested = put(tmp / "sub/mavrel_recording_a.webm");
  EXPECT_TRUE(tr::check_temp_recording_path(nested.string()).has_value());
  EXPECT_EQ(tr::check_temp_recording_path("").error().text(), "Invalid path: no filename");
  // std::filesystem reports ".." as the filename of such a path, so it has to be refused on its
  // own account.
  EXPECT_EQ(tr::check_temp_recording_path((tmp / "..").string()).error().text(), "Invalid path: no filename");

  auto mine = *tr::save_temp_audio("aGVsbG8=", "webm");
  EXPECT_TRUE(tr::delete_temp_audio(mine).has_value());
  EXPECT_FALSE(fs::exists(mine));
  clear_recordings();
}

TEST(TempRecordings, CopyReplacesButNeedsTheFolder) {
  TempDir dir;
  auto src = put(dir / "a.webm", "new");
  auto dst = put(dir / "b.webm", "old");
  ASSERT_EQ(*tr::copy_audio_to(src.string(), dst.string()), dst.string());
  EXPECT_EQ(read_file(dst), "new");
  // The destination folder is not created for the caller; its absence makes the copy fail.
  auto r = tr::copy_audio_to(src.string(), (dir / "missing/c.webm").string());
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().text().starts_with("Failed to copy recording: "));
  auto gone = tr::copy_audio_to((dir / "none.webm").string(), dst.string());
  EXPECT_EQ(gone.error().kind(), ErrorKind::FileReadError);
  EXPECT_EQ(gone.error().text(), "Recording not found at " + (dir / "none.webm").string());
}

TEST(TempRecordings, SweepRemovesOnlyThisProgramsLeftovers) {
  clear_recordings();
  auto tmp = recordings_folder();
  // These three are what the sweep's message counts.
  for (int i = 0; i < 3; ++i) put(tmp / ("mavrel_recording_" + std::to_string(i) + ".webm"));
  // A folder that bears a recording's name must survive, as must the nested recording below. The
  // mavrel_work_ folder is removed with its contents but is not part of the count.
  fs::create_directories(tmp / "mavrel_recording_folder");
  put(tmp / "mavrel_work_123/x_norm.wav");
  put(tmp / "other.webm");
  put(tmp / "sub/mavrel_recording_deep.webm");

  {
    // Another instance is running: its shared lock keeps the sweep away from everything.
    int other = ::open((tmp / ".instances.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(other, 0);
    // A flock belongs to the open file description, so a second open within this process conflicts
    // just as another process would. That lets one test play both instances.
    ASSERT_EQ(::flock(other, LOCK_SH), 0);
    tr::RecordingsInstance self;
    testing::internal::CaptureStderr();
    tr::sweep_orphan_recordings(self);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(fs::exists(tmp / "mavrel_recording_0.webm"));
    ::close(other);
  }

  // A fresh instance, made after the other lock is gone, so that this time the sweep can go ahead.
  tr::RecordingsInstance self;
  testing::internal::CaptureStderr();
  tr::sweep_orphan_recordings(self);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[mavrel-vault] startup sweep: removed 3 orphan recording(s) from " + tmp.string() + "\n");
  EXPECT_FALSE(fs::exists(tmp / "mavrel_recording_0.webm"));
  EXPECT_FALSE(fs::exists(tmp / "mavrel_work_123"));
  EXPECT_TRUE(fs::is_directory(tmp / "mavrel_recording_folder"));
  EXPECT_TRUE(fs::exists(tmp / "other.webm"));
  EXPECT_TRUE(fs::exists(tmp / "sub/mavrel_recording_deep.webm"));

  // This instance now holds its shared lock: a second instance's sweep spares its files.
  put(tmp / "mavrel_recording_live.webm");
  // The earlier instance is still in scope and keeps its lock, so this sweep has to leave
  // everything in place.
  tr::RecordingsInstance second;
  tr::sweep_orphan_recordings(second);
  EXPECT_TRUE(fs::exists(tmp / "mavrel_recording_live.webm"));

  testing::internal::CaptureStderr();
  tr::RecordingsInstance lone;
  clear_recordings();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(VaultRecordings, StoresUnderTheWantedOrStampedNameWithItsTranscript) {
  TempDir vault;
  auto src = put(vault / "in/take.ogg", "audio");
  // The fields are filled by position: source, patient, specialty, episode, vault, wanted name,
  // transcript. The first four names after the source and vault paths decide the folder and file
  // name checked below.
  tr::SaveRecordingRequest req{src.string(),          "Jan Jansen",         "Occupational Medicine", "2024 Back",
                               vault.path().string(), "Consultation notes", "\n\n  Said things.  \n"};
  auto r = tr::save_recording_to_vault(req);
  ASSERT_TRUE(r.has_value()) << mv::core::describe_error(r.error());
  auto folder = vault / "Jan Jansen/Occupational Medicine/2024 Back/Recordings";
  // The wanted name has no extension, so the source's .ogg is added.
  EXPECT_EQ(*r, (folder / "Consultation notes.ogg").string());
  EXPECT_EQ(read_file(folder / "Consultation notes.ogg"), "audio");
  // The transcript sits beside the audio under the same name, with its outer white space trimmed.
  EXPECT_EQ(read_file(folder / "Consultation notes.txt"), "Said things.");
  // The recording is moved into the vault, which is why the source has to be written again before
  // each further save.
  EXPECT_FALSE(fs::exists(src));

  // The same name again never replaces what is stored.
  put(src, "second");
  r = tr::save_recording_to_vault(req);
  ASSERT_TRUE(r.has_value());
  // The number goes on the audio and its text alike, so the pair keeps matching names.
  EXPECT_EQ(*r, (folder / "Consultation notes (2).ogg").string());
  EXPECT_EQ(read_file(folder / "Consultation notes.ogg"), "audio");
  EXPECT_EQ(read_file(folder / "Consultation notes (2).txt"), "Said things.");

  // Only the part after the last dot is replaced; no extension means webm; blank names are stamped.
  put(src.parent_path() / "raw", "r");
  req.source_path = (src.parent_path() / "raw").string();
  // Only ".mp3" is cut off, leaving "notes.final". The source "raw" has no extension to pass on,
  // so webm is used.
  req.target_filename = "notes.final.mp3";
  // A transcript of blanks counts as none, and no text file is written for it.
  req.transcript = "   ";
  EXPECT_EQ(fs::path(*tr::save_recording_to_vault(req)).filename(), "notes.final.webm");
  EXPECT_FALSE(fs::exists(folder / "notes.final.txt"));
  put(src, "s");
  req.source_path = src.string();
  req.target_filename = "   ";
  auto stamped = fs::path(*tr::save_recording_to_vault(req)).filename().string();
  EXPECT_TRUE(std::regex_match(stamped, std::regex("\\d{8}_\\d{6}_recording\\.ogg"))) << stamped;
}

TEST(VaultRecordings, RefusesBadNamesBeforeTouchingAnything) {
  TempDir vault;
  auto src = put(vault / "take.webm");
  struct Case {
    std::string patient, specialty, episode, target, message;
  } cases[] = {
      {"P", "S", "", "", "Episode cannot be empty"},
      {"a/b", "S", "E", "", "Patient name contains invalid path characters"},
      {"P", "..", "E", "", "Specialty contains invalid path characters"},
      {"P", "S", "E", "../x", "Target filename contains invalid path characters"},
  };
  // Each row has one bad field, so the message shows which check refused it.
  for (const auto& c : cases) {
    auto r = tr::save_recording_to_vault(
        {src.string(), c.patient, c.specialty, c.episode, vault.path().string(), c.target, {}});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind(), ErrorKind::ValidationError);
    EXPECT_EQ(r.error().text(), c.message);
  }
  // The names are all valid here, so the missing source is the only reason to fail.
  auto missing =
      tr::save_recording_to_vault({(vault / "none.webm").string(), "P", "S", "E", vault.path().string(), {}, {}});
  EXPECT_EQ(missing.error().kind(), ErrorKind::FileNotFound);
  EXPECT_EQ(missing.error().text(), "Recording not found: " + (vault / "none.webm").string());
  // None of the refused requests may have created the patient's folder on the way.
  EXPECT_FALSE(fs::exists(vault / "P"));
  EXPECT_TRUE(fs::exists(src));
}
