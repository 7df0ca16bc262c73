/*
 * Runs one show of the overlay from Open through a button press to closing, and reports the
 * choice. Open stores the parameters and raises the stored show count; Report reads both when a
 * button is pressed. "Later" closes at once, while "Allow" leaves closing to the status event,
 * which Open subscribes to and Close and OnDestroy drop. Awake has to run before Open, or the
 * remote texts are not filled in and the glow's base colour is plain white.
 */
#include "game/screens/common/IDFAAuthorizationOverlay.h"

#include <fmt/format.h>

#include "analytics/ZelAnalyticsController.h"
#include "analytics/ZelGMAppsFlyerController.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/screens/common/OverlayClosing.h"
#include "gm/ZelGm.h"
#include "gm/ZelGmConfig.h"
#include "gm/ZelGmIDFAController.h"
#include "utils/JsonMap.h"

namespace Game::ZelkorTemplates::UI::Common::Scripts {
namespace {

using ZelkorGM::ZelGmIDFAController;

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

}  // namespace

int IDFAAuthorizationOverlay::TotalShowCount() { return engine::PlayerPrefs::GetInt(_totalShowCountKey, 0); }

void IDFAAuthorizationOverlay::SetTotalShowCount(int count) {
  engine::PlayerPrefs::SetInt(_totalShowCountKey, count);
}

void IDFAAuthorizationOverlay::Awake() {
  _header = std::make_unique<ZelkorGM::RemoteSettings::RemoteString>(std::string(HeaderKey), std::string(HeaderDefault));
  _description = std::make_unique<ZelkorGM::RemoteSettings::RemoteString>(std::string(DescriptionKey),
                                                                           std::string(DescriptionDefault));
  // Taken before a tween touches the image, since StartGlow and StopGlow rebuild their colours
  // from it.
  if (const engine::Image* glow = _glowImage.Get()) _glowInitialColor = glow->Color();
}

// Repeats Close's cleanup, because the overlay can be destroyed while still open.
void IDFAAuthorizationOverlay::OnDestroy() {
  ZelGmIDFAController::AuthorizationStatusChanged.Unsubscribe(this, &IDFAAuthorizationOverlay::OnAuthorizationStatusChanged);
  AttachButtons(false);
  StopGlow();
  OverlayView::OnDestroy();
}

void IDFAAuthorizationOverlay::Open(std::shared_ptr<ZelkorNavigation::Models::OverlayParams> params) {
  // Null when the caller passed plain overlay parameters; both flags then count as false. The cast
  // has to come before params is moved from below.
  _params = std::dynamic_pointer_cast<IDFAAuthorizationOverlayParams>(params);
  // Raised before the buttons are attached, so a decision carries the number of its own show: a
  // stored 2 becomes 3, and the report sends 3.
  SetTotalShowCount(TotalShowCount() + 1);
  // Opening again without a Close between would otherwise leave two subscriptions.
  ZelGmIDFAController::AuthorizationStatusChanged.Unsubscribe(this, &IDFAAuthorizationOverlay::OnAuthorizationStatusChanged);
  ZelGmIDFAController::AuthorizationStatusChanged.Subscribe(this, &IDFAAuthorizationOverlay::OnAuthorizationStatusChanged);
  OverlayView::Open(std::move(params));
  AttachButtons(true);
  SetButtonsInteractable(true);
  if (engine::Text* header = _headerText.Get(); header != nullptr && _header != nullptr) header->SetText(_header->Value);
  if (engine::Text* description = _descriptionText.Get(); description != nullptr && _description != nullptr) {
    description->SetText(_description->Value);
  }
  StartGlow();
}

void IDFAAuthorizationOverlay::Close() {
  ZelGmIDFAController::AuthorizationStatusChanged.Unsubscribe(this, &IDFAAuthorizationOverlay::OnAuthorizationStatusChanged);
  AttachButtons(false);
  OverlayView::Close();
  StopGlow();
}

void IDFAAuthorizationOverlay::AllowClicked() {
  StopGlow();
  // Off before the request goes out, so a second press cannot report or ask again while the answer
  // is pending.
  SetButtonsInteractable(false);
  Report("Allow");
  const bool atStart = _params != nullptr && _params->OpenedAtStart;
  const bool isInitial = _params != nullptr && _params->IsInitial;
  ZelGmIDFAController::RequestAuthorization(atStart, isInitial);
}

void IDFAAuthorizationOverlay::LaterClicked() {
  SetButtonsInteractable(false);
  Report("Later");
  // Closing is started before the callback runs, so code in the callback finds the overlay already
  // on its way out.
  CloseThroughManager(*this);
  ZelGmIDFAController::ExecuteCallback();
}

// The status value does not matter: whatever the answer, the explanation is no longer needed.
void IDFAAuthorizationOverlay::OnAuthorizationStatusChanged(ZelkorGM::Models::IDFAAuthorizationStatus /*status*/) {
  CloseThroughManager(*this);
}

void IDFAAuthorizationOverlay::AttachButtons(bool attach) {
  // Detached first, so each press is handled once however often the overlay was shown.
  if (engine::Button* later = _laterButton.Get()) {
    later->OnClick.Unsubscribe(this, &IDFAAuthorizationOverlay::LaterClicked);
    if (attach) later->OnClick.Subscribe(this, &IDFAAuthorizationOverlay::LaterClicked);
  }
  if (engine::Button* allow = _allowButton.Get()) {
    allow->OnClick.Unsubscribe(this, &IDFAAuthorizationOverlay::AllowClicked);
    if (attach) allow->OnClick.Subscribe(this, &IDFAAuthorizationOverlay::AllowClicked);
  }
}

void IDFAAuthorizationOverlay::SetButtonsInteractable(bool interactable) {
  if (engine::Button* later = _laterButton.Get()) later->SetInteractable(interactable);
  if (engine::Button* allow = _allowButton.Get()) allow->SetInteractable(interactable);
}

void IDFAAuthorizationOverlay::StartGlow() {
  engine::Image* glow = _glowImage.Get();
  if (glow == nullptr) return;
  // Two live tweens would both write the image's colour.
  _glowTween.Kill();
  // Same red, green and blue with zero alpha, so only the opacity pulses; one leg down and one
  // back take 2 x 0.6 = 1.2 seconds.
  const glm::vec4 faded(glm::vec3(_glowInitialColor), 0.0F);
  // The getter and setter hold a raw image pointer, so the tween must be stopped before the image
  // goes.
  _glowTween = engine::Tweens::Manager()
                   .To<glm::vec4>([glow] { return glow->Color(); }, [glow](glm::vec4 c) { glow->SetColor(c); }, faded,
                                  GlowSeconds)
                   .SetLoops(-1, engine::LoopType::Yoyo)
                   .SetUpdate(true)
                   .SetTarget(glow);
}

// Killing the tween leaves the image at whatever alpha it had reached, so full alpha is put back
// and the next glow starts from there.
void IDFAAuthorizationOverlay::StopGlow() {
  _glowTween.Kill();
  if (engine::Image* glow = _glowImage.Get()) glow->SetColor(glm::vec4(glm::vec3(_glowInitialColor), 1.0F));
}

void IDFAAuthorizationOverlay::Report(const std::string& decision) const {
  const bool atStart = _params != nullptr && _params->OpenedAtStart;
  const bool isInitial = _params != nullptr && _params->IsInitial;
  // The count of the show the decision was made in, even when the report waits for the client.
  const int count = TotalShowCount();
  // Copied, as are the flags and the count, because the callback may run after this overlay is
  // destroyed.
  const ZelkorLog::ZelLog log = _log;
  ZelkorGM::ZelGm::DoAfterInitialized([log, decision, atStart, isInitial, count] {
    const ZelkorGM::ZelGmConfig* config = ZelkorGM::ZelGm::Config();
    const int abTestId = config != nullptr ? config->AbTestId : 0;
    const int abTestGroup = config != nullptr ? config->AbTestGroup : 0;
    const std::string details =
        fmt::format("\nAbTestId: {0}\nAbTestGroup: {1}\nResult: {2}\nAtStart: {3}\nIsInitial: {4}\nShowCount: {5}",
                    abTestId, abTestGroup, decision, TrueFalse(atStart), TrueFalse(isInitial), count);
    log.Debug("ATTCustomOverlay event Reported!" + details);
    ZelkorUtils::JsonMap parameters;
    parameters.Set("AbTestId", abTestId);
    parameters.Set("AbTestGroup", abTestGroup);
    parameters.Set("Result", decision);
    parameters.Set("AtStart", TrueFalse(atStart));
    parameters.Set("IsInitial", TrueFalse(isInitial));
    parameters.Set("Count", count);
    ZelkorAnalytics::ZelAnalyticsController::Report("ATTCustomOverlay", std::nullopt, parameters);
    log.Debug("AppsFlyer - ATTCustomOverlay event Reported!" + details);
    ZelkorGMAppsFlyer::ZelGMAppsFlyerController::Report(
        "ATTCustomOverlay", {{"AbTestId", std::to_string(abTestId)},
                             {"AbTestGroup", std::to_string(abTestGroup)},
                             {"Result", decision},
                             {"AtStart", TrueFalse(atStart)},
                             {"IsInitial", TrueFalse(isInitial)},
                             {"Count", std::to_string(count)}});
  });
}

}  // namespace Game::ZelkorTemplates::UI::Common::Scripts
