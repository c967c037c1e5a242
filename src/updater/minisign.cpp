/*
 * Checks minisign signatures over bytes in memory or over an open file. Both entry points first
 * decode and match the key and signature texts, which settles whether the data is signed directly
 * or through its hash. They then produce the message in that form and pass it to one shared check,
 * which tests the data signature and afterwards the one covering the trusted comment. The Base64
 * functions here serve the outer texts as well as the lines inside them.
 */
#include "updater/minisign.h"

#include <sodium.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace mv::updater {

namespace {

constexpr std::size_t kKeyIdBytes = 8;

std::unexpected<std::string> signature_error(std::string_view text) { return std::unexpected(std::string(text)); }

// The static runs `sodium_init` once per process and remembers the outcome. That function answers
// 1 when the library was already initialised, so only negative values count as failure.
bool init_sodium() {
  static const bool ok = sodium_init() >= 0;
  return ok;
}

// The lines of a decoded key or signature text, without their line ends ("\n" or "\r\n").
// A final empty line (after the last line end) is dropped.
std::vector<std::string> lines_of(const std::string& text) {
  // "a\r\nb\n" gives "a" and "b", but "a\n\n" gives "a" and an empty line. An extra blank line at
  // the end therefore changes the count that `parse` compares exactly.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

bool starts_with(const std::string& s, std::string_view prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

std::expected<std::string, std::string> base64_decode(std::string_view text) {
  if (!init_sodium()) return signature_error(kInvalidEncoding);
  // Four characters carry at most three bytes, and the extra 3 covers a remainder: 8 characters
  // get room for 9 bytes and fill at most 6. The real length is set after decoding.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t len = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium stops at the first foreign character and can still report
  // success. Comparing `end` with the end of the text is what rejects leftovers, even a single
  // trailing newline.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return signature_error(kInvalidEncoding);
  out.resize(len);
  return out;
}

// The encoded length counts a terminating zero, which the last resize drops: one byte needs a
// buffer of 5 and yields 4 characters.
std::string base64_encode(std::string_view bytes) {
  init_sodium();
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(std::strlen(out.c_str()));
  return out;
}

namespace {

// A signature read and matched to the key, before any data is checked.
struct Parsed {
  std::string key;  // algorithm, key identifier, public key
  std::string sig;  // algorithm, key identifier, signature
  std::string trusted_comment;
  // Signature over the 64 signature bytes followed by the trusted comment.
  std::string global;
  // True for "ED": the signed message is the hash of the data, not the data.
  bool prehashed = false;

  // Skips the 2 algorithm bytes and the 8 identifier bytes. The pointer leads into `key`, so it
  // holds only while this object lives unchanged, and only after `parse` has checked the length.
  const unsigned char* public_key() const {
    return reinterpret_cast<const unsigned char*>(key.data() + 2 + kKeyIdBytes);
  }
  const unsigned char* signature() const {
    return reinterpret_cast<const unsigned char*>(sig.data() + 2 + kKeyIdBytes);
  }
};

// Does no signature arithmetic: it checks the layout, the algorithms and that both identifiers
// agree. A matching identifier only shows which key the signature names; the proof is left to
// `check`.
std::expected<Parsed, std::string> parse(std::string_view pubkey_b64, std::string_view signature_b64) {
  if (!init_sodium()) return signature_error(kVerificationFailed);
  Parsed p;

  // The public key.
  auto key_text = base64_decode(pubkey_b64);
  if (!key_text) return signature_error(kInvalidEncoding);
  auto key_lines = lines_of(*key_text);
  if (key_lines.size() != 2 || !starts_with(key_lines[0], "untrusted comment:"))
    return signature_error(kInvalidEncoding);
  auto key = base64_decode(key_lines[1]);
  // The length is exact, 2 + 8 + 32 = 42 bytes, so the fixed offsets used later stay inside the
  // string.
  if (!key || key->size() != 2 + kKeyIdBytes + crypto_sign_PUBLICKEYBYTES) return signature_error(kInvalidEncoding);
  if (key->compare(0, 2, "Ed") != 0) return signature_error(kUnexpectedAlgorithm);
  p.key.assign(*key);  // copied: GCC 12 warns of bounds a move out of the expected never crosses

  // The signature.
  auto sig_text = base64_decode(signature_b64);
  if (!sig_text) return signature_error(kInvalidEncoding);
  auto sig_lines = lines_of(*sig_text);
  if (sig_lines.size() != 4 || !starts_with(sig_lines[0], "untrusted comment:"))
    return signature_error(kInvalidEncoding);
  auto sig = base64_decode(sig_lines[1]);
  if (!sig || sig->size() != 2 + kKeyIdBytes + crypto_sign_BYTES) return signature_error(kInvalidEncoding);
  constexpr std::string_view kTrusted = "trusted comment: ";
  if (!starts_with(sig_lines[2], kTrusted)) return signature_error(kInvalidEncoding);
  // The prefix and its space are cut off because the global signature covers only the text after
  // them.
  p.trusted_comment = sig_lines[2].substr(kTrusted.size());
  auto global = base64_decode(sig_lines[3]);
  if (!global || global->size() != crypto_sign_BYTES) return signature_error(kInvalidEncoding);
  p.global = std::move(*global);

  const std::string algorithm = sig->substr(0, 2);
  p.prehashed = algorithm == "ED";
  // The key's own algorithm must be "Ed" in both cases; only the signature may say "ED".
  if (!p.prehashed && algorithm != "Ed") return signature_error(kUnexpectedAlgorithm);
  if (sig->compare(2, kKeyIdBytes, p.key, 2, kKeyIdBytes) != 0) return signature_error(kDifferentKey);
  // Moved last, since the algorithm and identifier are still read from `sig` above.
  p.sig = std::move(*sig);
  return p;
}

// Checks the signature over `message` (the data, or its BLAKE2b-512 hash), then the global
// signature, which binds the trusted comment to that signature.
std::expected<void, std::string> check(const Parsed& p, const unsigned char* message, std::size_t length) {
  if (crypto_sign_verify_detached(p.signature(), message, length, p.public_key()) != 0)
    return signature_error(kVerificationFailed);
  // Built with an explicit length because the raw signature may contain zero bytes.
  std::string signed_comment(reinterpret_cast<const char*>(p.signature()), crypto_sign_BYTES);
  signed_comment += p.trusted_comment;
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(p.global.data()),
                                  reinterpret_cast<const unsigned char*>(signed_comment.data()), signed_comment.size(),
                                  p.public_key()) != 0)
    return signature_error(kVerificationFailed);
  return {};
}

using Hash = std::array<unsigned char, crypto_generichash_BYTES_MAX>;

std::string read_error(int error) { return std::string("could not read the update: ") + std::strerror(error); }

}  // namespace

std::expected<void, std::string> verify_minisign(std::string_view pubkey_b64, std::string_view signature_b64,
                                                 std::string_view data) {
  auto p = parse(pubkey_b64, signature_b64);
  if (!p) return std::unexpected(std::move(p.error()));
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  if (!p->prehashed) return check(*p, bytes, data.size());
  // The hash is the full 64 bytes and is then verified as an ordinary message of that length.
  Hash hash{};
  crypto_generichash(hash.data(), hash.size(), bytes, data.size(), nullptr, 0);
  return check(*p, hash.data(), hash.size());
}

std::expected<void, std::string> verify_minisign_file(std::string_view pubkey_b64, std::string_view signature_b64,
                                                      int fd) {
  // Comes before any file access, so a malformed key or signature fails without reading the file.
  auto p = parse(pubkey_b64, signature_b64);
  if (!p) return std::unexpected(std::move(p.error()));
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::unexpected(read_error(errno));
  const auto size = static_cast<std::size_t>(st.st_size);

  if (!p->prehashed) {
    // An empty file is handled apart because `mmap` refuses a length of zero.
    if (size == 0) return check(*p, nullptr, 0);
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED) return std::unexpected(read_error(errno));
    auto result = check(*p, static_cast<const unsigned char*>(map), size);
    ::munmap(map, size);
    return result;
  }

  crypto_generichash_state state;
  // The output length is part of BLAKE2b's parameters, so it must equal the size given to the
  // final call below.
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
  std::vector<unsigned char> buffer(1 << 20);
  // `pread` takes its own offset and ignores the descriptor's position, which stands at the end
  // after a download wrote through it. With full reads, a 2.5 MiB file is read at 0, 1 and 2 MiB,
  // and a final read of 0 bytes ends the loop. Short reads only add rounds, since `at` advances by
  // what arrived.
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(read_error(errno));
    if (n == 0) break;
    crypto_generichash_update(&state, buffer.data(), static_cast<std::size_t>(n));
    at += n;
  }
  Hash hash{};
  crypto_generichash_final(&state, hash.data(), hash.size());
  return check(*p, hash.data(), hash.size());
}

}  // namespace mv::updater
