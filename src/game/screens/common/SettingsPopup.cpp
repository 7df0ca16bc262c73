/*
 * Connects the two switches to the stored player settings and to the engine's volume. Awake
 * subscribes to the sliders' on and off events, and those handlers store the new value; the sound
 * one also sets the master volume. Opening goes the other way and pushes the stored values into
 * the sliders.
 */
#include "game/screens/common/SettingsPopup.h"

#include "engine/core/World.h"
#include "game/flow/models/PlayerData.h"
#include "game/flow/models/StatKeys.h"
#include "game/flow/stats/PlayerStats.h"
#include "game/screens/common/SliderButton.h"

namespace Game::ZelkorTemplates::UI::Common::Scripts {
namespace {

using ::Game::Scripts::Models::PlayerData;

void SetMasterVolume(bool soundEnabled) {
  engine::World::Current().GetApplication().SetMasterVolume(soundEnabled ? 1.0F : 0.0F);
}

}  // namespace

void SettingsPopup::Awake() {
  if (SliderButton* sound = _soundSlider.Get()) {
    sound->OnSwitchedOn.Subscribe(this, &SettingsPopup::SoundOn);
    sound->OnSwitchedOff.Subscribe(this, &SettingsPopup::SoundOff);
  }
  if (SliderButton* vibration = _vibrationSlider.Get()) {
    vibration->OnSwitchedOn.Subscribe(this, &SettingsPopup::VibrationOn);
    vibration->OnSwitchedOff.Subscribe(this, &SettingsPopup::VibrationOff);
  }
}

// Mirrors Awake, so that a slider outliving the popup doesn't call into a destroyed object. The
// base cleanup runs last.
void SettingsPopup::OnDestroy() {
  if (SliderButton* sound = _soundSlider.Get()) {
    sound->OnSwitchedOn.Unsubscribe(this, &SettingsPopup::SoundOn);
    sound->OnSwitchedOff.Unsubscribe(this, &SettingsPopup::SoundOff);
  }
  if (SliderButton* vibration = _vibrationSlider.Get()) {
    vibration->OnSwitchedOn.Unsubscribe(this, &SettingsPopup::VibrationOn);
    vibration->OnSwitchedOff.Unsubscribe(this, &SettingsPopup::VibrationOff);
  }
  PopupView::OnDestroy();
}

bool SettingsPopup::OpenPopup(std::shared_ptr<ZelkorNavigation::Models::PopupParams> params) {
  const PlayerData& data = PlayerData::Instance();
  // Initialize raises the slider's on or off event as well, so once Awake has subscribed, opening
  // also writes the same value back and reapplies the master volume.
  if (SliderButton* sound = _soundSlider.Get()) sound->Initialize(data.SoundEnabled());
  if (SliderButton* vibration = _vibrationSlider.Get()) vibration->Initialize(data.Vibration());
  return PopupView::OpenPopup(std::move(params));
}

void SettingsPopup::ClosePopup() { PopupView::ClosePopup(); }

// Flips the stored value, not the slider, so the knob keeps its place until the next open.
void SettingsPopup::ToggleVolume() { SetVolume(!PlayerData::Instance().SoundEnabled()); }

void SettingsPopup::SetVolume(bool volume) {
  PlayerData::Instance().SetSoundEnabled(volume);
  SetMasterVolume(volume);
}

void SettingsPopup::SetVibration(bool vibration) { PlayerData::Instance().SetVibration(vibration); }

void SettingsPopup::ApplyStoredVolume() {
  // Before the game has loaded its stats there is no stored switch to follow.
  if (!Velmora::Plugins::VelStats::PlayerStats::HasStat(::Game::Scripts::Models::StatKeys::SoundEnabled)) return;
  // Only the engine volume changes here; nothing is written to the player data.
  SetMasterVolume(PlayerData::Instance().SoundEnabled());
}

}  // namespace Game::ZelkorTemplates::UI::Common::Scripts
