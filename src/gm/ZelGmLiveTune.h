#pragma once
// ZelGmLiveTune: the live quality tuner of the GM client, reached as
// ZelGm::LiveTune(). Created by the GM facade at construction. The GM
// controller listens to QualitySettingsApplied and scales the resolution the
// screen had when the tuner started (InitialWidth x InitialHeight).

#include "engine/core/Event.h"

namespace ZelkorGM {

class ZelGmLiveTune {
 public:
  ZelGmLiveTune() = default;
  ZelGmLiveTune(const ZelGmLiveTune&) = delete;
  ZelGmLiveTune& operator=(const ZelGmLiveTune&) = delete;
  virtual ~ZelGmLiveTune() = default;

  /// Raised with the quality setting (1 lowest … 10 highest) each time one is applied. Main thread.
  engine::Event<int> QualitySettingsApplied;

  /// Screen width in pixels when the tuner started.
  int InitialWidth() const { return _initialWidth; }
  /// Screen height in pixels when the tuner started.
  int InitialHeight() const { return _initialHeight; }
  /// Takes the current screen size as the initial resolution (the tuner's start does this).
  void ReadInitialResolution();

 protected:
  int _initialWidth = 0;
  int _initialHeight = 0;
};

}  // namespace ZelkorGM
