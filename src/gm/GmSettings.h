#pragma once
// GmSettings: the deployment facts of the GM client, read from the app's
// settings (TOML file plus environment overrides, see engine::Settings):
//
//   key                   environment override            meaning
//   gm.tracker_url        QUENDRA_GM_TRACKER_URL          base URL of the GM service (https, path ".../tracker")
//   gm.game_id            QUENDRA_GM_GAME_ID              the game's id in the GM service (non-zero)
//   gm.secret_key         QUENDRA_GM_SECRET_KEY           the game's secret key (secret: never shown or logged)
//   gm.ca_file            QUENDRA_GM_CA_FILE              PEM file trusted instead of the system's CAs (test servers)
//   gm.android_store_url  QUENDRA_GM_ANDROID_STORE_URL    Android store origin of the store page
//   gm.ios_store_url      QUENDRA_GM_IOS_STORE_URL        iOS store origin of the store page
//
// No credential is compiled into the client: a development build passes its
// development game id and key as the defaults of FromSettings.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Result.h"

namespace engine {
class Settings;
}

namespace ZelkorGM {

struct GmSettings {
  /// Base URL every endpoint path is appended to. The default names no real host (".invalid"
  /// never resolves), so an unconfigured build starts offline instead of sending its key anywhere.
  std::string trackerUrl = "https://gm.invalid/tracker";
  /// The game's id in the GM service; 0 stops the handshake with an error.
  std::int32_t gameId = 0;
  /// The game's secret key; sent with every request, never logged.
  std::string secretKey;
  /// PEM file of certificates trusted instead of the system's store; empty uses the system's.
  std::filesystem::path caFile;
  /// Origin of the Android store page ("/store/apps/details?id=<store id>" is appended).
  std::string androidStoreUrl = "https://play.google.com";
  /// Origin of the iOS store page ("/app/id<store id>" is appended).
  std::string iosStoreUrl = "https://apps.apple.com";

  static constexpr std::string_view TrackerUrlKey = "gm.tracker_url";
  static constexpr std::string_view GameIdKey = "gm.game_id";
  static constexpr std::string_view SecretKeyKey = "gm.secret_key";
  static constexpr std::string_view CaFileKey = "gm.ca_file";
  static constexpr std::string_view AndroidStoreUrlKey = "gm.android_store_url";
  static constexpr std::string_view IosStoreUrlKey = "gm.ios_store_url";

  /// Reads every key above (absent keys keep the value of defaults) and marks gm.secret_key
  /// secret. Fails with a message naming the key, never a secret value, when a value has the
  /// wrong type, a URL is not https or the game id does not fit 32 bits.
  static engine::Result<GmSettings> FromSettings(engine::Settings& settings, const GmSettings& defaults);
  /// The same with the defaults above.
  static engine::Result<GmSettings> FromSettings(engine::Settings& settings);
};

}  // namespace ZelkorGM
