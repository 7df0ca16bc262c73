/*
 * Stores flags by country code and looks them up again. Both ways go through ToLower, so "DE" and
 * "de" mean the same entry.
 */
#include "game/screens/leaderboard/CountryFlagsContainer.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"

namespace Game::Scripts::Models::Leaderboards {
namespace {

std::string ToLower(std::string_view text) {
  std::string out(text);
  // The character is taken as unsigned because std::tolower is undefined for negative values other
  // than EOF.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

void CountryFlagsContainer::SetFlag(std::string_view countryCode, std::shared_ptr<const engine::Sprite> flag) {
  _flags.Set(ToLower(countryCode), std::move(flag));
}

std::shared_ptr<const engine::Sprite> CountryFlagsContainer::GetFlag(std::string_view countryCode) const {
  std::string code(countryCode);
  if (code.empty()) {
    engine::Log::Error("Country Code is NULL or EMPTY!!!");
    // Lower-cased to "nan" below, so it ends at the default flag unless that code has been added.
    code = "NaN";
  }
  std::shared_ptr<const engine::Sprite> flag;
  if (_flags.TryGetValue(ToLower(code), flag)) return flag;
  return _defaultFlag;
}

std::string CountryFlagsContainer::GetRandomCountryCode(engine::Random& random) const {
  const auto& keys = _flags.Keys();
  // Returns before drawing, so an empty table does not advance the random sequence.
  if (keys.empty()) return {};
  const int pick = random.Range(0, static_cast<int>(keys.size()));
  return keys[static_cast<std::size_t>(pick)];
}

}  // namespace Game::Scripts::Models::Leaderboards
