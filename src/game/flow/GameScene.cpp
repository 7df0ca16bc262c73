/*
 * Assembles what outlasts a single level: engine systems, fog and light, cameras, the interface
 * canvas, input and tutorial hints. Build runs once from top to bottom, because later parts are
 * wired to earlier ones: the camera controller takes the virtual cameras, the input controller
 * takes the raycast catcher, and the hints hang under the canvas. Systems already in the world are
 * reused, while scene objects are created anew on each call. The returned struct holds plain
 * pointers to the main pieces.
 */
#include "game/flow/GameScene.h"

#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/math/MathUtil.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/camera/CameraChainClearance.h"
#include "game/camera/FallFraming.h"
#include "game/camera/CameraController.h"
#include "game/camera/CameraZoomHandler.h"
#include "game/camera/GateFade.h"
#include "game/camera/GateLabelFocus.h"
#include "game/runner/GameLayers.h"
#include "game/scenery/CreativeScenery.h"
#include "game/scenery/StackPainter.h"
#include "game/runner/InputController.h"
#include "game/tutorial/TutorialController.h"

namespace CpiTemplate::Game::Scripts {
namespace {

// Returns the world's existing system of this type or adds one, so a repeated Build does not add a
// second.
template <class S>
S& Ensure(engine::World& world) {
  if (auto* s = world.GetSystem<S>()) return *s;
  return world.AddSystem<S>();
}

// Makes a camera that follows at a fixed offset and hands it back inactive. The angles set here
// are its lasting direction when aim is false, and only its starting one when aim is true.
engine::VirtualCamera& MakeVirtualCamera(engine::Scene& scene, const char* name, const glm::vec3& offset,
                                         const glm::vec3& euler, bool aim, float fov) {
  auto& obj = scene.CreateGameObject(name);
  obj.MarkDontDestroyOnLoad();
  obj.GetTransform().SetEulerAngles(euler);
  auto& cam = obj.AddComponent<engine::VirtualCamera>();
  // In world space the offset does not swing round when the followed object turns.
  cam.Body->m_BindingMode = engine::Transposer::BindingMode::WorldSpace;
  cam.Body->m_FollowOffset = offset;
  cam.Body->m_Damping = glm::vec3(0.15F, 0.3F, 0.1F);
  // With the aim stage removed, nothing turns the camera towards a target, so the euler angles
  // stay in force.
  if (!aim) cam.Aim.reset();
  cam.m_Lens.FieldOfView = fov;
  cam.m_Lens.FarClipPlane = 2500.0F;
  obj.SetActive(false);
  return cam;
}

engine::RectTransform& FullScreen(engine::GameObject& obj) {
  auto& rt = engine::RectTransform::Require(obj);
  rt.StretchToParent();
  return rt;
}

}  // namespace

GameSceneRefs GameScene::Build(engine::World& world, const GameSceneSettings& settings) {
  GameSceneRefs refs;
  auto& physics = Ensure<engine::PhysicsWorld>(world);
  // The setting is a positive strength and is negated here: the default 50 becomes (0, -50, 0).
  physics.SetGravity({0.0F, -settings.Gravity, 0.0F});
  refs.Physics = &physics;
  GameLayers::ConfigureCollisionMatrix();
  Ensure<engine::TweenSystem>(world);
  Ensure<engine::CameraSystem>(world);
  // Gate blocks near the settled camera or between it and the rider fade, so none fills the screen.
  Ensure<GateFade>(world);
  Ensure<engine::Input>(world);
  Ensure<engine::EventSystem>(world);
  auto& ui = Ensure<engine::UiSystem>(world);
  auto& scene = world.GetScene();

  auto& render = engine::RenderSettings::Current();
  render.SetFog(true);
  render.SetFogColor({0.82F, 0.9F, 1.0F, 1.0F});
  render.SetFogStartDistance(220.0F);
  // The fog ends at 900, well inside the cameras' far plane of 2500, so distant objects are lost
  // in fog before they are clipped.
  render.SetFogEndDistance(900.0F);
  render.SetAmbientGradient({0.62F, 0.68F, 0.8F, 1.0F}, {0.45F, 0.42F, 0.4F, 1.0F});

  auto& lightObj = scene.CreateGameObject("Directional Light");
  lightObj.MarkDontDestroyOnLoad();
  lightObj.GetTransform().SetEulerAngles({50.0F, -30.0F, 0.0F});
  lightObj.AddComponent<engine::Light>();

  auto& cameraObj = scene.CreateGameObject("Main Camera");
  cameraObj.MarkDontDestroyOnLoad();
  cameraObj.SetTag("MainCamera");
  refs.MainCamera = &cameraObj.AddComponent<engine::Camera>();
  refs.MainCamera->FarClipPlane = 2500.0F;
  cameraObj.AddComponent<engine::CameraBrain>();

  auto& booster = MakeVirtualCamera(scene, "BoosterCamera", {10.0F, 18.0F, -34.0F}, {22.0F, -12.0F, 0.0F}, false, 66.0F);
  // Worked framing: from 27 behind, a 22 degree downward pitch drops the centre line by about
  // 10.9, so from a height of 15 it passes about 4.1 above the target, which therefore appears
  // below the middle. Changing the offset or the pitch alone shifts the rider on screen.
  auto& follow = MakeVirtualCamera(scene, "FollowCamera", {0.0F, 15.0F, -27.0F}, {22.0F, 0.0F, 0.0F}, false, 60.0F);
  // The only camera that keeps its aim stage. Its offset is about 79 units long against about 31
  // for the follow camera, with half the follow camera's field of view.
  auto& finish = MakeVirtualCamera(scene, "FinishCamera", {52.7F, 52.3F, -26.5F}, {35.0F, -60.0F, 0.0F}, true, 30.0F);
  // The running cameras sit behind the rider, where the log chain trails: they keep clear of it.
  booster.GetGameObject().AddComponent<CameraChainClearance>();
  // After a lost run the follow camera keeps the falling rider in view from above the track (before the clearance).
  follow.GetGameObject().AddComponent<FallFraming>();
  follow.GetGameObject().AddComponent<CameraChainClearance>();

  auto& controllerObj = scene.CreateGameObject("CameraController");
  controllerObj.MarkDontDestroyOnLoad();
  // Switched off while the blend time and the cameras are filled in, so code that runs on
  // activation finds them set.
  controllerObj.SetActive(false);
  auto& controller = controllerObj.AddComponent<CameraController>();
  controller._defaultBlendDefinition.m_Time = settings.CameraBlendSeconds;
  controller._cameras.Set(CameraType::BoosterCamera, &booster);
  controller._cameras.Set(CameraType::FollowCamera, &follow);
  controller._cameras.Set(CameraType::FinishCamera, &finish);
  controllerObj.SetActive(true);
  refs.Cameras = &controller;
  // Records the follow camera once the first level has switched to it.
  controllerObj.AddComponent<CameraZoomHandler>();

  // The backdrop (city, sea, fog, sky by preset) and the colours of the stack.
  CreativeScenery::Build(scene);
  controllerObj.AddComponent<StackPainter>();
  controllerObj.AddComponent<GateLabelFocus>();

  // The interface: one overlay canvas scaled from the reference resolution.
  auto& canvasObj = scene.CreateGameObject("GameCanvas");
  canvasObj.MarkDontDestroyOnLoad();
  refs.Canvas = &canvasObj.AddComponent<engine::Canvas>();
  canvasObj.AddComponent<engine::CanvasScaler>();
  FullScreen(canvasObj);

  // Created before the hints, so it is an earlier child of the canvas than they are.
  auto& catcher = scene.CreateGameObject("RaycastCatcher", &canvasObj.GetTransform());
  FullScreen(catcher);
  auto& catcherImage = catcher.AddComponent<engine::Image>();
  // Alpha 0 hides the image; it is there to be hit by touches, not to be seen.
  catcherImage.SetColor(glm::vec4(0.0F));
  catcher.AddComponent<RaycastCatcher>();

  auto& inputObj = scene.CreateGameObject("InputController");
  inputObj.MarkDontDestroyOnLoad();
  // Same pattern as the camera controller: the catcher is assigned before the component becomes
  // active.
  inputObj.SetActive(false);
  auto& input = inputObj.AddComponent<InputController>();
  input._raycastCatcher = &catcher;
  inputObj.SetActive(true);
  refs.Input = &input;

  auto& tutorialsObj = scene.CreateGameObject("TutorialController");
  tutorialsObj.MarkDontDestroyOnLoad();
  auto& tutorials = tutorialsObj.AddComponent<TutorialController>();
  refs.Tutorials = &tutorials;
  // The hints: a hand in the lower middle, below the rider, and their line of text in the upper part of the
  // screen, above it (the follow camera frames the rider a little below the middle). The text shrinks to
  // fit the width on one line rather than break a word.
  auto buildHint = [&](const char* name, engine::GameObject*& handOut) -> engine::Text& {
    // Builds one hint as a full-screen root with a hand and a text below it. The text is returned
    // and the hand goes out through handOut; the root is reached later as the hand's parent.
    auto& hintObj = scene.CreateGameObject(name, &canvasObj.GetTransform());
    FullScreen(hintObj);
    auto& hand = scene.CreateGameObject("Hand", &hintObj.GetTransform());
    auto& handRect = engine::RectTransform::Require(hand);
    // Equal minimum and maximum anchors pin the hand to one point, halfway across and a fifth of
    // the way up, so the size delta below is its whole size.
    handRect.SetAnchors({0.5F, 0.2F}, {0.5F, 0.2F});
    handRect.SetSizeDelta({260.0F, 260.0F});
    auto& handImage = hand.AddComponent<engine::Image>();
    handImage.SetSprite(ui.Sprites().Get(engine::BuiltinSprite::Hand));
    // The hand, like the text, ignores raycasts, so a touch on the hint still reaches the catcher.
    handImage.SetRaycastTarget(false);
    auto& textObj = scene.CreateGameObject("Text", &hintObj.GetTransform());
    auto& textRect = engine::RectTransform::Require(textObj);
    // The anchors span 88% of the width and 8% of the height; with a zero size delta the box is
    // exactly that, for example 880 wide on a canvas of 1000.
    textRect.SetAnchors({0.06F, 0.7F}, {0.94F, 0.78F});
    textRect.SetSizeDelta({0.0F, 0.0F});
    auto& text = textObj.AddComponent<engine::Text>();
    text.SetFontSize(110.0F);
    text.SetStyle(engine::FontStyle::Bold);
    text.SetAlignment(engine::TextAnchor::MiddleCenter);
    text.SetHorizontalOverflow(engine::HorizontalWrapMode::Overflow);
    text.SetBestFit(true);
    text.SetBestFitSizes(40.0F, 110.0F);
    text.SetRaycastTarget(false);
    hintObj.SetActive(false);
    handOut = &hand;
    return text;
  };
  engine::GameObject* tapHand = nullptr;
  auto& tapText = buildHint("TapTutorial", tapHand);
  // The hint root is still inactive here, so the hand and the text are assigned before the
  // tutorial is first shown.
  auto& tap = tapHand->GetTransform().Parent()->GetGameObject().AddComponent<TapTutorial>();
  tap.HandImage = tapHand;
  tap.Text = &tapText;
  engine::GameObject* holdHand = nullptr;
  auto& holdText = buildHint("HoldTutorial", holdHand);
  auto& hold = holdHand->GetTransform().Parent()->GetGameObject().AddComponent<HoldTutorial>();
  hold.HandImage = holdHand;
  hold.Text = &holdText;
  tutorials._tutorialDictionary.Set(TutorialType::Hold, &hold);
  tutorials._tutorialDictionary.Set(TutorialType::Tap, &tap);
  return refs;
}

}  // namespace CpiTemplate::Game::Scripts
