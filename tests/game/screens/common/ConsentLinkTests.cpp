// The consent notice as the game builds it, its links tapped through the
// input system: a web link reaches the platform's opener, anything else
// written into a link tag never does.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "engine/ui/Text.h"
#include "game/screens/common/CommonScreenTypes.h"
#include "game/screens/common/CommonScreensFactory.h"
#include "game/screens/common/ConsentOverlay.h"
#include "navigation/OverlayManager.h"
#include "runtime/ZelLog.h"

namespace {

using ::Game::ZelkorTemplates::UI::Common::Scripts::CommonScreensFactory;
using ::Game::ZelkorTemplates::UI::Common::Scripts::CommonScreenTypes;
using ::Game::ZelkorTemplates::UI::Common::Scripts::ConsentOverlay;
using quendra::test::ScreensFixture;

// Opens the consent overlay through the overlay manager and records each address handed to the
// application's opener, so a test can compare the taps it made with what got through.
class ConsentLinkTest : public ScreensFixture {
 protected:
  ConsentLinkTest() {
    // The recorder stands in for the platform's opener, so no browser starts, and it returns true
    // as an opener that succeeded. It is in place before the overlay opens.
    w.World().GetApplication().SetUrlOpener([this](std::string_view url) {
      opened.emplace_back(url);
      return true;
    });
    ZelkorNavigation::Nav::Overlay()->Open(CommonScreenTypes::ConsentOverlay);
    w.Seconds(0.5F);
    // The cast gives null if no overlay or another kind of overlay is active. TapLink uses the
    // pointer unchecked, so a test has to assert it first.
    consent = dynamic_cast<ConsentOverlay*>(ZelkorNavigation::Nav::Overlay()->ActiveOverlayView());
  }
  /// Taps the middle of the first part of the link with id in the consent text.
  void TapLink(const std::string& id) {
    engine::Text& text = *consent->_linkText;
    for (const engine::TextLinkRegion& region : text.LinkRegions()) {
      if (region.Id != id) continue;
      // The region's box is in the text's local space, while the input system needs a point on the
      // screen.
      Tap(engine::RectTransform::Require(text.GetGameObject()).LocalPointToScreenPoint(region.Box.Center()));
      return;
    }
    // This does not stop the test, so the remaining links are still tapped and reported.
    ADD_FAILURE() << "no link " << id;
  }

  ConsentOverlay* consent = nullptr;
  std::vector<std::string> opened;
};

TEST_F(ConsentLinkTest, ATappedWebLinkOpensAndAnythingElseInALinkNeverDoes) {
  ASSERT_NE(consent, nullptr);
  TapLink(CommonScreensFactory::PrivacyUrl);
  ASSERT_EQ(opened, (std::vector<std::string>{CommonScreensFactory::PrivacyUrl}));

  const std::vector<std::string> hostile{"file:///etc/passwd", "javascript:alert(1)",
                                         "https://quendra.example/`reboot`", "https://x.example/;rm$IFS-rf"};
  std::string markup;
  // The address itself is the link's id, which TapLink searches for, and the line break gives each
  // link a row of its own to be tapped on.
  for (const std::string& link : hostile) markup += "<link=\"" + link + "\">tap here</link>\n";
  consent->_linkText->SetText(markup);
  ZelkorLog::ZelLog::IsDebugModeOn = true;
  for (const std::string& link : hostile) {
    SCOPED_TRACE(link);
    TapLink(link);
  }
  ZelkorLog::ZelLog::IsDebugModeOn = false;
  // The one entry is the privacy link from the first tap; the four links after it must add
  // nothing.
  EXPECT_EQ(opened.size(), 1U) << "only the web link was handed to the opener";
  int refusals = 0;
  for (const auto& line : w.Log().Lines()) {
    if (line.text.find("Refused to open a link") != std::string::npos) ++refusals;
  }
  // A tap that missed its link would also leave the opener untouched. Counting one logged refusal
  // for each of the four links rules that out.
  EXPECT_EQ(refusals, static_cast<int>(hostile.size())) << "each tap reached the notice and was refused";
}

}  // namespace
