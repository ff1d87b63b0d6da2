// The settings of generate: random --set pairs and values-file lines given to the request
// builder, which takes them as the command line does.
//
// Input: a byte choosing the product (by its row, modulo the table), a byte whose bits choose
// the product's offered components, a byte of options (1 and 2 choose the code set:
// single-byte, a Japanese or a Chinese double-byte character set, or UTF-8; 4: no directory),
// then lines to the end: a line that starts with "@" is a line of the values file (without
// the "@"), any other is the argument of one --set.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/parameters.h"
#include "check/response_check.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "response/response_document.h"
#include "response/response_format.h"
#include "text/ascii_text.h"
#include "tool/catalogue_names.h"
#include "tool/generate_request.h"
#include "tool/setting_request.h"

namespace {

// A message stays on one line and says something.
void checkProblems(const std::vector<kx7::RequestProblem>& problems) {
    for (const kx7::RequestProblem& problem : problems) {
        KX7_FUZZ_CHECK(!problem.message.empty());
        for (char c : problem.message + problem.place) {
            KX7_FUZZ_CHECK(!kx7::isControl(c));
        }
        KX7_FUZZ_CHECK(problem.place.empty() || problem.place.starts_with("v.rsp:"));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzInput input(bytes, size);
    const auto product =
        static_cast<std::uint32_t>(input.take<std::uint8_t>() % kx7::PRODUCT_COUNT);
    const auto componentBits = input.take<std::uint8_t>();
    const auto options = input.take<std::uint8_t>();
    const std::string rest = input.rest();

    static const kx7::CodeSet CODE_SETS[] = {kx7::CodeSet(), kx7::CodeSet::named("SHIFT_JIS"),
                                             kx7::CodeSet::named("GBK"),
                                             kx7::CodeSet::named("UTF-8")};
    const kx7::CodeSet& codeSet = CODE_SETS[options & 3];

    kx7::GenerateRequest request;
    request.product = kx7::productText(product);
    const auto offered = kx7::offeredComponents(product);
    for (std::size_t i = 0; i < offered.size() && i < 8; ++i) {
        if (componentBits & (1u << i)) {
            request.components.push_back(kx7::componentText(*offered[i]));
        }
    }
    if (options & 4) {
        request.directory.clear();
    }

    // The arguments as the command line gives them; a password with a "#" in it, found
    // nowhere else in the input, is one that no message may show.
    std::vector<kx7::RequestProblem> problems;
    std::string valuesFile;
    std::vector<std::string> secrets;
    for (std::size_t at = 0; at < rest.size();) {
        std::size_t end = rest.find('\n', at);
        end = end == std::string::npos ? rest.size() : end;
        const std::string_view line(rest.data() + at, end - at);
        at = end + 1;
        if (line.starts_with('@')) {
            valuesFile.append(line.substr(1)).append("\r\n");
            continue;
        }
        if (auto text = kx7::splitSetting(line, kx7::SettingOrigin::Set, problems)) {
            if (kx7::matchName(text->name).index == kx7::matchName("VEXO_PASSWORD").index &&
                kx7::matchName(text->name).kind == kx7::NameKind::Parameter &&
                text->value.find('#') != std::string::npos &&
                rest.find(text->value) == rest.rfind(text->value)) {
                secrets.push_back(text->value);
            }
            request.settings.push_back(std::move(*text));
        }
    }
    for (kx7::SettingText& text : kx7::readValuesFile(valuesFile, "v.rsp", problems)) {
        request.settings.push_back(std::move(text));
    }
    checkProblems(problems);

    const kx7::ResolvedRequest resolved = kx7::resolveRequest(request, codeSet);
    checkProblems(resolved.problems);
    for (const kx7::RequestProblem& problem : resolved.problems) {
        for (const std::string& secret : secrets) {
            KX7_FUZZ_CHECK(problem.message.find(secret) == std::string::npos);
        }
    }
    if (!problems.empty() || !resolved.ok()) {
        return 0;
    }
    // What it accepts is written as check accepts it, without a warning, each value in its
    // parameter's place.
    const std::string file =
        kx7::composeResponseFile(resolved.choices, resolved.settings, "or", codeSet);
    const auto findings = kx7::checkResponseFile(file, codeSet, "fuzz.rsp", 0600);
    KX7_FUZZ_CHECK(findings.empty());
    for (const kx7::ParameterSetting& setting : resolved.settings.values) {
        std::string line;
        kx7::appendNamed(line, kx7::ParameterCatalogue[setting.row].name);
        line.insert(0, "\r\n");
        line.append(setting.value).append("\r\n");
        KX7_FUZZ_CHECK(file.find(line) != std::string::npos);
    }
    return 0;
}
