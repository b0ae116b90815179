/*
 * Appends bytes to a file, creating it with mode 0644 less the umask; true only when a single
 * write took every byte and the close succeeded.
 */
#include <fcntl.h>
#include <unistd.h>

#include "formats/FileAppend.h"

namespace bestitem {

bool appendToFile(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    const bool written =
        ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    return ::close(fd) == 0 && written;
}

}  // namespace bestitem
