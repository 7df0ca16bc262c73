/*
 * Compares secrets through their SHA-256 digests and produces random hex text, both with OpenSSL.
 * Failures give false or an empty string, so callers of RandomHex must check for empty before
 * using the result as a token.
 */
#include "gmdev/detail/Secrets.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <vector>

namespace gmdev::detail {
namespace {

using Digest = std::array<unsigned char, EVP_MAX_MD_SIZE>;

bool Sha256(std::string_view text, Digest& out) {
    unsigned int length = 0;
    return EVP_Digest(text.data(), text.size(), out.data(), &length, EVP_sha256(), nullptr) == 1 && length == 32;
}

} // namespace

bool Secrets::ConstantTimeEquals(std::string_view a, std::string_view b) {
    Digest digestA{};
    Digest digestB{};
    // A failed hash counts as unequal; otherwise two zeroed digests would compare as equal.
    if (!Sha256(a, digestA) || !Sha256(b, digestB)) {
        return false;
    }
    return CRYPTO_memcmp(digestA.data(), digestB.data(), 32) == 0;
}

std::string Secrets::RandomHex(std::size_t byteCount) {
    std::vector<unsigned char> bytes(byteCount);
    // The upper bound also keeps the cast to int in range.
    if (byteCount == 0 || byteCount > 1024 || RAND_bytes(bytes.data(), static_cast<int>(byteCount)) != 1) {
        return {};
    }
    static constexpr char Hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(byteCount * 2);
    for (unsigned char byte : bytes) {
        // High half first: the byte 0x3A becomes "3a", so the text is twice as long as byteCount.
        text.push_back(Hex[byte >> 4U]);
        text.push_back(Hex[byte & 0x0FU]);
    }
    return text;
}

} // namespace gmdev::detail
