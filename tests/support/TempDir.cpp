/*
 * Makes the folder with mkdtemp, which fills in the name in place, and ignores removal errors so
 * that cleanup cannot fail a test.
 */
#include "TempDir.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace quendra::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quendra-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  _path = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(_path, ec);
}

}  // namespace quendra::test
