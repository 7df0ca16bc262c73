/*
 * Names the run-time class of a parameter object: the virtual destructor makes typeid report the
 * derived class, and a failed demangling yields the raw name.
 */
#include "navigation/Models/ContentParams.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace ZelkorNavigation::Models {

std::string ContentParams::ToString() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

}  // namespace ZelkorNavigation::Models
