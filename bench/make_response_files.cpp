// Writes COUNT response files into DIR for the check benchmark: the dialog's bytes for every
// product in turn, with a spread of components, directories and options, and in each file
// a few comment lines turned into settings with values they accept, as an administrator
// edits them. None of them has a finding.
// Usage: make_response_files DIR COUNT

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "catalogue/products.h"
#include "resources/text_resources.h"
#include "response/response_file.h"

namespace {

std::string text(std::uint32_t id) {
    return kx7::loadText(kx7::stringTable(), static_cast<kx7::ResourceId>(id), kx7::TEXT_BUFFER);
}

// The comment line of the parameter, when the file has it, becomes NAME = value.
void setValue(std::string& file, const std::string& name, const std::string& value) {
    const std::string prefix = "\r\n*" + name + " ";
    const std::size_t at = file.find(prefix);
    if (at == std::string::npos) {
        return;
    }
    const std::size_t end = file.find("\r\n", at + 2);
    file.replace(at + 2, end - at - 2, name + " = " + value);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: make_response_files DIR COUNT\n", stderr);
        return 2;
    }
    const std::string dir = argv[1];
    const long count = std::atol(argv[2]);
    const char* directories[] = {"C:\\PENTAK", "D:\\DB\\KX7", "", "E:\\APPS\\PENTAK"};
    for (long i = 0; i < count; ++i) {
        const auto row = static_cast<std::uint32_t>(i % kx7::PRODUCT_COUNT);
        const kx7::ProductEntry& product = kx7::ProductTable[row];
        std::vector<std::string> components;
        int index = 0;
        for (const kx7::ComponentEntry* c = kx7::ComponentTable.data(); c->bit; ++c) {
            if ((c->bit & product.componentMask) != 0 && ((i / 7 + index++) % 3) != 0) {
                components.push_back(text(c->stringId));
            }
        }
        kx7::ResponseChoices choices;
        choices.productRow = row;
        choices.productText = text(product.displayStringId);
        choices.directory = directories[i % 4];
        choices.components = components;
        choices.updateConfig = i % 2 == 0;
        choices.saveBackup = i % 5 == 0;
        std::string file = kx7::composeResponseFile(choices, "or", kx7::CodeSet());
        setValue(file, "DIAGLEVEL", std::to_string(i % 5));
        setValue(file, "KX7BQTIME", std::to_string(1 + i % 100));
        setValue(file, "PWQSQLRTYPE", "CS");
        setValue(file, "AGENTPRI", "231");
        setValue(file, "MAXAGENTS", "400");
        setValue(file, "MAXCAGENTS", "200");
        setValue(file, "KX7COMM", "TCPIP, NETBIOS");
        setValue(file, "DIAGPATH", "C:\\PENTAK\\DIAG");

        char name[64];
        std::snprintf(name, sizeof name, "/r%05ld.rsp", i);
        std::FILE* out = std::fopen((dir + name).c_str(), "wb");
        if (out == nullptr || std::fwrite(file.data(), 1, file.size(), out) != file.size() ||
            std::fclose(out) != 0) {
            std::perror((dir + name).c_str());
            return 1;
        }
    }
    return 0;
}
