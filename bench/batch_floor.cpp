// The floor of a batch: the same COUNT files of the bytes of FILE written into DIR with plain
// C calls only (open, one write, close each) and one syncfs at the end, nothing checked
// beyond the calls' results. DIR is made when missing.
// Usage: batch_floor DIR COUNT FILE

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s DIR COUNT FILE\n", argv[0]);
        return 2;
    }
    const long count = std::strtol(argv[2], nullptr, 10);
    static char bytes[1 << 16];
    const int source = open(argv[3], O_RDONLY);
    const ssize_t size = source < 0 ? -1 : read(source, bytes, sizeof bytes);
    if (size < 0 || (mkdir(argv[1], 0755) != 0 && errno != EEXIST)) {
        std::perror(argv[1]);
        return 1;
    }
    const int dir = open(argv[1], O_RDONLY | O_DIRECTORY);
    for (long i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "host%05ld.rsp", i);
        const int fd = openat(dir, name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (fd < 0 || write(fd, bytes, static_cast<size_t>(size)) != size || close(fd) != 0) {
            std::perror(name);
            return 1;
        }
    }
    if (syncfs(dir) != 0) {
        std::perror("syncfs");
        return 1;
    }
    return 0;
}
