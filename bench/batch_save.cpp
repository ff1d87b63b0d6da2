// A batch of COUNT files of the bytes of FILE saved into DIR through the file layer, as
// `kx7resp-tool generate --batch` saves them: new names, none replaced. DIR is made when
// missing.
// Usage: batch_save DIR COUNT FILE

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "files/save_batch.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s DIR COUNT FILE\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const long count = std::strtol(argv[2], nullptr, 10);
    std::ifstream in(argv[3], std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
        std::perror(dir.c_str());
        return 1;
    }
    std::vector<std::string> names;
    std::vector<std::string_view> views;
    names.reserve(static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "host%05ld.rsp", i);
        names.emplace_back(name);
    }
    views.assign(names.begin(), names.end());
    const kx7::files::BatchResult result =
        kx7::files::saveBatch(dir, views,
                              [&](std::size_t, std::string& out) {
                                  out = bytes;
                                  return true;
                              },
                              {});
    if (!result.ok()) {
        std::fprintf(stderr, "batch failed: %s\n", kx7::files::errorText(result.result).c_str());
        return 1;
    }
    return 0;
}
