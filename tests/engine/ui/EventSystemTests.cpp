/*
 * Checks which object lies under the pointer and which handlers then hear about it. Recorders
 * attached to images append to one shared log, so a test reads the order of events across several
 * objects as a single list of names, and each entry also keeps the event data. Input arrives
 * through the mouse helpers or through injected touches followed by a step, while the raycast
 * tests ask the event system for its hits directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask2D.h"

namespace {

using quendra::test::NameOf;
using quendra::test::Names;
using quendra::test::PointerRecorder;
using quendra::test::UiFixture;
using Log = std::vector<PointerRecorder::Entry>;

class EventSystemTest : public UiFixture {
 protected:
  PointerRecorder& Recorded(engine::Image& image) { return image.GetGameObject().AddComponent<PointerRecorder>(log); }
  Log log;
};

TEST_F(EventSystemTest, DragBeginsPastTheThresholdAndCarriesPressPositionAndDelta) {
  auto& pad = MakeImage("Pad", nullptr, {0, 0}, {800, 800});
  Recorded(pad);
  const glm::vec2 start = Centre();
  MouseDown(start);
  MouseTo(start + glm::vec2(6, 0));  // 6 px: below the default threshold of 10
  EXPECT_EQ(Names(log), (std::vector<std::string>{"enter:Pad", "down:Pad"}));
  // This move is only 8 px long, but the distance from the press is √(6² + 8²) = 10. The drag is
  // therefore measured from the press position, and reaching the threshold is enough to begin it.
  MouseTo(start + glm::vec2(6, 8));  // 10 px from the press
  MouseTo(start + glm::vec2(20, 8));
  MouseUp(start + glm::vec2(20, 8));
  // The move that begins the drag also delivers the first drag event, so two moves past the
  // threshold give one beginDrag and two drags. The click still comes, between up and endDrag,
  // because the release is over the pad that was pressed.
  EXPECT_EQ(Names(log), (std::vector<std::string>{"enter:Pad", "down:Pad", "beginDrag:Pad", "drag:Pad", "drag:Pad",
                                                  "up:Pad", "click:Pad", "endDrag:Pad"}));
  const auto& begin = log[2].data;
  EXPECT_EQ(begin.PressPosition(), start);
  EXPECT_EQ(begin.Position(), start + glm::vec2(6, 8));
  // Delta counts from the previous pointer position, (6, 0) to (6, 8), and not from the press; the
  // next move gives (20, 8) − (6, 8) = (14, 0) in the same way.
  EXPECT_EQ(begin.Delta(), glm::vec2(0, 8));
  EXPECT_EQ(log[4].data.Delta(), glm::vec2(14, 0));
  EXPECT_TRUE(log[4].data.IsDragging());
  EXPECT_EQ(log[7].data.PressPosition(), start);
}

TEST_F(EventSystemTest, TouchDragWithAThresholdOfZeroBeginsOnTheFirstMove) {
  events.SetPixelDragThreshold(0);
  auto& pad = MakeImage("Pad", nullptr, {0, 0}, {800, 800});
  Recorded(pad);
  input.InjectTouch(4, engine::TouchPhase::Began, Centre());
  w.Step();
  input.InjectTouch(4, engine::TouchPhase::Moved, Centre({1, 0}));
  w.Step();
  input.InjectTouch(4, engine::TouchPhase::Ended, Centre({1, 0}));
  w.Step();
  // A lifted finger no longer hovers anything, so the list closes with an exit; the mouse in the
  // test above stays over the pad and gets none.
  EXPECT_EQ(Names(log), (std::vector<std::string>{"enter:Pad", "down:Pad", "beginDrag:Pad", "drag:Pad", "up:Pad",
                                                  "click:Pad", "endDrag:Pad", "exit:Pad"}));
  // Entry 1 is the down event, and its pointer id is the id the touch was injected with.
  EXPECT_EQ(log[1].data.PointerId(), 4);
}

TEST_F(EventSystemTest, EventsBubbleToTheNearestAncestorWithAHandler) {
  auto& parent = MakeImage("Panel", nullptr, {0, 0}, {600, 600});
  Recorded(parent);
  MakeImage("Icon", &parent.GetGameObject(), {0, 0}, {100, 100});  // no handlers of its own
  Click(Centre());
  EXPECT_EQ(Names(log), (std::vector<std::string>{"enter:Panel", "down:Panel", "up:Panel", "click:Panel"}));
  // PointerPress names the object that took the press, while the raycast names the object under
  // the pointer. The two differ here because the icon is hit but has no handler, so the events
  // climb to the panel.
  EXPECT_EQ(log[2].data.PointerPress(), &parent.GetGameObject()) << "the press went to the handler";
  EXPECT_EQ(NameOf(log[1].data.PointerCurrentRaycast().HitObject.Get()), "Icon");
}

TEST_F(EventSystemTest, HoverEntersAndExitsAlongTheHierarchy) {
  auto& panel = MakeImage("Panel", nullptr, {0, 0}, {600, 600});
  auto& icon = MakeImage("Icon", &panel.GetGameObject(), {0, 0}, {100, 100});
  Recorded(panel);
  Recorded(icon);
  // The panel reaches 300 from the centre and the icon 50, so an offset of 200 is over the panel
  // only and 500 is over neither. Moving onto the icon must not exit the panel, since the panel is
  // an ancestor of what is hovered.
  MouseTo(Centre({200, 0}));
  MouseTo(Centre());
  MouseTo(Centre({200, 0}));
  MouseTo(Centre({500, 0}));
  EXPECT_EQ(Names(log), (std::vector<std::string>{"enter:Panel", "enter:Icon", "exit:Icon", "exit:Panel"}));
  EXPECT_FALSE(events.IsPointerOverGameObject());
}

struct TopmostCase {
  const char* name;
  // A plain function pointer accepts only lambdas without captures, so an arrangement can work on
  // nothing but these three arguments.
  void (*arrange)(engine::Image& back, engine::Image& front, engine::Canvas& overlay);
  const char* expectedHit;  // nullptr: nothing
};

TEST_F(EventSystemTest, TheTopmostRaycastTargetWins) {
  const TopmostCase cases[] = {
      {"later sibling is on top", [](engine::Image&, engine::Image&, engine::Canvas&) {}, "Front"},
      {"sibling order changed",
       [](engine::Image&, engine::Image& front, engine::Canvas&) { front.GetTransform().SetAsFirstSibling(); }, "Back"},
      {"higher canvas sorting order",
       [](engine::Image& back, engine::Image&, engine::Canvas& overlay) {
         // The overlay has sorting order 1, which puts Back above the fixture's canvas. Canvas
         // order is settled before the order of siblings.
         back.GetTransform().SetParent(&overlay.GetTransform(), false);
       },
       "Back"},
      {"lower canvas sorting order",
       [](engine::Image& back, engine::Image&, engine::Canvas& overlay) {
         overlay.SetSortingOrder(-1);
         back.GetTransform().SetParent(&overlay.GetTransform(), false);
       },
       "Front"},
      {"group does not block raycasts",
       [](engine::Image&, engine::Image& front, engine::Canvas&) {
         front.GetGameObject().AddComponent<engine::CanvasGroup>().SetBlocksRaycasts(false);
       },
       "Back"},
      {"not a raycast target",
       [](engine::Image&, engine::Image& front, engine::Canvas&) { front.SetRaycastTarget(false); }, "Back"},
      {"inactive",
       [](engine::Image&, engine::Image& front, engine::Canvas&) { front.GetGameObject().SetActive(false); }, "Back"},
      {"invisible still catches",
       [](engine::Image&, engine::Image& front, engine::Canvas&) {
         // An alpha of 0 alone does not let the pointer through; the raycast target flag or a
         // group has to do that.
         front.SetColor({1, 1, 1, 0});
       },
       "Front"},
      {"nothing there",
       [](engine::Image& back, engine::Image& front, engine::Canvas&) {
         back.GetGameObject().SetActive(false);
         front.GetGameObject().SetActive(false);
       },
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& overlay = MakeCanvas("Overlay", 1);
    auto& back = MakeImage("Back", nullptr, {0, 0}, {400, 400});
    // Front is shifted by 50 but still spans −150 to 250, so the centre lies in both images and
    // only the ordering rules decide.
    auto& front = MakeImage("Front", nullptr, {50, 0}, {400, 400});
    c.arrange(back, front, overlay);
    // No step runs between the arrangement and this call, so each change has to count for raycasts
    // at once.
    const auto hits = events.RaycastAll(Centre());
    if (c.expectedHit == nullptr) {
      EXPECT_TRUE(hits.empty());
    } else {
      // This has to stop the test when there are no hits, because front() on an empty vector is
      // undefined.
      ASSERT_FALSE(hits.empty());
      EXPECT_EQ(NameOf(hits.front().HitObject.Get()), c.expectedHit);
    }
    // Images left over from this row would be hit in the next ones and would spoil the last row,
    // which expects no hits. The step after the calls gives the destruction a frame to finish.
    w.Scene().Destroy(overlay.GetGameObject());
    w.Scene().Destroy(back.GetGameObject());
    w.Scene().Destroy(front.GetGameObject());
    w.Step();
  }
}

TEST_F(EventSystemTest, AGroupThatDoesNotBlockLetsThePressThrough) {
  auto& back = MakeImage("Back", nullptr, {0, 0}, {400, 400});
  // The veil is as large as the reference layout and made after Back, so it covers Back
  // completely.
  auto& veil = MakeImage("Veil", nullptr, {0, 0}, {1125, 2436});
  Recorded(back);
  Recorded(veil);
  auto& group = veil.GetGameObject().AddComponent<engine::CanvasGroup>();
  MouseDown(Centre());
  EXPECT_EQ(Names(log), (std::vector<std::string>{"enter:Veil", "down:Veil"}));
  MouseUp(Centre());
  log.clear();
  group.SetBlocksRaycasts(false);
  // The veil's up and click went with the cleared log. A move of one pixel makes the event system
  // look again at what is under the pointer, which yields the exit and the enter before the second
  // press.
  MouseTo(Centre({1, 0}));
  MouseDown(Centre({1, 0}));
  EXPECT_EQ(Names(log), (std::vector<std::string>{"exit:Veil", "enter:Back", "down:Back"}));
  EXPECT_TRUE(events.IsPointerOverGameObject(engine::PointerEventData::kMousePointerId));
}

TEST_F(EventSystemTest, MaskedOutPartsOfAChildAreNotHit) {
  auto& window = MakeImage("Window", nullptr, {0, 0}, {200, 200});
  window.GetGameObject().AddComponent<engine::RectMask2D>();
  // With the window itself out of the raycast, the row is the only possible hit. The row reaches
  // 400 from the centre but the mask only 100, so the point at 300 is on the row and still misses.
  window.SetRaycastTarget(false);
  MakeImage("Row", &window.GetGameObject(), {0, 0}, {800, 100});
  EXPECT_EQ(events.RaycastAll(Centre({50, 0})).size(), 1U);
  EXPECT_TRUE(events.RaycastAll(Centre({300, 0})).empty()) << "outside the mask";
}

}  // namespace
