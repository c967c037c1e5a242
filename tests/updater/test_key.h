#pragma once

#include <sodium.h>

#include <array>
#include <string>

#include "updater/minisign.h"

// A minisign key pair made for a test, and the signatures it makes, as Base64 texts in the
// forms the updater reads.
namespace mv::test {

class TestKey {
 public:
  TestKey() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium");
    crypto_sign_keypair(pk_.data(), sk_.data());
    randombytes_buf(id_.data(), id_.size());
  }

  std::string pubkey_b64() const {
    std::string raw = "Ed" + bytes(id_) + bytes(pk_);
    return updater::base64_encode("untrusted comment: minisign public key\n" + updater::base64_encode(raw) + "\n");
  }

  // The signature of `data`; `algorithm` "Ed" signs the bytes, "ED" their BLAKE2b-512 hash.
  std::string sign_b64(const std::string& data, const std::string& algorithm = "ED",
                       const std::string& trusted = "timestamp:1765800000\tfile:mavrel-vault.deb") const {
    if (algorithm != "Ed") {
      std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
      crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                         nullptr, 0);
      return signed_message(bytes(hash), algorithm, trusted);
    }
    return signed_message(data, algorithm, trusted);
  }

  // The prehashed ("ED") signature of data whose BLAKE2b-512 hash is `hash`.
  std::string sign_hash_b64(const std::string& hash,
                            const std::string& trusted = "timestamp:1765800000\tfile:mavrel-vault.deb") const {
    return signed_message(hash, "ED", trusted);
  }

  // Assembles the four-line text from its parts, Base64 of the whole.
  static std::string signature_text(const std::string& sig_line, const std::string& trusted,
                                    const std::string& global) {
    return updater::base64_encode("untrusted comment: signature from minisign secret key\n" +
                                  updater::base64_encode(sig_line) + "\ntrusted comment: " + trusted + "\n" +
                                  updater::base64_encode(global) + "\n");
  }

 private:
  std::string signed_message(const std::string& message, const std::string& algorithm,
                             const std::string& trusted) const {
    std::array<unsigned char, crypto_sign_BYTES> sig{};
    sign(sig.data(), message);
    std::array<unsigned char, crypto_sign_BYTES> global{};
    sign(global.data(), bytes(sig) + trusted);
    return signature_text(algorithm + bytes(id_) + bytes(sig), trusted, bytes(global));
  }

  template <std::size_t N>
  static std::string bytes(const std::array<unsigned char, N>& a) {
    return std::string(reinterpret_cast<const char*>(a.data()), N);
  }
  void sign(unsigned char* out, const std::string& m) const {
    crypto_sign_detached(out, nullptr, reinterpret_cast<const unsigned char*>(m.data()), m.size(), sk_.data());
  }

  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> pk_{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> sk_{};
  std::array<unsigned char, 8> id_{};
};

}  // namespace mv::test
