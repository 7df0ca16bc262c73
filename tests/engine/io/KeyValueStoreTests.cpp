/*
 * Tests the key-value store mainly by closing and reopening it: a scope ends, the store in it is
 * destroyed, and a new one on the same path must find what the file holds. Typed values are driven
 * by a table of edge cases, damaged files by a table of functions that spoil a path before it is
 * opened. The later tests cover transactions, including a child process killed in the middle of
 * one, the last-good copy, refused permissions and single bad rows. Log lines are captured
 * throughout, so several tests also check what the store reported.
 */
#include "engine/io/KeyValueStore.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <variant>

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "IoTestSupport.h"

namespace engine {
namespace {

using test::IoLogCapture;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

class KeyValueStoreTest : public ::testing::Test {
 protected:
  // Uses EXPECT because ASSERT returns without a value and does not compile in a function that
  // returns a store. Tests that expect Open to fail call KeyValueStore::Open themselves.
  KeyValueStore OpenStore() {
    auto store = KeyValueStore::Open(_path);
    EXPECT_TRUE(store.Ok()) << store.ErrorMessage();
    return std::move(store).Value();
  }

  // Creating the capture empties its shared static line list, so each test starts with no lines
  // left from the one before.
  IoLogCapture _log;
  TempDir _dir;
  // Built from _dir, so it must stay declared after it: members are initialized in declaration
  // order.
  std::filesystem::path _path = _dir / "prefs.db";
};

// One value of each stored type, written through the matching setter.
using Stored = std::variant<std::int32_t, float, std::string, std::int64_t>;

// Picks the setter at compile time from the alternative the variant holds, so no value is
// converted on its way in. A type added to Stored needs its own branch here, or the lambda ends
// without returning a result.
IoResult<void> Write(KeyValueStore& store, std::string_view key, const Stored& value) {
  return std::visit(
      [&](const auto& v) -> IoResult<void> {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::int32_t>) return store.SetInt(key, v);
        if constexpr (std::is_same_v<T, float>) return store.SetFloat(key, v);
        if constexpr (std::is_same_v<T, std::string>) return store.SetString(key, v);
        if constexpr (std::is_same_v<T, std::int64_t>) return store.SetLong(key, v);
      },
      value);
}

// Reads key with every getter: the getter of the stored type must give the
// value back bit for bit, every other getter its default.
void ExpectOnlyMatchingGetterReads(const KeyValueStore& store, std::string_view key,
                                   const Stored& expected) {
  // None of these defaults occurs among the typed cases, so a getter that wrongly converts a
  // stored value cannot pass by returning its default's number by chance.
  constexpr std::int32_t kIntDefault = -77;
  constexpr float kFloatDefault = 4.5F;
  constexpr std::int64_t kLongDefault = -99;
  const std::string stringDefault = "fallback";

  const std::int32_t asInt = store.GetInt(key, kIntDefault);
  const float asFloat = store.GetFloat(key, kFloatDefault);
  const std::string asString = store.GetString(key, stringDefault);
  const std::int64_t asLong = store.GetLong(key, kLongDefault);

  // At most one of these four pointers is non-null, the one for the stored type; the other three
  // make their getter's expectation fall back to the default.
  const auto* i = std::get_if<std::int32_t>(&expected);
  const auto* f = std::get_if<float>(&expected);
  const auto* s = std::get_if<std::string>(&expected);
  const auto* l = std::get_if<std::int64_t>(&expected);
  EXPECT_EQ(asInt, i != nullptr ? *i : kIntDefault);
  // A NaN only has to come back as some NaN; its payload bits are not compared.
  if (f != nullptr && std::isnan(*f)) {
    EXPECT_TRUE(std::isnan(asFloat));
  } else {
    // Comparing bits catches a lost sign of zero: -0.0F == 0.0F is true, but their bits are
    // 0x80000000 and 0.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(asFloat),
              std::bit_cast<std::uint32_t>(f != nullptr ? *f : kFloatDefault));
  }
  EXPECT_EQ(asString, s != nullptr ? *s : stringDefault);
  EXPECT_EQ(asLong, l != nullptr ? *l : kLongDefault);
  // Ties the order of the alternatives in Stored to the numeric values of KeyValueType, which
  // start at 1 here: int32 has index 0 and type 1, float 2, string 3, int64 4. Reordering Stored
  // breaks this check.
  EXPECT_EQ(store.TypeOf(key), static_cast<KeyValueType>(expected.index() + 1));
}

// The integers carry explicit types so that each lands in the intended alternative. The string
// with an embedded nul passes its length, 3 + 1 + 6 = 10, since building it from the bare literal
// would stop at the nul.
const Stored kTypedCases[] = {
    std::int32_t{0},
    std::numeric_limits<std::int32_t>::min(),
    std::numeric_limits<std::int32_t>::max(),
    1.5F,
    -0.0F,
    std::numeric_limits<float>::denorm_min(),
    std::numeric_limits<float>::infinity(),
    std::numeric_limits<float>::quiet_NaN(),
    std::string(),
    std::string("caf\xC3\xA9 \xF0\x9F\x8E\xAE"),
    std::string("nul\0inside", 10),
    std::string(100000, 'x'),
    std::int64_t{0},
    std::numeric_limits<std::int64_t>::min(),
    std::numeric_limits<std::int64_t>::max(),
};

TEST_F(KeyValueStoreTest, TypedValuesRoundTripAndOtherTypesReadTheDefault) {
  {
    KeyValueStore store = OpenStore();
    for (std::size_t i = 0; i < std::size(kTypedCases); ++i) {
      SCOPED_TRACE("case " + std::to_string(i));
      const std::string key = "key" + std::to_string(i);
      ASSERT_TRUE(Write(store, key, kTypedCases[i]).Ok());
      ExpectOnlyMatchingGetterReads(store, key, kTypedCases[i]);
    }
  }
  // The first store went out of scope above, so these values come from the file and not from its
  // memory.
  KeyValueStore reopened = OpenStore();
  EXPECT_EQ(reopened.Count(), std::size(kTypedCases));
  for (std::size_t i = 0; i < std::size(kTypedCases); ++i) {
    SCOPED_TRACE("after reopen, case " + std::to_string(i));
    ExpectOnlyMatchingGetterReads(reopened, "key" + std::to_string(i), kTypedCases[i]);
  }
  // Neither reading with a getter of another type nor reopening may log anything.
  EXPECT_TRUE(IoLogCapture::Lines().empty());
}

TEST_F(KeyValueStoreTest, AbsentKeyReadsDefaultsAndHasNoType) {
  KeyValueStore store = OpenStore();
  EXPECT_FALSE(store.HasKey("missing"));
  EXPECT_EQ(store.TypeOf("missing"), std::nullopt);
  EXPECT_EQ(store.GetInt("missing", 3), 3);
  EXPECT_EQ(store.GetString("missing", "d"), "d");
}

TEST_F(KeyValueStoreTest, RewritingWithAnotherTypeReplacesTheEntry) {
  {
    KeyValueStore store = OpenStore();
    ASSERT_TRUE(store.SetInt("coins", 10).Ok());
    ASSERT_TRUE(store.SetString("coins", "ten").Ok());
  }
  // Checked after a reopen, so the old int row must be gone from the file too; a count of 1 shows
  // that the type is not part of the key.
  KeyValueStore store = OpenStore();
  EXPECT_EQ(store.TypeOf("coins"), KeyValueType::String);
  EXPECT_EQ(store.GetInt("coins", -1), -1);
  EXPECT_EQ(store.GetString("coins"), "ten");
  EXPECT_EQ(store.Count(), 1U);
}

TEST_F(KeyValueStoreTest, DeletesPersistAcrossReopen) {
  {
    KeyValueStore store = OpenStore();
    ASSERT_TRUE(store.SetInt("a", 1).Ok());
    ASSERT_TRUE(store.SetInt("b", 2).Ok());
    ASSERT_TRUE(store.DeleteKey("a").Ok());
    // Deleting a key that does not exist counts as success.
    ASSERT_TRUE(store.DeleteKey("never-there").Ok());
    EXPECT_FALSE(store.HasKey("a"));
  }
  {
    KeyValueStore store = OpenStore();
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_EQ(store.GetInt("b"), 2);
    ASSERT_TRUE(store.DeleteAll().Ok());
    EXPECT_EQ(store.Count(), 0U);
    // Writing after DeleteAll shows that the emptied store stays usable, and the count of 1 after
    // the next reopen shows that "b" did not come back.
    ASSERT_TRUE(store.SetInt("after", 3).Ok());
  }
  KeyValueStore store = OpenStore();
  EXPECT_EQ(store.Count(), 1U);
  EXPECT_EQ(store.GetInt("after"), 3);
}

TEST_F(KeyValueStoreTest, OpenCreatesMissingParentFolders) {
  const auto nested = _dir / "a" / "b" / "prefs.db";
  auto store = KeyValueStore::Open(nested);
  ASSERT_TRUE(store.Ok()) << store.ErrorMessage();
  ASSERT_TRUE(store->SetInt("x", 1).Ok());
  EXPECT_TRUE(std::filesystem::exists(nested));
}

TEST_F(KeyValueStoreTest, UnopenablePathIsAnErrorAndNothingIsMovedAside) {
  std::filesystem::create_directory(_path);  // a folder where the file should be
  auto store = KeyValueStore::Open(_path);
  ASSERT_FALSE(store.Ok());
  EXPECT_NE(store.ErrorMessage().find(_path.string()), std::string::npos) << store.ErrorMessage();
  EXPECT_TRUE(std::filesystem::is_directory(_path));
  // The folder itself must be the only entry: moving it aside and creating a new file would leave
  // two.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(_dir.Path()), {}), 1);
}

// --- damaged files ---------------------------------------------------------

void RunSql(const std::filesystem::path& path, const char* sql) {
  // Goes around the store with a plain SQLite connection, which also creates the file if there is
  // none. Callers have no store open on the path at that time.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
  EXPECT_EQ(rc, SQLITE_OK) << (error != nullptr ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

struct DamageCase {
  const char* name;
  void (*make)(const std::filesystem::path& path);
};

// The functions capture nothing, so they convert to plain function pointers. An ASSERT that fails
// inside one only leaves that function, and the test goes on with the next step.
const DamageCase kDamageCases[] = {
    {"text", [](const std::filesystem::path& p) { WriteFile(p, "this is not a database\n"); }},
    {"binary",
     [](const std::filesystem::path& p) {
       // A repeating byte pattern cut to 8 bits: index 0 gives 7, index 1 gives 138, index 2 gives
       // 269 - 256 = 13.
       std::string bytes(8192, '\0');
       for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131U + 7U);
       WriteFile(p, bytes);
     }},
    {"sqlite header then garbage",
     [](const std::filesystem::path& p) {
       // The first 16 bytes are the genuine SQLite signature, 15 characters and a nul, so a check
       // of the signature alone would accept this file. With the filler it is 4096 bytes long.
       WriteFile(p, std::string("SQLite format 3\0", 16) + std::string(4080, '\xEE'));
     }},
    {"foreign sqlite database",
     [](const std::filesystem::path& p) {
       // A valid database without the store's own table has to be treated like a damaged one.
       RunSql(p, "CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1);");
     }},
    {"store with overwritten pages",
     [](const std::filesystem::path& p) {
       {
         // The inner scope closes the store before the file is read and overwritten as raw bytes.
         auto store = KeyValueStore::Open(p);
         ASSERT_TRUE(store.Ok());
         for (int i = 0; i < 400; ++i) {
           ASSERT_TRUE(store->SetString("key" + std::to_string(i), std::string(300, 'v')).Ok());
         }
       }
       std::string bytes = ReadFile(p);
       // Makes sure that the range overwritten next lies inside the file: 400 values of 300 bytes
       // are about 120000 bytes, well above 32768.
       ASSERT_GT(bytes.size(), 8U * 4096U);
       // Spoils bytes 8192 to 24575 and leaves the start of the file intact, so the damage lies
       // behind a good header.
       std::fill(bytes.begin() + 2 * 4096, bytes.begin() + 6 * 4096, '\x5A');
       WriteFile(p, bytes);
     }},
};

TEST_F(KeyValueStoreTest, DamagedFileIsMovedAsideAndAFreshStoreOpens) {
  for (const DamageCase& c : kDamageCases) {
    SCOPED_TRACE(c.name);
    // A folder per case keeps the moved files of the cases apart.
    TempDir dir;
    const auto path = dir / "prefs.db";
    c.make(path);
    // Read before Open, which moves the file away from this path.
    const std::string damaged = ReadFile(path);
    IoLogCapture::Clear();

    auto store = KeyValueStore::Open(path);
    ASSERT_TRUE(store.Ok()) << store.ErrorMessage();
    ASSERT_TRUE(store->MovedAsideFile().has_value());
    const std::filesystem::path aside = *store->MovedAsideFile();
    EXPECT_EQ(aside.parent_path(), path.parent_path());
    EXPECT_TRUE(aside.filename().string().starts_with("prefs.db.corrupt-")) << aside;
    // Comparing inside EXPECT_TRUE keeps kilobytes of binary data out of the failure message.
    EXPECT_TRUE(ReadFile(aside) == damaged) << "the moved file differs from the damaged one";
    EXPECT_TRUE(IoLogCapture::Contains(IoLogLevel::Error, {path.string(), aside.string()}));

    EXPECT_EQ(store->Count(), 0U);
    ASSERT_TRUE(store->SetInt("fresh", 5).Ok());
    // Open runs before the assignment replaces the old store, so for a moment two stores are open
    // on the same file.
    store = KeyValueStore::Open(path);  // the fresh file is healthy: no second move
    ASSERT_TRUE(store.Ok());
    EXPECT_FALSE(store->MovedAsideFile().has_value());
    EXPECT_EQ(store->GetInt("fresh"), 5);
  }
}

TEST_F(KeyValueStoreTest, SecondDamageInTheSameSecondKeepsBothFiles) {
  for (const char* garbage : {"first garbage", "second garbage"}) {
    // In the second round this overwrites the fresh store that the first round left at the path.
    WriteFile(_path, garbage);
    auto store = KeyValueStore::Open(_path);
    ASSERT_TRUE(store.Ok());
    ASSERT_TRUE(store->MovedAsideFile().has_value());
  }
  std::vector<std::string> asides;
  for (const auto& entry : std::filesystem::directory_iterator(_dir.Path())) {
    if (entry.path().filename().string().find(".corrupt-") != std::string::npos) {
      asides.push_back(ReadFile(entry.path()));
    }
  }
  // Directory iteration has no fixed order, so the contents are sorted before comparing. Had the
  // second move reused the first name, only one entry would be here.
  std::sort(asides.begin(), asides.end());
  EXPECT_EQ(asides, (std::vector<std::string>{"first garbage", "second garbage"}));
}

// --- transactions, last-good copy, access ----------------------------------

TEST_F(KeyValueStoreTest, TransactionIsCommittedWholeOrNotAtAll) {
  {
    KeyValueStore store = OpenStore();
    ASSERT_TRUE(store.SetInt("coins", 300).Ok());
    {
      // Leaves its scope without Commit, and its destructor must then roll back both writes: coins
      // return to 300 and level does not exist.
      KeyValueTransaction dropped(store);
      ASSERT_TRUE(dropped.Began().Ok());
      ASSERT_TRUE(store.SetInt("coins", 612).Ok());
      ASSERT_TRUE(store.SetInt("level", 2).Ok());
      EXPECT_EQ(store.GetInt("coins"), 612);  // the open transaction reads its own writes
    }
    EXPECT_EQ(store.GetInt("coins"), 300);
    EXPECT_FALSE(store.HasKey("level"));

    KeyValueTransaction kept(store);
    ASSERT_TRUE(store.SetInt("coins", 612).Ok());
    ASSERT_TRUE(store.SetInt("level", 2).Ok());
    ASSERT_TRUE(kept.Commit().Ok());
    // Commit itself ends the transaction; the guard object is still alive here.
    EXPECT_FALSE(store.InTransaction());
  }
  KeyValueStore reopened = OpenStore();
  EXPECT_EQ(reopened.GetInt("coins"), 612);
  EXPECT_EQ(reopened.GetInt("level"), 2);
}

TEST_F(KeyValueStoreTest, KillBetweenTwoWritesOfATransactionKeepsNeither) {
  {
    // Closed before the fork, because a SQLite connection must not be carried into a child
    // process; the child opens its own.
    KeyValueStore store = OpenStore();
    ASSERT_TRUE(store.SetInt("coins", 300).Ok());
    ASSERT_TRUE(store.SetInt("level", 1).Ok());
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto store = KeyValueStore::Open(_path);
    // Leaves through _exit so that no destructors run in the child; the fixture's would delete the
    // folder the parent still needs. The exit codes tell which step failed.
    if (!store.Ok()) ::_exit(2);
    if (!store->BeginTransaction().Ok() || !store->SetInt("coins", 612).Ok()) ::_exit(3);
    ::raise(SIGKILL);  // dies between the coins and the level
    ::_exit(4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Proves that the child got as far as the kill: an early _exit is a normal end and fails here.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended with " << status;
  KeyValueStore store = OpenStore();
  // An unfinished transaction left by a killed process must not be taken for damage.
  EXPECT_FALSE(store.MovedAsideFile().has_value());
  EXPECT_EQ(store.GetInt("coins"), 300);
  EXPECT_EQ(store.GetInt("level"), 1);
}

// One damaged page: the store comes back from the copy taken after the last level, so at most
// what was saved since is lost, and the log tells what happened.
TEST_F(KeyValueStoreTest, StoreWithADamagedPageIsRestoredFromItsLastGoodCopy) {
  {
    KeyValueStore store = OpenStore();
    for (int i = 0; i < 200; ++i) {
      ASSERT_TRUE(store.SetString("filler" + std::to_string(i), std::string(300, 'f')).Ok());
    }
    ASSERT_TRUE(store.SetInt("coins", 612).Ok());
    ASSERT_TRUE(store.SetInt("level", 3).Ok());
    ASSERT_TRUE(store.SaveLastGoodCopy().Ok());
    ASSERT_TRUE(store.SetInt("coins", 700).Ok());  // after the copy: lost with the damage
  }
  std::string bytes = ReadFile(_path);
  ASSERT_GT(bytes.size(), 8U * 4096U);
  // Overwrites bytes 12288 to 16383, a single block of 4096 in the middle of the data.
  std::fill(bytes.begin() + 3 * 4096, bytes.begin() + 4 * 4096, '\x5A');
  WriteFile(_path, bytes);
  IoLogCapture::Clear();

  KeyValueStore store = OpenStore();
  ASSERT_TRUE(store.MovedAsideFile().has_value());
  EXPECT_TRUE(store.RestoredFromLastGoodCopy());
  // The value at the time of the copy, not the 700 written later.
  EXPECT_EQ(store.GetInt("coins"), 612);
  EXPECT_EQ(store.GetInt("level"), 3);
  EXPECT_EQ(store.GetString("filler199"), std::string(300, 'f'));
  EXPECT_TRUE(IoLogCapture::Contains(
      IoLogLevel::Error, {_path.string(), "restored the last-good copy", KeyValueStore::LastGoodCopyPath(_path).string()}));
  // The restored store must accept writes, not just reads.
  ASSERT_TRUE(store.SetInt("level", 4).Ok());
}

TEST_F(KeyValueStoreTest, DamagedStoreWithADamagedCopyStartsFreshAndKeepsBoth) {
  {
    KeyValueStore store = OpenStore();
    ASSERT_TRUE(store.SetInt("coins", 612).Ok());
    ASSERT_TRUE(store.SaveLastGoodCopy().Ok());
  }
  const auto copy = KeyValueStore::LastGoodCopyPath(_path);
  WriteFile(_path, "not a database");
  WriteFile(copy, "not a database either");
  KeyValueStore store = OpenStore();
  EXPECT_FALSE(store.RestoredFromLastGoodCopy());
  EXPECT_EQ(store.Count(), 0U);
  // The damaged copy stays in place with its bytes unchanged, neither deleted nor replaced by the
  // fresh store.
  EXPECT_EQ(ReadFile(copy), "not a database either");
  EXPECT_TRUE(IoLogCapture::Contains(IoLogLevel::Error, {copy.string(), "is damaged too"}));
}

// A save that cannot be written is refused at once, naming the file or folder, instead of a game
// that plays on and loses everything.
TEST_F(KeyValueStoreTest, ReadOnlyFileOrFolderIsRefusedNamingIt) {
  { KeyValueStore store = OpenStore(); }
  struct Case {
    const char* name;
    std::filesystem::path target;
    std::filesystem::perms readOnly;
  };
  // Both cases leave the file readable, the folder keeping the execute bit needed to reach what is
  // in it. Only writing is denied, so the message must not complain about reading.
  const Case cases[] = {
      {"file", _path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read},
      {"folder", _dir.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::perms before = std::filesystem::status(c.target).permissions();
    std::filesystem::permissions(c.target, c.readOnly);
    auto store = KeyValueStore::Open(_path);
    // Restored before any ASSERT can leave the test, as a folder left read-only could not be
    // emptied by TempDir.
    std::filesystem::permissions(c.target, before);
    ASSERT_FALSE(store.Ok());
    EXPECT_NE(store.ErrorMessage().find("'" + c.target.string() + "' is not writable"), std::string::npos)
        << store.ErrorMessage();
    EXPECT_FALSE(store.ErrorMessage().find("cannot read it") != std::string::npos) << store.ErrorMessage();
  }
  EXPECT_TRUE(KeyValueStore::Open(_path).Ok());
}

TEST_F(KeyValueStoreTest, RowWithAValueThatDoesNotFitItsTypeIsSkippedAndTheRestLoads) {
  {
    KeyValueStore store = OpenStore();
    ASSERT_TRUE(store.SetInt("good", 1).Ok());
    ASSERT_TRUE(store.SetInt("bad", 2).Ok());
    ASSERT_TRUE(store.SetInt("big", 3).Ok());
  }
  // One value has the wrong SQL type, the other is an integer above the int32 maximum of
  // 2147483647, so a plain cast would give a wrong number.
  RunSql(_path,
         "UPDATE entries SET value = 'text' WHERE key = 'bad';"
         "UPDATE entries SET value = 5000000000 WHERE key = 'big';");
  KeyValueStore store = OpenStore();
  // Bad rows are no reason to move the file aside; they are dropped one by one with a warning that
  // names the key.
  EXPECT_FALSE(store.MovedAsideFile().has_value());
  EXPECT_EQ(store.GetInt("good"), 1);
  // HasKey must be false as well, so the row is really left out and not merely read as a default.
  EXPECT_FALSE(store.HasKey("bad"));
  EXPECT_FALSE(store.HasKey("big"));
  EXPECT_TRUE(IoLogCapture::Contains(IoLogLevel::Warning, {"'bad'"}));
  EXPECT_TRUE(IoLogCapture::Contains(IoLogLevel::Warning, {"'big'"}));
}

}  // namespace
}  // namespace engine
