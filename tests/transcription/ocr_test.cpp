/*
 * Checks how a PDF or image is turned into text by tr::ocr_document, both when it refuses and when
 * it succeeds. The refusal test runs without any server and walks through the checks in the order
 * they are made. The other test starts two local servers with canned answers, points the Anthropic
 * address in the managed state and the cloud endpoint argument at them, and then reads back the
 * requests they recorded.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "lib/app.h"
#include "modules/llm/service_addresses.h"
#include "modules/transcription/base64.h"
#include "modules/transcription/ocr.h"
#include "support/fake_server.h"
#include "support/temp_dir.h"

namespace tr = mv::transcription;
using mv::core::ErrorKind;
using nlohmann::json;

TEST(DocumentOcr, MediaTypesAndTheOrderOfRefusals) {
  EXPECT_EQ(tr::ocr_mime_type("/x/Scan.PDF"), "application/pdf");
  EXPECT_EQ(tr::ocr_mime_type("photo.JPG"), "image/jpeg");
  EXPECT_EQ(tr::ocr_mime_type("photo.jpeg"), "image/jpeg");
  // A name that is nothing but ".pdf" counts as having no extension, so it is refused like
  // "noext".
  for (const char* p : {"image.tiff", "study.dcm", "notes.docx", "noext", ".pdf"})
    EXPECT_FALSE(tr::ocr_mime_type(p)) << p;

  mv::lib::ManagedState state;
  mv::test::TempDir dir;
  // This file does not exist either, yet the type is what gets refused: the type check comes
  // before the file is read.
  auto unsupported = tr::ocr_document(state, "groq", "m", "k", std::nullopt, 100, (dir / "missing.dcm").string());
  EXPECT_EQ(unsupported.error().kind(), ErrorKind::ValidationError);
  EXPECT_TRUE(unsupported.error().text().starts_with("Text extraction works on PDFs and images"));
  auto missing = tr::ocr_document(state, "groq", "m", "k", std::nullopt, 100, (dir / "missing.pdf").string());
  EXPECT_EQ(missing.error().kind(), ErrorKind::FileNotFound);
  EXPECT_TRUE(missing.error().text().starts_with("Could not read '" + (dir / "missing.pdf").string() + "': "));
  auto pdf = dir.write("a.pdf", "%PDF-1.4");
  // With a readable PDF the provider is refused next. The name is matched without regard to case,
  // and the message shows it in lower case.
  auto groq = tr::ocr_document(state, "GROQ", "m", "k", std::nullopt, 100, pdf.string());
  EXPECT_EQ(groq.error().kind(), ErrorKind::ConfigError);
  EXPECT_EQ(groq.error().text(),
            "Document OCR needs a Claude model (Anthropic or Mavrel Cloud), not 'groq'. Switch the active profile in "
            "Settings.");
  auto no_endpoint = tr::ocr_document(state, "mavrel-cloud", "m", "k", "", 100, pdf.string());
  EXPECT_EQ(no_endpoint.error().kind(), ErrorKind::ConfigError);
}

TEST(DocumentOcr, SendsTheDocumentToAnthropicAndTheCloud) {
  mv::test::TempDir dir;
  // These six bytes are no complete image, so the test also shows that the content is passed on
  // without being decoded.
  auto png = dir.write("scan.png", std::string("\x89PNG\r\n", 6));
  mv::test::FakeServer anthropic;
  anthropic.answer("POST", "/v1/messages", 200,
                   R"({"content":[{"type":"text","text":"# Title"},{"type":"text","text":"\nBody"}]})");
  anthropic.start();
  mv::test::FakeServer cloud;
  cloud.answer("POST", "/api/chat/completions", 200, R"({"choices":[{"message":{"content":"  md  "}}]})");
  cloud.start();

  mv::lib::ManagedState state;
  state.get<mv::llm::ServiceAddresses>().anthropic = anthropic.base();
  auto a = tr::ocr_document(state, "Anthropic", "claude-x", "key-a", std::nullopt, 4096, png.string());
  ASSERT_TRUE(a.has_value()) << mv::core::describe_error(a.error());
  // The text blocks are joined with nothing between them; the line break comes from the second
  // block itself.
  EXPECT_EQ(*a, "# Title\nBody");
  auto body = json::parse(anthropic.requests().at(0).body);
  auto block = body["messages"][0]["content"][0];
  EXPECT_EQ(block["type"], "image");
  EXPECT_EQ(block["source"]["media_type"], "image/png");
  EXPECT_EQ(block["source"]["data"], tr::base64_encode(std::string("\x89PNG\r\n", 6)));
  EXPECT_EQ(body["messages"][0]["content"][1]["text"], tr::kOcrInstruction);
  EXPECT_EQ(body["max_tokens"], 4096);

  // All trailing slashes are dropped before the path is appended, so "/api///" becomes
  // "/api/chat/completions".
  auto c = tr::ocr_document(state, "mavrel-cloud", "claude-y", "key-c", cloud.base() + "/api///", 100, png.string());
  ASSERT_TRUE(c.has_value()) << mv::core::describe_error(c.error());
  EXPECT_EQ(*c, "  md  ");  // the answer unchanged
  EXPECT_EQ(cloud.requests().at(0).path, "/api/chat/completions");
  EXPECT_EQ(cloud.requests().at(0).header("Authorization"), "Bearer key-c");
}
