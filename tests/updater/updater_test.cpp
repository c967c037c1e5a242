/*
 * Exercises the updater from manifest check to started installer against a local HTTPS server,
 * with packages signed by a key made for each test. The fixture supplies matching settings, and a
 * test usually serves a package, offers a manifest that points to it, calls check, and passes the
 * resulting Update to download or download_and_install. Failures are compared with their exact
 * texts in most cases, and the temporary folder is inspected for leftovers. The tests at the end
 * need no server: they cover version ordering and date parsing alone.
 */
#include "updater/updater.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "support/temp_dir.h"
#include "updater/manifest.h"
#include "updater/minisign.h"
#include "updater/test_key.h"
#include "updater/test_server.h"

namespace mv::updater {
namespace {

using nlohmann::json;

// The text is 24 bytes of archive header followed by 300000 patterned bytes, 300024 in all. The
// pattern repeats every 251 bytes, which is no power of two, so a piece written at the wrong block
// offset would change the content.
const std::string kPackage = [] {
  std::string p = "!<arch>\ndebian-binary   ";
  for (int i = 0; i < 300000; ++i) p.push_back(static_cast<char>(i * 7 % 251));
  return p;
}();

class UpdaterTest : public ::testing::Test {
 protected:
  // The folder is declared before the server because the server writes its certificate there while
  // being built; it is also destroyed after the server's thread has ended.
  test::TempDir dir;
  test::HttpsServer server{dir.path()};
  test::TestKey key;

  // The shell takes "installer" as $0, which leaves the package path as $1. The copy is made under
  // a .part name and renamed last, so once "received" exists both the copy and the recorded path
  // are complete.
  Settings settings() const {
    const auto received = (dir / "received").string();
    return Settings{
        .endpoints = {server.url("/latest.json")},
        .pubkey = key.pubkey_b64(),
        .platform = "linux-x86_64",
        .current_version = "0.3.11",
        // The stand-in installer copies the package it is given and records its path.
        .install_command = {"/bin/sh", "-c",
                            "cp \"$1\" '" + received + ".part' && echo \"$1\" > '" + received + ".path' && mv '" +
                                received + ".part' '" + received + "'",
                            "installer"},
        .ca_file = server.ca_file(),
        .temp_root = dir / "tmp",
    };
  }

  void SetUp() override { std::filesystem::create_directory(dir / "tmp"); }

  // Each call replaces the manifest served before, so one test can offer several in turn.
  void offer(const json& manifest) { server.serve("/latest.json", {200, manifest.dump(), "application/json"}); }

  // A manifest offering `version` of the package served at /pkg.deb with `signature`.
  json manifest(const std::string& version, const std::string& signature) const {
    return {{"version", version},
            {"notes", "Faster reports"},
            {"pub_date", "2026-12-01T10:00:00Z"},
            {"platforms", {{"linux-x86_64", {{"url", server.url("/pkg.deb")}, {"signature", signature}}}}}};
  }

  // The expectations here do not end the test, so an empty Update is returned when there is none,
  // instead of reading a missing value.
  Update checked() {
    auto u = check(settings());
    EXPECT_TRUE(u.has_value()) << u.error();
    EXPECT_TRUE(u.has_value() && u->has_value());
    return u && *u ? **u : Update{};
  }

  std::filesystem::path received() const { return dir / "received"; }

  // The installer runs on its own after download_and_install returns, so its result is polled for:
  // 200 waits of 25 ms, about five seconds at most.
  bool wait_for_installer() const {
    for (int i = 0; i < 200 && !std::filesystem::exists(received()); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return std::filesystem::exists(received());
  }
};

TEST_F(UpdaterTest, OffersOnlyAGreaterVersion) {
  struct Case {
    const char* version;
    // The installed version is 0.3.11. Numbers compare as numbers, a pre-release such as
    // 0.3.11-beta ranks below its release, and build metadata as in 0.3.11+build.7 makes no
    // version greater. A pre-release of a higher version, 1.0.0-rc.1, is still offered.
    bool offered;
  } cases[] = {{"0.4.0", true},   {"0.3.12", true},       {"1.0.0-rc.1", true}, {"0.3.11", false},
               {"0.3.10", false}, {"0.3.11-beta", false}, {"0.2.99", false},    {"0.3.11+build.7", false}};
  for (const auto& c : cases) {
    offer(manifest(c.version, key.sign_b64(kPackage)));
    auto u = check(settings());
    // No newer version is a success holding an empty optional, not an error, so the two levels are
    // tested apart.
    ASSERT_TRUE(u.has_value()) << c.version << ": " << u.error();
    EXPECT_EQ(u->has_value(), c.offered) << c.version;
  }
  offer(manifest("0.4.0", key.sign_b64(kPackage)));
  Update u = checked();
  // The JSON form has just these three keys; the package's address and signature are left out of
  // it.
  EXPECT_EQ(to_json(u), json({{"version", "0.4.0"}, {"notes", "Faster reports"}, {"date", "2026-12-01T10:00:00Z"}}));
  EXPECT_EQ(server.accept_of("/latest.json"), "application/json");
}

TEST_F(UpdaterTest, ReadsTheSinglePlatformFormAndAManifestWithoutNotesOrDate) {
  const auto sig = key.sign_b64(kPackage);
  // Here url and signature stand at the top level, with no platforms object around them.
  offer({{"version", "0.5.0"}, {"url", server.url("/pkg.deb")}, {"signature", sig}});
  Update u = checked();
  // Missing notes and date appear as null, not as absent keys.
  EXPECT_EQ(to_json(u), json({{"version", "0.5.0"}, {"notes", nullptr}, {"date", nullptr}}));
  EXPECT_EQ(u.url, server.url("/pkg.deb"));
  EXPECT_EQ(u.signature, sig);
}

TEST_F(UpdaterTest, ABadManifestFailsWithItsText) {
  const auto sig = key.sign_b64(kPackage);
  const auto url = server.url("/pkg.deb");
  // The replies go from no usable JSON to a single bad field. The version "latest" does not parse
  // and gives the same general text as an HTML page. Month 13 has the right shape but is out of
  // range, while "yesterday" has no date shape at all, hence two different reasons.
  struct Case {
    test::Served reply;
    std::string error;
  } cases[] = {
      {{200, "<html>maintenance</html>", "text/html"}, "Could not fetch a valid release JSON from the remote"},
      {{404, "{}", "application/json"}, "Could not fetch a valid release JSON from the remote"},
      {{200, R"({"version":"latest"})", "application/json"}, "Could not fetch a valid release JSON from the remote"},
      {{200,
        json({{"version", "0.4.0"}, {"platforms", {{"windows-x86_64", {{"url", url}, {"signature", sig}}}}}}).dump()},
       "the platform `linux-x86_64` was not found on the response `platforms` object"},
      {{200, json({{"version", "0.4.0"}, {"platforms", {{"linux-x86_64", {{"signature", sig}}}}}}).dump()},
       "the `url` field was not set on the updater response"},
      {{200, json({{"version", "0.4.0"}, {"url", url}}).dump()},
       "the `signature` field was not set on the updater response"},
      {{200,
        json({{"version", "0.4.0"}, {"pub_date", "2026-13-01T10:00:00Z"}, {"url", url}, {"signature", sig}}).dump()},
       "invalid value for `pub_date`: input is out of range"},
      {{200, json({{"version", "0.4.0"}, {"pub_date", "yesterday"}, {"url", url}, {"signature", sig}}).dump()},
       "invalid value for `pub_date`: invalid format"},
  };
  for (const auto& c : cases) {
    server.serve("/latest.json", c.reply);
    auto u = check(settings());
    ASSERT_FALSE(u.has_value()) << c.reply.body;
    EXPECT_EQ(u.error(), c.error) << c.reply.body;
  }
}

TEST_F(UpdaterTest, ABadSignatureFailsWithItsTextAndStartsNothing) {
  // This key has its own random id, and a signature carries its key's id, so the mismatch is
  // reported as a different key and not as a failed verification.
  test::TestKey other;
  const std::string good = key.sign_b64(kPackage);
  // The four lines of the good signature's text.
  std::vector<std::string> line;
  {
    // Only text ended by a newline counts as a line, so nothing is added after the last newline
    // and a well-formed signature gives exactly four.
    std::string text = *base64_decode(good);
    for (std::size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
      line.push_back(text.substr(at, nl - at));
  }
  ASSERT_EQ(line.size(), 4u);
  const std::string raw_sig = *base64_decode(line[1]);
  const std::string raw_global = *base64_decode(line[3]);
  // Changing one byte turns the algorithm "ED" into "XD" and leaves the key id and signature bytes
  // as they were.
  std::string other_algorithm = raw_sig;
  other_algorithm[0] = 'X';
  // The edited trusted comment keeps a package signature that still holds. It fails because the
  // global signature covers the signature bytes followed by the comment. The three-line text lacks
  // just that global signature.
  struct Case {
    std::string name, served, signature, error;
  } cases[] = {
      {"tampered installer", kPackage + "x", good, "The signature verification failed"},
      {"another key", kPackage, other.sign_b64(kPackage),
       "The signature was created with a different key than the one provided"},
      {"another algorithm", kPackage, test::TestKey::signature_text(other_algorithm, "t", raw_global),
       "Unexpected signature algorithm"},
      {"not Base64", kPackage, "not a signature!", "Invalid encoding in minisign data"},
      {"three lines", kPackage, base64_encode(line[0] + "\n" + line[1] + "\n" + line[2] + "\n"),
       "Invalid encoding in minisign data"},
      {"edited trusted comment", kPackage,
       test::TestKey::signature_text(raw_sig, "timestamp:1\tfile:other.deb", raw_global),
       "The signature verification failed"},
  };
  for (const auto& c : cases) {
    server.serve("/pkg.deb", {200, c.served});
    offer(manifest("0.4.0", c.signature));
    // The check succeeds even with a bad signature in the manifest; the failure comes from
    // download_and_install.
    Update u = checked();
    auto r = download_and_install(settings(), u);
    ASSERT_FALSE(r.has_value()) << c.name;
    EXPECT_EQ(r.error(), c.error) << c.name;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp")) << "nothing is written for an unverified download";
  // An installer started by mistake would run on its own, so it gets a moment to leave its file
  // before the test looks for it.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(std::filesystem::exists(received())) << "nothing is started for an unverified download";
}

TEST_F(UpdaterTest, DownloadReportsProgressUpToContentLengthAndVerifiesBothSignatureForms) {
  server.serve("/pkg.deb", {200, kPackage});
  // "ED" signs the BLAKE2b-512 hash of the package and "Ed" signs the package bytes themselves;
  // both must verify for the same download.
  for (const char* algorithm : {"ED", "Ed"}) {
    offer(manifest("0.4.0", key.sign_b64(kPackage, algorithm)));
    Update u = checked();
    // The counters live inside the loop, so each signature form starts from zero.
    std::uint64_t sum = 0;
    std::optional<std::uint64_t> total;
    int pieces = 0;
    auto package = download(settings(), u, [&](std::size_t n, std::optional<std::uint64_t> length) {
      sum += n;
      total = length;
      ++pieces;
    });
    ASSERT_TRUE(package.has_value()) << algorithm << ": " << package.error();
    EXPECT_EQ(test::read_file(package->path()), kPackage);
    // Several calls show that progress is reported during the transfer and not once at its end.
    EXPECT_GT(pieces, 1);
    EXPECT_EQ(total, kPackage.size());
    // The callback gets the size of each piece, not a running total, so the sum has to equal the
    // package size.
    EXPECT_EQ(sum, kPackage.size());
  }
  EXPECT_EQ(server.accept_of("/pkg.deb"), "application/octet-stream");
}

TEST_F(UpdaterTest, AVerifiedPackageIsWrittenIntoAFreshPrivateFolderAndHandedToTheInstaller) {
  server.serve("/pkg.deb", {200, kPackage});
  offer(manifest("0.4.0", key.sign_b64(kPackage)));
  Update u = checked();
  auto path = download_and_install(settings(), u);
  ASSERT_TRUE(path.has_value()) << path.error();
  // The files read below are written by the installer, so they are complete only after this wait.
  ASSERT_TRUE(wait_for_installer());
  EXPECT_EQ(test::read_file(received()), kPackage);
  EXPECT_EQ(test::read_file(dir / "received.path"), path->string() + "\n");
  EXPECT_EQ(path->filename(), "mavrel-vault_0.4.0_amd64.deb");
  // The package lies one folder below the temporary root, so two steps up lead back to it.
  EXPECT_EQ(path->parent_path().parent_path(), dir / "tmp");
  struct stat folder {
  }, file{};
  // lstat does not follow links, so the modes belong to the entries themselves.
  ASSERT_EQ(::lstat(path->parent_path().c_str(), &folder), 0);
  ASSERT_EQ(::lstat(path->c_str(), &file), 0);
  // The mask keeps the permission bits and drops the file type: the folder is open to its owner
  // alone, and the file can be read and written by its owner alone.
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  EXPECT_EQ(file.st_mode & 0777, 0600u);

  // A second download gets a folder of its own, and the package handed to the installer stays.
  Settings quiet = settings();
  // This installer ignores its argument and leaves "received" as the first one wrote it.
  quiet.install_command = {"/bin/true"};
  auto again = download_and_install(quiet, u);
  ASSERT_TRUE(again.has_value()) << again.error();
  EXPECT_NE(again->parent_path(), path->parent_path());
  EXPECT_TRUE(std::filesystem::exists(*again));
}

TEST_F(UpdaterTest, AnInstallerThatCannotStartFailsWithItsReason) {
  server.serve("/pkg.deb", {200, kPackage});
  offer(manifest("0.4.0", key.sign_b64(kPackage)));
  Settings s = settings();
  s.install_command = {"/nonexistent/installer"};
  // The manifest is checked with the ordinary settings; only the install step sees the missing
  // program.
  auto r = download_and_install(s, checked());
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "could not start /nonexistent/installer: No such file or directory");
  // The download itself had succeeded, so this shows that a verified package is removed too when
  // its installer does not start.
  EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp"));
}

TEST_F(UpdaterTest, AFailedDownloadEndsWithItsErrorAndLeavesNothingBehind) {
  // These 100000 bytes are what the stalled stream sends of its declared 1000000.
  const std::string head(100000, 'x');
  server.serve("/gone.deb", {404, "not here"});
  // Sends a tenth of its length, then nothing.
  server.stream("/stalled.deb", {.size = 10 * head.size(),
                                 .fill = [&](std::uint64_t at, char* out, std::size_t n) { head.copy(out, n, at); },
                                 .stall_after = head.size()});
  Settings s = settings();
  // One second keeps the test short, and it also gives the singular "1 second" in the expected
  // text.
  s.stall_limit = std::chrono::seconds(1);
  struct Case {
    const char* path;
    std::string error;
  } cases[] = {{"/gone.deb", "Download request failed with status: 404"},
               {"/stalled.deb", "The download stopped: no data arrived for 1 second"}};
  for (const auto& c : cases) {
    std::uint64_t received = 0;
    auto r = download(s, Update{.version = "0.4.0", .url = server.url(c.path), .signature = key.sign_b64(head)},
                      [&](std::size_t n, std::optional<std::uint64_t>) { received += n; });
    ASSERT_FALSE(r.has_value()) << c.path;
    EXPECT_EQ(r.error(), c.error) << c.path;
    EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp")) << c.path << ": the partial download is removed";
    // Everything sent before the stall must have reached the callback, so the limit ended a
    // transfer that was under way and not one that never began.
    if (std::string_view(c.path) == "/stalled.deb") {
      EXPECT_EQ(received, head.size());
    }
  }
  // Whole minutes are named as minutes, not as 600 seconds.
  EXPECT_EQ(stall_error(std::chrono::minutes(10)), "The download stopped: no data arrived for 10 minutes");
}

// The process's resident memory in KiB: now ("VmRSS") or at its peak ("VmHWM").
std::uint64_t memory_kib(std::string_view field) {
  // A line holds the field name with its colon, then padding, the number and "kB". std::stoull
  // skips the padding and stops before the unit, so the rest of the line needs no parsing.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(field)) return std::stoull(line.substr(field.size() + 1));
  return 0;
}

TEST_F(UpdaterTest, AOneGigabyteUpdateVerifiesFromItsFileInBoundedMemory) {
  constexpr std::uint64_t kSize = std::uint64_t(1) << 30;
  // Bytes that are cheap to make anywhere in the stream: a random block, varied per block.
  constexpr std::size_t kBlock = 1 << 16;
  std::string block(kBlock, '\0');
  randombytes_buf(block.data(), block.size());
  // Each byte depends on its offset alone, so the hash computed below and the pieces sent later
  // agree however the stream is cut. Byte 65536, the first of the second block, is block[0] XOR 1.
  auto fill = [&block](std::uint64_t at, char* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i, ++at)
      out[i] = static_cast<char>(block[at % kBlock] ^ static_cast<char>(at / kBlock));
  };
  // The hash is fed in pieces of 1 MiB, which keeps the test itself from holding the whole
  // package. The size is an exact multiple, so 1024 full pieces cover it.
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
  std::string piece(1 << 20, '\0');
  for (std::uint64_t at = 0; at < kSize; at += piece.size()) {
    fill(at, piece.data(), piece.size());
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
  }
  std::string hash(crypto_generichash_BYTES_MAX, '\0');
  crypto_generichash_final(&state, reinterpret_cast<unsigned char*>(hash.data()), hash.size());
  server.stream("/big.deb", {.size = kSize, .fill = fill});
  // The signature is made from the finished hash, as sign_b64 would need all the data in one
  // string.
  const Update u{.version = "0.4.0", .url = server.url("/big.deb"), .signature = key.sign_hash_b64(hash)};

  // The peak is counted from here ("5" resets the process's recorded peak to its present size).
  // The kernel records the peak only now and then, so a sampler reads the present size as well.
  std::ofstream("/proc/self/clear_refs") << "5";
  // The baseline is read after the hashing, so the buffers already in use are not counted as
  // growth.
  const std::uint64_t before = memory_kib("VmRSS:");
  std::uint64_t sampled = before;
  std::mutex mu;
  std::condition_variable cv;
  bool done = false;
  std::thread sampler([&] {
    std::unique_lock lock(mu);
    // wait_for gives up the mutex while it waits and returns the predicate: false after 5 ms
    // without a signal, which takes a sample, and true once done is set, which ends the loop.
    while (!cv.wait_for(lock, std::chrono::milliseconds(5), [&] { return done; }))
      sampled = std::max(sampled, memory_kib("VmRSS:"));
  });
  std::uint64_t received = 0;
  auto package = download(settings(), u, [&](std::size_t n, std::optional<std::uint64_t>) { received += n; });
  {
    // Setting the flag under the mutex keeps the sampler from missing the signal between its test
    // of the flag and its wait.
    std::lock_guard lock(mu);
    done = true;
  }
  cv.notify_one();
  // The join comes before sampled is read, and before the assertions, because returning from the
  // test with a joinable thread would terminate the process.
  sampler.join();
  // sampled starts at before and only rises, so this unsigned difference cannot wrap below zero.
  const std::uint64_t growth_kib = std::max(sampled, memory_kib("VmHWM:")) - before;
  ASSERT_TRUE(package.has_value()) << package.error();
  EXPECT_EQ(received, kSize);
  EXPECT_EQ(std::filesystem::file_size(package->path()), kSize);
  RecordProperty("peak_memory_growth_kib", std::to_string(growth_kib));
  std::printf("peak memory growth while downloading and verifying 1 GiB: %.1f MiB\n",
              static_cast<double>(growth_kib) / 1024.0);
  // The limit is 64 MiB, a sixteenth of the package. The server runs in the same process, so its
  // memory counts as well.
  EXPECT_LT(growth_kib, 64u * 1024);

  // The signature is checked over the file's bytes: one of them changed no longer verifies.
  {
    std::fstream f(package->path(), std::ios::in | std::ios::out | std::ios::binary);
    // Reading a byte moves the file position, so it is set again before the write. XOR with 1
    // flips the lowest bit, which makes the new byte differ whatever the old one was.
    f.seekg(kSize / 2);
    const char c = static_cast<char>(f.get());
    f.seekp(kSize / 2);
    f.put(static_cast<char>(c ^ 1));
  }
  // The stream above has been closed by its scope, so the changed byte is written out before the
  // file is opened here.
  const int fd = ::open(package->path().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  auto tampered = verify_minisign_file(settings().pubkey, u.signature, fd);
  ::close(fd);
  ASSERT_FALSE(tampered.has_value());
  EXPECT_EQ(tampered.error(), "The signature verification failed");
  // The folder is noted first, because the assignment below gives up the package and its path.
  const auto folder = package->path().parent_path();
  *package = PackageFile();
  EXPECT_FALSE(std::filesystem::exists(folder)) << "a package not installed is removed with its folder";
}

TEST_F(UpdaterTest, OnlyHttpsIsUsed) {
  Settings s = settings();
  // The address is turned down for its scheme, and the message names the endpoint in full.
  s.endpoints = {"http://127.0.0.1:1/latest.json"};
  EXPECT_EQ(check(s).error(), "the updater endpoint http://127.0.0.1:1/latest.json is not an HTTPS address");

  server.serve("/pkg.deb", {200, kPackage});
  // The Update is built by hand, so download itself has to refuse the plain HTTP address without
  // help from check.
  Update u{.version = "0.4.0", .url = "http://127.0.0.1:1/pkg.deb", .signature = key.sign_b64(kPackage)};
  auto r = download(settings(), u);
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().find("http"), std::string::npos) << r.error();

  // A server whose certificate is not trusted is refused with the client's text.
  s = settings();
  // The server's certificate is self-signed, so without it as a CA file the client has no chain to
  // trust.
  s.ca_file.clear();
  offer(manifest("0.4.0", key.sign_b64(kPackage)));
  auto c = check(s);
  ASSERT_FALSE(c.has_value());
  EXPECT_NE(c.error().find("certificate"), std::string::npos) << c.error();
}

TEST(SemanticVersion, OrdersByPrecedence) {
  // Neighbours show one rule each: fewer identifiers rank lower (alpha, alpha.1), numbers rank
  // below words (alpha.1, alpha.beta), numbers compare by value (beta.2, beta.11), and a release
  // follows its pre-releases.
  const char* ascending[] = {"0.3.9",         "0.3.11-alpha",   "0.3.11-alpha.1", "0.3.11-alpha.beta",
                             "0.3.11-beta.2", "0.3.11-beta.11", "0.3.11-rc.1",    "0.3.11",
                             "0.3.12",        "0.10.0",         "1.0.0"};
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    auto a = Version::parse(ascending[i]), b = Version::parse(ascending[i + 1]);
    ASSERT_TRUE(a && b) << ascending[i];
    EXPECT_TRUE(*a < *b) << ascending[i] << " < " << ascending[i + 1];
  }
  // Versions that differ only in build metadata are equal.
  EXPECT_TRUE(*Version::parse("1.2.3+a") == *Version::parse("1.2.3+b"));
  // These include too few and too many parts, leading zeros, empty identifiers after "-" or "+",
  // and a "v" prefix.
  for (const char* bad : {"", "1.2", "1.2.3.4", "01.2.3", "1.2.3-", "1.2.3-01", "v1.2.3", "1.2.x", "1.2.3+"})
    EXPECT_FALSE(Version::parse(bad).has_value()) << bad;
}

TEST(ReleaseDate, AcceptsRfc3339AndNamesWhatIsWrong) {
  // A lower-case "t", fractions of a second, numeric offsets and a leap second of 60 are accepted;
  // 29 February is fine in 2024, a leap year.
  for (const char* ok : {"2026-12-01T10:00:00Z", "2026-12-01t10:00:00.123+01:00", "2024-02-29T23:59:60-05:30"})
    EXPECT_EQ(rfc3339_error(ok), std::nullopt) << ok;
  // A text that stops early, here without its time or its offset, differs from one with a wrong
  // separator. 29 February 2025 has the right form but does not exist.
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {{"2026-12-01", "premature end of input"},          {"2026-12-01T10:00:00", "premature end of input"},
               {"2025-02-29T10:00:00Z", "input is out of range"}, {"2026-12-01T25:00:00Z", "input is out of range"},
               {"2026/12/01T10:00:00Z", "invalid format"},        {"2026-12-01T10:00:00Zjunk", "trailing input"}};
  for (const auto& c : cases) EXPECT_EQ(rfc3339_error(c.text), c.reason) << c.text;
}

}  // namespace
}  // namespace mv::updater
