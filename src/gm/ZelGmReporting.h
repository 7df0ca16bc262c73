#pragma once
// ZelGmReporting: the account reporting of the GM client (advertising id,
// attribution, A/B attributes, push token, purchases), reached as
// ZelGm::Reporting(). Created by the GM facade at construction, before the
// live tuner and the progress tracker.

namespace ZelkorGM {

class ZelGmReporting {
 public:
  ZelGmReporting() = default;
  ZelGmReporting(const ZelGmReporting&) = delete;
  ZelGmReporting& operator=(const ZelGmReporting&) = delete;
  virtual ~ZelGmReporting() = default;
};

}  // namespace ZelkorGM
