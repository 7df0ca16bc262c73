/*
 * Writes the text to a sibling file, flushes it and renames it over the target. The sibling lies
 * in the same folder and so on the same file system, which rename needs to replace the target in
 * one step.
 */
#include "gmdev/detail/PrivateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <system_error>

namespace gmdev::detail {

bool PrivateFile::WriteAtomically(const std::filesystem::path& path, std::string_view text, mode_t mode) {
    const std::filesystem::path temporary = path.string() + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) {
        return false;
    }
    // O_CREAT applies the umask and leaves an existing file's mode alone; set it exactly.
    bool ok = ::fchmod(fd, mode) == 0;
    std::size_t written = 0;
    while (ok && written < text.size()) {
        // A write may take fewer bytes than asked, so the loop continues from the bytes already
        // accepted.
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0) {
            ok = false;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    // The call stands before `ok`, so fsync and close run even after an earlier failure and the
    // descriptor is not leaked. Flushing before the rename keeps unwritten data from taking the
    // target's name.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    return !error;
}

} // namespace gmdev::detail
