#pragma once
// The flag pictures of the leaderboard by lower-case country code, and the
// picture used for a code that is not in the table.

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Random.h"
#include "engine/ui/Sprite.h"
#include "runtime/SerializableDictionary.h"

namespace Game::Scripts::Models::Leaderboards {

/// Lower-case country code to flag picture.
using CountryFlagsDictionary =
    ZelkorUtils::SerializableDictionary::SerializableDictionary<std::string, std::shared_ptr<const engine::Sprite>>;

class CountryFlagsContainer {
 public:
  /// The flag table.
  const CountryFlagsDictionary& Flags() const { return _flags; }
  /// Adds or replaces the flag of a code (stored lower-cased).
  void SetFlag(std::string_view countryCode, std::shared_ptr<const engine::Sprite> flag);
  /// The picture for codes that are not in the table.
  const std::shared_ptr<const engine::Sprite>& DefaultFlag() const { return _defaultFlag; }
  void SetDefaultFlag(std::shared_ptr<const engine::Sprite> flag) { _defaultFlag = std::move(flag); }

  /// The flag of the code, case ignored; the default flag when the code is unknown.
  /// A missing or empty code is reported on the error channel and looked up as "NaN".
  std::shared_ptr<const engine::Sprite> GetFlag(std::string_view countryCode) const;
  /// A uniformly random code of the table drawn from random (empty when the table is).
  std::string GetRandomCountryCode(engine::Random& random) const;

 private:
  std::shared_ptr<const engine::Sprite> _defaultFlag;
  CountryFlagsDictionary _flags;
};

}  // namespace Game::Scripts::Models::Leaderboards
