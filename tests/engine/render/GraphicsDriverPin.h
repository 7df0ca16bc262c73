#pragma once
// Keeps the GL driver's shared objects mapped until the process exits.
//
// Closing the window quits SDL's video subsystem, which unloads libEGL and,
// with it, Mesa's driver (swrast_dri, llvmpipe, LLVM). Memory the driver keeps
// in its own globals then looks unreferenced to LeakSanitizer, which reports
// it at exit with frames in "<unknown module>" — so no suppression pattern
// can name it, and suppressing by our own frames would hide real leaks.
// Pinning the driver's modules (RTLD_NODELETE) keeps that memory reachable,
// so the render tests stay leak-checked for everything that is ours.

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <string_view>
#include <vector>

namespace quendra::test {

/// Marks every loaded GL driver module as never-unload; call while a GL context exists.
inline void PinGraphicsDriver() {
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        const std::string_view name = info->dlpi_name != nullptr ? info->dlpi_name : "";
        for (const std::string_view part : {"_dri.so", "mesa", "glapi", "libEGL", "libGLX", "libLLVM", "libgallium"}) {
          if (name.find(part) != std::string_view::npos) {
            static_cast<std::vector<std::string>*>(out)->emplace_back(name);
            break;
          }
        }
        return 0;
      },
      &names);
  // RTLD_NOLOAD: only modules already mapped; the handle is kept on purpose (closing it would undo nothing).
  for (const std::string& name : names) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace quendra::test
