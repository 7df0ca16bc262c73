// Decoding GM texts: Json::Deserialize side by side with nlohmann::json::parse
// and RapidJSON's Document::Parse on the same texts. Documents: a typical
// ~1 KB handshake answer, a ~64 KB answer whose "settings" text carries many
// remote settings, and a ~64 KB settings object nested four levels deep.
// "Answer" decodes the answer only; "AnswerAndSettings" also decodes the two
// JSON texts it carries ("gameSettings" and "settings"), as the GM client does.
// Throughput is reported per byte of the document. Repetitions come from
// --benchmark_repetitions; compare the medians.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>
#include <rapidjson/document.h>

#include "utils/Json.h"

namespace {

// The text as a JSON string literal.
std::string Quote(std::string_view text) {
  // Escapes only quotes and backslashes, which is enough because the texts built here hold no
  // control characters. A text that is already escaped is escaped again: \" inside a setting
  // becomes \\\" in the answer.
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
    }
    out += c;
  }
  return out + '"';
}

std::string GameSettingsText() {
  // The adjacent raw literals join into one text with nothing between them, so each piece has to
  // end with the comma that separates it from the next.
  return R"({"adjustFirstOpenEvent":"a1b2c3","adjustFirstLevelCompletedEvent":"d4e5f6",)"
         R"("adjustInterstitialAttemptEvent":"g7h8i9","adjustInterstitialShowEvent":"j1k2l3",)"
         R"("adjustRewardedShowEvent":"m4n5o6","adjustPaymentInitEvent":"p7q8r9","adjustGiftEvent":"s1t2u3",)"
         R"("minClientVersion":1.4,"appStoreId":"1534567890","trackProgress":true,"pushEnabled":false,)"
         R"("liveTuneEnabled":true,"subscriptionEnabled":false,"leaderboardEnabled":true,"legacyMarketingEnabled":false})";
}

// One remote setting of a kind chosen by its index: integers, decimals, flags,
// texts with escapes, lists and small objects, as remote settings hold them.
std::string SettingEntry(std::size_t i) {
  // The index ends every key, so no two settings in one object share a name and no decoder has to
  // deal with duplicates.
  const std::string n = std::to_string(i);
  switch (i % 6) {
    case 0: return "\"interstitialInterval_" + n + "\":" + std::to_string(30 + i % 90);
    // The decimals are the plain remainder without zero padding: index 7 gives 4.7 and index 13
    // gives 2.13.
    case 1: return "\"difficultyScale_" + n + "\":" + std::to_string(1 + i % 4) + "." + std::to_string(i % 100);
    // Indexes that reach this case are 2, 8, 14 and so on; their remainder by 4 is 2, 0, 2, so the
    // flag alternates between true and false.
    case 2: return "\"featureEnabled_" + n + "\":" + (i % 4 == 2 ? "true" : "false");
    case 3: return "\"welcomeText_" + n + "\":\"Welcome back, \\\"champion\\\" #" + n + "!\"";
    case 4: return "\"rewardTable_" + n + "\":[100,250,500," + n + "]";
    default: return "\"popupConfig_" + n + "\":{\"interval\":" + n + ",\"enabled\":true,\"weight\":0.75}";
  }
}

std::string SettingsText(std::size_t count) {
  // The two fixed settings come first, so each generated entry can start with a comma, and a count
  // of 0 still gives a valid object.
  std::string text = "{\"idfaAuthenticationOnInitialize\":true,\"idfaAuthorizationInterval\":3";
  for (std::size_t i = 0; i < count; ++i) {
    text += ',';
    text += SettingEntry(i);
  }
  return text + '}';
}

std::string Answer(std::size_t settingsCount) {
  // Both settings texts go in as JSON strings, not as objects, so decoding the answer yields them
  // as text and a second decode is needed to read them. The player id and server time do not fit
  // in 32 bits.
  return "{\"ServerReturnCode\":0,\"playerId\":918273645501,\"abTestId\":12,\"abTestGroup\":2,"
         "\"serverTime\":1718035200123,\"gameSettings\":" +
         Quote(GameSettingsText()) + ",\"settings\":" + Quote(SettingsText(settingsCount)) +
         ",\"qualitySetting\":2,\"message\":\"OK\"}";
}

// The smallest answer of at least `bytes` bytes.
std::string AnswerOfSize(std::size_t bytes) {
  std::size_t count = 0;
  std::string answer = Answer(count);
  while (answer.size() < bytes) {
    // Estimates the missing entries at 64 bytes each and rebuilds the whole answer: 640 bytes
    // short adds 11 entries. The leading 1 keeps the loop moving when fewer than 64 bytes are
    // missing.
    count += 1 + (bytes - answer.size()) / 64;
    answer = Answer(count);
  }
  return answer;
}

// Remote settings grouped by feature, four levels deep: groups of sections of settings.
std::string NestedSettingsText(std::size_t bytes) {
  std::string text = "{";
  // The size is checked only between groups, so the text always ends on a complete group and may
  // run past the target by up to about one group.
  for (std::size_t group = 0; text.size() < bytes; ++group) {
    if (group > 0) text += ',';
    text += "\"feature_" + std::to_string(group) + "\":{\"enabled\":true,\"sections\":{";
    for (std::size_t section = 0; section < 4; ++section) {
      if (section > 0) text += ',';
      text += "\"section_" + std::to_string(section) + "\":{";
      for (std::size_t i = 0; i < 6; ++i) {
        if (i > 0) text += ',';
        // Numbers the settings without gaps, 4 sections of 6 to a group: group 1, section 2, entry
        // 3 is 24 + 12 + 3 = 39. Each section starts at a multiple of 6, so it holds one setting
        // of each kind.
        text += SettingEntry(group * 24 + section * 6 + i);
      }
      text += '}';
    }
    text += "}}";
  }
  return text + '}';
}

// Built on the first call and then kept, so the decoders compared under one label read the very
// same bytes. The benchmarks fetch it before their loop, which leaves the building untimed.
const std::string& SmallAnswer() {
  static const std::string answer = AnswerOfSize(1024);
  return answer;
}

const std::string& LargeAnswer() {
  static const std::string answer = AnswerOfSize(64 * 1024);
  return answer;
}

const std::string& NestedSettings() {
  static const std::string text = NestedSettingsText(64 * 1024);
  return text;
}

// Takes a function rather than a text, so the document is built when the benchmark runs and not at
// registration. The result lives inside the loop, so the time includes destroying it as well as
// decoding.
void ZelkorAnswer(benchmark::State& state, const std::string& (*input)()) {
  const std::string& text = input();
  for (auto _ : state) {
    ZelkorUtils::JsonResult result = ZelkorUtils::Json::Deserialize(text);
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

void NlohmannAnswer(benchmark::State& state, const std::string& (*input)()) {
  const std::string& text = input();
  for (auto _ : state) {
    nlohmann::json result = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

void RapidjsonAnswer(benchmark::State& state, const std::string& (*input)()) {
  const std::string& text = input();
  for (auto _ : state) {
    // A new document each time starts with its own allocator, so no memory from an earlier pass is
    // reused. This form of Parse leaves the input unchanged, which allows the same text to be
    // parsed again.
    rapidjson::Document result;
    result.Parse(text.data(), text.size());
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

// The input has to carry "gameSettings" and "settings" as texts, because the values are used
// without a check. Answers from Answer do; NestedSettings does not, so it is registered only with
// the decoders that make a single pass.
void RapidjsonAnswerAndSettings(benchmark::State& state, const std::string& (*input)()) {
  const std::string& text = input();
  for (auto _ : state) {
    rapidjson::Document answer;
    answer.Parse(text.data(), text.size());
    const rapidjson::Value& gameSettingsText = answer["gameSettings"];
    const rapidjson::Value& settingsText = answer["settings"];
    rapidjson::Document gameSettings;
    // The string belongs to the answer document, already unescaped, so that document has to
    // outlive both inner parses. Passing the length saves a search for the terminator.
    gameSettings.Parse(gameSettingsText.GetString(), gameSettingsText.GetStringLength());
    rapidjson::Document settings;
    settings.Parse(settingsText.GetString(), settingsText.GetStringLength());
    benchmark::DoNotOptimize(gameSettings);
    benchmark::DoNotOptimize(settings);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

void ZelkorAnswerAndSettings(benchmark::State& state, const std::string& (*input)()) {
  const std::string& text = input();
  for (auto _ : state) {
    const ZelkorUtils::JsonResult answer = ZelkorUtils::Json::Deserialize(text);
    // Find and AsString are dereferenced directly, relying on both keys being present as texts.
    ZelkorUtils::JsonResult gameSettings = ZelkorUtils::Json::Deserialize(*answer.Value().Find("gameSettings")->AsString());
    ZelkorUtils::JsonResult settings = ZelkorUtils::Json::Deserialize(*answer.Value().Find("settings")->AsString());
    benchmark::DoNotOptimize(gameSettings);
    benchmark::DoNotOptimize(settings);
  }
  // Counts the answer's bytes once although the inner texts are decoded a second time, so these
  // rates compare with the other AnswerAndSettings rows and not with the Answer rows.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

void NlohmannAnswerAndSettings(benchmark::State& state, const std::string& (*input)()) {
  const std::string& text = input();
  for (auto _ : state) {
    const nlohmann::json answer = nlohmann::json::parse(text);
    // get_ref hands out the string held by the answer without copying it, so no copy is added to
    // the measured time.
    nlohmann::json gameSettings = nlohmann::json::parse(answer["gameSettings"].get_ref<const std::string&>());
    nlohmann::json settings = nlohmann::json::parse(answer["settings"].get_ref<const std::string&>());
    benchmark::DoNotOptimize(gameSettings);
    benchmark::DoNotOptimize(settings);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}

BENCHMARK_CAPTURE(ZelkorAnswer, 1KB, SmallAnswer);
BENCHMARK_CAPTURE(RapidjsonAnswer, 1KB, SmallAnswer);
BENCHMARK_CAPTURE(NlohmannAnswer, 1KB, SmallAnswer);
BENCHMARK_CAPTURE(ZelkorAnswer, 64KB, LargeAnswer);
BENCHMARK_CAPTURE(RapidjsonAnswer, 64KB, LargeAnswer);
BENCHMARK_CAPTURE(NlohmannAnswer, 64KB, LargeAnswer);
// This document is a real nested object rather than text inside a string, so it measures building
// nested values where the large answer mostly measures unescaping one long string.
BENCHMARK_CAPTURE(ZelkorAnswer, NestedSettings64KB, NestedSettings);
BENCHMARK_CAPTURE(RapidjsonAnswer, NestedSettings64KB, NestedSettings);
BENCHMARK_CAPTURE(NlohmannAnswer, NestedSettings64KB, NestedSettings);
BENCHMARK_CAPTURE(ZelkorAnswerAndSettings, 1KB, SmallAnswer);
BENCHMARK_CAPTURE(RapidjsonAnswerAndSettings, 1KB, SmallAnswer);
BENCHMARK_CAPTURE(NlohmannAnswerAndSettings, 1KB, SmallAnswer);
BENCHMARK_CAPTURE(ZelkorAnswerAndSettings, 64KB, LargeAnswer);
BENCHMARK_CAPTURE(RapidjsonAnswerAndSettings, 64KB, LargeAnswer);
BENCHMARK_CAPTURE(NlohmannAnswerAndSettings, 64KB, LargeAnswer);

}  // namespace
