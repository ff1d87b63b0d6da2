/*
 * Checks the built-in parameter and product catalogues and the string table against fixed data.
 * PUBLISHED holds the expected parameter rows in catalogue order. publishedLines filters them by
 * product bit, catalogueLines renders the real catalogue through formatRangeDescription, and the
 * tests compare the two line for line. Further tests pin the numeric formatting, its independence
 * from the locale, the components each product offers, and what loadText returns for present and
 * missing texts.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "catalogue/parameters.h"
#include "catalogue/products.h"
#include "resources/text_resources.h"
#include "tests/support/comma_locale.h"

namespace kx7 {
namespace {

// The published parameter table, kept as data: each row's name, product mask and the
// description written when the word between alternatives is "or".
struct PublishedRow {
    const char* name;
    // Bits of the products the row applies to; publishedLines keeps only the low 16 bits of it.
    std::uint32_t productMask;
    const char* description;
};

// clang-format off
const PublishedRow PUBLISHED[] = {
    {"VEXO_NODENAME",     0x7,     "char(64)"},
    {"VEXO_OWNER",        0x7,     "char(64)"},
    {"VEXO_PASSWORD",     0x7,     "char(64)"},
    {"AGENTPRI",          0xF,     "-1 or 200 - 231 or 300 - 331 or 400 - 431"},
    {"AGENT_STACK_SZ",    0xF,     "8 - 1000"},
    {"ASLHEAPSZ",         0xF,     "1 - 524288"},
    {"AUTHENTICATION",    0x3,     "0 - 2"},
    {"BACKBUFSZ",         0x3,     "16 - 524288"},
    {"CPUSPEED",          0x3,     "-1 or 1e-10 - 1"},
    {"DFTDBPATH",         0x3,     "char(2)"},
    {"DFT_ACCOUNT_STR",   0xC,     "char(25)"},
    {"DFT_MON_BUFPOOL",   0x3,     "ON or OFF"},
    {"DFT_MON_LOCK",      0x3,     "ON or OFF"},
    {"DFT_MON_SORT",      0x3,     "ON or OFF"},
    {"DFT_MON_STMT",      0x3,     "ON or OFF"},
    {"DFT_MON_TABLE",     0x3,     "ON or OFF"},
    {"DFT_MON_UOW",       0x3,     "ON or OFF"},
    {"DIAGLEVEL",         0xFFFF,  "0 - 4"},
    {"DIAGPATH",          0xFFFF,  "char(215)"},
    {"DIR_CACHE",         0xFFFF,  "YES or NO"},
    {"DIR_OBJ_NAME",      0x5,     "char(255)"},
    {"DIR_PATH_NAME",     0x5,     "char(255)"},
    {"DOS_RQRIOBLK",      0x30F,   "4096 - 65535"},
    {"DRDA_HEAP_SZ",      0xFFFF,  "16 - 60000"},
    {"FILESERVER",        0x5,     "char(48)"},
    {"INDEXREC",          0x3,     "APPC, IPXSPX, NETBIOS, NPIPE, TCPIP"},
    {"IPX_SOCKET",        0x5,     "0000 - FFFF"},
    {"KEEPDARI",          0x1,     "YES or NO"},
    {"MAXAGENTS",         0xF,     "1 - 64000"},
    {"MAXCAGENTS",        0xF,     "-1, 1 - MAXAGENTS"},
    {"MAXDARI",           0x1,     "-1 - MAXAGENTS"},
    {"MAXTOTFILOP",       0x7,     "100 - 32768"},
    {"MAX_IDLEAGENTS",    0xF,     "0 - MAXAGENTS"},
    {"MIN_PRIV_MEM",      0xF,     "32 - 112000"},
    {"MON_HEAP_SZ",       0x3,     "0 - 60000"},
    {"NNAME",             0xFFFF,  "char(8)"},
    {"NUMDB",             0x3,     "1 - 60000"},
    {"OBJECTNAME",        0x5,     "char(48)"},
    {"PRIV_MEM_THRESH",   0xF,     "32 - 112000"},
    {"QUERY_HEAP_SZ",     0x7,     "2 - 524288"},
    {"RESTBUFSZ",         0x3,     "16 - 524288"},
    {"RESYNC_INTERVAL",   0x7,     "60 - 60000"},
    {"RQRIOBLK",          0xFF,    "4096 - 65535"},
    {"SHEAPTHRES",        0x3,     "250 - 524288"},
    {"SPM_LOG_FILE_SZ",   0x7,     "4 - 1000"},
    {"SPM_MAX_RESYNC",    0x7,     "10 - 256"},
    {"SPM_NAME",          0x7,     "char(8)"},
    {"SQLSTMTSZ",         0x3,     "0 - 32767"},
    {"SVCENAME",          0x5,     "char(14)"},
    {"SYSADM_GROUP",      0xFFFF,  "char(8)"},
    {"SYSCTRL_GROUP",     0xFFFF,  "char(8)"},
    {"SYSMAINT_GROUP",    0xFFFF,  "char(8)"},
    {"TM_DATABASE",       0xFFFF,  "char(8)"},
    {"TPNAME",            0x5,     "char(64)"},
    {"TP_MON_NAME",       0xFFFF,  "char(19)"},
    {"UDF_MEM_SZ",        0x3,     "128 - 60000"},
    {"KX7BQTIME",         0xFFFF,  ">= 1"},
    {"KX7BQTRY",          0xFFFF,  ">= 0"},
    {"KX7CHKPTR",         0xFFFF,  "ON or OFF"},
    {"KX7DBDFT",          0xFFFF,  "char(8)"},
    {"KX7IQTIME",         0xFFFF,  ">= 1"},
    {"KX7LOADREC",        0x3,     "char(260)"},
    {"KX7OPTIONS",        0xFFFF,  "char(1024)"},
    {"KX7RQTIME",         0xFFFF,  ">= 1"},
    {"KX7ACCOUNT",        0xFFFF,  "char(25)"},
    {"KX7COMM",           0xF,     "APPC, IPXSPX, NETBIOS, NPIPE, TCPIP"},
    {"KX7NBADAPTERS",     0x5,     "0, 1, ..., 15"},
    {"KX7NBCHECKUPTIME",  0x5,     "0 - 720"},
    {"KX7NBINTRLISTENS",  0x5,     "1 - 10, 1 - 10, ..."},
    {"KX7NBRECVBUFFSIZE", 0x5,     "4096 - 65536"},
    {"KX7NBRECVNCBS",     0x5,     "1 - 99"},
    {"KX7NBSENDNCBS",     0x5,     "1 - 99"},
    {"KX7NBSESSIONS",     0x5,     "5 - 254, 5 - 254, ..."},
    {"KX7NBXTRANCBS",     0x5,     "5 - 254, 5 - 254, ..."},
    {"PWQSQLLIMIT",       0x7F,    ">= 0"},
    {"PWQSQLRTYPE",       0x7F,    "CS, RR, or UR"},
    {"PWQSQLUTYPE",       0x7F,    "EXCLUSIVE or SHARE"},
};
// clang-format on

std::string text(std::uint32_t id) {
    // Turns a catalogue string id into its text from the string table, for comparing display and
    // component names.
    return loadText(stringTable(), static_cast<ResourceId>(id), TEXT_BUFFER);
}

// Walks ParameterCatalogue up to the row whose name is null. Each kept line already ends in the
// newline that formatRangeDescription writes, which is why publishedLines appends one to match.
std::vector<std::string> catalogueLines(std::uint32_t productBit, std::string_view orWord) {
    std::vector<std::string> lines;
    for (const ParameterEntry* row = ParameterCatalogue.data(); row->name; ++row) {
        if (appliesToProduct(*row, productBit)) {
            lines.push_back(std::string(row->name) + " = " + formatRangeDescription(*row, orWord));
        }
    }
    return lines;
}

std::vector<std::string> publishedLines(std::uint32_t productBit) {
    std::vector<std::string> lines;
    for (const auto& row : PUBLISHED) {
        // Example: for bit 0x1, DFT_ACCOUNT_STR with mask 0xC is left out and every other row is
        // kept, giving the 76 lines the next test expects.
        if (productBit & row.productMask & 0xFFFF) {
            lines.push_back(std::string(row.name) + " = " + row.description + "\n");
        }
    }
    return lines;
}

TEST(ParameterCatalogue, EachProductGetsThePublishedRowsInCatalogueOrder) {
    struct Case {
        std::uint32_t bit;
        std::size_t rows;
    };
    // The counts are fixed, so a changed product mask in the catalogue or in PUBLISHED shows up
    // here as well as in the line comparison.
    for (Case c :
         {Case{0x1, 76}, {0x2, 59}, {0x4, 57}, {0x8, 33}, {0x10, 22}, {0x20, 22}, {0x40, 22}}) {
        SCOPED_TRACE(c.bit);
        auto expected = publishedLines(c.bit);
        EXPECT_EQ(expected.size(), c.rows);
        EXPECT_EQ(catalogueLines(c.bit, "or"), expected);
    }
}

TEST(ParameterCatalogue, HoldsSeventySevenRowsWithTheirAliasesAndFlags) {
    std::size_t rows = 0, aliases = 0;
    std::vector<std::string> flagged;
    // Catalogue row i must carry PUBLISHED[i].name, which fixes both the names and their order.
    // The loop ends at the null-named terminator, so rows counts only real entries.
    for (const ParameterEntry* row = ParameterCatalogue.data(); row->name; ++row, ++rows) {
        EXPECT_STREQ(row->name, PUBLISHED[rows].name);
        if (row->aliasName) {
            ++aliases;
            // For a row named X the alias must be XRF.
            EXPECT_EQ(std::string(row->aliasName), std::string(row->name) + "RF");
        }
        if (row->flags) {
            flagged.push_back(row->name);
        }
    }
    EXPECT_EQ(rows, 77u);
    EXPECT_EQ(aliases, 21u);
    // Only these five rows may carry nonzero flags, and they appear in this order.
    EXPECT_EQ(flagged, (std::vector<std::string>{"NNAME", "SYSADM_GROUP", "SYSCTRL_GROUP",
                                                 "SYSMAINT_GROUP", "TM_DATABASE"}));
}

TEST(ParameterCatalogue, OrWordStandsWhereOrStoodAndNowhereElse) {
    // The empty word and the long ones check that the word is spliced in whole, whatever its
    // length.
    for (std::string word : {"", "oder", "either-or-neither", "fifteen-chars15"}) {
        SCOPED_TRACE(word);
        auto lines = catalogueLines(0x1, word);
        auto published = publishedLines(0x1);
        ASSERT_EQ(lines.size(), published.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::string expected = published[i];
            // Builds the expected line by putting word between the spaces of every " or " in the
            // published text, including the one in "CS, RR, or UR". The search resumes just past
            // the space after the inserted word, so the word itself is never searched. Example:
            // "ON or OFF" becomes "ON oder OFF", and with the empty word it becomes "ON  OFF".
            for (auto at = expected.find(" or "); at != std::string::npos;
                 at = expected.find(" or ", at + word.size() + 2)) {
                expected.replace(at + 1, 2, word);
            }
            EXPECT_EQ(lines[i], expected);
        }
    }
}

TEST(ParameterCatalogue, ConversionsTruncateIntoThirtyTwoBits) {
    struct Case {
        ValueType type;
        double minimum, maximum;
        const char* expected;
    };
    // Integers truncate toward zero, so -1.9 gives -1 and 2.9 gives 2, while 3e9 and -3e9 both
    // come out as -2147483648. Floats keep six significant digits and take exponent form for
    // 1234567 and 0.00001 but not for 0.0001. Text lengths come from the maximum alone: 7.9 gives
    // char(7), and -1 wraps to char(4294967295).
    const Case cases[] = {
        {ValueType::Integer, -1.9, 2.9, "-1 - 2\n"},
        {ValueType::Integer, 3e9, -3e9, "-2147483648 - -2147483648\n"},
        {ValueType::Float, 0.5, 1234567, "0.5 - 1.23457e+06\n"},
        {ValueType::Float, 0.0001, 0.00001, "0.0001 - 1e-05\n"},
        {ValueType::Text, 0, 7.9, "char(7)\n"},
        {ValueType::Text, 0, -1, "char(4294967295)\n"},
    };
    for (const auto& c : cases) {
        // Only the type and the two bounds differ between cases; the other fields stay fixed.
        ParameterEntry row{"X", nullptr, 99, c.type, 0, c.minimum, c.maximum, 0xFFFF};
        EXPECT_EQ(formatRangeDescription(row, "or"), c.expected);
    }
}

// The test runs once more under a comma-decimal locale (see tests/CMakeLists.txt).
TEST(ParameterCatalogue, DescriptionsDoNotFollowTheUserLocale) {
    // The test runs only when a comma-decimal locale is configured and is skipped otherwise.
    if (test::commaLocaleName() == nullptr) {
        GTEST_SKIP() << "runs under KX7_TEST_LOCALE";
    }
    ASSERT_TRUE(test::enterCommaLocale());
    for (std::uint32_t bit : {0x1u, 0x2u, 0x4u}) {
        EXPECT_EQ(catalogueLines(bit, "or"), publishedLines(bit));
    }
    // Puts the C locale back so that later tests in the same process format numbers with a point
    // again.
    std::setlocale(LC_ALL, "C");
}

TEST(ProductCatalogue, ComponentsOfferedPerProduct) {
    struct Case {
        const char* product;
        std::vector<std::string> components;
    };
    const std::vector<Case> cases = {
        {"++HubProd++",
         {"++ToolboxComp++", "++GaugeComp++", "++LensComp++", "++DeskComp++", "++GuideComp++",
          "++CodeSetAComp++", "++CodeSetBComp++", "++CodeSetCComp++", "++CodeSetDComp++"}},
        {"++LoneProd++",
         {"++ToolboxComp++", "++GaugeComp++", "++LensComp++", "++DeskComp++", "++GuideComp++"}},
        {"++KitProd++", {"++ToolboxComp++", "++LensComp++", "++GuideComp++"}},
        {"++ConsoleProd++", {"++LensComp++", "++GuideComp++"}},
        {"++GateLoneProd++",
         {"++ToolboxComp++", "++LensComp++", "++DeskComp++", "++GuideComp++", "++CodeSetAComp++",
          "++CodeSetBComp++", "++CodeSetCComp++", "++CodeSetDComp++"}},
        {"++GateFleetProd++",
         {"++ToolboxComp++", "++LensComp++", "++DeskComp++", "++RelayComp++", "++GuideComp++",
          "++CodeSetAComp++", "++CodeSetBComp++", "++CodeSetCComp++", "++CodeSetDComp++"}},
        {"++ReachProd++", {"++LensComp++", "++GuideComp++"}},
    };
    std::size_t row = 0;
    // ProductTable ends at the entry whose displayStringId is zero. ASSERT_LT stops the test
    // before cases is indexed past its seven rows.
    for (const ProductEntry* product = ProductTable.data(); product->displayStringId;
         ++product, ++row) {
        ASSERT_LT(row, cases.size());
        EXPECT_EQ(text(product->displayStringId), cases[row].product);
        std::vector<std::string> offered;
        // A component is offered when its bit is in the product's componentMask, and the offered
        // list keeps ComponentTable order, which the expected lists follow. The table ends at the
        // entry whose bit is zero.
        for (const ComponentEntry* component = ComponentTable.data(); component->bit; ++component) {
            if (component->bit & product->componentMask) {
                offered.push_back(text(component->stringId));
            }
        }
        EXPECT_EQ(offered, cases[row].components) << cases[row].product;
        // No product may offer ++DemoComp++, whatever its mask.
        EXPECT_EQ(std::count(offered.begin(), offered.end(), "++DemoComp++"), 0);
    }
    EXPECT_EQ(row, 7u);
}

TEST(ProductCatalogue, ProductBitsAndComponentIdentifiersByRow) {
    // Table rows are not in bit order: row 2 holds 0x10 and row 5 holds 0x04, so a row's position
    // is not its bit.
    const std::uint32_t bits[] = {0x01, 0x02, 0x10, 0x40, 0x08, 0x04, 0x20};
    const char* ids[] = {"++HubComp++",      "++LoneComp++",      "++KitComp++",  "++ConsoleComp++",
                         "++GateLoneComp++", "++GateFleetComp++", "++ReachComp++"};
    for (int row = 0; row < PRODUCT_COUNT; ++row) {
        EXPECT_EQ(ProductTable[row].bit, bits[row]);
        EXPECT_EQ(text(ProductTable[row].componentIdStringId), ids[row]);
    }
}

TEST(StringTable, LoadCutsToTheBufferAndReportsMissingTexts) {
    char buffer[8];
    // The array form fills the eight-byte buffer with seven characters and a terminator and
    // returns the count written.
    EXPECT_EQ(loadText(stringTable(), IDS_TITLE, buffer), 7u);
    EXPECT_STREQ(buffer, "ORV KX7");
    // An id with no text returns 0 and leaves an empty string in the buffer.
    EXPECT_EQ(loadText(stringTable(), 429, buffer), 0u);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(loadText(stringTable(), 409, TEXT_BUFFER), "++PortalProd++");
    EXPECT_EQ(loadText(stringTable(), 417, TEXT_BUFFER), "++PortalComp++");
    EXPECT_EQ(loadText(stringTable(), IDS_OR, OR_BUFFER), "or");
    EXPECT_EQ(loadText(stringTable(), 399, TEXT_BUFFER), "");
}

}  // namespace
}  // namespace kx7
