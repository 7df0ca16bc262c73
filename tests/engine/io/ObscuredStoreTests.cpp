/*
 * Exercises an obscured view over a key-value file: values written through it must come back
 * unchanged after a reopen, while edited or foreign rows must read as absent. A fixture owns the
 * file, the plain store and the view, and collects what the view's integrity handler reports.
 * Tests write through the view, optionally alter the raw row through a separate plain handle,
 * reopen, then check the value read, the recorded rejections and the log. The view is built from a
 * reference to the store, so the two are opened and closed in a fixed order.
 */
#include "engine/io/ObscuredStore.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IoTestSupport.h"
#include "engine/io/KeyValueStore.h"

namespace engine {
namespace {

using test::IoLogCapture;
using test::TempDir;

constexpr std::string_view kSecret = "test-secret-not-for-release";
constexpr std::string_view kDevice = "device-1234";

// One call of the integrity handler. The handler receives string views, so the text is copied into
// owned strings that stay valid after the call returns.
struct Rejection {
  std::string key;
  std::string reason;
};

// A store file with an obscured view on it; Reopen() drops both and opens
// them again, as a new run of the game would.
class ObscuredStoreTest : public ::testing::Test {
 protected:
  // Runs with the default secret and device, so a test starts with an open store and an empty
  // rejection list.
  void SetUp() override { Reopen(); }

  // Passing another secret or device opens the same file under different keys. The rejection list
  // is cleared here, so counts in a test start from the latest reopen.
  void Reopen(std::string_view secret = kSecret, std::string_view device = kDevice) {
    // The view goes first because it was created from *_store; the store must outlive it.
    _obscured.reset();
    _store.reset();
    _rejections.clear();
    auto store = KeyValueStore::Open(_path);
    ASSERT_TRUE(store.Ok()) << store.ErrorMessage();
    // The store is moved to its final place on the heap before the view is created, so the
    // reference given to Create stays good until the next reset.
    _store = std::make_unique<KeyValueStore>(std::move(store).Value());
    auto obscured = ObscuredStore::Create(*_store, secret, device);
    ASSERT_TRUE(obscured.Ok()) << obscured.ErrorMessage();
    _obscured = std::make_unique<ObscuredStore>(std::move(obscured).Value());
    // The handler captures this, and has to be set again after a reopen because it belongs to the
    // view that was just replaced.
    _obscured->SetIntegrityHandler([this](std::string_view key, std::string_view reason) {
      _rejections.push_back({std::string(key), std::string(reason)});
    });
  }

  // Rewrites the raw row of key through a second, plain handle on the file, then reopens.
  void EditRaw(std::string_view key, void (*edit)(KeyValueStore& raw, const std::string& rawKey)) {
    // Both handles are dropped so that the edit does not run beside an open store on the same
    // file.
    _obscured.reset();
    _store.reset();
    {
      auto raw = KeyValueStore::Open(_path);
      ASSERT_TRUE(raw.Ok());
      // The edit gets the row's storage key, not the caller's key, since the view files its
      // entries under StorageKey(key).
      edit(raw.Value(), ObscuredStore::StorageKey(key));
    }
    Reopen();
  }

  IoLogCapture _log;
  TempDir _dir;
  // Initialised from _dir, so it must stay declared after it. Members are destroyed in reverse
  // order, which also ends _obscured before _store, and both before _dir.
  std::filesystem::path _path = _dir / "stats.db";
  std::unique_ptr<KeyValueStore> _store;
  std::unique_ptr<ObscuredStore> _obscured;
  std::vector<Rejection> _rejections;
};

TEST_F(ObscuredStoreTest, EveryTypeRoundTripsAcrossReopen) {
  // The explicit length of 7 (three single bytes plus the four letters of "text") keeps the
  // leading NUL; without it the string would end there and be empty.
  const std::string bytes("\0\x01\xFFtext", 7);
  ASSERT_TRUE(_obscured->SetInt("int", std::numeric_limits<std::int32_t>::min()).Ok());
  ASSERT_TRUE(_obscured->SetFloat("float", -0.0F).Ok());
  ASSERT_TRUE(_obscured->SetFloat("nan", std::numeric_limits<float>::quiet_NaN()).Ok());
  ASSERT_TRUE(_obscured->SetString("string", bytes).Ok());
  ASSERT_TRUE(_obscured->SetString("long string", std::string(1000, 'z')).Ok());
  ASSERT_TRUE(_obscured->SetString("empty", "").Ok());
  ASSERT_TRUE(_obscured->SetBool("true", true).Ok());
  ASSERT_TRUE(_obscured->SetBool("false", false).Ok());
  ASSERT_TRUE(_obscured->SetLong("long", std::numeric_limits<std::int64_t>::max()).Ok());
  Reopen();

  // The defaults passed to these reads differ from the stored values, so a lost entry cannot pass
  // as a successful read.
  EXPECT_EQ(_obscured->GetInt("int", 1), std::numeric_limits<std::int32_t>::min());
  // Compared as bits because -0.0F == 0.0F holds, so a plain comparison would miss a lost sign.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(_obscured->GetFloat("float", 1.0F)),
            std::bit_cast<std::uint32_t>(-0.0F));
  EXPECT_TRUE(std::isnan(_obscured->GetFloat("nan", 1.0F)));
  EXPECT_EQ(_obscured->GetString("string"), bytes);
  EXPECT_EQ(_obscured->GetString("long string"), std::string(1000, 'z'));
  EXPECT_EQ(_obscured->GetString("empty", "default"), "");
  EXPECT_TRUE(_obscured->GetBool("true", false));
  EXPECT_FALSE(_obscured->GetBool("false", true));
  EXPECT_EQ(_obscured->GetLong("long", 1), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(_obscured->StoredType("long"), ObscuredType::Long);
  EXPECT_EQ(_obscured->StoredType("true"), ObscuredType::Bool);
  EXPECT_TRUE(_rejections.empty());
}

TEST_F(ObscuredStoreTest, StoredFormDoesNotShowThePlainValue) {
  ASSERT_TRUE(_obscured->SetString("name", "PlainTextValue").Ok());
  ASSERT_TRUE(_obscured->SetInt("coins", 0x12345678).Ok());
  ASSERT_TRUE(_obscured->SetInt("other", 0x12345678).Ok());
  const std::string name = _store->GetString(ObscuredStore::StorageKey("name"));
  const std::string coins = _store->GetString(ObscuredStore::StorageKey("coins"));
  const std::string other = _store->GetString(ObscuredStore::StorageKey("other"));
  EXPECT_EQ(name.find("PlainTextValue"), std::string::npos) << name;
  EXPECT_EQ(name.find("506c61696e"), std::string::npos) << name;  // hex of "Plain"
  // 0x12345678 laid out low byte first is 78 56 34 12, so this is how the plain number would look
  // in hex.
  EXPECT_EQ(coins.find("78563412"), std::string::npos) << coins;
  EXPECT_NE(coins, other);  // the keystream depends on the key
  // The caller's key is not used as the row name either.
  EXPECT_FALSE(_store->HasKey("name"));
}

// One way to damage a raw row. The edit is a plain function pointer, so its lambda cannot capture
// anything; reason is a part of the expected report. Edits that keep the row well formed end in a
// failed integrity check, and those that break its form are reported as malformed.
struct TamperCase {
  const char* name;
  void (*edit)(KeyValueStore& raw, const std::string& rawKey);
  const char* reason;
};

// Changes the character fromEnd places before the last one, so 0 means the last: "ab0" becomes
// "ab1". The result always differs from the input and stays valid hex. fromEnd must be less than
// the text's length.
std::string Flip(std::string text, std::size_t fromEnd) {
  char& c = text[text.size() - 1 - fromEnd];
  c = c == '0' ? '1' : '0';
  return text;
}

const TamperCase kTamperCases[] = {
    {"value digit changed",
     [](KeyValueStore& raw, const std::string& k) {
       std::string text = raw.GetString(k);
       // Swapping in '0' or '1' guarantees a change that is still a hex digit, so the row parses
       // and the integrity check has to catch it.
       text[4] = text[4] == '0' ? '1' : '0';
       ASSERT_TRUE(raw.SetString(k, text).Ok());
     },
     "integrity check failed"},
    {"tag digit changed",
     [](KeyValueStore& raw, const std::string& k) {
       ASSERT_TRUE(raw.SetString(k, Flip(raw.GetString(k), 0)).Ok());
     },
     "integrity check failed"},
    {"type letter changed",
     [](KeyValueStore& raw, const std::string& k) {
       std::string text = raw.GetString(k);
       text[2] = 'f';
       ASSERT_TRUE(raw.SetString(k, text).Ok());
     },
     "integrity check failed"},
    {"entry copied from another key",
     [](KeyValueStore& raw, const std::string& k) {
       // Relies on "level" having been written before the edit. Both entries are ints and the
       // copied row is intact, so it can fail only because it sits under a different key.
       ASSERT_TRUE(raw.SetString(k, raw.GetString(ObscuredStore::StorageKey("level"))).Ok());
     },
     "integrity check failed"},
    {"replaced by a plain int",
     [](KeyValueStore& raw, const std::string& k) { ASSERT_TRUE(raw.SetInt(k, 999999).Ok()); },
     "malformed"},
    {"replaced by text",
     [](KeyValueStore& raw, const std::string& k) { ASSERT_TRUE(raw.SetString(k, "999999").Ok()); },
     "malformed"},
    {"hex broken",
     [](KeyValueStore& raw, const std::string& k) {
       std::string text = raw.GetString(k);
       // 'x' is not a hex digit, so the row fails as malformed.
       text[5] = 'x';
       ASSERT_TRUE(raw.SetString(k, text).Ok());
     },
     "malformed"},
    {"tag cut short",
     [](KeyValueStore& raw, const std::string& k) {
       std::string text = raw.GetString(k);
       text.resize(text.size() - 2);
       ASSERT_TRUE(raw.SetString(k, text).Ok());
     },
     "malformed"},
};

TEST_F(ObscuredStoreTest, TamperedEntryIsReportedAndReadsAsAbsent) {
  for (const TamperCase& c : kTamperCases) {
    SCOPED_TRACE(c.name);
    // Writing both entries again on each pass replaces the row damaged by the previous case.
    ASSERT_TRUE(_obscured->SetInt("coins", 500).Ok());
    ASSERT_TRUE(_obscured->SetInt("level", 7).Ok());
    EditRaw("coins", c.edit);
    // Drops messages from earlier cases, so the warning checked below must come from this one.
    IoLogCapture::Clear();

    EXPECT_EQ(_obscured->GetInt("coins", -1), -1);
    EXPECT_FALSE(_obscured->HasKey("coins"));
    EXPECT_EQ(_obscured->StoredType("coins"), std::nullopt);
    // GetInt, HasKey and StoredType report once each, making three; EditRaw ended in Reopen, which
    // emptied the list.
    ASSERT_EQ(_rejections.size(), 3U);
    EXPECT_EQ(_rejections[0].key, "coins");
    EXPECT_NE(_rejections[0].reason.find(c.reason), std::string::npos) << _rejections[0].reason;
    EXPECT_TRUE(IoLogCapture::Contains(IoLogLevel::Warning, {"'coins'", c.reason}));
    // The neighbouring entry is untouched and the key can be written again.
    EXPECT_EQ(_obscured->GetInt("level"), 7);
    ASSERT_TRUE(_obscured->SetInt("coins", 10).Ok());
    EXPECT_EQ(_obscured->GetInt("coins"), 10);
    EXPECT_EQ(_rejections.size(), 3U);
  }
}

TEST_F(ObscuredStoreTest, EntriesWrittenUnderOtherKeysAreRejected) {
  struct KeyCase {
    const char* name;
    std::string_view secret;
    std::string_view device;
  };
  const KeyCase cases[] = {{"other secret", "another-secret", kDevice},
                           {"other device", kSecret, "device-9999"}};
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Goes back to the default keys, since the previous pass left the view open under others.
    Reopen();
    ASSERT_TRUE(_obscured->SetInt("coins", 500).Ok());
    Reopen(c.secret, c.device);
    EXPECT_EQ(_obscured->GetInt("coins", -1), -1);
    ASSERT_EQ(_rejections.size(), 1U);
    EXPECT_EQ(_rejections[0].reason, "integrity check failed");
  }
}

TEST_F(ObscuredStoreTest, ReadingWithTheWrongTypeReportsAndGivesTheDefault) {
  ASSERT_TRUE(_obscured->SetBool("flag", true).Ok());
  // A type mismatch gives the caller's default, not a converted true.
  EXPECT_EQ(_obscured->GetInt("flag", 42), 42);
  EXPECT_EQ(_obscured->GetLong("flag", 43), 43);
  ASSERT_EQ(_rejections.size(), 2U);
  EXPECT_EQ(_rejections[0].key, "flag");
  EXPECT_EQ(_rejections[0].reason, "stored as bool, read as int");
  EXPECT_EQ(_rejections[1].reason, "stored as bool, read as long");
  // The entry itself is fine: its type can be asked for and it reads as a bool.
  EXPECT_TRUE(_obscured->HasKey("flag"));
  EXPECT_EQ(_obscured->StoredType("flag"), ObscuredType::Bool);
  EXPECT_TRUE(_obscured->GetBool("flag"));
}

TEST_F(ObscuredStoreTest, AbsentKeyIsNotReported) {
  EXPECT_EQ(_obscured->GetInt("nothing", 5), 5);
  EXPECT_FALSE(_obscured->HasKey("nothing"));
  EXPECT_TRUE(_rejections.empty());
  EXPECT_TRUE(IoLogCapture::Lines().empty());
}

TEST_F(ObscuredStoreTest, DeleteKeyRemovesTheEntry) {
  ASSERT_TRUE(_obscured->SetLong("date", 638000000000000000).Ok());
  ASSERT_TRUE(_obscured->DeleteKey("date").Ok());
  Reopen();
  EXPECT_FALSE(_obscured->HasKey("date"));
  // The raw row is checked too, because a row that is present but rejected would also make the
  // view's HasKey return false.
  EXPECT_FALSE(_store->HasKey(ObscuredStore::StorageKey("date")));
}

TEST_F(ObscuredStoreTest, EmptySecretIsRefused) {
  auto obscured = ObscuredStore::Create(*_store, "", kDevice);
  ASSERT_FALSE(obscured.Ok());
  EXPECT_NE(obscured.ErrorMessage().find("secret"), std::string::npos);
}

}  // namespace
}  // namespace engine
