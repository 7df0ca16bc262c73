/*
 * Maps an ad format to fixed text; the returned views point at string literals, so they stay valid
 * for the whole run.
 */
#include "gm/Models/AdFormat.h"

namespace ZelkorUtils::Models {

std::string_view AdFormatName(AdFormat format) {
  switch (format) {
    case AdFormat::None:
      return "None";
    case AdFormat::Banner:
      return "Banner";
    case AdFormat::Interstitial:
      return "Interstitial";
    case AdFormat::RewardedVideo:
      return "RewardedVideo";
    case AdFormat::Native:
      return "Native";
  }
  return "Unknown";
}

}  // namespace ZelkorUtils::Models
