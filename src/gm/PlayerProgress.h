#pragma once
// PlayerProgress: one progress step of the player ("GameStart" or a level
// attempt "L007") as the GM client stores and sends it. The stored and sent
// form has exactly the four public fields, in the order declared; the
// stopwatch that measures the running attempt is not stored. Main thread.

#include <cstdint>
#include <string>

#include "gm/detail/GmStopwatch.h"

namespace ZelkorGM {

class PlayerProgress {
 public:
  /// A record with no name whose stopwatch is not running (used when restoring stored records).
  PlayerProgress() = default;
  /// A record of stepName whose stopwatch starts now.
  explicit PlayerProgress(std::string name);

  /// "GameStart" or "L" + the level with at least three digits.
  std::string stepName;
  /// Finished attempts aggregated in this record; 1 when a step is finished.
  std::int32_t stepCount = 0;
  /// Time spent, in whole seconds, summed over the aggregated attempts.
  std::int32_t stepDuration = 0;
  /// 1 for success, 0 otherwise.
  std::int32_t status = 0;

  /// stepName followed by status in decimal ("L0071").
  std::string Key() const;
  /// Stops the stopwatch if it runs.
  void Pause();
  /// Starts the stopwatch if it does not run.
  void Resume();
  /// Stops the stopwatch, adds its time (whole seconds, halves to even) to stepDuration and resets it.
  void SaveDuration();
  /// stepCount := 1, status := targetStatus, then SaveDuration.
  void Finalize(std::int32_t targetStatus);
  /// True while the stopwatch measures.
  bool IsRunning() const { return _stopwatch.IsRunning(); }

  /// The four stored fields are equal (the stopwatch is not compared).
  friend bool operator==(const PlayerProgress& a, const PlayerProgress& b) {
    return a.stepName == b.stepName && a.stepCount == b.stepCount && a.stepDuration == b.stepDuration &&
           a.status == b.status;
  }

 private:
  detail::GmStopwatch _stopwatch;
};

}  // namespace ZelkorGM
