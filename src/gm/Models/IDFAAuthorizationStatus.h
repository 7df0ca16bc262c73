#pragma once

#include <cstdint>

namespace ZelkorGM::Models {

/// The user's app-tracking decision; NotNecessary where the permission does not exist (all but iOS).
enum class IDFAAuthorizationStatus : std::int32_t {
  NotNecessary = -1,
  NotDetermined = 0,
  Restricted = 1,
  Denied = 2,
  Authorized = 3,
};

}  // namespace ZelkorGM::Models
