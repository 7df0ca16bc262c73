/*
 * Assembles the whole leaderboard from interface objects and wires its components together. Create
 * works from the top down: cups and title, then the clipped list with its database, rows and
 * scrolling frame, each handed to the league table or the frame by pointer. The helpers build one
 * cup and one row with neutral contents; the real names, ranks, flags and league states arrive
 * later, when the table updates. The row geometry comes from the frame's own constants times
 * UnitScale, so layout and scrolling agree.
 */
#include "game/screens/leaderboard/LeaderboardFactory.h"

#include <array>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/screens/common/UiBuilder.h"
#include "game/screens/leaderboard/CountryFlags.h"
#include "game/screens/leaderboard/LeaderboardCompetitorElement.h"
#include "game/screens/leaderboard/LeaderboardCompetitorsFrame.h"
#include "game/screens/leaderboard/LeaderboardDatabase.h"
#include "game/screens/leaderboard/LeaderboardLeagueIndicatorElement.h"
#include "game/screens/leaderboard/LeaderboardTableElement.h"

namespace CpiTemplate::ZelkorFakeLeaderboard::UI {
namespace {

using Builder = ::Game::ZelkorTemplates::UI::Common::Scripts::UiBuilder;
using glm::vec2;
using glm::vec4;

constexpr vec2 kBoardSize{980.0F, 770.0F};
constexpr float kRowWidth = 900.0F;
constexpr vec4 kBoardColor{0.15F, 0.17F, 0.40F, 0.96F};
constexpr vec4 kListColor{0.10F, 0.11F, 0.28F, 1.0F};
// Used twice: as the first paint of each background and as the colour a competitor's row returns
// to after having been the player's.
constexpr vec4 kRowColor{0.93F, 0.95F, 1.0F, 1.0F};
constexpr vec4 kPlayerRowColor{1.0F, 0.84F, 0.30F, 1.0F};
constexpr vec4 kRowText{0.14F, 0.16F, 0.32F, 1.0F};
constexpr vec4 kFirstFrame{1.0F, 0.52F, 0.08F, 1.0F};
constexpr vec4 kOtherFrame{1.0F, 1.0F, 1.0F, 1.0F};
constexpr vec4 kLockedCup{0.36F, 0.40F, 0.62F, 1.0F};

struct CupLook {
  engine::BuiltinSprite Sprite;
  vec4 Tint;
};

// One look per league, lowest first; further leagues repeat the last.
constexpr std::array<CupLook, 6> kCupLooks{{
    {engine::BuiltinSprite::CupBronze, vec4(1.0F)},
    {engine::BuiltinSprite::CupSilver, vec4(1.0F)},
    {engine::BuiltinSprite::CupGold, vec4(1.0F)},
    {engine::BuiltinSprite::CupSilver, vec4(0.70F, 0.95F, 0.95F, 1.0F)},
    {engine::BuiltinSprite::CupSilver, vec4(0.55F, 0.80F, 1.0F, 1.0F)},
    {engine::BuiltinSprite::CupGold, vec4(1.0F, 0.55F, 0.55F, 1.0F)},
}};

// Builds one cup with its four pictures stacked on the same centre. The pictures are created back
// to front, and the sizes make the layers show: the frame is 128 wide and the background 114,
// which leaves a 7-unit rim.
LeaderboardLeagueIndicatorElement& CreateCup(engine::GameObject& parent, int index, vec2 position,
                                             const Scripts::LeagueData& league) {
  constexpr float kCup = 104.0F;
  engine::GameObject& obj = Builder::Rect(parent, "League_" + league.LeagueName, position, {kCup, kCup}).GetGameObject();
  auto& cup = obj.AddComponent<LeaderboardLeagueIndicatorElement>();
  cup.LeagueName = league.LeagueName;
  // Clamped to the last look, so an eighth league (index 7) uses entry 5; index must not be
  // negative.
  const CupLook& look = kCupLooks[static_cast<std::size_t>(std::min(index, static_cast<int>(kCupLooks.size()) - 1))];
  cup._outerFrameImage =
      &Builder::Panel(Builder::Rect(obj, "OuterFrame", {0.0F, 0.0F}, {kCup + 24.0F, kCup + 24.0F}).GetGameObject(),
                      vec4(1.0F, 0.80F, 0.25F, 1.0F), 2.0F);
  cup._backgroundImage =
      &Builder::Panel(Builder::Rect(obj, "Background", {0.0F, 0.0F}, {kCup + 10.0F, kCup + 10.0F}).GetGameObject(),
                      vec4(0.36F, 0.42F, 0.85F, 1.0F), 2.0F);
  cup._disabledCupImage = &Builder::Picture(
      Builder::Rect(obj, "DisabledCup", {0.0F, 0.0F}, {kCup * 0.8F, kCup * 0.8F}).GetGameObject(),
      // Every locked cup is the same neutral silhouette, whatever its metal.
      Builder::Sprite(engine::BuiltinSprite::CupSilver), kLockedCup);
  cup._enabledCupImage = &Builder::Picture(
      Builder::Rect(obj, "EnabledCup", {0.0F, 0.0F}, {kCup * 0.86F, kCup * 0.86F}).GetGameObject(),
      Builder::Sprite(look.Sprite), look.Tint);
  // All four pictures exist by now and would show together; this applies the starting state to
  // them.
  cup.SetState(Scripts::LeagueIndicatorState::Locked);
  return cup;
}

// Builds one row centred at y. Its height is 47 × 2.6 = 122.2 against a row step of 144.3, which
// leaves a gap of 22.1 between neighbours. The outer frame adds 10 on each side and, at 142.2,
// still fits within one step.
LeaderboardCompetitorElement& CreateRow(engine::GameObject& parent, int index, float y) {
  const float height = LeaderboardCompetitorsFrame::CompetitorElementHeight * LeaderboardFactory::UnitScale;
  engine::GameObject& obj =
      Builder::Rect(parent, "Competitor_" + std::to_string(index), {0.0F, y}, {kRowWidth, height}).GetGameObject();
  auto& row = obj.AddComponent<LeaderboardCompetitorElement>();
  row._outerFrameImage = &Builder::Panel(
      Builder::Rect(obj, "OuterFrame", {0.0F, 0.0F}, {kRowWidth + 20.0F, height + 20.0F}).GetGameObject(), kOtherFrame,
      1.6F);
  // Hidden until SetOuterFrame finds that this is the player's row.
  row._outerFrameImage->GetGameObject().SetActive(false);
  row._backgroundImage = &Builder::Panel(Builder::Stretched(obj, "Background").GetGameObject(), kRowColor, 1.6F);
  // Spans x from -418 to -322, just left of the name box that starts at -300. The picture stays
  // empty until SetData brings a flag.
  row._flagImage =
      &Builder::Picture(Builder::Rect(obj, "Flag", {-kRowWidth * 0.5F + 80.0F, 0.0F}, {96.0F, 64.0F}).GetGameObject(),
                        nullptr);
  row._nameText = &Builder::Label(obj, "Name", {-40.0F, 0.0F}, {520.0F, height}, 50.0F, true, kRowText,
                                  engine::TextAnchor::MiddleLeft);
  row._positionText = &Builder::Label(obj, "Position", {kRowWidth * 0.5F - 130.0F, 0.0F}, {220.0F, height}, 54.0F,
                                      true, kRowText, engine::TextAnchor::MiddleRight);
  // Both frames use the same shape, so only the tint tells rank 1 from the others.
  row._firstPositionOuterFrame = {Builder::Sprite(engine::BuiltinSprite::RoundedPanel), kFirstFrame};
  row._otherPositionOuterFrame = {Builder::Sprite(engine::BuiltinSprite::RoundedPanel), kOtherFrame};
  row._playerBackgroundColor = kPlayerRowColor;
  row._competitorBackgroundColor = kRowColor;
  return row;
}

}  // namespace

// The numbers are the player count, then the smallest and largest gain of one update. Order
// matters: the table promotes by adding one to the index, and the player enters a league at the
// rank equal to its player count.
std::vector<Scripts::LeagueData> LeaderboardFactory::DefaultLeagues() {
  // Mean game overs per league: 40/4.5 ≈ 9, 120/6 = 20, 300/7.5 = 40, 700/9 ≈ 78, 1500/10.5 ≈ 143, 5000/12 ≈ 417.
  return {
      {"BRONZE", 40, 3, 6},       {"SILVER", 120, 4, 8},    {"GOLD", 300, 5, 10},
      {"PLATINUM", 700, 6, 12},   {"DIAMOND", 1500, 7, 14}, {"CHAMPION", 5000, 8, 16},
  };
}

LeaderboardFactory::Objects LeaderboardFactory::Create(engine::GameObject& parent, glm::vec2 position,
                                                       std::vector<Scripts::LeagueData> leagues) {
  Objects built;
  engine::GameObject& root = Builder::Rect(parent, "LeaderboardTable", position, kBoardSize).GetGameObject();
  // Everything below is added while the root is inactive. The frame subscribes to its rows in
  // Awake, so waking before _competitorElements is filled would leave wrapped rows without new
  // ranks.
  root.SetActive(false);
  Builder::Panel(root, kBoardColor);
  built.Root = &root;

  auto& table = root.AddComponent<LeaderboardTableElement>();
  built.Table = &table;

  // Cups along the top, then the league's title.
  const float cupStep = (kBoardSize.x - 120.0F) / static_cast<float>(std::max<std::size_t>(leagues.size(), 1));
  // Each cup sits in the middle of an equal share of the width inside 60-unit margins. Six leagues
  // give a step of 860 / 6 ≈ 143.3 and centres from about -358.3 to 358.3; seven would give about
  // 122.9, less than the 128 of a cup's outer frame.
  for (std::size_t i = 0; i < leagues.size(); ++i) {
    const float x = -kBoardSize.x * 0.5F + 60.0F + cupStep * (static_cast<float>(i) + 0.5F);
    table._leagueIndicatorElements.push_back(
        &CreateCup(root, static_cast<int>(i), {x, kBoardSize.y * 0.5F - 95.0F}, leagues[i]));
  }
  table._leagueIndicatorText = &Builder::Label(root, "LeagueTitle", {0.0F, kBoardSize.y * 0.5F - 215.0F},
                                               {kBoardSize.x - 60.0F, 90.0F}, 64.0F, true, vec4(1.0F));
  table._leagueIndicatorText->SetOutline(vec4(0.05F, 0.06F, 0.18F, 0.8F), 3.0F);

  // The list: three visible rows in the clip, a buffer row hidden above and one below, so rows
  // wrap from the bottom to the top out of sight.
  const float step = LeaderboardCompetitorsFrame::OneUnitMovementAmount * UnitScale;
  // Three rows of 144.3 make 432.9. The buffer rows are left out of the height, which is what puts
  // them outside the clip.
  const float visibleHeight = step * static_cast<float>(RowCount - 2);
  const vec2 listSize{kBoardSize.x - 40.0F, visibleHeight};
  // Placed from the board's bottom edge: the clip starts 20 above it, and the background reaches 8
  // further at both ends.
  engine::GameObject& listBack =
      Builder::Rect(root, "ListBackground", {0.0F, -kBoardSize.y * 0.5F + 20.0F + visibleHeight * 0.5F},
                    listSize + vec2(0.0F, 16.0F))
          .GetGameObject();
  Builder::Panel(listBack, kListColor, 1.6F);
  engine::GameObject& list = Builder::Rect(listBack, "Competitors", {0.0F, 0.0F}, listSize).GetGameObject();
  list.AddComponent<engine::RectMask2D>();
  auto& database = list.AddComponent<Scripts::LeaderboardDatabase>();
  database._countryFlagsContainer = std::make_shared<::Game::Scripts::Models::Leaderboards::CountryFlagsContainer>(
      ::Game::Scripts::Models::Leaderboards::CountryFlags::Create(Builder::Library()));
  engine::GameObject& rows =
      Builder::Rect(list, "Rows", {0.0F, 0.0F}, {kRowWidth, step * static_cast<float>(RowCount)}).GetGameObject();
  // Centres the rows on the list: 144.3 × 4 / 2 = 288.6, so they sit at 288.6, 144.3, 0, -144.3
  // and -288.6. The frame wraps at ±360.75, half a step past the outer rows, and that span is
  // exactly five steps. RowCount and BottomToTopTransferringGap therefore have to change together,
  // or wrapped rows lose their spacing.
  const float top = step * static_cast<float>(RowCount - 1) * 0.5F;
  for (int i = 0; i < RowCount; ++i) {
    built.Rows.push_back(&CreateRow(rows, i, top - step * static_cast<float>(i)));
  }

  auto& frame = list.AddComponent<LeaderboardCompetitorsFrame>();
  frame._database = &database;
  // The order is top to bottom, because the frame derives each rank from the index.
  frame._competitorElements = built.Rows;
  frame._unitScale = UnitScale;
  built.Frame = &frame;

  table._competitorsFrame = &frame;
  // Moved only now, since the cups above were built from it.
  table._leagueData = std::move(leagues);
  root.SetActive(true);
  return built;
}

}  // namespace CpiTemplate::ZelkorFakeLeaderboard::UI
