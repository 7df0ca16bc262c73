/*
 * Times one named step: the stopwatch runs from construction, Pause and Resume leave out idle
 * time, and SaveDuration moves the elapsed time into stepDuration.
 */
#include "gm/PlayerProgress.h"

#include <utility>

#include "gm/detail/GmNumbers.h"

namespace ZelkorGM {

PlayerProgress::PlayerProgress(std::string name) : stepName(std::move(name)) { _stopwatch.Start(); }

std::string PlayerProgress::Key() const { return stepName + std::to_string(status); }

void PlayerProgress::Pause() { _stopwatch.Stop(); }

void PlayerProgress::Resume() { _stopwatch.Start(); }

// Adds rounded seconds to the stored total, then resets the watch so a later save doesn't count
// them again.
void PlayerProgress::SaveDuration() {
  _stopwatch.Stop();
  const std::int32_t seconds = detail::GmNumbers::RoundToInt(_stopwatch.ElapsedSeconds());
  stepDuration = detail::GmNumbers::AddClamped(stepDuration, seconds);
  _stopwatch.Reset();
}

// Key includes status, so it changes here.
void PlayerProgress::Finalize(std::int32_t targetStatus) {
  stepCount = 1;
  status = targetStatus;
  SaveDuration();
}

}  // namespace ZelkorGM
