#pragma once
// Shared helpers of the storage tests: a temporary folder, a scoped
// environment variable and a recorder of IoLog lines.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/io/IoLog.h"

namespace engine::test {

/// A fresh folder under the system temp folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quendra-io-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) {
      _path = pattern;
    }
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return _path; }
  std::filesystem::path operator/(std::string_view name) const { return _path / name; }

 private:
  std::filesystem::path _path;
};

/// Sets (or with nullopt unsets) an environment variable until destroyed.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value) : _name(std::move(name)) {
    if (const char* old = std::getenv(_name.c_str())) {
      _old = old;
    }
    Apply(value);
  }
  ~ScopedEnv() { Apply(_old); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Apply(const std::optional<std::string>& value) {
    if (value) {
      ::setenv(_name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(_name.c_str());
    }
  }
  std::string _name;
  std::optional<std::string> _old;
};

/// Records every IoLog line while alive (and keeps them off stderr).
class IoLogCapture {
 public:
  struct Line {
    IoLogLevel level;
    std::string text;
  };

  IoLogCapture() : _previous(IoLog::GetSink()) {
    Lines().clear();
    IoLog::SetSink(&Record);
  }
  ~IoLogCapture() { IoLog::SetSink(_previous); }
  IoLogCapture(const IoLogCapture&) = delete;
  IoLogCapture& operator=(const IoLogCapture&) = delete;

  static std::vector<Line>& Lines() {
    static std::vector<Line> lines;
    return lines;
  }
  /// True when a line of the level contains every one of the texts.
  static bool Contains(IoLogLevel level, std::initializer_list<std::string_view> texts) {
    for (const Line& line : Lines()) {
      bool all = line.level == level;
      for (std::string_view text : texts) {
        all = all && line.text.find(text) != std::string::npos;
      }
      if (all) {
        return true;
      }
    }
    return false;
  }
  static void Clear() { Lines().clear(); }

 private:
  static void Record(IoLogLevel level, std::string_view message) {
    Lines().push_back({level, std::string(message)});
  }
  IoLog::Sink _previous;
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::string bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace engine::test
