/*
 * Checks that static preferences live in memory until a store is bound, then go to that store,
 * with the in-memory values kept aside.
 */
#include <gtest/gtest.h>

#include <optional>

#include "IoTestSupport.h"
#include "engine/io/KeyValueStore.h"
#include "engine/io/PlayerPrefs.h"

namespace {

using engine::PlayerPrefs;

TEST(PlayerPrefs, MemoryUntilBoundThenTheStore) {
  // The state is static, so values left by other tests in the process are cleared first.
  PlayerPrefs::DeleteAll();
  PlayerPrefs::SetInt("a", 3);
  PlayerPrefs::SetString("s", "x");
  EXPECT_EQ(PlayerPrefs::GetInt("a"), 3);
  EXPECT_EQ(PlayerPrefs::GetFloat("a", 1.5F), 1.5F) << "another type reads as the default";
  EXPECT_TRUE(PlayerPrefs::HasKey("s"));
  PlayerPrefs::DeleteKey("s");
  EXPECT_FALSE(PlayerPrefs::HasKey("s"));

  engine::test::TempDir dir;
  std::optional<engine::KeyValueStore> store;
  {
    auto opened = engine::KeyValueStore::Open(dir.Path() / "prefs.db");
    ASSERT_TRUE(opened);
    store.emplace(std::move(opened).Value());
  }
  PlayerPrefs::Bind(&*store);
  EXPECT_FALSE(PlayerPrefs::HasKey("a"));
  PlayerPrefs::SetFloat("f", 2.5F);
  EXPECT_EQ(store->GetFloat("f"), 2.5F) << "written through at once";
  // Unbinding brings "a" back and leaves no pointer to the local store.
  PlayerPrefs::Bind(nullptr);
  EXPECT_EQ(PlayerPrefs::GetInt("a"), 3);
  PlayerPrefs::DeleteAll();
}

}  // namespace
