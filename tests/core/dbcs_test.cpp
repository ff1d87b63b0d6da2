/*
 * Tests the dbcs walking functions in the form that reads process-wide lead-byte ranges through
 * leadByteRanges and setLeadByteRanges. ScopedLeadBytes sets ranges for one test and puts the
 * previous ones back when it goes out of scope, so no test passes its ranges on to the next. The
 * cases match those in the CodeSet form of the walk.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "response/dbcs.h"

namespace kx7 {
namespace {

const LeadByteRanges SHIFT_JIS{{0x81, 0x9F}, {0xE0, 0xFC}};
const LeadByteRanges EAST_ASIAN{{0x81, 0xFE}};

class ScopedLeadBytes {
  public:
    // Saves the current ranges before replacing them, so the destructor restores what was in
    // effect at construction, even after a failed expectation.
    explicit ScopedLeadBytes(LeadByteRanges ranges) : saved_(leadByteRanges()) {
        setLeadByteRanges(std::move(ranges));
    }
    ~ScopedLeadBytes() { setLeadByteRanges(saved_); }

  private:
    LeadByteRanges saved_;
};

TEST(LeadByteRanges, FollowTheCodesetName) {
    struct Row {
        const char* codeset;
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
        EXPECT_EQ(leadByteRangesForCodeset(row.codeset), row.expected) << row.codeset;
    }
}

// Run by CTest with a double-byte locale made by localedef; skipped without one.
TEST(LeadByteRanges, AreReadFromTheUserLocaleAtStartUp) {
    const char* locale = std::getenv("KX7_TEST_DBCS_LOCALE");
    if (locale == nullptr) {
        GTEST_SKIP() << "no double-byte locale given";
    }
    // Saves the ranges in effect and clears them before initLeadByteRanges fills them from the
    // locale; they are put back when the test ends.
    ScopedLeadBytes restore({});
    setenv("LC_ALL", locale, 1);
    // Must follow setenv, since the ranges are expected to come from the locale set just above.
    initLeadByteRanges();
    EXPECT_EQ(leadByteRanges(), EAST_ASIAN) << locale;
}

TEST(DbcsWalk, CharacterLength) {
    ScopedLeadBytes sjis(SHIFT_JIS);
    EXPECT_EQ(dbcsCharLength(""), 0);
    EXPECT_EQ(dbcsCharLength("A"), 1);
    EXPECT_EQ(dbcsCharLength("\x80"), 1);
    EXPECT_EQ(dbcsCharLength("\x81\x40"), 2);
    EXPECT_EQ(dbcsCharLength("\x9F\x40"), 2);
    EXPECT_EQ(dbcsCharLength("\xA0"), 1);
    EXPECT_EQ(dbcsCharLength("\xE0\x40"), 2);
    EXPECT_EQ(dbcsCharLength("\xFC\x40"), 2);
    EXPECT_EQ(dbcsCharLength("\xFD"), 1);
    EXPECT_EQ(dbcsCharLength("\x95"), 2) << "the byte after a lead byte is not looked at";
}

TEST(DbcsWalk, SecondBytesAreNeverCharacters) {
    ScopedLeadBytes sjis(SHIFT_JIS);
    const char* text = "A\x95\\B\\";
    EXPECT_EQ(dbcsStrchr(text, '\\'), text + 4);
    EXPECT_EQ(dbcsStrpbrk(text, "|\\"), text + 4);
    EXPECT_EQ(dbcsStrpbrk(text, "\x95\\"), text + 1) << "a double-byte character in the set";
    EXPECT_EQ(dbcsStrpbrk(text, "\x95|"), nullptr) << "same first byte, other second byte";

    // A second guard nests inside the first. Destructors run in reverse order, so this one
    // restores Shift-JIS and then sjis restores the ranges from before the test.
    ScopedLeadBytes singleByte({});
    EXPECT_EQ(dbcsStrchr(text, '\\'), text + 2);
    EXPECT_EQ(dbcsStrpbrk(text, "|\\"), text + 2);
}

TEST(DbcsWalk, AbsentOrEmptyTextsFindNothing) {
    // No guard here: these inputs hold no byte at 0x80 or above, so the ranges in effect do not
    // change the results.
    EXPECT_EQ(dbcsStrchr(nullptr, 'A'), nullptr);
    EXPECT_EQ(dbcsStrchr("", 'A'), nullptr);
    EXPECT_EQ(dbcsStrchr("ABC", 'D'), nullptr);
    EXPECT_EQ(dbcsStrpbrk(nullptr, "A"), nullptr);
    EXPECT_EQ(dbcsStrpbrk("A", nullptr), nullptr);
    EXPECT_EQ(dbcsStrpbrk("", "A"), nullptr);
    EXPECT_EQ(dbcsStrpbrk("A", ""), nullptr);
}

// A lead byte just before the terminating NUL must not carry the walk past the text.
TEST(DbcsWalk, StopsAtTheEndAfterALoneLeadByte) {
    ScopedLeadBytes sjis(SHIFT_JIS);
    // The lone 0x95 before the NUL would carry a walk that trusts lead bytes alone over the NUL
    // onto the backslash.
    const char buffer[] = "X\x95\0\\?";
    EXPECT_EQ(dbcsStrchr(buffer, '\\'), nullptr);
    EXPECT_EQ(dbcsStrpbrk(buffer, "\\?"), nullptr);
    EXPECT_EQ(dbcsStrpbrk("\\", "X\x95"), nullptr);
}

}  // namespace
}  // namespace kx7
