/*
 * Tests the providers on their own, without ffmpeg or chunks: how the cloud address is formed,
 * which checks happen at creation and which at the call, and how replies and failures become
 * errors. The factory takes a context, which carries the cell for the shared HTTP client and, for
 * Groq, a replacement address. Calls that should reach a service go to a local fake one that
 * records the uploads.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "audio_test_support.h"
#include "fake_stt.h"
#include "modules/transcription/mavrel_cloud.h"
#include "modules/transcription/provider.h"

namespace tr = mv::transcription;
using mv::core::ErrorKind;
using mv::test::FakeStt;
using mv::test::TempDir;
using mv::test::Upload;

TEST(Providers, CloudAddress) {
  struct Case {
    const char* endpoint;
    const char* url;
  } cases[] = {
      {"https://c.example/v1/", "https://c.example/v1/audio/transcriptions"},
      {"https://c.example/v1", "https://c.example/v1/audio/transcriptions"},
      {"https://c.example///", "https://c.example/v1/audio/transcriptions"},
      {"https://c.example", "https://c.example/v1/audio/transcriptions"},
      {"https://c.example/v1/v1", "https://c.example/v1/v1/audio/transcriptions"},
  };
  // Trailing slashes go first, then at most one "/v1", and then the full path is appended. So
  // "/v1/v1" loses one and gets it back, while a bare host gains one.
  for (const auto& c : cases) EXPECT_EQ(tr::cloud_transcription_url(c.endpoint), c.url);
}

TEST(Providers, FactoryAndKeyChecks) {
  tr::CloudSttClientCell cell;
  tr::ProviderContext ctx{&cell};
  EXPECT_TRUE(tr::create_transcription_provider(ctx, "GrOq", "k", "m", std::nullopt).has_value());
  auto none = tr::create_transcription_provider(ctx, "mavrel-cloud", "k", "m", std::nullopt);
  EXPECT_EQ(none.error().kind(), ErrorKind::ConfigError);
  EXPECT_EQ(none.error().text(), "Mavrel Cloud requires an endpoint URL. Set it in Settings \xE2\x86\x92 API Keys.");
  // An endpoint of blanks passes the factory and is refused only by transcribe, with the same kind
  // of error as a missing key.
  auto blanks = tr::create_transcription_provider(ctx, "mavrel-cloud", "k", "m", "   ");
  ASSERT_TRUE(blanks.has_value());
  auto r = (*blanks)->transcribe("/does/not/exist.wav");
  EXPECT_EQ(r.error().kind(), ErrorKind::MissingApiKey);
  EXPECT_EQ(r.error().text(), "Mavrel Cloud");
  // A blank key does not stop the creation either. The file does not exist, so getting the key
  // error shows that the key is checked before the file.
  auto groq = *tr::create_transcription_provider(ctx, "groq", "  ", "m", std::nullopt);
  EXPECT_EQ(groq->transcribe("/does/not/exist.wav").error().text(), "Groq");
  // With a usable key the same path now gets as far as the file check.
  auto good = *tr::create_transcription_provider(ctx, "groq", "k", "m", std::nullopt);
  auto missing = good->transcribe("/does/not/exist.wav");
  EXPECT_EQ(missing.error().kind(), ErrorKind::FileNotFound);
  EXPECT_EQ(missing.error().text(), "Audio file not found at: /does/not/exist.wav");
}

TEST(Providers, CloudErrorsAreRedactedAndNameTheAddress) {
  TempDir dir;
  auto audio = dir.write("chunk.ogg", "OggS");
  FakeStt stt("/v1/audio/transcriptions", [](const Upload&, std::size_t) {
    return std::pair{402, std::string(R"({"detail":"no credit for sk-abcdefghijkl, \"api_key\": \"secret\""})")};
  });
  tr::CloudSttClientCell cell;
  tr::ProviderContext ctx{&cell};
  // The endpoint already ends in "/v1", and the fake server's path shows that it is not doubled.
  auto p = *tr::create_transcription_provider(ctx, "mavrel-cloud", "sk-abcdefghijkl", "m", stt.base() + "/v1");
  auto r = p->transcribe(audio.string());
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().kind(), ErrorKind::ApiError);
  EXPECT_EQ(r.error().origin(), "Mavrel Cloud");
  EXPECT_EQ(r.error().status(), 402);
  // The message comes from the "detail" field. Of the key only the first five characters stay, and
  // the quoted api_key value is replaced whole; the method and address are then added.
  EXPECT_EQ(r.error().text(), "no credit for sk-ab[REDACTED], \"api_key\": \"[REDACTED]\" (POST " + stt.base() +
                                  "/v1/audio/transcriptions)");
  // Redaction touches only the error text; the request itself carries the full key.
  EXPECT_EQ(stt.uploads().at(0).authorization, "Bearer sk-abcdefghijkl");
  // The shared client was kept and serves the next call, also for another address.
  ASSERT_NE(cell.client, nullptr);
  // Holding on to the first client lets the last check tell reuse from a newly made one.
  auto kept = cell.client;
  FakeStt other("/v1/audio/transcriptions", [](const Upload&, std::size_t) {
    return std::pair{200, std::string(R"({"text":"t"})")};
  });
  auto q = *tr::create_transcription_provider(ctx, "mavrel-cloud", "k", "m", other.base());
  EXPECT_EQ(q->transcribe(audio.string())->text, "t");
  EXPECT_EQ(cell.client, kept);
}

TEST(Providers, GroqRepliesAndTransportFailures) {
  TempDir dir;
  auto audio = dir.write("a.wav", "RIFF");
  FakeStt stt("/openai/v1/audio/transcriptions", [](const Upload&, std::size_t i) {
    // A body that is not JSON becomes the error text as it stands.
    if (i == 0) return std::pair{401, std::string("plain failure")};
    return std::pair{200, std::string(R"({"segments":[]})")};
  });
  tr::CloudSttClientCell cell;
  tr::ProviderContext ctx{&cell, stt.base()};
  auto p = *tr::create_transcription_provider(ctx, "groq", "k", "m", std::nullopt);
  auto r = p->transcribe(audio.string());
  EXPECT_EQ(r.error().text(), "plain failure");
  EXPECT_EQ(r.error().status(), 401);
  // A successful status is not enough: without a "text" field the reply is an error, even though
  // it has segments.
  EXPECT_EQ(p->transcribe(audio.string()).error().kind(), ErrorKind::TranscriptionError);
  // This context shares the same client cell but points at a port where nothing listens, so the
  // connection fails.
  tr::ProviderContext dead{&cell, "http://127.0.0.1:" + std::to_string(mv::test::closed_port())};
  auto q = *tr::create_transcription_provider(dead, "groq", "k", "m", std::nullopt);
  EXPECT_EQ(q->transcribe(audio.string()).error().kind(), ErrorKind::NetworkError);
  // A line break cannot be part of a header value, so the call fails before a request goes out.
  auto bad_key = *tr::create_transcription_provider(ctx, "groq", "k\r\nX-Evil: 1", "m", std::nullopt);
  auto h = bad_key->transcribe(audio.string());
  EXPECT_EQ(h.error().kind(), ErrorKind::NetworkError);
  // Just the first two calls arrived; neither the closed port nor the bad key added an upload.
  EXPECT_EQ(stt.uploads().size(), 2u);
}
