/*
 * Setters store a value and raise an event only when it differs, so a handler that sets the same
 * value again does not recurse. Resolution requests store nothing and only raise an event. URLs
 * are checked first, then go to the installed opener or to a desktop process.
 */
#include "engine/core/Application.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"

namespace engine {
namespace {

bool IsWebUrl(std::string_view url) {
  auto startsWith = [&](std::string_view p) {
    if (url.size() < p.size()) return false;
    for (std::size_t i = 0; i < p.size(); ++i) {
      // Only the URL side is lowered, so prefixes must be given in lower case.
      if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
    }
    return true;
  };
  return startsWith("https://") || startsWith("http://");
}

// Starts xdg-open with the URL as one argument: no shell, so nothing in the URL is interpreted.
bool OpenWithDesktop(std::string_view url) {
  const std::string arg(url);
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // The second fork lets the middle process exit at once, so waitpid returns quickly and the
    // orphaned grandchild leaves no zombie here.
    if (fork() == 0) {
      execlp("xdg-open", "xdg-open", arg.c_str(), static_cast<char*>(nullptr));
    }
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return true;
}

}  // namespace

void Application::SetQualityLevel(int level) {
  // With the six default names, 9 becomes 5 and -2 becomes 0.
  const int clamped = std::clamp(level, 0, static_cast<int>(_qualityNames.size()) - 1);
  if (clamped == _qualityLevel) return;
  _qualityLevel = clamped;
  QualityChanged.Raise(clamped);
}

void Application::SetScreenSize(int width, int height) {
  if (width == _screenWidth && height == _screenHeight) return;
  _screenWidth = width;
  _screenHeight = height;
  ScreenResized.Raise(width, height);
}

void Application::SetResolution(int width, int height, bool fullscreen) {
  ResolutionRequested.Raise(width, height, fullscreen);
}

bool Application::OpenURL(std::string_view url) {
  if (!IsWebUrl(url) || url.find_first_of("\r\n") != std::string_view::npos) {
    Log::Error("OpenURL refused a URL that is not http or https");
    return false;
  }
  if (_urlOpener) return _urlOpener(url);
  return OpenWithDesktop(url);
}

}  // namespace engine
