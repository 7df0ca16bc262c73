// Reading the analytics settings: defaults, the file, the secret developer key and bad values.

#include <gtest/gtest.h>

#include <string>

#include "analytics/AnalyticsSettings.h"
#include "engine/io/Settings.h"

namespace quendra::analyticstest {
namespace {

using ZelkorAnalytics::AnalyticsSettings;

// Uses EXPECT_TRUE because the ASSERT macros return without a value and so cannot be used in a
// function that returns one. A parse failure is therefore reported here, with the parser's
// message, before Value() is taken.
engine::Settings Parse(std::string_view toml) {
  auto parsed = engine::Settings::Parse(toml, "test");
  EXPECT_TRUE(parsed) << parsed.ErrorMessage();
  return std::move(parsed).Value();
}

TEST(AnalyticsSettingsTest, DefaultsCarryTheConfiguredDeveloperKeyAndAnOrganicDelivery) {
  // Kept in a named variable because the same object is asked at the end whether the key counts as
  // secret, which must hold even though the empty text never mentions the key.
  engine::Settings settings = Parse("");
  const auto read = AnalyticsSettings::FromSettings(settings);
  ASSERT_TRUE(read) << read.ErrorMessage();
  EXPECT_EQ(read->appsFlyerDevKey, "Qz7pLwN3hTk9RbVx2cYdMf");
  EXPECT_EQ(read->appsFlyerDevKey.size(), 22U);
  EXPECT_TRUE(read->conversionDataFile.empty());
  EXPECT_FLOAT_EQ(read->conversionDataDelaySeconds, 1.5F);
  EXPECT_TRUE(read->engineAnalyticsEnabled);
  EXPECT_TRUE(settings.IsSecret(AnalyticsSettings::AppsFlyerDevKeyKey));
}

TEST(AnalyticsSettingsTest, TheFileSetsEveryValueAndTheKeyIsNeverShown) {
  engine::Settings settings = Parse(
      "[analytics]\n"
      "apps_flyer_dev_key = \"AbCdEfGhIjKlMnOpQrStUv\"\n"
      "apps_flyer_conversion_data_file = \"conversion.json\"\n"
      "apps_flyer_conversion_delay_seconds = 0.25\n"
      "apps_flyer_conversion_error = \"offline\"\n"
      "engine_analytics_enabled = false\n");
  const auto read = AnalyticsSettings::FromSettings(settings);
  ASSERT_TRUE(read) << read.ErrorMessage();
  EXPECT_EQ(read->appsFlyerDevKey, "AbCdEfGhIjKlMnOpQrStUv");
  EXPECT_EQ(read->conversionDataFile, "conversion.json");
  EXPECT_FLOAT_EQ(read->conversionDataDelaySeconds, 0.25F);
  EXPECT_EQ(read->conversionDataError, "offline");
  EXPECT_FALSE(read->engineAnalyticsEnabled);
  // The key was read from this very text, so the settings do hold it; npos shows that the display
  // form leaves it out.
  EXPECT_EQ(settings.ToDisplayString().find("AbCdEfGhIjKlMnOpQrStUv"), std::string::npos);
}

TEST(AnalyticsSettingsTest, BadValuesAreRefusedWithTheKeyButNotTheSecret) {
  // Covers a number out of range, a string where a number belongs, an empty key, a number where a
  // string belongs and a string where a boolean belongs. Each error has to name the full dotted
  // key, table name included.
  const struct {
    const char* toml;
    const char* key;
  } cases[] = {
      {"[analytics]\napps_flyer_conversion_delay_seconds = -1.0\n", "analytics.apps_flyer_conversion_delay_seconds"},
      {"[analytics]\napps_flyer_conversion_delay_seconds = \"soon\"\n",
       "analytics.apps_flyer_conversion_delay_seconds"},
      {"[analytics]\napps_flyer_dev_key = \"\"\n", "analytics.apps_flyer_dev_key"},
      {"[analytics]\napps_flyer_dev_key = 42\n", "analytics.apps_flyer_dev_key"},
      {"[analytics]\nengine_analytics_enabled = \"yes\"\n", "analytics.engine_analytics_enabled"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.toml);
    engine::Settings settings = Parse(c.toml);
    const auto read = AnalyticsSettings::FromSettings(settings);
    // Stops the whole test at the first accepted value, since there would be no error message to
    // inspect below; the trace names the offending text.
    ASSERT_FALSE(read);
    EXPECT_NE(read.ErrorMessage().find(c.key), std::string::npos) << read.ErrorMessage();
    // Only the fourth case contains 42, as the value of the developer key. Its error may name the
    // key but must not quote what was given for it.
    EXPECT_EQ(read.ErrorMessage().find("42"), std::string::npos) << read.ErrorMessage();
  }
}

}  // namespace
}  // namespace quendra::analyticstest
