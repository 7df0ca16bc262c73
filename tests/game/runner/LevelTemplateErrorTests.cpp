// Bad level templates: each is refused with the file, the JSON pointer of the
// offending value and the reason, and leaves nothing behind in the scene.

#include <gtest/gtest.h>

#include <functional>

#include "RunnerFixture.h"

namespace {

using quendra::test::RunnerFixture;
using Json = RunnerFixture::Json;

// The second path makes 0 and 1 the valid path indices, so 2 is the first one out of range. It
// also gives the cases a paths[1] to spoil.
Json TwoPaths() {
  Json json = RunnerFixture::StraightLevel();
  json["paths"].push_back(Json{{"points", Json::array({Json::array({0.0F, -20.0F, 420.0F}),
                                                       Json::array({0.0F, -20.0F, 600.0F})})}});
  return json;
}

// The text is built only when its case runs. A null pointer means that no JSON pointer is
// expected, as for text that can't be parsed; the reason need only be part of the message.
struct BadCase {
  const char* name;
  std::function<std::string()> text;
  const char* pointer;
  const char* reason;
};

// Each call edits a fresh copy, so a case carries its own fault and nothing from the others.
std::string Edited(const std::function<void(Json&)>& edit) {
  Json json = TwoPaths();
  edit(json);
  return json.dump();
}

TEST(LevelTemplateErrors, ABadTemplateNamesFilePointerAndReasonAndBuildsNothing) {
  // The chain lengths 19 and 501 lie just outside the accepted range of 20 to 500.
  const BadCase cases[] = {
      {"gate on a missing path",
       [] {
         return Edited([](Json& j) {
           j["gates"] = Json::array(
               {Json{{"path", 7}, {"distance", 20.0F}, {"blocks", Json::array({Json{{"kind", "adder"}, {"value", 10}}})}}});
         });
       },
       "/gates/0/path", "no path 7 (the level has 2)"},
      {"jump point on a missing path",
       [] { return Edited([](Json& j) { j["jumpPoints"] = Json::array({Json{{"path", 2}, {"distance", 5.0F}}}); }); },
       "/jumpPoints/0/path", "no path 2"},
      {"one control point",
       [] { return Edited([](Json& j) { j["paths"][1]["points"] = Json::array({Json::array({0, 0, 0})}); }); },
       "/paths/1/points", "at least two control points"},
      {"chain of 19 logs", [] { return Edited([](Json& j) { j["stack"]["logs"] = 19; }); }, "/stack/logs",
       "at least 20 logs"},
      {"chain of 501 logs", [] { return Edited([](Json& j) { j["stack"]["logs"] = 501; }); }, "/stack/logs",
       "at most 500 logs (the authoring tool's limit), got 501"},
      {"log colour by name", [] { return Edited([](Json& j) { j["colors"][0][1] = "blue"; }); }, "/colors/0/1",
       "expected a colour"},
      {"sky colour too short",
       [] {
         // The top colour has five hex digits where the other two have six, so the error must
         // point at the top one.
         return Edited([](Json& j) { j["sky"] = {{"top", "#12345"}, {"horizon", "#ffffff"}, {"bottom", "#ffffff"}}; });
       },
       "/sky/top", "expected a colour"},
      {"zone colour",
       [] { return Edited([](Json& j) { j["finish"]["colors"] = Json::array({"#ff0000", "#gg0000"}); }); },
       "/finish/colors/1", "expected a colour"},
      {"not JSON", [] { return std::string("{\"paths\": [ {\"points\": [[0, 0, 0], [0, 0"); }, nullptr,
       "not valid JSON"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    RunnerFixture f;
    f.world.Step();
    // Counted after a step, like the second count below, so the two are taken at the same point of
    // a frame.
    const std::size_t before = f.world.Scene().ObjectCount();

    EXPECT_EQ(f.Load(c.text()), nullptr);

    EXPECT_NE(f.error.find("Level_Test.json"), std::string::npos) << f.error;
    if (c.pointer != nullptr) {
      // The text around the pointer pins down its end: an error at /paths/1/points/0 would not
      // pass for one at /paths/1/points.
      EXPECT_NE(f.error.find(std::string(" at ") + c.pointer + ": "), std::string::npos) << f.error;
    }
    EXPECT_NE(f.error.find(c.reason), std::string::npos) << f.error;
    f.world.Step();
    EXPECT_EQ(f.world.Scene().ObjectCount(), before) << "nothing of the level is left";
    // The leader is reached through a static call, not through the scene, so the object count
    // alone would not show one left set.
    EXPECT_EQ(CpiTemplate::Game::Scripts::StackController::Leader(), nullptr);
  }
}

// Guards the cases above: if the unedited level were refused too, their errors might not come from
// their edits.
TEST(LevelTemplateErrors, TheTestLevelItselfIsGood) {
  RunnerFixture f;
  EXPECT_NE(f.Load(TwoPaths()), nullptr) << f.error;
}

}  // namespace
