#pragma once
// The procedural sprites of the UI, painted at start-up into one shared
// atlas so that images using them draw in few commands: a 9-sliced rounded
// panel, a circle, a coin, a pointing hand for tutorials, happy and sad
// emoji faces, gold, silver and bronze cups and a white pixel. Country flags
// of two or three stripes are painted on request and kept.

#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Sprite.h"

namespace engine {

namespace detail {
class TextureAtlas;
}

/// The sprites painted at start-up.
enum class BuiltinSprite {
  WhitePixel,
  RoundedPanel,
  Circle,
  Coin,
  Hand,
  EmojiHappy,
  EmojiSad,
  CupGold,
  CupSilver,
  CupBronze,
};

/// Direction of a flag's stripes.
enum class FlagStripes { Horizontal, Vertical };

class SpriteLibrary {
 public:
  /// Paints every built-in sprite.
  SpriteLibrary();
  ~SpriteLibrary();
  SpriteLibrary(const SpriteLibrary&) = delete;
  SpriteLibrary& operator=(const SpriteLibrary&) = delete;

  /// A built-in sprite.
  std::shared_ptr<const Sprite> Get(BuiltinSprite sprite) const;
  /// A sprite by name (built-in names are "WhitePixel", "RoundedPanel", …), or null.
  std::shared_ptr<const Sprite> Find(std::string_view name) const;
  /// A flag of 2 or 3 stripes in the given colours (top to bottom, or left to right); painted once per colours.
  std::shared_ptr<const Sprite> Flag(std::span<const glm::vec4> stripeColors, FlagStripes direction);
  /// Adds a sprite from straight RGBA pixels (rows from the top) with 9-slice borders (left, bottom, right, top).
  std::shared_ptr<const Sprite> Add(std::string name, int width, int height, std::span<const std::uint8_t> rgba,
                                    glm::vec4 border = glm::vec4(0.0F));
  /// The atlas every sprite of the library lives in.
  std::shared_ptr<const UiTexture> Texture() const;

 private:
  std::unique_ptr<detail::TextureAtlas> _atlas;
  std::vector<std::shared_ptr<const Sprite>> _builtins;
  std::map<std::string, std::shared_ptr<const Sprite>, std::less<>> _byName;
};

}  // namespace engine
