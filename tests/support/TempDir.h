#pragma once
// A fresh temporary folder, removed with everything in it when the object dies.

#include <filesystem>

namespace quendra::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  /// The folder.
  const std::filesystem::path& Path() const { return _path; }
  /// A path inside the folder.
  std::filesystem::path operator/(const std::string& name) const { return _path / name; }

 private:
  std::filesystem::path _path;
};

}  // namespace quendra::test
