/*
 * Builds the game's common dialogs in code on one canvas that outlives scene loads, and registers
 * each with the navigation managers under its type name. The builders follow one path: an inactive
 * full-screen view, a card with its contents, then the view component, whose fields are pointed at
 * those contents. Overlays and popups hang under separate roots, and the manager of the darkening
 * backdrop receives both. The navigation managers have to be in place before Build runs, because a
 * view is registered only if its manager is found at that moment. The settings button later opens
 * its popup by type name through the same navigation.
 */
#include "game/screens/common/CommonScreensFactory.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <numbers>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/screens/common/AdsNotReadyOverlay.h"
#include "game/screens/common/CommonScreenTypes.h"
#include "game/screens/common/CommonUiController.h"
#include "game/screens/common/ConsentOverlay.h"
#include "game/screens/common/IDFAAuthorizationOverlay.h"
#include "game/screens/common/LoadingOverlay.h"
#include "game/screens/common/NoAdsPopup.h"
#include "game/screens/common/NoInternetOverlay.h"
#include "game/screens/common/PixelPainter.h"
#include "game/screens/common/SettingsPopup.h"
#include "game/screens/common/SliderButton.h"
#include "game/screens/common/UiBuilder.h"
#include "game/screens/common/UpdateRequiredPopup.h"
#include "game/screens/common/ZelButton.h"
#include "navigation/AdContentTypes.h"
#include "navigation/BlackenManager.h"
#include "navigation/CommonContentTypes.h"
#include "navigation/Nav.h"
#include "navigation/OverlayManager.h"
#include "navigation/PopupManager.h"

namespace Game::ZelkorTemplates::UI::Common::Scripts {
namespace {

using glm::vec2;
using glm::vec4;
using ZelkorNavigation::CommonContentTypes;

constexpr vec4 kCard{0.98F, 0.98F, 1.0F, 1.0F};
constexpr vec4 kInk{0.14F, 0.16F, 0.32F, 1.0F};
constexpr vec4 kMutedInk{0.40F, 0.43F, 0.56F, 1.0F};
constexpr vec4 kGreen{0.10F, 0.76F, 0.38F, 1.0F};
constexpr vec4 kBlue{0.16F, 0.50F, 0.98F, 1.0F};
constexpr vec4 kGrey{0.62F, 0.65F, 0.74F, 1.0F};
constexpr vec4 kOrange{1.0F, 0.55F, 0.12F, 1.0F};
// Shared by all the cards. Positions inside a card are measured from its centre with y upwards, so
// its right edge lies at x = 480 and its top at half its height.
constexpr float kCardWidth = 960.0F;

// A full-screen view object under root, resting inactive, holding a centred card.
engine::GameObject& ViewRoot(engine::GameObject& root, std::string_view name) {
  engine::GameObject& obj = UiBuilder::Stretched(root, std::string(name)).GetGameObject();
  // Has to come before the view component is added: the builders set that component's fields after
  // AddComponent, so the view must not wake until they are done.
  obj.SetActive(false);
  return obj;
}

// Only the height varies between dialogs. Title and CloseCross place themselves from the top edge,
// so they must be given the same height as the card.
engine::GameObject& Card(engine::GameObject& view, float height, vec2 position = {0.0F, 0.0F}) {
  engine::GameObject& card = UiBuilder::Rect(view, "Card", position, {kCardWidth, height}).GetGameObject();
  engine::Image& image = UiBuilder::Panel(card, kCard, 0.8F);
  // The card takes the pointer, so taps on it do not fall through to the game.
  image.SetRaycastTarget(true);
  return card;
}

// The label's centre sits 110 below the card's top edge: on a card 560 high that is y = 280 - 110
// = 170. The width leaves 40 free on either side.
engine::Text& Title(engine::GameObject& card, float height, const std::string& text, vec4 color = kInk) {
  engine::Text& title =
      UiBuilder::Label(card, "Title", {0.0F, height * 0.5F - 110.0F}, {kCardWidth - 80.0F, 120.0F}, 78.0F, true, color);
  title.SetText(text);
  return title;
}

// A view under root holding a card of the given height with its title at the top.
struct Dialog {
  // Holds references and owns nothing; it only carries the two objects from TitledDialog to the
  // builder that fills the card.
  engine::GameObject& view;
  engine::GameObject& card;
};

// Here the type serves only as the view object's name. Registering the view under that type is
// left to the caller, through DefineOverlay or DefinePopup, which must be given the same type.
Dialog TitledDialog(engine::GameObject& root, std::string_view type, float height, const std::string& title,
                    vec4 titleColor = kInk) {
  engine::GameObject& view = ViewRoot(root, type);
  engine::GameObject& card = Card(view, height);
  Title(card, height, title, titleColor);
  return {view, card};
}

// The defaults suit a quiet explanatory line; the loading and consent cards pass a larger size and
// the darker ink because there the text is the main content.
engine::Text& Body(engine::GameObject& card, vec2 position, vec2 size, const std::string& text, float fontSize = 50.0F,
                   vec4 color = kMutedInk) {
  engine::Text& body = UiBuilder::Label(card, "Body", position, size, fontSize, false, color);
  body.SetText(text);
  body.SetLineSpacing(1.15F);
  return body;
}

// A round button: a disc of color that takes the pointer (a ZelButton: it clicks on release).
ZelButton& DiscButton(engine::GameObject& parent, const std::string& name, vec2 position, float diameter, vec4 color) {
  engine::GameObject& obj = UiBuilder::Rect(parent, name, position, {diameter, diameter}).GetGameObject();
  engine::Image& disc = UiBuilder::Picture(obj, UiBuilder::Sprite(engine::BuiltinSprite::Circle), color);
  disc.SetRaycastTarget(true);
  auto& button = obj.AddComponent<ZelButton>();
  button.SetTargetGraphic(&disc);
  return button;
}

// A round "X" close button at the card's top-right corner.
engine::Button& CloseCross(engine::GameObject& card, float height) {
  // The centre is 70 in from both edges and the radius is 55, so 15 units of card remain around
  // the disc. On a card 740 high it lands at (410, 300). The caller still has to store the
  // returned button in the view's CloseButton.
  ZelButton& button = DiscButton(card, "CloseButton", {kCardWidth * 0.5F - 70.0F, height * 0.5F - 70.0F}, 110.0F,
                                 vec4(0.88F, 0.30F, 0.34F, 1.0F));
  engine::Text& cross =
      UiBuilder::Label(button.GetGameObject(), "X", {0.0F, 4.0F}, {110.0F, 110.0F}, 64.0F, true, vec4(1.0F));
  cross.SetText("X");
  return button;
}

// Painted in white so that each user can tint it: blue on the update dialog, plain white on the
// settings button.
std::shared_ptr<const engine::Sprite> GearSprite() {
  return PixelPainter::Sprite(UiBuilder::Library(), "Gear", 128, 128, [](PixelPainter& p) {
    const vec2 c(64.0F);
    p.Fill(
        [c](vec2 q) {
          const vec2 d = q - c;
          const float r = glm::length(d);
          const float angle = std::atan2(d.y, d.x);
          // Eight teeth: the radius steps between 44 and 58 with rounded flanks.
          const float tooth = std::clamp(std::cos(angle * 8.0F) * 2.2F, -1.0F, 1.0F);
          // At angle 0 the cosine is 1, tooth is clamped to 1 and the radius is 58; 22.5 degrees
          // further the cosine is -1 and the radius 44. Scaling by 2.2 before the clamp flattens
          // the tips and the gaps, leaving a slope only between them.
          const float outer = 51.0F + tooth * 7.0F;
          // Negative inside the gear and positive outside. The second term cuts the hole of radius
          // 20: at r = 10 it is 10, so the point is outside, while at r = 30 both terms are
          // negative and the point is filled.
          return std::max(r - outer, 20.0F - r);
        },
        vec4(1.0F));
  });
}

// Adds the view component and registers it for opening by type. Without an overlay manager the
// view is still built and returned, but it is not registered. The caller sets the view's fields on
// the returned reference, after registration.
template <class V>
V& DefineOverlay(ZelkorNavigation::Nav& nav, std::string_view type, engine::GameObject& obj) {
  V& view = obj.AddComponent<V>();
  if (auto* overlays = nav.OverlayManager.Get()) overlays->AddDefinition(type, view);
  return view;
}

// The same steps as DefineOverlay, but for the popup manager; a view registered with one manager
// is not thereby known to the other.
template <class V>
V& DefinePopup(ZelkorNavigation::Nav& nav, std::string_view type, engine::GameObject& obj) {
  V& view = obj.AddComponent<V>();
  if (auto* popups = nav.PopupManager.Get()) popups->AddDefinition(type, view);
  return view;
}

// Uses ViewRoot and Card directly instead of TitledDialog, because an icon takes the title's
// place. The header and description are handed to the overlay without any text set.
IDFAAuthorizationOverlay& BuildAuthorization(engine::GameObject& root, ZelkorNavigation::Nav& nav) {
  engine::GameObject& view = ViewRoot(root, CommonContentTypes::IDFAAuthorizationOverlay);
  constexpr float h = 1180.0F;
  engine::GameObject& card = Card(view, h);
  engine::GameObject& icon = UiBuilder::Rect(card, "Icon", {0.0F, h * 0.5F - 170.0F}, {210.0F, 210.0F}).GetGameObject();
  UiBuilder::Picture(icon, UiBuilder::Sprite(engine::BuiltinSprite::EmojiHappy));
  engine::Text& header = UiBuilder::Label(card, "Header", {0.0F, 140.0F}, {kCardWidth - 110.0F, 330.0F}, 66.0F, false, kInk);
  header.SetLineSpacing(1.1F);
  engine::Text& description =
      UiBuilder::Label(card, "Description", {0.0F, -80.0F}, {kCardWidth - 70.0F, 120.0F}, 46.0F, false, kMutedInk);

  // The glow: a soft halo behind the allow button that fades in and out.
  engine::GameObject& glowObj = UiBuilder::Rect(card, "Glow", {0.0F, -280.0F}, {780.0F, 230.0F}).GetGameObject();
  // Created before the allow button so that it is drawn beneath it. At 780 by 230 against the
  // button's 700 by 170, it shows 40 units at each side and 30 above and below.
  engine::Image& glow = UiBuilder::Panel(glowObj, vec4(0.45F, 1.0F, 0.62F, 0.85F), 0.6F);
  engine::Button& allow = UiBuilder::TextButton(card, "AllowButton", {0.0F, -280.0F}, {700.0F, 170.0F}, kGreen, "ALLOW", 72.0F);
  engine::Button& later = UiBuilder::TextButton(card, "LaterButton", {0.0F, -470.0F}, {420.0F, 110.0F}, kGrey, "Later", 50.0F);

  auto& overlay = DefineOverlay<IDFAAuthorizationOverlay>(nav, CommonContentTypes::IDFAAuthorizationOverlay, view);
  overlay._headerText = &header;
  overlay._descriptionText = &description;
  overlay._allowButton = &allow;
  overlay._laterButton = &later;
  overlay._glowImage = &glow;
  return overlay;
}

// The card has no button, so there is no CloseButton to set; going away is left to the overlay
// itself, as the message tells the player.
NoInternetOverlay& BuildNoInternet(engine::GameObject& root, ZelkorNavigation::Nav& nav) {
  const Dialog dialog = TitledDialog(root, CommonContentTypes::NoInternetOverlay, 560.0F, "NO CONNECTION", kOrange);
  Body(dialog.card, {0.0F, -50.0F}, {kCardWidth - 120.0F, 300.0F},
       "Check your internet connection.\nThis notice goes away by itself when you are back online.");
  return DefineOverlay<NoInternetOverlay>(nav, CommonContentTypes::NoInternetOverlay, dialog.view);
}

// A low card with one centred line: there is no title and no control, so nothing on it can be
// tapped to dismiss it.
LoadingOverlay& BuildLoading(engine::GameObject& root, ZelkorNavigation::Nav& nav) {
  engine::GameObject& view = ViewRoot(root, CommonContentTypes::LoadingOverlay);
  engine::GameObject& card = Card(view, 260.0F);
  Body(card, {0.0F, 0.0F}, {kCardWidth - 120.0F, 200.0F}, "LOADING...", 64.0F, kInk);
  return DefineOverlay<LoadingOverlay>(nav, CommonContentTypes::LoadingOverlay, view);
}

Ad::Scripts::AdsNotReadyOverlay& BuildAdsNotReady(engine::GameObject& root, ZelkorNavigation::Nav& nav) {
  constexpr float h = 620.0F;
  const Dialog dialog = TitledDialog(root, ZelkorNavigation::AdContentTypes::AdsNotReadyOverlay, h, "NO VIDEO READY");
  Body(dialog.card, {0.0F, 20.0F}, {kCardWidth - 120.0F, 200.0F}, "Please try again in a moment.");
  // Placed from the bottom edge: with h = 620 the centre is at y = -190, and half the button's
  // height of 140 leaves 50 units of card below it.
  engine::Button& ok =
      UiBuilder::TextButton(dialog.card, "OkButton", {0.0F, -h * 0.5F + 120.0F}, {420.0F, 140.0F}, kBlue, "OK", 64.0F);
  auto& overlay = DefineOverlay<Ad::Scripts::AdsNotReadyOverlay>(nav, ZelkorNavigation::AdContentTypes::AdsNotReadyOverlay,
                                                                 dialog.view);
  // CloseButton comes from the overlay base class, since this overlay adds no members of its own.
  overlay.CloseButton = &ok;
  return overlay;
}

ConsentOverlay& BuildConsent(engine::GameObject& root, ZelkorNavigation::Nav& nav) {
  constexpr float h = 760.0F;
  const Dialog dialog = TitledDialog(root, CommonScreenTypes::ConsentOverlay, h, "BEFORE YOU PLAY");
  // Each link tag carries its address as the link's id, so a tapped link by itself tells which
  // page is meant. The overlay gets this same text object as _linkText below, which it needs to
  // find the link under a tap.
  engine::Text& links = Body(dialog.card, {0.0F, 20.0F}, {kCardWidth - 120.0F, 330.0F},
                             std::string("By playing you agree to our <link=\"") + CommonScreensFactory::PrivacyUrl +
                                 "\"><b><color=#2979FF>Privacy Policy</color></b></link> and <link=\"" +
                                 CommonScreensFactory::TermsUrl +
                                 "\"><b><color=#2979FF>Terms of Use</color></b></link>.",
                             52.0F, kInk);
  // The text takes the pointer so a tap on a link reaches the overlay.
  links.SetRaycastTarget(true);
  engine::Button& ok =
      UiBuilder::TextButton(dialog.card, "OkButton", {0.0F, -h * 0.5F + 120.0F}, {420.0F, 140.0F}, kGreen, "OK", 64.0F);
  auto& overlay = DefineOverlay<ConsentOverlay>(nav, CommonScreenTypes::ConsentOverlay, dialog.view);
  overlay._linkText = &links;
  overlay.CloseButton = &ok;
  return overlay;
}

// The one button goes into _okButton instead of CloseButton, and no close cross is added, so this
// builder gives the player no control for dismissing the dialog.
UpdateRequiredPopup& BuildUpdateRequired(engine::GameObject& root, ZelkorNavigation::Nav& nav) {
  constexpr float h = 900.0F;
  const Dialog dialog = TitledDialog(root, CommonContentTypes::UpdateRequiredPopup, h, "UPDATE REQUIRED");
  engine::GameObject& icon = UiBuilder::Rect(dialog.card, "Icon", {0.0F, 140.0F}, {190.0F, 190.0F}).GetGameObject();
  UiBuilder::Picture(icon, GearSprite(), kBlue);
  Body(dialog.card, {0.0F, -90.0F}, {kCardWidth - 120.0F, 220.0F},
       "A new version of Quendra is out.\nUpdate to keep playing.");
  engine::Button& ok = UiBuilder::TextButton(dialog.card, "UpdateButton", {0.0F, -h * 0.5F + 130.0F}, {600.0F, 160.0F},
                                             kGreen, "UPDATE", 72.0F);
  auto& popup = DefinePopup<UpdateRequiredPopup>(nav, CommonContentTypes::UpdateRequiredPopup, dialog.view);
  popup._okButton = &ok;
  return popup;
}

// Builds an on/off switch: a track that takes the press, a green fill, and one knob for each
// state. The moving parts are only placed here; SliderButton receives pointers to them and drives
// them.
SliderButton& BuildSlider(engine::GameObject& parent, const std::string& name, vec2 position) {
  constexpr vec2 kTrack{240.0F, 104.0F};
  constexpr float kKnob = 84.0F;
  // Distance of a knob's centre from the middle in either state: (240 - 84) / 2 - 10 = 68. The
  // knob's outer edge then lies at 68 + 42 = 110, which is 10 inside the track's end at 120.
  constexpr float kTravel = (kTrack.x - kKnob) * 0.5F - 10.0F;
  engine::GameObject& obj = UiBuilder::Rect(parent, name, position, kTrack).GetGameObject();
  engine::Image& track = UiBuilder::Panel(obj, vec4(0.80F, 0.82F, 0.88F, 1.0F), 1.0F);
  track.SetRaycastTarget(true);
  engine::GameObject& fillObj = UiBuilder::Stretched(obj, "Fill").GetGameObject();
  engine::Image& fill = UiBuilder::Panel(fillObj, kGreen, 1.0F);
  // Filled from the left edge, so a growing fill amount spreads the green towards the side where
  // the on knob rests.
  fill.SetType(engine::ImageType::Filled);
  fill.SetFillMethod(engine::ImageFillMethod::Horizontal);
  fill.SetFillOrigin(static_cast<int>(engine::OriginHorizontal::Left));
  // The two targets carry no picture and only mark positions. They are separate from the knobs so
  // that moving a knob does not move the place it is heading for.
  auto& on = UiBuilder::Rect(obj, "OnTarget", {kTravel, 0.0F}, {kKnob, kKnob});
  auto& off = UiBuilder::Rect(obj, "OffTarget", {-kTravel, 0.0F}, {kKnob, kKnob});
  // The knobs are created after the fill so that they are drawn over it.
  auto& onKnob = UiBuilder::Rect(obj, "OnKnob", {kTravel, 0.0F}, {kKnob, kKnob});
  UiBuilder::Picture(onKnob.GetGameObject(), UiBuilder::Sprite(engine::BuiltinSprite::Circle), vec4(1.0F));
  auto& offKnob = UiBuilder::Rect(obj, "OffKnob", {-kTravel, 0.0F}, {kKnob, kKnob});
  UiBuilder::Picture(offKnob.GetGameObject(), UiBuilder::Sprite(engine::BuiltinSprite::Circle), vec4(0.96F, 0.96F, 0.98F, 1.0F));
  // The button sits on the track's own object, so a press anywhere on the track counts, not just
  // one on a knob.
  auto& control = obj.AddComponent<ZelButton>();
  control.SetTargetGraphic(&track);
  auto& slider = obj.AddComponent<SliderButton>();
  slider._activeImage = &fill;
  slider._enabledTargetPosition = &on;
  slider._disabledTargetPosition = &off;
  slider._enabledKnob = &onKnob;
  slider._disabledKnob = &offKnob;
  slider._button = &control;
  return slider;
}

SettingsPopup& BuildSettings(engine::GameObject& root, ZelkorNavigation::Nav& nav) {
  constexpr float h = 740.0F;
  const Dialog dialog = TitledDialog(root, CommonScreenTypes::SettingsPopup, h, "SETTINGS");
  engine::GameObject& card = dialog.card;
  const struct {
    const char* label;
    float y;
  } rows[] = {{"SOUND", 40.0F}, {"VIBRATION", -180.0F}};
  // Filled in the order of rows, and read back by index below: 0 is sound and 1 is vibration.
  // Reordering the rows without changing those indices would swap the two switches.
  std::vector<SliderButton*> sliders;
  for (const auto& row : rows) {
    // The row centres are 220 apart and each row is 170 high, which leaves a gap of 50 between
    // them.
    engine::GameObject& line =
        UiBuilder::Rect(card, std::string(row.label) + "Row", {0.0F, row.y}, {kCardWidth - 120.0F, 170.0F}).GetGameObject();
    UiBuilder::Panel(line, vec4(0.91F, 0.93F, 0.98F, 1.0F), 1.2F);
    // Left-aligned in a box from -370 to 150, so both labels start 50 inside the row's left edge
    // at -420, whatever their length.
    engine::Text& label = UiBuilder::Label(line, "Label", {-110.0F, 0.0F}, {520.0F, 120.0F}, 60.0F, true, kInk,
                                           engine::TextAnchor::MiddleLeft);
    label.SetText(row.label);
    // The switch is centred at 480 - 220 = 260 and is 240 wide, so it ends at 380, 40 short of the
    // row's right edge. Taking the address is fine because the slider is a component in the scene,
    // not a local.
    sliders.push_back(&BuildSlider(line, std::string(row.label) + "Switch", {kCardWidth * 0.5F - 220.0F, 0.0F}));
  }
  engine::Button& close = CloseCross(card, h);
  auto& popup = DefinePopup<SettingsPopup>(nav, CommonScreenTypes::SettingsPopup, dialog.view);
  popup._soundSlider = sliders[0];
  popup._vibrationSlider = sliders[1];
  popup.CloseButton = &close;
  return popup;
}

NoAdsPopup& BuildNoAds(engine::GameObject& root, ZelkorNavigation::Nav& nav) {
  constexpr float h = 700.0F;
  const Dialog dialog = TitledDialog(root, CommonScreenTypes::NoAdsPopup, h, "NO ADS");
  Body(dialog.card, {0.0F, 0.0F}, {kCardWidth - 120.0F, 240.0F}, "Play without interruptions:\nno ads between levels.");
  // Takes the same h as the card, which puts the cross at y = 350 - 70 = 280.
  engine::Button& close = CloseCross(dialog.card, h);
  auto& popup = DefinePopup<NoAdsPopup>(nav, CommonScreenTypes::NoAdsPopup, dialog.view);
  popup.CloseButton = &close;
  return popup;
}

}  // namespace

// The order matters: the canvas and the two roots come first because the views are created under
// them, and the backdrop last because it needs both roots. The result only points at the objects,
// which stay with the canvas across scene loads.
CommonScreensFactory::Objects CommonScreensFactory::Build(engine::Scene& scene, ZelkorNavigation::Nav& nav) {
  Objects built;
  engine::GameObject& canvas = scene.CreateGameObject("CommonScreensCanvas");
  canvas.MarkDontDestroyOnLoad();
  canvas.AddComponent<engine::Canvas>().SetSortingOrder(SortingOrder);
  canvas.AddComponent<engine::CanvasScaler>();
  engine::RectTransform::Require(canvas).StretchToParent();
  built.Canvas = &canvas;
  // The popup root is created before the overlay root, so overlays are drawn above popups.
  engine::GameObject& popupRoot = UiBuilder::Stretched(canvas, "Popups").GetGameObject();
  engine::GameObject& overlayRoot = UiBuilder::Stretched(canvas, "Overlays").GetGameObject();
  built.PopupRoot = &popupRoot;
  built.OverlayRoot = &overlayRoot;

  built.Authorization = &BuildAuthorization(overlayRoot, nav);
  built.NoInternet = &BuildNoInternet(overlayRoot, nav);
  built.Loading = &BuildLoading(overlayRoot, nav);
  built.AdsNotReady = &BuildAdsNotReady(overlayRoot, nav);
  built.Consent = &BuildConsent(overlayRoot, nav);
  built.UpdateRequired = &BuildUpdateRequired(popupRoot, nav);
  built.Settings = &BuildSettings(popupRoot, nav);
  built.NoAds = &BuildNoAds(popupRoot, nav);

  // The darkening behind popups and overlays; it also keeps taps from reaching what is under them.
  engine::GameObject& backdrop = UiBuilder::Stretched(popupRoot, "Backdrop").GetGameObject();
  // The backdrop is created after the popups and would cover them, so it is moved to the front of
  // the sibling order to be drawn behind them.
  backdrop.GetTransform().SetAsFirstSibling();
  auto& backdropImage = backdrop.AddComponent<engine::Image>();
  backdropImage.SetColor(vec4(0.02F, 0.03F, 0.10F, 0.62F));
  // No view is open yet, so the backdrop starts hidden.
  backdrop.SetActive(false);
  ZelkorNavigation::BlackenManager::References refs;
  refs.popupRoot = &popupRoot;
  refs.overlayRoot = &overlayRoot;
  refs.backgroundObject = &backdrop;
  refs.backgroundObjectImage = &backdropImage;
  // Made as a child of the canvas so that it persists along with the objects it refers to. refs is
  // moved from here and must not be used afterwards.
  canvas.GetScene().CreateGameObject("BlackenManager", &canvas.GetTransform()).AddComponent<ZelkorNavigation::BlackenManager>(std::move(refs));

  // The game loads its stats when its controller wakes, after the screens are built.
  SettingsPopup::ApplyStoredVolume();
  // A second pass by way of a zero delay: the call above applies what is stored now, and this one
  // runs after Build has returned, once the stats can have been loaded. The lambda captures
  // nothing, so it does not depend on this call's locals.
  engine::Tweens::DelayedCall(0.0F, [] { SettingsPopup::ApplyStoredVolume(); });
  CommonUiController::Initialize();
  return built;
}

// The button is left at its parent's anchor position (0, 0), for the caller to move. The gear of
// 104 sits centred in the half-transparent disc of 150.
engine::Button& CommonScreensFactory::CreateSettingsButton(engine::GameObject& parent, const std::string& name) {
  ZelButton& button = DiscButton(parent, name, {0.0F, 0.0F}, 150.0F, vec4(0.10F, 0.12F, 0.30F, 0.55F));
  engine::GameObject& gear = UiBuilder::Rect(button.GetGameObject(), "Gear", {0.0F, 0.0F}, {104.0F, 104.0F}).GetGameObject();
  UiBuilder::Picture(gear, GearSprite(), vec4(1.0F));
  // The popup manager is looked up at each click and not captured, so the button holds no pointer
  // that could go stale; without a manager the click does nothing.
  button.OnClick.Subscribe([] {
    ZelkorNavigation::PopupManager* popups = ZelkorNavigation::Nav::Popup();
    if (popups == nullptr) return;
    const ZelkorNavigation::PopupView* active = popups->ActivePopupView();
    // With settings already showing, another tap would queue a second copy that opens after the
    // first is closed.
    if (active != nullptr && active->ContentType == CommonScreenTypes::SettingsPopup) return;
    // Opens by type name, which has to be the one BuildSettings registered. Queue lets a popup
    // that is already open finish first.
    popups->Register(CommonScreenTypes::SettingsPopup, ZelkorNavigation::Models::NavigationType::Queue);
  });
  return button;
}

}  // namespace Game::ZelkorTemplates::UI::Common::Scripts
