#pragma once
// The scale tweens of overlays and popups, on real time so that they play
// while the game is paused: in from the current scale to 1 (0.3 s,
// out-back), out to 0.3 (0.2 s, in-back). A view runs at most one of them:
// starting one kills the other, so an interrupted opening never reports.

#include <functional>

#include "engine/core/Component.h"

namespace ZelkorNavigation::detail {

/// Seconds of the scale-in.
inline constexpr float kOpenSeconds = 0.3F;
/// Seconds of the scale-out.
inline constexpr float kCloseSeconds = 0.2F;
/// The scale a view starts its scale-in from and ends its scale-out at.
inline constexpr float kHiddenScale = 0.3F;

/// Sets the view's uniform local scale.
void SetViewScale(engine::Component& view, float scale);
/// Scales the view to 1; onComplete runs when the tween ends, not if it is killed or the view is gone.
void ScaleIn(engine::Component& view, std::function<void()> onComplete);
/// Scales the view to kHiddenScale; onComplete as for ScaleIn.
void ScaleOut(engine::Component& view, std::function<void()> onComplete);
/// Kills the view's scale tweens without completing them.
void KillViewTweens(engine::Component& view);

}  // namespace ZelkorNavigation::detail
