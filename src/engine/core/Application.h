#pragma once
// Application and screen facts the game reads and sets: platform, identity,
// quality and display settings, quitting and opening URLs. Owned by World;
// the window and renderer apply the display settings. Main thread only.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"

namespace engine {

/// Where the game runs. Only Other exists on desktop builds; the mobile values keep their platform paths.
enum class RuntimePlatform : int { Other = 0, IPhonePlayer = 8, Android = 11, LinuxPlayer = 13 };

class Application {
 public:
  /// The platform the build runs on.
  RuntimePlatform Platform() const { return _platform; }
  /// Overrides the platform (tests of platform switches).
  void SetPlatform(RuntimePlatform p) { _platform = p; }
  /// True on a phone platform.
  bool IsMobilePlatform() const {
    return _platform == RuntimePlatform::IPhonePlayer || _platform == RuntimePlatform::Android;
  }

  /// The bundle identifier (from settings).
  const std::string& Identifier() const { return _identifier; }
  void SetIdentifier(std::string id) { _identifier = std::move(id); }
  /// The application version text (from settings).
  const std::string& Version() const { return _version; }
  void SetVersion(std::string v) { _version = std::move(v); }

  /// Current quality level index.
  int QualityLevel() const { return _qualityLevel; }
  /// Sets the quality level (clamped to the known levels) and raises QualityChanged.
  void SetQualityLevel(int level);
  /// Names of the quality levels, lowest first.
  const std::vector<std::string>& QualityNames() const { return _qualityNames; }
  /// Raised with the new level when the quality level changes.
  Event<int> QualityChanged;

  /// Screen width in pixels.
  int ScreenWidth() const { return _screenWidth; }
  /// Screen height in pixels.
  int ScreenHeight() const { return _screenHeight; }
  /// Screen density in dots per inch (0 when unknown).
  float ScreenDpi() const { return _dpi; }
  /// Records the screen size (the window does this on resize).
  void SetScreenSize(int width, int height);
  /// Records the screen density.
  void SetScreenDpi(float dpi) { _dpi = dpi; }
  /// Asks for a new resolution; the window applies it. Raised as ResolutionRequested.
  void SetResolution(int width, int height, bool fullscreen);
  /// Raised with (width, height, fullscreen) when a resolution is requested.
  Event<int, int, bool> ResolutionRequested;
  /// Raised with (width, height) after the screen size changed.
  Event<int, int> ScreenResized;
  /// Vertical sync count (0 off, 1 every frame).
  int VSyncCount() const { return _vSyncCount; }
  /// Sets the vertical sync count.
  void SetVSyncCount(int count) { _vSyncCount = count < 0 ? 0 : count; }

  /// Master audio volume 0…1.
  float MasterVolume() const { return _masterVolume; }
  /// Sets the master volume (clamped to 0…1).
  void SetMasterVolume(float v) { _masterVolume = v < 0.0F ? 0.0F : (v > 1.0F ? 1.0F : v); }

  /// Opens an http or https URL with the desktop's handler; other schemes are refused and logged.
  bool OpenURL(std::string_view url);
  /// Replaces how URLs are opened (tests record them instead).
  void SetUrlOpener(std::function<bool(std::string_view)> opener) { _urlOpener = std::move(opener); }

  /// Asks the loop to end after the current frame.
  void Quit() { _quitRequested = true; }
  /// True once Quit was called.
  bool QuitRequested() const { return _quitRequested; }
  /// True while the application is paused.
  bool IsPaused() const { return _paused; }
  /// True while the application has focus.
  bool IsFocused() const { return _focused; }

 private:
  friend class World;
  RuntimePlatform _platform = RuntimePlatform::Other;
  std::string _identifier = "com.quendra.game";
  std::string _version = "0.1.0";
  std::vector<std::string> _qualityNames{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
  std::function<bool(std::string_view)> _urlOpener;
  int _qualityLevel = 3;
  int _screenWidth = 450;
  int _screenHeight = 975;
  float _dpi = 0.0F;
  int _vSyncCount = 1;
  float _masterVolume = 1.0F;
  bool _quitRequested = false;
  bool _paused = false;
  bool _focused = true;
};

}  // namespace engine
