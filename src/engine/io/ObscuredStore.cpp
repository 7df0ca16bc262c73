/*
 * Turns typed values into tagged text entries in a KeyValueStore and back. Create derives two HMAC
 * contexts from the secret and device id, and Impl holds them beside a borrowed store pointer.
 * Each setter converts its value to bytes and hands them to Write, which scrambles first and tags
 * the scrambled bytes. Getters go through ReadAs to Read, which undoes this in reverse: parse,
 * check the tag, unscramble, then check that the size fits the type. Every rejection passes
 * through Reject and comes back as an empty optional, which getters turn into the caller's
 * default.
 */
#include "engine/io/ObscuredStore.h"

#include <array>
#include <bit>
#include <initializer_list>
#include <utility>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include "engine/io/IoLog.h"
#include "engine/io/KeyValueStore.h"

namespace engine {
namespace {

// Stored form: "1:<type letter>:<hex scrambled value>:<hex tag>".
constexpr std::string_view kFormatVersion = "1";
// Keeps these entries apart from plain keys in the same store. Entries saved under another prefix
// would no longer be found.
constexpr std::string_view kStoragePrefix = "obscured:";
// Bytes of the 32-byte HMAC kept in an entry, written as 32 hex digits. Read demands exactly this
// length, so a change rejects the entries already saved.
constexpr std::size_t kTagBytes = 16;
constexpr std::size_t kBlockBytes = 32;  // SHA-256 output

using Digest = std::array<unsigned char, kBlockBytes>;

struct MacFree {
  void operator()(EVP_MAC* mac) const { EVP_MAC_free(mac); }
};
struct MacCtxFree {
  void operator()(EVP_MAC_CTX* ctx) const { EVP_MAC_CTX_free(ctx); }
};
using MacPtr = std::unique_ptr<EVP_MAC, MacFree>;
using MacCtxPtr = std::unique_ptr<EVP_MAC_CTX, MacCtxFree>;

// The letter is both stored in the entry and covered by its tag, so changing one makes saved
// entries of that type unreadable. A value outside the enum gives '?', which TypeFromLetter does
// not accept.
char TypeLetter(ObscuredType type) {
  switch (type) {
    case ObscuredType::Int:
      return 'i';
    case ObscuredType::Float:
      return 'f';
    case ObscuredType::String:
      return 's';
    case ObscuredType::Bool:
      return 'b';
    case ObscuredType::Long:
      return 'l';
  }
  return '?';
}

// Inverts TypeLetter by trying each listed type, so the letters live in one place. A new type has
// to be added to this list too, or its entries are rejected on read.
std::optional<ObscuredType> TypeFromLetter(char letter) {
  for (ObscuredType type : {ObscuredType::Int, ObscuredType::Float, ObscuredType::String,
                            ObscuredType::Bool, ObscuredType::Long}) {
    if (TypeLetter(type) == letter) {
      return type;
    }
  }
  return std::nullopt;
}

// Writes the low bytes of value, lowest first, whatever the machine's byte order: 300 in 4 bytes
// becomes 2c 01 00 00. Higher bytes are dropped, and bytes must not exceed 8, since a 64-bit shift
// by 64 is undefined.
std::string LittleEndian(std::uint64_t value, std::size_t bytes) {
  std::string out(bytes, '\0');
  for (std::size_t i = 0; i < bytes; ++i) {
    out[i] = static_cast<char>((value >> (8U * i)) & 0xFFU);
  }
  return out;
}

// Takes at most 8 bytes, for the same shift limit as LittleEndian. Empty input gives 0.
std::uint64_t FromLittleEndian(std::string_view bytes) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])) << (8U * i);
  }
  return value;
}

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    // A plain char may be negative, and shifting it would index outside kDigits. As unsigned, byte
    // 0xA7 splits into 10 and 7 and gives "a7".
    const auto b = static_cast<unsigned char>(c);
    out.push_back(kDigits[b >> 4U]);
    out.push_back(kDigits[b & 0x0FU]);
  }
  return out;
}

// Accepts lower case only, matching what Hex writes, so "1A" is refused and each byte string has a
// single accepted spelling. The result is 0 to 15, or -1 for any other character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Fails on an odd length or any character that is not a digit, while empty text gives an empty
// string. Read relies on that difference, because a stored empty string has no value digits.
std::optional<std::string> Unhex(std::string_view text) {
  if (text.size() % 2 != 0) {
    return std::nullopt;
  }
  std::string out(text.size() / 2, '\0');
  for (std::size_t i = 0; i < out.size(); ++i) {
    const int hi = HexDigit(text[2 * i]);
    const int lo = HexDigit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) {
      return std::nullopt;
    }
    out[i] = static_cast<char>((hi << 4) | lo);
  }
  return out;
}

// Plain size in bytes that Read demands for a type. 0 means that any length is allowed, as for
// strings.
std::size_t FixedSize(ObscuredType type) {
  switch (type) {
    case ObscuredType::Int:
    case ObscuredType::Float:
      return 4;
    case ObscuredType::Long:
      return 8;
    case ObscuredType::Bool:
      return 1;
    case ObscuredType::String:
      return 0;
  }
  return 0;
}

// A parsed, verified entry.
struct Entry {
  ObscuredType type = ObscuredType::Int;
  std::string plain;
};

}  // namespace

struct ObscuredStore::Impl {
  // Borrowed, not owned: Create stores the address of the caller's object.
  KeyValueStore* store = nullptr;
  MacPtr mac;
  MacCtxPtr streamMac;  // keyed for the keystream
  MacCtxPtr tagMac;     // keyed for the integrity tag
  // May be empty, so Reject tests it before the call.
  IntegrityHandler handler;

  // Returns a context ready for Mac to duplicate, or nullptr when allocation or keying fails.
  // Create tests for that null before the object can be used.
  static MacCtxPtr Keyed(EVP_MAC* mac, const unsigned char* key, std::size_t keySize) {
    MacCtxPtr ctx(EVP_MAC_CTX_new(mac));
    // A writable array, because the OpenSSL parameter constructor takes a non-const char pointer.
    // The length 0 passed with it makes OpenSSL measure the string itself.
    char digest[] = "SHA256";
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_construct_end()};
    if (!ctx || EVP_MAC_init(ctx.get(), key, keySize, params) != 1) {
      return nullptr;
    }
    return ctx;
  }

  // HMAC of the concatenated pieces under a context keyed once at creation.
  static std::optional<Digest> Mac(EVP_MAC_CTX* keyed, std::initializer_list<std::string_view> pieces) {
    // Works on a duplicate, so the keyed context stays at its starting state and serves any number
    // of calls without being keyed again.
    MacCtxPtr ctx(EVP_MAC_CTX_dup(keyed));
    if (!ctx) {
      return std::nullopt;
    }
    for (std::string_view piece : pieces) {
      if (EVP_MAC_update(ctx.get(), reinterpret_cast<const unsigned char*>(piece.data()),
                         piece.size()) != 1) {
        return std::nullopt;
      }
    }
    Digest out{};
    std::size_t size = 0;
    // A result shorter than the full digest counts as a failure, so callers can use all 32 bytes.
    if (EVP_MAC_final(ctx.get(), out.data(), &size, out.size()) != 1 || size != out.size()) {
      return std::nullopt;
    }
    return out;
  }

  // Borrows the digest's bytes, so the digest must outlive the view. Passing a smaller count
  // truncates it, as Write does for the stored tag; bytes must not exceed kBlockBytes.
  static std::string_view View(const Digest& digest, std::size_t bytes = kBlockBytes) {
    return {reinterpret_cast<const char*>(digest.data()), bytes};
  }

  // XORs data with the key's keystream; applying it twice restores the data.
  bool Scramble(std::string_view key, std::string& data) const {
    const std::string keyLength = LittleEndian(key.size(), 4);
    // Each 32-byte block gets its own pad from the block number. For 40 bytes, block 0 covers 0 to
    // 31, block 1 covers 32 to 39, and the loop ends as 64 is past the size. Empty data needs no
    // pad and succeeds.
    for (std::size_t block = 0; block * kBlockBytes < data.size(); ++block) {
      // The temporary string for the block number lives until the end of this full expression, so
      // the views in the list stay valid during the call.
      const auto pad = Mac(streamMac.get(), {keyLength, key, LittleEndian(block, 4)});
      if (!pad) {
        // Earlier blocks are already changed at this point, so callers must discard data after a
        // failure.
        return false;
      }
      for (std::size_t i = 0; i < kBlockBytes && block * kBlockBytes + i < data.size(); ++i) {
        data[block * kBlockBytes + i] =
            static_cast<char>(static_cast<unsigned char>(data[block * kBlockBytes + i]) ^ (*pad)[i]);
      }
    }
    return true;
  }

  // The length before the key fixes where the key ends and the type letter begins, so two
  // different splits of the same characters do not feed the HMAC the same bytes.
  std::optional<Digest> Tag(std::string_view key, char typeLetter, std::string_view scrambled) const {
    return Mac(tagMac.get(), {kFormatVersion, LittleEndian(key.size(), 4), key,
                              std::string_view(&typeLetter, 1), scrambled});
  }

  // Takes plain by value because it is scrambled in place. An HMAC failure returns before the
  // store is touched, so the previous entry stays.
  IoResult<void> Write(std::string_view key, ObscuredType type, std::string plain) {
    const char letter = TypeLetter(type);
    // Scramble has to run first: the tag covers the scrambled bytes, and plain holds those from
    // here on.
    const auto tag = Scramble(key, plain) ? Tag(key, letter, plain) : std::nullopt;
    if (!tag) {
      IoError error{"Obscured store: cannot protect '" + std::string(key) + "': HMAC failed"};
      IoLog::Write(IoLogLevel::Error, error.message);
      return error;
    }
    std::string raw;
    // The version, letter and three colons take 5 characters, so 8 leaves a little room. An int
    // entry is 5 + 8 + 32 = 45 characters long.
    raw.reserve(8 + plain.size() * 2 + kTagBytes * 2);
    raw.append(kFormatVersion).append(":").append(1, letter).append(":");
    raw.append(Hex(plain)).append(":").append(Hex(View(*tag, kTagBytes)));
    return store->SetString(StorageKey(key), raw);
  }

  // Runs the handler synchronously, before the failing read returns. The views passed to it are
  // only good for the duration of the call unless it copies them.
  void Reject(std::string_view key, std::string_view reason) const {
    IoLog::Write(IoLogLevel::Warning, "Obscured store: entry '" + std::string(key) +
                                          "' rejected: " + std::string(reason) +
                                          "; treated as absent");
    if (handler) {
      handler(key, reason);
    }
  }

  // The verified entry under key; nullopt when absent (silently) or rejected (reported).
  std::optional<Entry> Read(std::string_view key) const {
    const std::string storageKey = StorageKey(key);
    // Asking for the type first separates a missing entry, which is not reported, from one of
    // another type, which is.
    const auto rawType = store->TypeOf(storageKey);
    if (!rawType) {
      return std::nullopt;
    }
    if (*rawType != KeyValueType::String) {
      Reject(key, "entry is malformed (not a string)");
      return std::nullopt;
    }
    const std::string raw = store->GetString(storageKey);
    // "1:t:<hex>:<hex tag>"
    const std::size_t lastColon = raw.rfind(':');
    // The size test comes first so that raw[2] and raw[3] exist. The last colon must lie past the
    // one at index 3; in an empty string's entry "1:s::" plus the tag it is at 4, which leaves an
    // empty value field.
    if (raw.size() < 5 || raw.compare(0, 2, "1:") != 0 || raw[3] != ':' || lastColon < 4) {
      Reject(key, "entry is malformed (unknown format)");
      return std::nullopt;
    }
    const auto type = TypeFromLetter(raw[2]);
    auto scrambled = Unhex(std::string_view(raw).substr(4, lastColon - 4));
    const auto storedTag = Unhex(std::string_view(raw).substr(lastColon + 1));
    // The tag length must be checked before the comparison below, which reads kTagBytes bytes from
    // it.
    if (!type || !scrambled || !storedTag || storedTag->size() != kTagBytes) {
      Reject(key, "entry is malformed (bad fields)");
      return std::nullopt;
    }
    // Recomputed from the requested key and the stored letter, so an entry moved to another key or
    // given another letter no longer matches. This comes before unscrambling, so unverified bytes
    // are never interpreted as a value.
    const auto tag = Tag(key, raw[2], *scrambled);
    // CRYPTO_memcmp takes the same time wherever the bytes differ, unlike memcmp.
    if (!tag || CRYPTO_memcmp(tag->data(), storedTag->data(), kTagBytes) != 0) {
      Reject(key, "integrity check failed");
      return std::nullopt;
    }
    if (!Scramble(key, *scrambled)) {
      Reject(key, "HMAC failed");
      return std::nullopt;
    }
    const std::size_t size = FixedSize(*type);
    // The size test runs first, so a Bool has exactly one byte when its content is examined. Only
    // 0 and 1 pass; a 4-byte Int passes, a 3-byte one does not.
    if ((size != 0 && scrambled->size() != size) ||
        (*type == ObscuredType::Bool && static_cast<unsigned char>((*scrambled)[0]) > 1U)) {
      Reject(key, std::string("value does not fit type ") + TypeName(*type));
      return std::nullopt;
    }
    return Entry{*type, std::move(*scrambled)};
  }

  // The plain bytes under key when its entry has the expected type.
  std::optional<std::string> ReadAs(std::string_view key, ObscuredType expected) const {
    // Read has already reported any rejection, so an empty result is passed on without a second
    // report.
    auto entry = Read(key);
    if (!entry) {
      return std::nullopt;
    }
    if (entry->type != expected) {
      Reject(key, std::string("stored as ") + TypeName(entry->type) + ", read as " +
                      TypeName(expected));
      return std::nullopt;
    }
    return std::move(entry->plain);
  }
};

ObscuredStore::ObscuredStore(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
// Defaulted here rather than in the header, because unique_ptr needs the complete Impl to destroy
// it.
ObscuredStore::~ObscuredStore() = default;
ObscuredStore::ObscuredStore(ObscuredStore&& other) noexcept = default;
ObscuredStore& ObscuredStore::operator=(ObscuredStore&& other) noexcept = default;

IoResult<ObscuredStore> ObscuredStore::Create(KeyValueStore& store, std::string_view secret,
                                              std::string_view deviceId) {
  auto fail = [](std::string message) -> IoResult<ObscuredStore> {
    IoLog::Write(IoLogLevel::Error, message);
    return IoError{std::move(message)};
  };
  // With an empty secret the keys would depend on the device id alone.
  if (secret.empty()) {
    return fail("Obscured store: the secret is empty; configure a secret key");
  }
  auto impl = std::make_unique<Impl>();
  impl->store = &store;
  impl->mac.reset(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
  if (!impl->mac) {
    return fail("Obscured store: OpenSSL has no HMAC");
  }
  // Separate keys for the keystream and the tag, both bound to the device.
  auto master = Impl::Keyed(impl->mac.get(), reinterpret_cast<const unsigned char*>(secret.data()),
                            secret.size());
  // The explicit length is needed: built from the literal alone, the view would stop at the zero
  // byte and be empty. The byte marks where the label ends and deviceId starts.
  const std::string_view zero("\0", 1);
  // The labels make the two keys differ although secret and device id are the same. Changing a
  // label, the secret or the device id makes existing entries fail their integrity check.
  const auto streamKey =
      master ? Impl::Mac(master.get(), {"quendra.obscured.stream", zero, deviceId}) : std::nullopt;
  const auto tagKey =
      master ? Impl::Mac(master.get(), {"quendra.obscured.tag", zero, deviceId}) : std::nullopt;
  if (streamKey && tagKey) {
    impl->streamMac = Impl::Keyed(impl->mac.get(), streamKey->data(), streamKey->size());
    impl->tagMac = Impl::Keyed(impl->mac.get(), tagKey->data(), tagKey->size());
  }
  // Any failure above leaves at least one of these contexts null, so this single test covers the
  // master context, both derived keys and both final contexts.
  if (!impl->streamMac || !impl->tagMac) {
    return fail("Obscured store: cannot derive the keys (HMAC-SHA256 failed)");
  }
  return ObscuredStore(std::move(impl));
}

IoResult<void> ObscuredStore::SetInt(std::string_view key, std::int32_t value) {
  // Goes through the unsigned type so that negative values keep their bit pattern: -2 is stored as
  // fe ff ff ff.
  return _impl->Write(key, ObscuredType::Int, LittleEndian(static_cast<std::uint32_t>(value), 4));
}
IoResult<void> ObscuredStore::SetFloat(std::string_view key, float value) {
  return _impl->Write(key, ObscuredType::Float, LittleEndian(std::bit_cast<std::uint32_t>(value), 4));
}
IoResult<void> ObscuredStore::SetString(std::string_view key, std::string_view value) {
  return _impl->Write(key, ObscuredType::String, std::string(value));
}
IoResult<void> ObscuredStore::SetBool(std::string_view key, bool value) {
  return _impl->Write(key, ObscuredType::Bool, std::string(1, value ? '\1' : '\0'));
}
IoResult<void> ObscuredStore::SetLong(std::string_view key, std::int64_t value) {
  return _impl->Write(key, ObscuredType::Long, LittleEndian(static_cast<std::uint64_t>(value), 8));
}

std::int32_t ObscuredStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
  const auto plain = _impl->ReadAs(key, ObscuredType::Int);
  // Narrowing to 32 bits before the signed cast restores the sign: ff ff ff ff reads as 4294967295
  // and becomes -1.
  return plain ? static_cast<std::int32_t>(static_cast<std::uint32_t>(FromLittleEndian(*plain)))
               : defaultValue;
}
float ObscuredStore::GetFloat(std::string_view key, float defaultValue) const {
  const auto plain = _impl->ReadAs(key, ObscuredType::Float);
  return plain ? std::bit_cast<float>(static_cast<std::uint32_t>(FromLittleEndian(*plain)))
               : defaultValue;
}
std::string ObscuredStore::GetString(std::string_view key, std::string_view defaultValue) const {
  auto plain = _impl->ReadAs(key, ObscuredType::String);
  return plain ? std::move(*plain) : std::string(defaultValue);
}
bool ObscuredStore::GetBool(std::string_view key, bool defaultValue) const {
  const auto plain = _impl->ReadAs(key, ObscuredType::Bool);
  // Index 0 exists because Read rejects a Bool entry that is not exactly one byte long.
  return plain ? (*plain)[0] != '\0' : defaultValue;
}
std::int64_t ObscuredStore::GetLong(std::string_view key, std::int64_t defaultValue) const {
  const auto plain = _impl->ReadAs(key, ObscuredType::Long);
  return plain ? static_cast<std::int64_t>(FromLittleEndian(*plain)) : defaultValue;
}

// Does the full verification, so it costs as much as a read and can call the integrity handler.
bool ObscuredStore::HasKey(std::string_view key) const { return _impl->Read(key).has_value(); }

std::optional<ObscuredType> ObscuredStore::StoredType(std::string_view key) const {
  const auto entry = _impl->Read(key);
  return entry ? std::optional(entry->type) : std::nullopt;
}

IoResult<void> ObscuredStore::DeleteKey(std::string_view key) {
  // Bypasses Read, so an entry that would be rejected can be removed too, without a report.
  return _impl->store->DeleteKey(StorageKey(key));
}

KeyValueStore& ObscuredStore::Underlying() const { return *_impl->store; }

void ObscuredStore::SetIntegrityHandler(IntegrityHandler handler) {
  _impl->handler = std::move(handler);
}

// For example, "coins" is kept under "obscured:coins".
std::string ObscuredStore::StorageKey(std::string_view key) {
  std::string out(kStoragePrefix);
  out.append(key);
  return out;
}

const char* ObscuredStore::TypeName(ObscuredType type) {
  switch (type) {
    case ObscuredType::Int:
      return "int";
    case ObscuredType::Float:
      return "float";
    case ObscuredType::String:
      return "string";
    case ObscuredType::Bool:
      return "bool";
    case ObscuredType::Long:
      return "long";
  }
  return "unknown";
}

}  // namespace engine
