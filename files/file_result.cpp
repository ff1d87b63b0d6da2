#include "files/file_result.h"

#include <cstring>

namespace kx7::files {

std::string errorText(const FileResult& result) {
    if (result.ok()) {
        return {};
    }
    if (result.step == FileStep::Kind) {
        return "Not a regular file";
    }
    // strerror would follow LC_MESSAGES once a program has set its locale.
    if (const char* text = strerrordesc_np(result.error)) {
        return text;
    }
    return "Unknown error " + std::to_string(result.error);
}

}  // namespace kx7::files
