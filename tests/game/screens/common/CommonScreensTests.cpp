/*
 * Drives the shared overlays and popups from the outside and checks what a player, the stores and
 * the reporting would see. A test raises a controller event or clicks a button, lets time run with
 * Seconds so that the scale animations and queues can move on, then reads the active overlay or
 * popup, the recorded reports, the opened addresses or the stored settings. Reports made before
 * FinishGmHandshake are held back, so a test that reads them has to finish the handshake first.
 * The waits are part of each check: reading straight after a click would catch a screen that is
 * still opening or closing.
 */
#include <string>

#include "CommonScreensFixture.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/screens/common/CommonScreenTypes.h"
#include "game/screens/common/ConsentOverlay.h"
#include "game/screens/common/IDFAAuthorizationOverlay.h"
#include "game/screens/common/LinkPolicy.h"
#include "game/screens/common/SettingsPopup.h"
#include "game/screens/common/SliderButton.h"
#include "game/screens/common/UpdateRequiredPopup.h"
#include "gm/ZelGmControllerBase.h"
#include "gm/ZelGmIDFAController.h"
#include "navigation/CommonContentTypes.h"
#include "runtime/ZelLog.h"
#include "navigation/OverlayManager.h"
#include "navigation/PopupManager.h"
#include "utils/InternetConnectionController.h"
#include "utils/JsonValue.h"

namespace quendra::test {
namespace {

using ::Game::ZelkorTemplates::UI::Common::Scripts::CommonScreenTypes;
using ::Game::ZelkorTemplates::UI::Common::Scripts::IDFAAuthorizationOverlay;
using ::Game::ZelkorTemplates::UI::Common::Scripts::LinkPolicy;
using ::Game::ZelkorTemplates::UI::Common::Scripts::SliderButton;
using ZelkorGM::ZelGmIDFAController;
using ZelkorNavigation::CommonContentTypes;

// The attribution event's values member as text.
std::string Value(const ZelkorUtils::JsonMap& event, std::string_view key) {
  // Looks up in two steps, first the nested map, then the key inside it. An event without that map
  // gives an empty string, so a comparison fails with a readable message instead of following a
  // null pointer.
  const ZelkorUtils::JsonValue* values = event.Find("eventValues");
  return values != nullptr && values->AsMap() != nullptr ? Text(*values->AsMap(), key) : std::string();
}

class AuthorizationOverlayTest : public CommonScreensTest {
 protected:
  IDFAAuthorizationOverlay& Overlay() { return *screens.Authorization; }
  /// The authorization controller asks for the custom overlay; it finishes scaling in.
  void Request(bool atStart = true, bool isInitial = false) {
    ZelGmIDFAController::IDFACustomUiAuthorizationInitiated.Raise(atStart, isInitial);
    Seconds(0.4F);
  }
};

TEST_F(AuthorizationOverlayTest, ThreeShowsAreCountedAndTheThirdReportCarriesCountThree) {
  // Each turn closes the overlay before the next request, because a request made while an overlay
  // is up would wait instead of counting as a new show.
  for (int i = 0; i < 3; ++i) {
    Request();
    ASSERT_EQ(ActiveOverlay(), CommonContentTypes::IDFAAuthorizationOverlay);
    Overlay()._laterButton->Click();
    Seconds(0.3F);
    ASSERT_EQ(ActiveOverlay(), "");
  }
  // The counter is static and the expected value is absolute, so this holds only if it stands at
  // zero when the test starts.
  EXPECT_EQ(IDFAAuthorizationOverlay::TotalShowCount(), 3);
  EXPECT_TRUE(AnalyticsReports("ATTCustomOverlay").empty()) << "nothing is reported before the GM client is up";
  EXPECT_TRUE(AttributionEvents().empty());

  // The handshake releases all three held reports in the order they were made, so index 2 is the
  // third show and carries the count it had at that time.
  FinishGmHandshake();
  const auto analytics = AnalyticsReports("ATTCustomOverlay");
  ASSERT_EQ(analytics.size(), 3U);
  // Parameters is an optional; it is asserted here because the next line dereferences it.
  ASSERT_TRUE(analytics[2].Parameters.has_value());
  const ZelkorUtils::JsonMap& third = *analytics[2].Parameters;
  EXPECT_EQ(Text(third, "Count"), "3");
  EXPECT_EQ(Text(third, "Result"), "Later");
  // Request() was called with its defaults, atStart true and isInitial false, and the flags travel
  // as the words True and False.
  EXPECT_EQ(Text(third, "AtStart"), "True");
  EXPECT_EQ(Text(third, "IsInitial"), "False");
  EXPECT_EQ(Text(third, "AbTestId"), "0");
  const auto attribution = AttributionEvents();
  ASSERT_EQ(attribution.size(), 3U);
  EXPECT_EQ(Text(attribution[2], "eventName"), "ATTCustomOverlay");
  EXPECT_EQ(Value(attribution[2], "Count"), "3");
  EXPECT_EQ(Value(attribution[2], "Result"), "Later");
}

TEST_F(AuthorizationOverlayTest, TheOpenShowsTheRemoteTextsAndTheGlowFades) {
  Request();
  EXPECT_EQ(Overlay()._headerText->GetText(), IDFAAuthorizationOverlay::HeaderDefault);
  EXPECT_EQ(Overlay()._descriptionText->GetText(), IDFAAuthorizationOverlay::DescriptionDefault);
  Seconds(0.3F);
  // About 0.7 s have passed since the request, 0.4 in Request and 0.3 above, which is enough for
  // the alpha to drop below 0.8.
  EXPECT_LT(Overlay()._glowImage->Color().a, 0.8F) << "the glow fades while the overlay waits";
}

TEST_F(AuthorizationOverlayTest, LaterSendsOneAnalyticsAndOneAttributionEventAndCloses) {
  FinishGmHandshake();
  Request(false, true);
  Overlay()._laterButton->Click();
  // The first click settles the answer. The second Later and the Allow come while the overlay is
  // closing and must add no report, change no result and ask the system nothing.
  Overlay()._laterButton->Click();
  Overlay()._allowButton->Click();
  Seconds(0.3F);
  FinishGmHandshake();
  EXPECT_EQ(ActiveOverlay(), "");
  const auto analytics = AnalyticsReports("ATTCustomOverlay");
  ASSERT_EQ(analytics.size(), 1U);
  EXPECT_EQ(Text(*analytics[0].Parameters, "Result"), "Later");
  EXPECT_EQ(Text(*analytics[0].Parameters, "IsInitial"), "True");
  ASSERT_EQ(AttributionEvents().size(), 1U);
  EXPECT_EQ(Value(AttributionEvents()[0], "Result"), "Later");
  EXPECT_FALSE(ZelGmIDFAController::IDFAAuthorizationRequested()) << "later does not ask the system";
}

TEST_F(AuthorizationOverlayTest, AllowAsksTheSystemAndWaitsForTheStatusChange) {
  Request();
  Overlay()._allowButton->Click();
  // Two seconds is far longer than the 0.3 s in which Later closes the overlay, so one still in
  // view is waiting for the status and not just animating.
  Seconds(2.0F);
  EXPECT_EQ(ActiveOverlay(), CommonContentTypes::IDFAAuthorizationOverlay);
  EXPECT_TRUE(ZelGmIDFAController::IDFAAuthorizationRequested());
  // The button is locked after the first press, so a player cannot answer again while the system's
  // own question is pending.
  EXPECT_FALSE(Overlay()._allowButton->Interactable());
  EXPECT_FLOAT_EQ(Overlay()._glowImage->Color().a, 1.0F) << "the glow stops";
  FinishGmHandshake();
  ASSERT_EQ(AnalyticsReports("ATTCustomOverlay").size(), 1U);
  EXPECT_EQ(Text(*AnalyticsReports("ATTCustomOverlay")[0].Parameters, "Result"), "Allow");

  // The status event is what closes the overlay on the Allow path.
  ZelGmIDFAController::AuthorizationStatusChanged.Raise(ZelkorGM::Models::IDFAAuthorizationStatus::Authorized);
  Seconds(0.3F);
  EXPECT_EQ(ActiveOverlay(), "");
}

TEST_F(AuthorizationOverlayTest, ARequestWhileAnotherOverlayIsUpWaitsForItsClose) {
  ZelkorNavigation::Nav::Overlay()->Open(CommonContentTypes::LoadingOverlay);
  Seconds(0.4F);
  // This request comes while the loading overlay is in view, so it must neither replace that
  // overlay nor get lost.
  Request();
  EXPECT_EQ(ActiveOverlay(), CommonContentTypes::LoadingOverlay);
  ZelkorNavigation::Nav::Overlay()->Close();
  // Longer than the other waits, because the loading overlay has to go before the waiting one can
  // come in.
  Seconds(0.6F);
  EXPECT_EQ(ActiveOverlay(), CommonContentTypes::IDFAAuthorizationOverlay);
  // A request that had to wait counts as one show, not one for the request and another for the
  // opening.
  EXPECT_EQ(IDFAAuthorizationOverlay::TotalShowCount(), 1);
}

TEST_F(CommonScreensTest, TheNoConnectionNoticeComesWithALossAndLeavesOnlyWhenTheNetworkIsBack) {
  ZelkorUtils::InternetConnectionController::Initialize();
  Seconds(1.5F);
  // Asserted first, so that the notice further down can be put down to the loss and not to a
  // connection that was missing from the start.
  ASSERT_TRUE(ZelkorUtils::InternetConnectionController::HasConnection());
  EXPECT_EQ(ActiveOverlay(), "");

  SetOnline(false);
  Seconds(1.5F);
  EXPECT_EQ(ActiveOverlay(), CommonContentTypes::NoInternetOverlay);
  // Another report of a lost connection (a change of the kind of network) leaves it up.
  ZelkorUtils::InternetConnectionController::StatusChanged.Raise(false);
  // Three seconds is twice the wait that brings the notice up or takes it down, so a notice that
  // leaves by itself or is toggled by the repeated report would be caught.
  Seconds(3.0F);
  EXPECT_EQ(ActiveOverlay(), CommonContentTypes::NoInternetOverlay);

  SetOnline(true);
  Seconds(1.5F);
  EXPECT_EQ(ActiveOverlay(), "");
}

TEST_F(CommonScreensTest, AnUpdateRequirementJumpsAheadOfTheWaitingPopups) {
  auto* popups = ZelkorNavigation::Nav::Popup();
  // Nothing is ahead of the settings in the queue, so they open at once and hold the place that
  // the other two popups wait for.
  popups->Register(CommonScreenTypes::SettingsPopup, ZelkorNavigation::Models::NavigationType::Queue);
  Seconds(0.5F);
  ASSERT_EQ(ActivePopup(), CommonScreenTypes::SettingsPopup);
  popups->Register(CommonScreenTypes::NoAdsPopup, ZelkorNavigation::Models::NavigationType::Queue);
  // The requirement arrives last, after the no-ads popup has been registered. In plain queue order
  // the close below would show the no-ads popup instead.
  ZelkorGM::ZelGmControllerBase::UpdateRequired.Raise();
  popups->Close();
  Seconds(0.6F);
  EXPECT_EQ(ActivePopup(), CommonContentTypes::UpdateRequiredPopup);

  // Its button opens the store page through the platform's opener.
  screens.UpdateRequired->_okButton->Click();
  ASSERT_EQ(openedUrls.size(), 1U);
  EXPECT_EQ(openedUrls[0].rfind("https://", 0), 0U) << openedUrls[0];
  EXPECT_NE(openedUrls[0].find("/app"), std::string::npos) << openedUrls[0];
}

// Only plain web addresses reach the platform's opener; nothing else, however it is dressed.
TEST_F(CommonScreensTest, TheConsentNoticeOpensOnlyPlainWebLinks) {
  // The accepted rows cover a scheme in capitals, a query, a fragment and a percent escape. The
  // refused rows cover other schemes, shell characters, raw white space and a missing host. An
  // escaped space, as in a%20b, passes while the raw one in "a b" does not.
  const struct {
    const char* url;
    bool opened;
  } cases[] = {
      {Factory::PrivacyUrl, true},
      {"HTTP://quendra.example/help?topic=a&lang=en#top", true},
      {"https://quendra.example/a%20b", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"JavaScript://quendra.example/%0Aalert(1)", false},
      {"data:text/html,<script>", false},
      {"ftp://quendra.example/file", false},
      {"https://quendra.example/`reboot`", false},
      {"https://quendra.example/$(reboot)", false},
      {"https://quendra.example/;reboot", false},
      {"https://quendra.example/a|sh", false},
      {"https://quendra.example/a b", false},
      {"https://quendra.example/\nrm", false},
      {"https://quendra.example/'x'", false},
      {"https://", false},
      {"https:///path", false},
      {"", false},
      {"  https://quendra.example", false},
  };
  // Debug mode is switched on before the loop because the last check reads the refusal message
  // from the log.
  ZelkorLog::ZelLog::IsDebugModeOn = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    // Emptied for each row, so the expected count of 1 or 0 belongs to that address alone.
    openedUrls.clear();
    EXPECT_EQ(LinkPolicy::IsOpenableWebLink(c.url), c.opened);
    // The rule and the overlay are checked side by side: OpenLink has to return what the policy
    // says, and the opener must have been called exactly when it returns true.
    EXPECT_EQ(screens.Consent->OpenLink(c.url), c.opened);
    EXPECT_EQ(openedUrls.size(), c.opened ? 1U : 0U);
  }
  EXPECT_TRUE(w.Log().Contains("Refused to open a link that is not a plain http or https address"));
}

TEST_F(CommonScreensTest, SliderInitializeAppliesTheStateAtOnceAndFiresItsLists) {
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on);
    SliderButton& slider = *screens.Settings->_vibrationSlider;
    std::vector<std::string> fired;
    // The three handlers write into one list, which records the order of the events as well as
    // which of them fired.
    const auto click = slider.OnClicked.Subscribe([&fired] { fired.emplace_back("click"); });
    const auto onToken = slider.OnSwitchedOn.Subscribe([&fired] { fired.emplace_back("on"); });
    const auto offToken = slider.OnSwitchedOff.Subscribe([&fired] { fired.emplace_back("off"); });
    slider.Initialize(on);
    // For true the list must be exactly click, on. An extra event, a missing one or the opposite
    // order fails the comparison.
    EXPECT_EQ(fired, (std::vector<std::string>{"click", on ? "on" : "off"}));
    EXPECT_EQ(slider._enabledKnob->GetGameObject().ActiveSelf(), on);
    EXPECT_EQ(slider._disabledKnob->GetGameObject().ActiveSelf(), !on);
    // No time passes between Initialize and these checks, so a fill or knob that was still
    // animating towards its place would fail here.
    EXPECT_FLOAT_EQ(slider._activeImage->FillAmount(), on ? 1.0F : 0.0F);
    // Both knobs go to the target of the new state, although one of them is hidden, so the two
    // stay aligned when they swap at the next switch.
    const float target = (on ? slider._enabledTargetPosition : slider._disabledTargetPosition)->AnchoredPosition().x;
    EXPECT_FLOAT_EQ(slider._enabledKnob->AnchoredPosition().x, target);
    EXPECT_FLOAT_EQ(slider._disabledKnob->AnchoredPosition().x, target);
    // The handlers hold a reference to fired, which ends with this turn of the loop while the
    // slider lives on, so they have to be removed here.
    slider.OnClicked.Unsubscribe(click);
    slider.OnSwitchedOn.Unsubscribe(onToken);
    slider.OnSwitchedOff.Unsubscribe(offToken);
  }
}

TEST_F(CommonScreensTest, SoundToggledTwiceRestoresTheSettingAndTheVolume) {
  auto& settings = *screens.Settings;
  auto& application = w.World().GetApplication();
  const bool start = data.SoundEnabled();
  // The volumes below assume that sound starts on: the first toggle mutes to 0 and the second
  // brings back 1.
  ASSERT_TRUE(start);
  settings.ToggleVolume();
  EXPECT_FALSE(data.SoundEnabled());
  EXPECT_FLOAT_EQ(application.MasterVolume(), 0.0F);
  settings.ToggleVolume();
  EXPECT_EQ(data.SoundEnabled(), start);
  EXPECT_FLOAT_EQ(application.MasterVolume(), 1.0F);
}

TEST_F(CommonScreensTest, TheSettingsButtonOpensTheSettingsWhoseSwitchesDriveTheStoredValues) {
  // Vibration starts off while sound is on, so the two clicks below switch in opposite directions
  // and a mix-up of the sliders would show.
  data.SetVibration(false);
  engine::Button& button = Factory::CreateSettingsButton(*canvas);
  button.Click();
  Seconds(0.5F);
  ASSERT_EQ(ActivePopup(), CommonScreenTypes::SettingsPopup);
  auto& settings = *screens.Settings;
  EXPECT_TRUE(settings._soundSlider->IsEnabled());
  EXPECT_FALSE(settings._vibrationSlider->IsEnabled());

  settings._soundSlider->_button->Click();
  settings._vibrationSlider->_button->Click();
  // The stored values and the volume change with the click itself; the fill images are animated
  // and are read only after the one-second wait.
  EXPECT_FALSE(data.SoundEnabled());
  EXPECT_FLOAT_EQ(w.World().GetApplication().MasterVolume(), 0.0F);
  EXPECT_TRUE(data.Vibration());
  Seconds(1.0F);
  EXPECT_FLOAT_EQ(settings._soundSlider->_activeImage->FillAmount(), 0.0F);
  EXPECT_FLOAT_EQ(settings._vibrationSlider->_activeImage->FillAmount(), 1.0F);

  // Its close button closes it.
  button.Click();
  // The settings button has just been pressed a second time with the settings already in view. The
  // single close below must still leave no popup, so that press may not queue another copy.
  Seconds(0.5F);
  ASSERT_NE(settings.CloseButton.Get(), nullptr);
  settings.CloseButton->Click();
  Seconds(0.5F);
  EXPECT_EQ(ActivePopup(), "");
}

}  // namespace
}  // namespace quendra::test
