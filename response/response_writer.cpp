#include "response/response_writer.h"

#include <algorithm>

#include "catalogue/parameters.h"
#include "catalogue/products.h"
#include "dialog/message_presenter.h"
#include "dialog/response_path.h"
#include "resources/text_resources.h"

namespace kx7 {
namespace {

// Keywords are padded to this width, so the "=" of every keyword line stands in column 19.
constexpr std::size_t KEYWORD_WIDTH = 18;

void appendPadded(std::string& line, std::string_view keyword) {
    line.append(keyword);
    if (keyword.size() < KEYWORD_WIDTH) {
        line.append(KEYWORD_WIDTH - keyword.size(), ' ');
    }
}

// One keyword line, built in the caller's buffer so that its space is reused line by line.
std::string_view keywordLine(std::string& line, std::string_view keyword, std::string_view value,
                             std::string_view end = "\n") {
    line.clear();
    appendPadded(line, keyword);
    line.append("= ").append(value).append(end);
    return line;
}

// A product row that the table does not hold reads as the closing row: no component
// identifier and no parameter.
const ProductEntry& productRow(std::uint32_t row) {
    return ProductTable[row < PRODUCT_COUNT ? row : PRODUCT_COUNT];
}

// The directory value: one final backslash dropped, then the leading blanks; trailing
// blanks stay.
std::string directoryValue(std::string text) {
    if (!text.empty() && text.back() == '\\') {
        text.pop_back();
    }
    text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
    return text;
}

// Every line of the file for the selected product; false at the first failed write, after
// which nothing more is read or written.
bool writeLines(DialogWindow& dialog, TextStream& stream, int productIndex) {
    std::string line;
    std::string productText = dialog.queryItemText(CB_PRODUCT, productIndex, TEXT_BUFFER);
    if (!stream.write("* " + productText + "\n\n")) {
        return false;
    }

    std::string directory = dialog.queryText(EF_FILE_DIRECTORY, PATH_BUFFER);
    if (!directory.empty() &&
        !stream.write(keywordLine(line, "FILE", directoryValue(std::move(directory))))) {
        return false;
    }

    // The list is sorted, so the item handle, not the index, is the product's row.
    const ProductEntry& product = productRow(dialog.queryItemHandle(CB_PRODUCT, productIndex));
    std::string componentId = dialog.desktop().loadString(
        static_cast<ResourceId>(product.componentIdStringId), TEXT_BUFFER);
    if (!stream.write(keywordLine(line, "COMP", componentId))) {
        return false;
    }

    for (int index = dialog.querySelection(LB_COMPONENTS, LIT_FIRST); index >= 0;
         index = dialog.querySelection(LB_COMPONENTS, index)) {
        std::string component = dialog.queryItemText(LB_COMPONENTS, index, TEXT_BUFFER);
        if (!stream.write(keywordLine(line, "COMP", component))) {
            return false;
        }
    }

    if (!stream.write(keywordLine(line, "OVERWRITE", "YES"))) {
        return false;
    }
    bool updateConfig = dialog.queryCheck(CK_UPDATE_CONFIG);
    if (!stream.write(keywordLine(line, "CFGUPDATE", updateConfig ? "AUTO" : "MANUAL"))) {
        return false;
    }
    bool saveBackup = dialog.queryCheck(CK_SAVE_BACKUP);
    if (!stream.write(keywordLine(line, "SAVEBACKUP", saveBackup ? "YES" : "NO", "\n\n"))) {
        return false;
    }

    std::string orWord = dialog.desktop().loadString(IDS_OR, OR_BUFFER);
    for (const ParameterEntry& row : ParameterCatalogue) {
        if (row.name == nullptr) {
            break;
        }
        if (!appliesToProduct(row, product.bit)) {
            continue;
        }
        line.clear();
        line.push_back('*');
        appendPadded(line, row.name);
        line.append("= ");
        appendRangeDescription(line, row, orWord);
        if (!stream.write(line)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool writeResponseFile(DialogWindow& dialog, TextStream& stream) {
    int productIndex = dialog.querySelection(CB_PRODUCT, LIT_FIRST);
    if (productIndex < 0) {
        return true;
    }
    if (writeLines(dialog, stream, productIndex)) {
        return true;
    }
    showMessage(dialog.desktop(), HWND_DESKTOP, MSG_SAVE_FAILED, ERROR_STYLE, false);
    ResponsePath.clear();
    return false;
}

}  // namespace kx7
