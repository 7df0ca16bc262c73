// The GM controller's relays, quality-to-resolution mapping, update check and store page.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "GmTestFixture.h"
#include "engine/io/PlayerPrefs.h"
#include "gm/ZelGm.h"
#include "gm/ZelGmConfig.h"
#include "gm/ZelGmController.h"
#include "gm/ZelGmControllerBase.h"
#include "gm/ZelGmLiveTune.h"

namespace quendra::gmtest {
namespace {

using ZelkorGM::ZelGm;
using ZelkorGM::ZelGmControllerBase;

TEST_F(GmTest, PauseAndFocusOfTheFirstFixedStepAreNotRelayed) {
  SetOnline(false);
  // The three events write into one list, so the final comparison checks their order across events
  // and not just their number.
  std::vector<std::string> relayed;
  ZelGmControllerBase::PauseStateChanged.Subscribe([&](bool p) { relayed.push_back(p ? "pause" : "resume"); });
  ZelGmControllerBase::FocusStateChanged.Subscribe([&](bool f) { relayed.push_back(f ? "focus" : "blur"); });
  ZelGmControllerBase::ApplicationQuit.Subscribe([&] { relayed.emplace_back("quit"); });
  CreateController();
  Frames(1);  // 1/60 s: the first fixed step (0.02 s) has not passed

  // The world stays paused and unfocused after this. The later calls therefore begin with a resume
  // and a focus, which are real changes of state.
  World().SetPaused(true);
  World().SetFocused(false);
  EXPECT_TRUE(relayed.empty());
  EXPECT_TRUE(Logged("On first frame. Will not fire Pause event."));
  EXPECT_TRUE(Logged("On first frame. Will not fire Focus event."));
  // A suppressed pause must not write the time of last activity either.
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(ZelkorGM::ZelGmConfig::LastActiveAtKey));

  // The second frame brings the total to about 0.033 s, past the first fixed step, and relaying
  // begins.
  Frames(1);
  EXPECT_TRUE(Logged("First frame finished!"));
  World().SetPaused(false);
  World().SetFocused(true);
  World().SetFocused(false);
  World().SetPaused(true);
  EXPECT_TRUE(engine::PlayerPrefs::HasKey(ZelkorGM::ZelGmConfig::LastActiveAtKey));
  // The pause just above has written this key. Removing it makes the last check depend on the quit
  // alone.
  engine::PlayerPrefs::DeleteKey(ZelkorGM::ZelGmConfig::LastActiveAtKey);
  World().NotifyQuit();
  EXPECT_EQ(relayed, (std::vector<std::string>{"resume", "focus", "blur", "pause", "quit"}));
  EXPECT_TRUE(engine::PlayerPrefs::HasKey(ZelkorGM::ZelGmConfig::LastActiveAtKey));
}

struct QualityCase {
  int qualitySetting;
  int width;
  int height;
  // Whether ResolutionChanged is expected; a request to the application is expected in either
  // case.
  bool changed;
};

class GmQualityTest : public GmTest, public ::testing::WithParamInterface<QualityCase> {};

TEST_P(GmQualityTest, QualitySettingScalesTheInitialResolution) {
  const QualityCase& c = GetParam();
  SetOnline(false);
  CreateController();
  engine::Application& application = World().GetApplication();
  // The size must be set before the initial resolution is read, because the scaling starts from
  // the value read there.
  application.SetScreenSize(1080, 2340);
  ZelGm::LiveTune()->ReadInitialResolution();
  std::vector<std::tuple<int, int, bool>> requested;
  // Requests and change events are recorded apart, since setting 10 asks for the full size again
  // without reporting a change.
  application.ResolutionRequested.Subscribe([&](int w, int h, bool full) { requested.emplace_back(w, h, full); });
  std::vector<std::pair<int, int>> changed;
  ZelGmControllerBase::ResolutionChanged.Subscribe([&](int w, int h) { changed.emplace_back(w, h); });

  // The event is raised by hand, so the mapping is tested without sampling any frames.
  ZelGm::LiveTune()->QualitySettingsApplied.Raise(c.qualitySetting);

  EXPECT_EQ(requested, (std::vector<std::tuple<int, int, bool>>{{c.width, c.height, true}}));
  EXPECT_EQ(changed.size(), c.changed ? 1U : 0U);
  EXPECT_TRUE(Logged("Resolution is set. W: " + std::to_string(c.width) + ", H: " + std::to_string(c.height)));
}

// The rows fit a scale of 0.5 + (setting - 1) / 18 on both sides. Setting 1 halves 1080 x 2340 to
// 540 x 1170, setting 5 gives 0.722 and so 780 x 1690, and setting 10 keeps the full size.
INSTANTIATE_TEST_SUITE_P(Settings, GmQualityTest,
                         ::testing::Values(QualityCase{1, 540, 1170, true}, QualityCase{5, 780, 1690, true},
                                           QualityCase{10, 1080, 2340, false}));

TEST_F(GmTest, ServerMinimumAboveThisVersionRaisesUpdateRequired) {
  gmdev::GameConfig game = Game();
  // The application runs as version 1.4, as the log check below shows, so 2.5 is out of its reach.
  game.gameSettingsJson = R"({"minClientVersion":2.5})";
  StartServer(game);
  int raised = 0;
  ZelGmControllerBase::UpdateRequired.Subscribe([&] { ++raised; });
  CreateController();
  ASSERT_TRUE(PumpUntil([] { return ZelGm::IsInitialized(); }));
  // A few more frames after the start give a repeated event the chance to show up; the count must
  // still be 1.
  Frames(3);
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(Logged("Min Client Version requirement does NOT satisfied!"));
  EXPECT_TRUE(Logged("ClientVersion: 1.4"));
  EXPECT_TRUE(Logged("MinClientVersion: 2.5"));
}

struct StoreCase {
  // GoogleTest finds this function through the argument's type and prints the case name in a
  // failure instead of the raw bytes of the struct.
  friend void PrintTo(const StoreCase& c, std::ostream* out) { *out << c.name; }
  const char* name;
  engine::RuntimePlatform platform;
  bool online;
  const char* url;
};

class GmStorePageTest : public GmTest, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(GmStorePageTest, StorePageUsesThePlatformsStoreAndStoreId) {
  const StoreCase& c = GetParam();
  StartServer();
  // Platform and identifier are set before the controller exists, so its start already sees them.
  World().GetApplication().SetPlatform(c.platform);
  World().GetApplication().SetIdentifier("com.quendra.game");
  std::vector<std::string> opened;
  // The opener records the address and reports success, so no browser is started.
  World().GetApplication().SetUrlOpener([&](std::string_view url) {
    opened.emplace_back(url);
    return true;
  });
  SetOnline(c.online);
  CreateController();
  Frames(1);
  if (c.online) {
    // The server's store id arrives with the handshake. Without this wait the page could be opened
    // with the bundle identifier while the case expects the server's id.
    ASSERT_TRUE(PumpUntil([] { return ZelGm::IsInitialized(); }));
  }
  ZelGm::OpenStorePage();
  EXPECT_EQ(opened, std::vector<std::string>{c.url});
}

// Both Android rows use the same identifier, so the different ids in their links come from being
// online or not. The third row shows that a platform other than Android gets the iOS store
// address, and that the bundle identifier is not appended there. The names are plain letters
// because GoogleTest builds the test names from them.
INSTANTIATE_TEST_SUITE_P(
    Platforms, GmStorePageTest,
    ::testing::Values(
        StoreCase{"AndroidBundleId", engine::RuntimePlatform::Android, false,
                  "https://play.google.com/store/apps/details?id=com.quendra.game"},
        StoreCase{"AndroidServerStoreId", engine::RuntimePlatform::Android, true,
                  "https://play.google.com/store/apps/details?id=com.quendra.runner"},
        StoreCase{"OtherPlatformIosStore", engine::RuntimePlatform::Other, false, "https://apps.apple.com/app/id"}),
    [](const ::testing::TestParamInfo<StoreCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace quendra::gmtest
