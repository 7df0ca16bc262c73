#pragma once
// Lifeline: lets callbacks and routines that a GM component hands to longer-lived
// systems (events of the facade, delayed calls, routines waiting for a web
// request) find out that the component is gone. The component owns the
// Lifeline; what it hands out holds a Watch() and checks Expired() before it
// touches the component.

#include <memory>

namespace ZelkorGM::detail {

class Lifeline {
 public:
  /// A weak view of the owner's life: expired once the Lifeline is destroyed.
  using Watch = std::weak_ptr<const char>;

  Lifeline() = default;
  Lifeline(const Lifeline&) = delete;
  Lifeline& operator=(const Lifeline&) = delete;

  /// A watch to hand out with a callback or routine.
  Watch Get() const { return _alive; }

 private:
  std::shared_ptr<const char> _alive = std::make_shared<const char>('\0');
};

}  // namespace ZelkorGM::detail
