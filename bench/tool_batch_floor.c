/* The floor of a batch: the same files' bytes written as plainly as C allows, each file opened,
 * written with one write and closed, and the file system synced once at the end.
 *
 *   tool_batch_floor pack SOURCE_DIR PACK   reads every file of SOURCE_DIR into one pack file
 *   tool_batch_floor write PACK OUTPUT_DIR  writes the files of PACK into OUTPUT_DIR
 *   tool_batch_floor update PACK DIR        reads each file of PACK that DIR holds (one open,
 *                                           one read, one close) and writes PACK's bytes over
 *                                           it (one open that truncates, one write, one close)
 *
 * A pack is, for each file, its name, a line end, its size in decimal, a line end, and its
 * bytes. Writing reads the pack with one read first, as the tool reads its CSV file. */

#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static void fail(const char* what) {
    perror(what);
    exit(1);
}

static char* readWhole(int directory, const char* name, size_t* size) {
    int fd = openat(directory, name, O_RDONLY | O_CLOEXEC);
    struct stat status;
    if (fd < 0 || fstat(fd, &status) != 0) {
        fail(name);
    }
    char* bytes = malloc((size_t)status.st_size + 1);
    size_t got = 0;
    while (got < (size_t)status.st_size) {
        ssize_t n = read(fd, bytes + got, (size_t)status.st_size - got);
        if (n <= 0) {
            fail(name);
        }
        got += (size_t)n;
    }
    close(fd);
    *size = got;
    return bytes;
}

static int pack(const char* source, const char* packName) {
    int directory = open(source, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = fdopendir(dup(directory));
    FILE* out = fopen(packName, "wb");
    if (directory < 0 || !entries || !out) {
        fail(source);
    }
    struct dirent* entry;
    while ((entry = readdir(entries)) != NULL) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        size_t size;
        char* bytes = readWhole(directory, entry->d_name, &size);
        fprintf(out, "%s\n%zu\n", entry->d_name, size);
        fwrite(bytes, 1, size, out);
        free(bytes);
    }
    if (fclose(out) != 0) {
        fail(packName);
    }
    closedir(entries);
    close(directory);
    return 0;
}

/* Each named file read with one read of at most 64 KiB, then written over. */
static int updateAll(const char* packName, const char* directoryName) {
    size_t size;
    char* bytes = readWhole(AT_FDCWD, packName, &size);
    bytes[size] = '\0';
    int directory = open(directoryName, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) {
        fail(directoryName);
    }
    static char old[65536];
    for (char* at = bytes; at < bytes + size;) {
        char* name = at;
        char* nameEnd = strchr(name, '\n');
        *nameEnd = '\0';
        char* sizeEnd;
        size_t fileSize = strtoul(nameEnd + 1, &sizeEnd, 10);
        char* content = sizeEnd + 1;
        int fd = openat(directory, name, O_RDONLY | O_CLOEXEC);
        if (fd < 0 || read(fd, old, sizeof old) <= 0 || close(fd) != 0) {
            fail(name);
        }
        fd = openat(directory, name, O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0 || write(fd, content, fileSize) != (ssize_t)fileSize || close(fd) != 0) {
            fail(name);
        }
        at = content + fileSize;
    }
    if (syncfs(directory) != 0) {
        fail(directoryName);
    }
    close(directory);
    free(bytes);
    return 0;
}

static int writeAll(const char* packName, const char* outputName) {
    size_t size;
    char* bytes = readWhole(AT_FDCWD, packName, &size);
    bytes[size] = '\0';
    int directory = open(outputName, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) {
        fail(outputName);
    }
    for (char* at = bytes; at < bytes + size;) {
        char* name = at;
        char* nameEnd = strchr(name, '\n');
        *nameEnd = '\0';
        char* sizeEnd;
        size_t fileSize = strtoul(nameEnd + 1, &sizeEnd, 10);
        char* content = sizeEnd + 1;
        int fd = openat(directory, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 || write(fd, content, fileSize) != (ssize_t)fileSize || close(fd) != 0) {
            fail(name);
        }
        at = content + fileSize;
    }
    if (syncfs(directory) != 0) {
        fail(outputName);
    }
    close(directory);
    free(bytes);
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 4 && strcmp(argv[1], "pack") == 0) {
        return pack(argv[2], argv[3]);
    }
    if (argc == 4 && strcmp(argv[1], "write") == 0) {
        return writeAll(argv[2], argv[3]);
    }
    if (argc == 4 && strcmp(argv[1], "update") == 0) {
        return updateAll(argv[2], argv[3]);
    }
    fprintf(stderr, "usage: %s pack SOURCE_DIR PACK | write PACK OUTPUT_DIR | update PACK DIR\n",
            argv[0]);
    return 2;
}
