// The backdrop behind popups and overlays, and the elements lifted above it.

#include <gtest/gtest.h>

#include <memory>

#include "NavigationFixture.h"
#include "TestViews.h"
#include "navigation/BlackenManager.h"
#include "navigation/Models/OverlayParams.h"

namespace quendra::test {
namespace {

constexpr float kDarkness = 0.6F;

// Builds two popups, one overlay and a backdrop that starts hidden. Popup "Clear" is on the
// transparent list, and the coins element is listed for popup "A" only, so each test can compare a
// listed case with an unlisted one.
class BlackenManagerTest : public NavigationTest {
 protected:
  BlackenManagerTest() {
    AddPopup<NumberedPopup<1>>("A");
    AddPopup<NumberedPopup<2>>("Clear");
    AddOverlay<TestOverlay>("Notice");
    popups->SetPopupsWithTransparentBackground({"Clear"});

    backdrop = &CreateUiObject("Backdrop", *canvas);
    image = &backdrop->AddComponent<engine::Image>();
    // The colour is set before the manager is added, and InitialAlphaValue is expected to report
    // this alpha.
    image->SetColor({0.0F, 0.0F, 0.0F, kDarkness});
    backdrop->SetActive(false);
    hud = &CreateUiObject("Hud", *canvas);
    coins = &CreateUiObject("Coins", *hud);

    ZelkorNavigation::BlackenManager::References refs;
    refs.popupRoot = popupRoot;
    refs.overlayRoot = overlayRoot;
    refs.backgroundObject = backdrop;
    refs.backgroundObjectImage = image;
    refs.nonBlockedObjects.push_back({coins, {}, {"A"}});
    blacken = &CreateUiObject("Blacken", *canvas).AddComponent<ZelkorNavigation::BlackenManager>(std::move(refs));
  }

  // True only if the backdrop is visible, a direct child of the root, and its first child, which
  // places it behind its siblings.
  bool BackdropUnder(const engine::GameObject& root) const {
    return backdrop->ActiveSelf() && backdrop->GetTransform().Parent() == &root.GetTransform() &&
           backdrop->GetTransform().GetSiblingIndex() == 0;
  }

  engine::GameObject* backdrop = nullptr;
  engine::Image* image = nullptr;
  engine::GameObject* hud = nullptr;
  engine::GameObject* coins = nullptr;
  ZelkorNavigation::BlackenManager* blacken = nullptr;
};

TEST_F(BlackenManagerTest, BackdropGoesDownAtAllPopupsClosedNotAtThePopupsClose) {
  EXPECT_FLOAT_EQ(blacken->InitialAlphaValue(), kDarkness);
  popups->Register("A");
  w.Frames(2);
  EXPECT_TRUE(BackdropUnder(*popupRoot));
  popups->CloseNow();
  EXPECT_TRUE(backdrop->ActiveSelf()) << "stays up between popups";
  int allClosed = 0;
  // The check inside the handler fixes the order: by the time this listener runs, the backdrop
  // must already be hidden.
  const auto token = popups->AllPopupsClosed.Subscribe([&] {
    ++allClosed;
    EXPECT_FALSE(backdrop->ActiveSelf());
  });
  // AllPopupsClosed comes some frames after CloseNow: two frames later the backdrop is still up,
  // after four it is down.
  w.Frames(2);
  EXPECT_TRUE(backdrop->ActiveSelf());
  w.Frames(2);
  EXPECT_EQ(allClosed, 1);
  EXPECT_FALSE(backdrop->ActiveSelf());
  // The handler refers to the local counter, so it must not outlive this test body.
  popups->AllPopupsClosed.Unsubscribe(token);
}

TEST_F(BlackenManagerTest, TransparentPopupShowsTheBackdropWithAlphaZeroUntilTheNextClose) {
  popups->Register("Clear");
  w.Frames(2);
  EXPECT_TRUE(BackdropUnder(*popupRoot));
  // The backdrop object stays active for a transparent popup; only its alpha changes, from 0.6 to
  // 0, and the close restores it.
  EXPECT_FLOAT_EQ(image->Color().a, 0.0F);
  popups->CloseNow();
  EXPECT_FLOAT_EQ(image->Color().a, kDarkness);
}

TEST_F(BlackenManagerTest, BackdropFollowsTheOverlayWhileOneIsUp) {
  popups->Register("A");
  w.Frames(2);
  // With these arguments the overlay opens and closes within the calls, so no frames are stepped
  // before the checks.
  overlays->Open(std::make_shared<ZelkorNavigation::Models::OverlayParams>("Notice", false, true, false));
  EXPECT_TRUE(BackdropUnder(*overlayRoot));
  overlays->Close();
  EXPECT_TRUE(BackdropUnder(*popupRoot)) << "back behind the popup that is still up";
  popups->CloseNow();
  w.Seconds(0.5F);
  EXPECT_FALSE(backdrop->ActiveSelf());

  // This time no popup is up, so closing the overlay hides the backdrop instead of moving it back.
  overlays->Open(std::make_shared<ZelkorNavigation::Models::OverlayParams>("Notice", false, true, false));
  EXPECT_TRUE(BackdropUnder(*overlayRoot));
  overlays->Close();
  EXPECT_FALSE(backdrop->ActiveSelf());
}

TEST_F(BlackenManagerTest, ListedElementIsLiftedAboveTheBackdropWhileItsPopupIsShown) {
  popups->Register("A");
  w.Frames(2);
  // Lifting means reparenting: the element becomes a child of the backdrop itself and returns to
  // its old parent on close.
  EXPECT_EQ(coins->GetTransform().Parent(), &backdrop->GetTransform());
  popups->CloseNow();
  EXPECT_EQ(coins->GetTransform().Parent(), &hud->GetTransform());
  w.Seconds(0.5F);
  popups->Register("Clear");
  w.Frames(2);
  EXPECT_EQ(coins->GetTransform().Parent(), &hud->GetTransform()) << "not listed for this popup";
}

}  // namespace
}  // namespace quendra::test
