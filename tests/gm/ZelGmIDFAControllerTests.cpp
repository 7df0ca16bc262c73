// Tracking authorization: the bookkeeping on platforms without the permission, and the iOS flow
// through a stand-in for the system dialog.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GmTestFixture.h"
#include "engine/io/PlayerPrefs.h"
#include "gm/RemoteSettings/ZelGmRemoteSettings.h"
#include "gm/ZelGm.h"
#include "gm/ZelGmIDFAController.h"

namespace quendra::gmtest {
namespace {

using ZelkorGM::ZelGm;
using ZelkorGM::ZelGmIDFAController;
using ZelkorGM::Models::IDFAAuthorizationStatus;
using Status = ZelGm::InitializationStatus;

// Matched as part of the logged text, so the spelling has to stay the same as in the message the
// controller writes.
constexpr const char* kOnlyIos = "[ZelGmIDFAController] : Request Authorization is ONLY avaliable in iOS";

class IdfaTest : public GmTest {
 protected:
  // Remote settings as a previous run stored them, reported by an offline start.
  void UseRemoteSettings(const std::string& settings) {
    // The text must be stored before the status change below, which is what makes the remote
    // settings report what an earlier run left.
    engine::PlayerPrefs::SetString("settings", settings);
    ZelGmIDFAController::Initialize();
    // The cast is unchecked: it relies on RemoteSettings() returning this concrete type, whose
    // handler is called directly in place of a failed connection.
    static_cast<ZelkorGM::RemoteSettings::ZelGmRemoteSettings&>(ZelGm::RemoteSettings())
        .VelGmOnStatusChanged(Status::Failed);
  }
  // Counts lines and not occurrences, so a line that holds the text twice adds one.
  std::size_t LinesWith(std::string_view text) const {
    std::size_t n = 0;
    for (const auto& line : Log().Lines()) n += line.text.find(text) != std::string::npos ? 1U : 0U;
    return n;
  }
  // Has to run before the action under test, since events raised earlier are not recorded.
  void CountEvents() {
    ZelGmIDFAController::AuthorizationStatusChanged.Subscribe([this](IDFAAuthorizationStatus) { ++statusEvents; });
    ZelGmIDFAController::IDFANativeUiAuthorizationInitiated.Subscribe(
        [this](bool atStart, bool isInitial, int count) {
          // The two flags become digits in front of the count: "111" is an attempt at the start,
          // the initial one, with count 1.
          native.push_back(std::to_string(atStart) + std::to_string(isInitial) + std::to_string(count));
        });
    // The same coding without a count, so "10" means at the start but not initial.
    ZelGmIDFAController::IDFACustomUiAuthorizationInitiated.Subscribe(
        [this](bool atStart, bool isInitial) { custom.push_back(std::to_string(atStart) + std::to_string(isInitial)); });
  }
  int statusEvents = 0;
  std::vector<std::string> native;
  std::vector<std::string> custom;
};

TEST_F(IdfaTest, AttemptWithoutThePermissionRunsTheCallbackAtOnce) {
  CountEvents();
  for (const engine::RuntimePlatform platform : {engine::RuntimePlatform::Android, engine::RuntimePlatform::Other}) {
    World().GetApplication().SetPlatform(platform);
    // A fresh counter for each platform, so a callback missing on one cannot be hidden by two on
    // the other.
    int calls = 0;
    ZelGmIDFAController::TryToInitiateAuthorization(true, true, [&] { ++calls; });
    EXPECT_EQ(calls, 1);
  }
  // One line for each of the two platforms.
  EXPECT_EQ(LinesWith(kOnlyIos), 2U);
  EXPECT_EQ(ZelGmIDFAController::IDFAAuthorizationStatus, IDFAAuthorizationStatus::NotNecessary);
  EXPECT_EQ(statusEvents, 0);
  EXPECT_TRUE(native.empty());
  // An attempt that ends this way does not count as a request, so the stored flag stays unset.
  EXPECT_FALSE(ZelGmIDFAController::IDFAAuthorizationRequested());
}

TEST_F(IdfaTest, SecondRequestChangesNothing) {
  ZelGmIDFAController::RequestAuthorization(false, false);
  EXPECT_TRUE(ZelGmIDFAController::IDFAAuthorizationRequested());
  EXPECT_EQ(engine::PlayerPrefs::GetInt("idfaAuthorizationRequested"), 1);
  EXPECT_EQ(LinesWith(kOnlyIos), 1U);
  // The message would be written again if the request got past the stored flag, so a count that
  // stays at 1 shows that it was turned away.
  ZelGmIDFAController::RequestAuthorization(false, false);
  EXPECT_EQ(LinesWith(kOnlyIos), 1U);
}

TEST_F(IdfaTest, RemotelyDisabledRequestDoesNothing) {
  UseRemoteSettings(R"({"idfaAuthorizationEnabled":false})");
  ZelGmIDFAController::RequestAuthorization(false, false);
  // The check is for the key and not its value, because a disabled request must leave nothing
  // behind in the stored values.
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("idfaAuthorizationRequested"));
  EXPECT_EQ(LinesWith(kOnlyIos), 0U);
}

TEST_F(IdfaTest, TriggerGoesThroughTheCustomOverlayWhenRemotelyChosen) {
  CountEvents();
  UseRemoteSettings(R"({"idfaAuthorizationWithCustomUi":true})");
  ZelGmIDFAController::TriggerRequestAuthorization(true, false);
  EXPECT_EQ(custom, std::vector<std::string>{"10"});
  // The overlay comes before the request, so raising its event must not mark authorization as
  // requested.
  EXPECT_FALSE(ZelGmIDFAController::IDFAAuthorizationRequested());
}

TEST_F(IdfaTest, TriggerWithoutCustomOverlayRequestsDirectly) {
  CountEvents();
  // No remote settings were loaded here, so this is the default path: no overlay, straight to the
  // request.
  ZelGmIDFAController::TriggerRequestAuthorization(true, true);
  EXPECT_TRUE(custom.empty());
  EXPECT_TRUE(ZelGmIDFAController::IDFAAuthorizationRequested());
}

// ---- iOS ----

class IosIdfaTest : public IdfaTest {
 protected:
  void SetUp() override {
    // The base fixture goes first, because the platform and the prompt are set on the state it
    // prepares.
    IdfaTest::SetUp();
    World().GetApplication().SetPlatform(engine::RuntimePlatform::IPhonePlayer);
    // The first function reports the current status; the second stands for the dialog. It keeps
    // the answer function instead of calling it, so a test decides when the user answers. Both
    // capture the fixture and see later changes to systemStatus.
    ZelGmIDFAController::SetSystemPrompt(
        {[this] { return systemStatus; },
         [this](std::function<void(IDFAAuthorizationStatus)> answer) { pendingAnswer = std::move(answer); }});
  }
  IDFAAuthorizationStatus systemStatus = IDFAAuthorizationStatus::NotDetermined;
  std::function<void(IDFAAuthorizationStatus)> pendingAnswer;
};

TEST_F(IosIdfaTest, StartAttemptShowsTheSystemDialogAndWaitsForTheAnswer) {
  CountEvents();
  int calls = 0;
  ZelGmIDFAController::TryToInitiateAuthorization(true, true, [&] { ++calls; });
  EXPECT_EQ(native, std::vector<std::string>{"111"});
  // The dialog is open, so the caller's callback has to wait.
  EXPECT_EQ(calls, 0);
  // Calling an empty std::function throws, so the test stops here if the dialog was never
  // requested.
  ASSERT_TRUE(pendingAnswer);

  // The system status changes before the answer is delivered, so code that asks for it during the
  // callback sees the same decision.
  systemStatus = IDFAAuthorizationStatus::Authorized;
  pendingAnswer(IDFAAuthorizationStatus::Authorized);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(statusEvents, 1);
  EXPECT_EQ(ZelGmIDFAController::IDFAAuthorizationStatus, IDFAAuthorizationStatus::Authorized);

  // Decided: later attempts complete at once and never show the dialog again.
  ZelGmIDFAController::TryToInitiateAuthorization(true, false, [&] { ++calls; });
  // The counter grows within the call itself, while the list of shown dialogs keeps its one entry.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(native.size(), 1U);
}

TEST_F(IosIdfaTest, CustomOverlayIsOfferedAtTheThresholdAndThenEveryInterval) {
  CountEvents();
  // Two adjacent literals form one JSON text: custom overlay on, first offer at attempt 2, then
  // one after every 3 attempts.
  UseRemoteSettings(R"({"idfaAuthorizationWithCustomUi":true,"idfaAuthorizationInitialThreshold":2,)"
                    R"("idfaAuthorizationInterval":3})");
  int calls = 0;
  std::vector<int> offeredAt;
  for (int attempt = 1; attempt <= 8; ++attempt) {
    // The list grows during an attempt exactly when the overlay is offered, which tells the two
    // outcomes apart.
    const std::size_t before = custom.size();
    ZelGmIDFAController::TryToInitiateAuthorization(false, false, [&] { ++calls; });
    if (custom.size() > before) {
      offeredAt.push_back(attempt);
      ZelGmIDFAController::ExecuteCallback();  // the overlay's "later" button
    }
  }
  // 2 is the threshold, and the interval of 3 leads to 5 and 8.
  EXPECT_EQ(offeredAt, (std::vector<int>{2, 5, 8}));
  EXPECT_EQ(custom.front(), "01");  // the first in-game offer is the initial one
  EXPECT_EQ(custom.back(), "00");
  // Five attempts complete at once and three wait for the "later" button. Without ExecuteCallback
  // in the loop this would be 5.
  EXPECT_EQ(calls, 8);
  EXPECT_EQ(ZelGmIDFAController::IDFAAuthorizationTotalTryCount(), 8);
}

}  // namespace
}  // namespace quendra::gmtest
