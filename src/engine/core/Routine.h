#pragma once
// Routines: resumable procedures written as C++20 coroutines.
//
// A routine is a generator of wait instructions. Each `co_yield` ends one
// step and names what to wait for before the next:
//
//   co_yield nullptr;                    // the next frame
//   co_yield WaitForSeconds{2.0F};       // 2 s of scaled game time
//   co_yield WaitForSecondsRealtime{1};  // 1 s of real time (ignores time scale)
//   co_yield WaitUntil{[&] { return ready; }};  // polled once per frame
//   co_yield WaitForEndOfFrame{};        // after this frame's late update
//   co_yield WaitForFixedUpdate{};       // after the next fixed step
//   co_yield OtherRoutine();             // run another routine to its end first
//
// Waits that own resources (WaitUntil, WaitWhile, a nested Routine) are best
// yielded from a named local (`WaitUntil w{pred}; co_yield std::move(w);`):
// GCC 12 may destroy a temporary in a co_yield operand twice.
//
// A Routine does nothing by itself: RoutineRunner (owned by World) steps it on
// the main thread, or a caller steps it by hand with MoveNext/Current, the way
// a wrapping routine forwards the waits of the routine it wraps.
//
// Every routine knows the routine function that made it: the simple name of
// the declaring class and the function's name, read from the coroutine's own
// signature. Free functions and lambdas have no declaring class.

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <cstdint>
#include <utility>
#include <variant>

namespace engine {

/// Wait for a span of scaled game time, in seconds.
struct WaitForSeconds {
  float seconds = 0.0F;
};
/// Wait for a span of real (unscaled) time, in seconds.
struct WaitForSecondsRealtime {
  float seconds = 0.0F;
};
/// Wait until the predicate holds; polled once per frame.
struct WaitUntil {
  std::function<bool()> predicate;
};
/// Wait while the predicate holds; polled once per frame.
struct WaitWhile {
  std::function<bool()> predicate;
};
/// Wait until the end of the current frame.
struct WaitForEndOfFrame {};
/// Wait until after the next fixed physics step.
struct WaitForFixedUpdate {};
/// Wait for the next frame (what `co_yield nullptr` yields).
struct WaitForNextFrame {};

/// Declaring class and function of a routine; both empty when unknown.
struct RoutineIdentity {
  std::string className;
  std::string methodName;
  /// Class and method joined with nothing between; empty when no class declares it.
  std::string GeneratedKey() const { return className.empty() ? std::string() : className + methodName; }
};

class RoutineRunner;
/// A generational reference to a routine started on a RoutineRunner.
struct RoutineHandle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  /// True when this names a started routine (it may have ended since).
  explicit operator bool() const { return generation != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

class Routine;
/// One wait instruction.
using YieldInstruction = std::variant<WaitForNextFrame, WaitForSeconds, WaitForSecondsRealtime, WaitUntil,
                                      WaitWhile, WaitForEndOfFrame, WaitForFixedUpdate, Routine, RoutineHandle>;

class RoutinePromise;

/// A move-only resumable routine (see the header comment).
class Routine {
 public:
  using promise_type = RoutinePromise;

  /// No routine.
  Routine() = default;
  explicit Routine(std::coroutine_handle<RoutinePromise> handle) : _handle(handle) {}
  Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      _handle = std::exchange(other._handle, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  /// True when this holds a routine.
  explicit operator bool() const { return static_cast<bool>(_handle); }
  /// Runs the routine up to its next wait; false when it has ended (or there is none).
  bool MoveNext();
  /// The wait named by the last step (valid after MoveNext returned true).
  YieldInstruction& Current();
  /// True once the routine has run to its end.
  bool Done() const { return !_handle || _handle.done(); }
  /// The routine function that made this routine.
  const RoutineIdentity& Identity() const;

 private:
  void Reset() {
    if (_handle) _handle.destroy();
    _handle = {};
  }
  std::coroutine_handle<RoutinePromise> _handle;
};

namespace detail {
/// Reads class and function names from a coroutine signature and the implicit object's type.
RoutineIdentity ParseRoutineIdentity(std::string_view functionSignature, const std::type_info* selfType,
                                     bool isStatic);
}  // namespace detail

class RoutinePromise {
 public:
  RoutinePromise() = default;
  /// Member-function coroutines: the compiler passes the object first, which tells the class.
  template <class Self, class... Args>
    requires std::is_class_v<std::remove_cvref_t<Self>>
  explicit RoutinePromise(Self& /*self*/, Args&... /*args*/) : _selfType(&typeid(std::remove_cvref_t<Self>)) {}

  // The default argument is evaluated inside the coroutine, so it names the coroutine itself.
  Routine get_return_object(std::source_location where = std::source_location::current()) {
    const std::string_view signature = where.function_name();
    _identity = detail::ParseRoutineIdentity(signature, _selfType, signature.starts_with("static "));
    return Routine(std::coroutine_handle<RoutinePromise>::from_promise(*this));
  }
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception();

  std::suspend_always yield_value(std::nullptr_t) {
    _current = WaitForNextFrame{};
    return {};
  }
  template <class W>
    requires std::is_constructible_v<YieldInstruction, W&&>
  std::suspend_always yield_value(W&& wait) {
    _current = YieldInstruction(std::forward<W>(wait));
    return {};
  }

  YieldInstruction& Current() { return _current; }
  const RoutineIdentity& Identity() const { return _identity; }

 private:
  YieldInstruction _current = WaitForNextFrame{};
  RoutineIdentity _identity;
  const std::type_info* _selfType = nullptr;
};

inline YieldInstruction& Routine::Current() { return _handle.promise().Current(); }

}  // namespace engine
