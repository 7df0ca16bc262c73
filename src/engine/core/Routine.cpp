#include "engine/core/Routine.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/core/Log.h"

namespace engine {

bool Routine::MoveNext() {
  if (!_handle || _handle.done()) return false;
  _handle.resume();
  return !_handle.done();
}

const RoutineIdentity& Routine::Identity() const {
  static const RoutineIdentity kNone;
  return _handle ? _handle.promise().Identity() : kNone;
}

void RoutinePromise::unhandled_exception() {
  // A throwing routine ends; the exception becomes a console line, as engines report script errors.
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& ex) {
    Log::Exception(ex.what());
  } catch (...) {
    Log::Exception("unknown exception in routine");
  }
}

namespace detail {
namespace {

std::string Demangle(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   &std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

// "Ret ns::Class::Method(args) [with …]" -> "ns::Class::Method"
std::string_view QualifiedName(std::string_view signature) {
  // Cut the argument list: the first '(' at template depth 0 after the name.
  int depth = 0;
  std::size_t end = signature.size();
  for (std::size_t i = 0; i < signature.size(); ++i) {
    const char ch = signature[i];
    if (ch == '<') ++depth;
    if (ch == '>') --depth;
    if (ch == '(' && depth == 0) {
      end = i;
      break;
    }
  }
  std::string_view head = signature.substr(0, end);
  // The name starts after the last space at depth 0 (the return type ends there).
  depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < head.size(); ++i) {
    const char ch = head[i];
    if (ch == '<') ++depth;
    if (ch == '>') --depth;
    if (ch == ' ' && depth == 0) start = i + 1;
  }
  return head.substr(start);
}

// Splits "a::b<c::d>::e" at its last depth-0 "::".
std::size_t LastScope(std::string_view name) {
  int depth = 0;
  std::size_t found = std::string_view::npos;
  for (std::size_t i = 0; i + 1 < name.size(); ++i) {
    if (name[i] == '<') ++depth;
    if (name[i] == '>') --depth;
    if (depth == 0 && name[i] == ':' && name[i + 1] == ':') found = i;
  }
  return found;
}

std::string SimpleName(std::string_view qualified) {
  std::string_view withoutArgs = qualified.substr(0, qualified.find('<'));
  const std::size_t scope = LastScope(withoutArgs);
  return std::string(scope == std::string_view::npos ? withoutArgs : withoutArgs.substr(scope + 2));
}

}  // namespace

RoutineIdentity ParseRoutineIdentity(std::string_view functionSignature, const std::type_info* selfType,
                                     bool isStatic) {
  RoutineIdentity id;
  if (functionSignature.find("<lambda") != std::string_view::npos) return id;
  const std::string_view qualified = QualifiedName(functionSignature);
  const std::size_t scope = LastScope(qualified);
  if (scope == std::string_view::npos) return id;
  const std::string_view owner = qualified.substr(0, scope);
  const std::string_view method = qualified.substr(scope + 2);
  if (selfType != nullptr) {
    // A member coroutine: its object's type must be the scope the function is declared in.
    std::string self = Demangle(*selfType);
    // The demangler and the signature spell anonymous namespaces differently.
    for (std::size_t at = self.find("(anonymous namespace)"); at != std::string::npos;
         at = self.find("(anonymous namespace)")) {
      self.replace(at, 21, "{anonymous}");
    }
    const std::string_view ownerNoArgs = owner.substr(0, owner.find('<'));
    const std::string_view selfNoArgs = std::string_view(self).substr(0, self.find('<'));
    if (ownerNoArgs != selfNoArgs) return id;
  } else if (!isStatic) {
    return id;  // a free function in a namespace
  }
  id.className = SimpleName(owner);
  id.methodName = std::string(method);
  return id;
}

}  // namespace detail
}  // namespace engine
