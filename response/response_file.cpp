#include "response/response_file.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "catalogue/parameters.h"
#include "catalogue/products.h"
#include "resources/text_resources.h"
#include "response/dbcs.h"
#include "response/response_document.h"
#include "response/response_format.h"

namespace kx7 {
namespace {

// A text from the user or the resources, with each "\n" written as CR LF.
void appendText(std::string& out, std::string_view text) {
    for (std::size_t at = 0;;) {
        const std::size_t lineEnd = text.find('\n', at);
        if (lineEnd == std::string_view::npos) {
            out.append(text.substr(at));
            return;
        }
        out.append(text.substr(at, lineEnd - at)).append(LINE_END);
        at = lineEnd + 1;
    }
}

void appendKeywordLine(std::string& out, Keyword keyword, std::string_view value) {
    appendNamed(out, keywordRow(keyword).name);
    appendText(out, value);
    out.append(LINE_END);
}

const ProductEntry& productRow(std::uint32_t row) {
    return ProductTable[row < PRODUCT_COUNT ? row : PRODUCT_COUNT];
}

constexpr std::size_t PARAMETER_ROWS = ParameterCatalogue.size() - 1;

// The parameter lines of one product, and where each row's line lies among them (empty for a
// row that does not apply to it).
struct ParameterBlock {
    std::string bytes;
    std::array<Span, PARAMETER_ROWS> lines{};
};

// The parameter lines of one product depend on nothing but the product and orWord, and a
// batch writes the same few again and again: each thread keeps those of the last orWord.
class ParameterBlocks {
  public:
    const ParameterBlock& of(std::uint32_t row, std::string_view orWord) {
        if (orWord != orWord_) {
            orWord_.assign(orWord);
            filled_.fill(false);
        }
        const std::size_t index = row < PRODUCT_COUNT ? row : PRODUCT_COUNT;
        if (!filled_[index]) {
            compose(blocks_[index], productRow(row).bit, orWord);
            filled_[index] = true;
        }
        return blocks_[index];
    }

  private:
    static void compose(ParameterBlock& block, std::uint32_t productBit, std::string_view orWord) {
        block.bytes.clear();
        block.lines.fill({});
        std::string line;
        for (std::size_t i = 0; i < PARAMETER_ROWS; ++i) {
            const ParameterEntry& row = ParameterCatalogue[i];
            if (!appliesToProduct(row, productBit)) {
                continue;
            }
            line.assign(1, COMMENT_MARK);
            appendNamed(line, row.name);
            appendRangeDescription(line, row, orWord);
            const std::size_t start = block.bytes.size();
            appendText(block.bytes, line);
            block.lines[i] = {start, block.bytes.size() - start};
        }
    }

    std::string orWord_;
    std::array<bool, PRODUCT_COUNT + 1> filled_{};
    std::array<ParameterBlock, PRODUCT_COUNT + 1> blocks_;
};

// The block with each set parameter's comment line replaced by its setting: the name as the
// catalogue spells it, padded as on the keyword lines, and the value.
void appendParameterLines(std::string& out, const ParameterBlock& block,
                          const ResponseSettings& settings) {
    std::size_t from = 0;
    for (const ParameterSetting& setting : settings.values) {
        if (setting.row >= PARAMETER_ROWS || block.lines[setting.row].length == 0) {
            continue;
        }
        const Span line = block.lines[setting.row];
        out.append(block.bytes, from, line.offset - from);
        appendNamed(out, ParameterCatalogue[setting.row].name);
        appendText(out, setting.value);
        out.append(LINE_END);
        from = line.end();
    }
    out.append(block.bytes, from);
}

}  // namespace

std::string_view directoryValue(std::string_view directory, const CodeSet& codeSet) {
    // The last character, not the last byte: under a double-byte code page the second byte
    // of a character may be 0x5C, and dropping it would leave half a character behind.
    std::size_t last = 0;
    std::size_t length = 0;
    for (std::size_t at = 0; at < directory.size(); at += length) {
        last = at;
        length = std::max(dbcsCharLength(directory.data() + at, codeSet), 1);
    }
    if (!directory.empty() && length == 1 && directory[last] == '\\') {
        directory.remove_suffix(1);
    }
    directory.remove_prefix(std::min(directory.find_first_not_of(' '), directory.size()));
    return directory;
}

void appendResponseFile(std::string& out, const ResponseChoices& choices,
                        const ResponseSettings& settings, std::string_view orWord,
                        const CodeSet& codeSet) {
    thread_local ParameterBlocks parameterBlocks;

    out.push_back(COMMENT_MARK);
    out.push_back(' ');
    appendText(out, choices.productText);
    out.append(LINE_END).append(LINE_END);
    if (!choices.directory.empty()) {
        appendKeywordLine(out, Keyword::File, directoryValue(choices.directory, codeSet));
    }
    const ProductEntry& product = productRow(choices.productRow);
    appendKeywordLine(
        out, Keyword::Comp,
        loadText(stringTable(), static_cast<ResourceId>(product.componentIdStringId), TEXT_BUFFER));
    for (const std::string& component : choices.components) {
        appendKeywordLine(out, Keyword::Comp, component);
    }
    appendKeywordLine(out, Keyword::Overwrite, keywordValue(Keyword::Overwrite, true));
    appendKeywordLine(out, Keyword::CfgUpdate,
                      keywordValue(Keyword::CfgUpdate, choices.updateConfig));
    appendKeywordLine(out, Keyword::SaveBackup,
                      keywordValue(Keyword::SaveBackup, choices.saveBackup));
    out.append(LINE_END);
    appendParameterLines(out, parameterBlocks.of(choices.productRow, orWord), settings);
}

void appendResponseFile(std::string& out, const ResponseChoices& choices, std::string_view orWord,
                        const CodeSet& codeSet) {
    appendResponseFile(out, choices, ResponseSettings(), orWord, codeSet);
}

std::string composeResponseFile(const ResponseChoices& choices, const ResponseSettings& settings,
                                std::string_view orWord, const CodeSet& codeSet) {
    std::string out;
    out.reserve(4096);
    appendResponseFile(out, choices, settings, orWord, codeSet);
    return out;
}

std::string composeResponseFile(const ResponseChoices& choices, std::string_view orWord,
                                const CodeSet& codeSet) {
    return composeResponseFile(choices, ResponseSettings(), orWord, codeSet);
}

}  // namespace kx7
