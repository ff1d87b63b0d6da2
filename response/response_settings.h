#pragma once

// The parameters set in a response file, as a plain value beside the choices: each
// parameter's row in ParameterCatalogue and the bytes of its value. The composer writes a
// set parameter's line as a setting in place of its comment line; what may be set is the
// checker's to say, before the value is made.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kx7 {

struct ParameterSetting {
    std::uint16_t row = 0;  // the parameter's row in ParameterCatalogue
    std::string value;      // written after "= " as it stands

    bool operator==(const ParameterSetting&) const = default;
};

struct ResponseSettings {
    // In catalogue order, each row at most once.
    std::vector<ParameterSetting> values;

    // Sets the row's value, in its place; a value set before is replaced.
    void set(std::uint16_t row, std::string value) {
        const auto at = std::lower_bound(
            values.begin(), values.end(), row,
            [](const ParameterSetting& setting, std::uint16_t r) { return setting.row < r; });
        if (at != values.end() && at->row == row) {
            at->value = std::move(value);
        } else {
            values.insert(at, {row, std::move(value)});
        }
    }

    // The row's value, or null when the row is not set.
    const std::string* find(std::uint16_t row) const {
        const auto at = std::lower_bound(
            values.begin(), values.end(), row,
            [](const ParameterSetting& setting, std::uint16_t r) { return setting.row < r; });
        return at != values.end() && at->row == row ? &at->value : nullptr;
    }

    bool empty() const { return values.empty(); }
    bool operator==(const ResponseSettings&) const = default;
};

}  // namespace kx7
