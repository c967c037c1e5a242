#include "updater/minisign.h"

#include <sodium.h>

#include <array>
#include <cstring>
#include <vector>

namespace mv::updater {

namespace {

constexpr std::size_t kKeyIdBytes = 8;

std::unexpected<std::string> signature_error(std::string_view text) { return std::unexpected(std::string(text)); }

bool init_sodium() {
  static const bool ok = sodium_init() >= 0;
  return ok;
}

// The lines of a decoded key or signature text, without their line ends ("\n" or "\r\n").
// A final empty line (after the last line end) is dropped.
std::vector<std::string> lines_of(const std::string& text) {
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
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t len = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return signature_error(kInvalidEncoding);
  out.resize(len);
  return out;
}

std::string base64_encode(std::string_view bytes) {
  init_sodium();
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(std::strlen(out.c_str()));
  return out;
}

std::expected<void, std::string> verify_minisign(std::string_view pubkey_b64, std::string_view signature_b64,
                                                 std::string_view data) {
  if (!init_sodium()) return signature_error(kVerificationFailed);

  // The public key.
  auto key_text = base64_decode(pubkey_b64);
  if (!key_text) return signature_error(kInvalidEncoding);
  auto key_lines = lines_of(*key_text);
  if (key_lines.size() != 2 || !starts_with(key_lines[0], "untrusted comment:"))
    return signature_error(kInvalidEncoding);
  auto key = base64_decode(key_lines[1]);
  if (!key || key->size() != 2 + kKeyIdBytes + crypto_sign_PUBLICKEYBYTES) return signature_error(kInvalidEncoding);
  if (key->compare(0, 2, "Ed") != 0) return signature_error(kUnexpectedAlgorithm);
  const std::string key_id = key->substr(2, kKeyIdBytes);
  const auto* pk = reinterpret_cast<const unsigned char*>(key->data() + 2 + kKeyIdBytes);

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
  const std::string trusted_comment = sig_lines[2].substr(kTrusted.size());
  auto global = base64_decode(sig_lines[3]);
  if (!global || global->size() != crypto_sign_BYTES) return signature_error(kInvalidEncoding);

  const std::string algorithm = sig->substr(0, 2);
  const bool prehashed = algorithm == "ED";
  if (!prehashed && algorithm != "Ed") return signature_error(kUnexpectedAlgorithm);
  if (sig->compare(2, kKeyIdBytes, key_id) != 0) return signature_error(kDifferentKey);
  const auto* signature = reinterpret_cast<const unsigned char*>(sig->data() + 2 + kKeyIdBytes);

  // The signature over the data, or over its BLAKE2b-512 hash.
  int bad;
  if (prehashed) {
    std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
    crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                       nullptr, 0);
    bad = crypto_sign_verify_detached(signature, hash.data(), hash.size(), pk);
  } else {
    bad = crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(data.data()), data.size(), pk);
  }
  if (bad != 0) return signature_error(kVerificationFailed);

  // The global signature binds the trusted comment to that signature.
  std::string signed_comment(reinterpret_cast<const char*>(signature), crypto_sign_BYTES);
  signed_comment += trusted_comment;
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()),
                                  reinterpret_cast<const unsigned char*>(signed_comment.data()), signed_comment.size(),
                                  pk) != 0)
    return signature_error(kVerificationFailed);
  return {};
}

}  // namespace mv::updater
