#pragma once

#include "engine/core/Event.h"

namespace ZelkorNavigation {

/// Implemented by a panel view whose own animations must end before a waiting popup may open.
class IPanelAnimationsHandler {
 public:
  virtual ~IPanelAnimationsHandler() = default;

  /// Raised when the panel's animations have finished.
  engine::Event<bool> AllAnimationsFinished;

  /// True when the panel's animations have finished.
  virtual bool IsAnimationsFinished() const = 0;

 protected:
  IPanelAnimationsHandler() = default;
  IPanelAnimationsHandler(const IPanelAnimationsHandler&) = delete;
  IPanelAnimationsHandler& operator=(const IPanelAnimationsHandler&) = delete;
};

}  // namespace ZelkorNavigation
