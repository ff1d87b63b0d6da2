#include "dialog/response_path.h"

namespace kx7 {

std::string ResponsePath;

}  // namespace kx7
