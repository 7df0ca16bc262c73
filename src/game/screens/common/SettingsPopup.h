#pragma once
// The settings dialog: a sound switch that drives the engine's master volume
// and a vibration switch, both stored in the player data. Each open shows the
// stored states.

#include <memory>

#include "engine/core/Object.h"
#include "navigation/PopupView.h"

namespace Game::ZelkorTemplates::UI::Common::Scripts {

class SliderButton;

class SettingsPopup : public ZelkorNavigation::PopupView {
 public:
  // Editor-set references.
  engine::Weak<SliderButton> _soundSlider;
  engine::Weak<SliderButton> _vibrationSlider;

  /// Shows the stored states on the switches, then opens as a popup.
  bool OpenPopup(std::shared_ptr<ZelkorNavigation::Models::PopupParams> params) override;
  /// Closes as a popup.
  void ClosePopup() override;
  /// Flips the stored sound switch; the master volume becomes 1 when on, 0 when off.
  void ToggleVolume();
  /// Stores the sound switch; the master volume becomes 1 when on, 0 when off.
  void SetVolume(bool volume);
  /// Stores the vibration switch.
  void SetVibration(bool vibration);
  /// Sets the master volume from the stored sound switch (at start-up; nothing before the stats are loaded).
  static void ApplyStoredVolume();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void SoundOn() { SetVolume(true); }
  void SoundOff() { SetVolume(false); }
  void VibrationOn() { SetVibration(true); }
  void VibrationOff() { SetVibration(false); }
};

}  // namespace Game::ZelkorTemplates::UI::Common::Scripts
