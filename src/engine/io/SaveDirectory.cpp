/*
 * Picks the save folder from environment variables and makes sure it exists. Open chains Resolve,
 * which only computes a path, to OpenAt, which creates the folder and wraps it in a SaveDirectory.
 * Failures are logged once, where they arise, and returned as an IoError.
 */
#include "engine/io/SaveDirectory.h"

#include <cstdlib>
#include <system_error>

#include "engine/io/IoLog.h"

namespace engine {
namespace {

constexpr const char* kAppFolder = "quendra";

// An unset variable and an empty one both give an empty path, which is not absolute, so Resolve
// moves on to the next choice.
std::filesystem::path Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::filesystem::path(value) : std::filesystem::path();
}

IoError Fail(std::string message) {
  IoLog::Write(IoLogLevel::Error, message);
  return IoError{std::move(message)};
}

}  // namespace

IoResult<std::filesystem::path> SaveDirectory::Resolve() {
  if (auto overridden = Env("QUENDRA_SAVE_DIR"); !overridden.empty()) {
    std::error_code ec;
    auto absolute = std::filesystem::absolute(overridden, ec);
    if (ec) {
      return Fail("Save folder: QUENDRA_SAVE_DIR '" + overridden.string() +
                  "' cannot be made absolute: " + ec.message());
    }
    return absolute;
  }
  // The XDG base directory rules say relative values are to be ignored.
  if (auto xdg = Env("XDG_DATA_HOME"); xdg.is_absolute()) {
    return xdg / kAppFolder;
  }
  if (auto home = Env("HOME"); home.is_absolute()) {
    return home / ".local" / "share" / kAppFolder;
  }
  return Fail("Save folder: none of QUENDRA_SAVE_DIR, XDG_DATA_HOME or HOME is set to a usable path");
}

IoResult<SaveDirectory> SaveDirectory::Open() {
  auto root = Resolve();
  if (!root) {
    // Resolve has logged this already, so the message is passed on without Fail.
    return IoError{root.ErrorMessage()};
  }
  return OpenAt(root.Value());
}

IoResult<SaveDirectory> SaveDirectory::OpenAt(const std::filesystem::path& root) {
  std::error_code ec;
  std::filesystem::create_directories(root, ec);
  // When creation reports no error, this still confirms that root is a folder, and ec then holds
  // this check's result.
  if (ec || !std::filesystem::is_directory(root, ec)) {
    return Fail("Save folder '" + root.string() + "' cannot be created: " +
                (ec ? ec.message() : std::string("a file of that name is in the way")));
  }
  return SaveDirectory(root);
}

std::filesystem::path SaveDirectory::FilePath(std::string_view fileName) const {
  return _root / fileName;
}

}  // namespace engine
