#pragma once
// The explanation shown before the operating system's tracking-permission
// dialog: a remotely set header and description (rich text), a glowing
// "allow" button and a "later" button.
//
// Every open adds one to a stored show count. "Later" reports the decision,
// closes the overlay and lets the authorization controller go on; "allow"
// reports it and asks the controller for the system dialog, and the overlay
// stays until the controller reports a status change. Decisions are reported
// to analytics and attribution once the GM client is initialized. Main thread.

#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "game/screens/common/IDFAAuthorizationOverlayParams.h"
#include "gm/Models/IDFAAuthorizationStatus.h"
#include "gm/RemoteSettings/RemoteString.h"
#include "navigation/OverlayView.h"
#include "runtime/ZelLog.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace Game::ZelkorTemplates::UI::Common::Scripts {

class IDFAAuthorizationOverlay : public ZelkorNavigation::OverlayView {
 public:
  using OverlayView::Open;
  /// Store key of the show count (engine key-value store, integer).
  static constexpr std::string_view _totalShowCountKey = "attOverlayTotalShowCountKey";
  /// Remote keys and defaults of the two texts.
  static constexpr std::string_view HeaderKey = "idfaAuthorizationHeader";
  static constexpr std::string_view HeaderDefault =
      "<b><color=#02CE55>Allow now</color></b>, so you will not be distracted by random ads later!";
  static constexpr std::string_view DescriptionKey = "idfaAuthorizationDesc";
  static constexpr std::string_view DescriptionDefault = "97% of users want to see tailored ads.";
  /// Seconds of one half of the glow's fade.
  static constexpr float GlowSeconds = 0.6F;

  // Editor-set references.
  engine::Weak<engine::Text> _headerText;
  engine::Weak<engine::Text> _descriptionText;
  engine::Weak<engine::Button> _laterButton;
  engine::Weak<engine::Button> _allowButton;
  engine::Weak<engine::Image> _glowImage;

  /// How often the overlay has been shown on this installation.
  static int TotalShowCount();

  /// Counts the show, listens to the authorization status, opens and fills the texts, starts the glow.
  void Open(std::shared_ptr<ZelkorNavigation::Models::OverlayParams> params) override;
  /// Stops listening, closes as an overlay (animated) and stops the glow.
  void Close() override;
  /// The "allow" button: report, then ask for the system dialog; stays open until the status changes.
  void AllowClicked();
  /// The "later" button: report, close, and let the authorization controller go on.
  void LaterClicked();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void OnAuthorizationStatusChanged(ZelkorGM::Models::IDFAAuthorizationStatus status);
  void SetButtonsInteractable(bool interactable);
  void AttachButtons(bool attach);
  void StartGlow();
  void StopGlow();
  void Report(const std::string& decision) const;
  static void SetTotalShowCount(int count);

  std::unique_ptr<ZelkorGM::RemoteSettings::RemoteString> _header;
  std::unique_ptr<ZelkorGM::RemoteSettings::RemoteString> _description;
  std::shared_ptr<IDFAAuthorizationOverlayParams> _params;
  engine::Tween _glowTween;
  glm::vec4 _glowInitialColor{1.0F};
  ZelkorLog::ZelLog _log{"IDFAAuthorizationOverlay", ZelkorLog::DebugLevels::Debug};
};

}  // namespace Game::ZelkorTemplates::UI::Common::Scripts
