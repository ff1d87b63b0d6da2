/*
 * Tests CodeSet and the dbcs walking functions that take a CodeSet explicitly. CodeSet maps a
 * codeset name to lead-byte ranges and counts and walks characters by them. SHIFT_JIS and
 * EAST_ASIAN hold the two expected range sets, and names outside both get no lead bytes. The
 * walking tests check that the second byte of a double-byte character is never matched alone and
 * that a lone lead byte before the end stops the walk.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "response/code_set.h"
#include "response/dbcs.h"

namespace kx7 {
namespace {

// Lead bytes 0x81 to 0x9F and 0xE0 to 0xFC; a byte in either range starts a two-byte character.
const LeadByteRanges SHIFT_JIS{{0x81, 0x9F}, {0xE0, 0xFC}};
const LeadByteRanges EAST_ASIAN{{0x81, 0xFE}};

TEST(LeadByteRanges, FollowTheCodesetName) {
    struct Row {
        const char* codeset;
        // Refers to one of the shared range sets or to none, each of which outlives the loop.
        const LeadByteRanges& expected;
    };
    const LeadByteRanges none;
    // clang-format off
    // codeset as nl_langinfo reports it | lead-byte ranges
    const Row rows[] = {
        {"SHIFT_JIS",       SHIFT_JIS},
        {"shift-jis",       SHIFT_JIS},
        {"SJIS",            SHIFT_JIS},
        {"CP932",           SHIFT_JIS},
        {"GBK",             EAST_ASIAN},
        {"CP936",           EAST_ASIAN},
        {"GB2312",          EAST_ASIAN},
        {"GB18030",         EAST_ASIAN},
        {"UHC",             EAST_ASIAN},
        {"CP949",           EAST_ASIAN},
        {"EUC-KR",          EAST_ASIAN},
        {"BIG5",            EAST_ASIAN},
        {"Big5-HKSCS",      EAST_ASIAN},
        {"CP950",           EAST_ASIAN},
        {"UTF-8",           none},
        {"ANSI_X3.4-1968",  none},
        {"ISO-8859-1",      none},
        {"CP437",           none},
        {"",                none},
    };
    // clang-format on
    for (const Row& row : rows) {
        // The free function and CodeSet::named must agree for every name, including other
        // spellings and lowercase ones such as shift-jis.
        EXPECT_EQ(leadByteRangesForCodeset(row.codeset), row.expected) << row.codeset;
        EXPECT_EQ(CodeSet::named(row.codeset).leadByteRanges(), row.expected) << row.codeset;
    }
}

// A text counts as the code set counts it: a double-byte character once (a lead byte at the
// end alone), a whole UTF-8 sequence once and each byte of a broken one once, and in a
// single-byte set every byte.
TEST(CodeSet, CountsCharactersAsTheSetDoes) {
    struct Row {
        const char* codeset;
        std::string text;
        std::size_t characters;
    };
    // clang-format off
    const Row rows[] = {
        {"UTF-8",      "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 5},
        {"utf8",       "a\xE2\x82\xAC" "b\xF0\x9F\x98\x80",           4},
        {"UTF-8",      "\xE9t\xE9",                                   3},
        {"UTF-8",      "\xC3",                                        1},
        {"UTF-8",      "\xE2\x82",                                    2},
        {"UTF-8",      "\xC0\x80\xF8\x88\x80\x80\x80",                7},
        {"UTF-8",      "\x80\xBF",                                    2},
        {"SHIFT_JIS",  "\x95\x5C\x95\x5C" "A\x95",                    4},
        {"GBK",        "\x81\x40\x81",                                2},
        {"ISO-8859-1", "\xC3\xA9\xC3\xA9",                            4},
        {"",           "\x95\x5C",                                    2},
    };
    // clang-format on
    for (const Row& row : rows) {
        // Trace for the Shift-JIS row: 0x95 0x5C twice makes two characters, A a third and the
        // final lone 0x95 a fourth, giving 4. Under UTF-8, "\xE9t\xE9" counts each stray 0xE9 as
        // one character, giving 3.
        const CodeSet codeSet = CodeSet::named(row.codeset);
        EXPECT_EQ(codeSet.countCharacters(row.text), row.characters) << row.codeset;
        std::size_t walked = 0;
        // Walking by characterLength must reach the same count. A length of zero before the end
        // would make this loop run forever.
        for (std::size_t at = 0; at < row.text.size(); ++walked) {
            at += codeSet.characterLength(row.text, at);
        }
        EXPECT_EQ(walked, row.characters) << row.codeset;
    }
    EXPECT_TRUE(CodeSet::named("utf-8").isUtf8());
    EXPECT_FALSE(CodeSet::named("GBK").isUtf8());
    EXPECT_FALSE(CodeSet().isUtf8());
    // A CodeSet built from ranges alone counts by them, so 0x95 0x5C is one character.
    EXPECT_EQ(CodeSet(SHIFT_JIS).countCharacters("\x95\x5C"), 1u);
}

// The plain locale means that no locale was chosen: it counts as UTF-8. A double-byte locale
// (run by CTest with one made by localedef; skipped without one) gives its lead bytes.
TEST(CodeSet, IsReadFromTheUserLocale) {
    // LC_ALL=C stands for no chosen locale and is reported as UTF-8. The variable stays set for
    // the rest of the process.
    setenv("LC_ALL", "C", 1);
    EXPECT_TRUE(CodeSet::ofUserLocale().isUtf8());
    EXPECT_EQ(CodeSet::ofUserLocale().name(), "UTF-8");
    const char* locale = std::getenv("KX7_TEST_DBCS_LOCALE");
    if (locale == nullptr) {
        GTEST_SKIP() << "no double-byte locale given";
    }
    setenv("LC_ALL", locale, 1);
    const CodeSet codeSet = CodeSet::ofUserLocale();
    EXPECT_EQ(codeSet.leadByteRanges(), EAST_ASIAN) << locale;
    // The given locale must be one whose codeset is GBK.
    EXPECT_EQ(codeSet.name(), "GBK") << locale;
    EXPECT_FALSE(codeSet.isUtf8());
}

TEST(DbcsWalk, CharacterLength) {
    const CodeSet sjis(SHIFT_JIS);
    EXPECT_EQ(dbcsCharLength("", sjis), 0);
    EXPECT_EQ(dbcsCharLength("A", sjis), 1);
    // 0x80, 0xA0 and 0xFD lie just outside the Shift-JIS ranges, and 0x81, 0x9F, 0xE0 and 0xFC lie
    // on their edges, so each boundary is checked from both sides.
    EXPECT_EQ(dbcsCharLength("\x80", sjis), 1);
    EXPECT_EQ(dbcsCharLength("\x81\x40", sjis), 2);
    EXPECT_EQ(dbcsCharLength("\x9F\x40", sjis), 2);
    EXPECT_EQ(dbcsCharLength("\xA0", sjis), 1);
    EXPECT_EQ(dbcsCharLength("\xE0\x40", sjis), 2);
    EXPECT_EQ(dbcsCharLength("\xFC\x40", sjis), 2);
    EXPECT_EQ(dbcsCharLength("\xFD", sjis), 1);
    EXPECT_EQ(dbcsCharLength("\x95", sjis), 2) << "the byte after a lead byte is not looked at";
    EXPECT_EQ(dbcsCharLength("\xC3\xA9", CodeSet::named("UTF-8")), 1) << "UTF-8 has no lead bytes";
}

TEST(DbcsWalk, SecondBytesAreNeverCharacters) {
    const CodeSet sjis(SHIFT_JIS);
    // Under Shift-JIS, 0x95 0x5C is one character, so the backslash at index 2 is a second byte
    // and the first match is the backslash at index 4. The strpbrk set is parsed into characters
    // the same way.
    const char* text = "A\x95\\B\\";
    EXPECT_EQ(dbcsStrchr(text, '\\', sjis), text + 4);
    EXPECT_EQ(dbcsStrpbrk(text, "|\\", sjis), text + 4);
    EXPECT_EQ(dbcsStrpbrk(text, "\x95\\", sjis), text + 1) << "a double-byte character in the set";
    EXPECT_EQ(dbcsStrpbrk(text, "\x95|", sjis), nullptr) << "same first byte, other second byte";

    const CodeSet singleByte;
    // Without lead bytes every byte is a character, so index 2 matches.
    EXPECT_EQ(dbcsStrchr(text, '\\', singleByte), text + 2);
    EXPECT_EQ(dbcsStrpbrk(text, "|\\", singleByte), text + 2);
}

TEST(DbcsWalk, AbsentOrEmptyTextsFindNothing) {
    const CodeSet singleByte;
    EXPECT_EQ(dbcsStrchr(nullptr, 'A', singleByte), nullptr);
    EXPECT_EQ(dbcsStrchr("", 'A', singleByte), nullptr);
    EXPECT_EQ(dbcsStrchr("ABC", 'D', singleByte), nullptr);
    EXPECT_EQ(dbcsStrpbrk(nullptr, "A", singleByte), nullptr);
    EXPECT_EQ(dbcsStrpbrk("A", nullptr, singleByte), nullptr);
    EXPECT_EQ(dbcsStrpbrk("", "A", singleByte), nullptr);
    EXPECT_EQ(dbcsStrpbrk("A", "", singleByte), nullptr);
}

// A lead byte just before the terminating NUL must not carry the walk past the text.
TEST(DbcsWalk, StopsAtTheEndAfterALoneLeadByte) {
    const CodeSet sjis(SHIFT_JIS);
    // The walk must end at the NUL after the lone 0x95 rather than jump over it onto the
    // backslash.
    const char buffer[] = "X\x95\0\\?";
    EXPECT_EQ(dbcsStrchr(buffer, '\\', sjis), nullptr);
    EXPECT_EQ(dbcsStrpbrk(buffer, "\\?", sjis), nullptr);
    // The set can end in a lone lead byte too, and that byte must not reach the text's backslash.
    EXPECT_EQ(dbcsStrpbrk("\\", "X\x95", sjis), nullptr);
}

}  // namespace
}  // namespace kx7
