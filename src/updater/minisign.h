#pragma once

#include <expected>
#include <string>
#include <string_view>

// Verification of minisign signatures (Ed25519) with libsodium.
//
// The public key is given as Base64 of its two-line text ("untrusted comment: …", then Base64
// of the algorithm "Ed", the 8-byte key identifier and the 32-byte key). The signature is given
// as Base64 of its four-line text: an untrusted comment, Base64 of the algorithm ("Ed" signs
// the bytes themselves, "ED" their BLAKE2b-512 hash), the key identifier and the 64-byte
// signature; then "trusted comment: …" and Base64 of the global signature over the signature
// and the trusted comment. Both signatures must hold.
namespace mv::updater {

inline constexpr std::string_view kVerificationFailed = "The signature verification failed";
inline constexpr std::string_view kDifferentKey =
    "The signature was created with a different key than the one provided";
inline constexpr std::string_view kUnexpectedAlgorithm = "Unexpected signature algorithm";
inline constexpr std::string_view kInvalidEncoding = "Invalid encoding in minisign data";

// Succeeds when `signature_b64` is a valid signature of `data` by the key `pubkey_b64`;
// otherwise fails with one of the four texts above.
std::expected<void, std::string> verify_minisign(std::string_view pubkey_b64, std::string_view signature_b64,
                                                 std::string_view data);

// The same for the whole content of the open file `fd`, read from its start. The prehashed
// form ("ED") is hashed piece by piece, in bounded memory whatever the file's size; the other
// form signs the bytes themselves, which are mapped from the file to be checked at once.
// Reading failures fail with "could not read the update: " and the reason.
std::expected<void, std::string> verify_minisign_file(std::string_view pubkey_b64, std::string_view signature_b64,
                                                      int fd);

// Standard Base64 with padding; decoding fails with the encoding text on anything else.
std::expected<std::string, std::string> base64_decode(std::string_view text);
std::string base64_encode(std::string_view bytes);

}  // namespace mv::updater
