#pragma once

// Every kind of finding the checker reports, stated once: its code, severity, the texts that
// explain it and a line that triggers it. The SARIF report's rules, the manual page's list
// and the --disable and --enable options all come from this table.
//
// A code is "KX" and three digits, grouped by what the finding is about: 1xx the file and
// any of its lines, 2xx the keyword lines, 3xx the settings, 4xx the comment lines and the
// lines gone, 5xx the protection of the file. Once released, a code keeps its meaning for
// good: a new kind of finding takes a new code, and a retired one's code is not given again.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "catalogue/value_check.h"

namespace kx7 {

enum class Rule : std::uint8_t {
    Utf16File,
    ByteOrderMark,
    LineEnd,
    LastLineUnended,
    UnreadableLine,
    MissingEquals,
    SetTwice,
    LetterCase,
    ControlCharacter,
    NoProduct,
    ComponentBeforeProduct,
    SecondProduct,
    UnknownComponent,
    ComponentNotOffered,
    ComponentTwice,
    HeaderProduct,
    DirectoryNotQualified,
    DirectoryTooLong,
    KeywordValue,
    UnknownParameter,
    AliasName,
    NotForProduct,
    ValueNotAccepted,
    ValueTooLong,
    ValueLongerInBytes,
    ValueBeyond32Bits,
    ValueBehindAsterisk,
    OtherDescription,
    KeywordLineMissing,
    PasswordReadable,
};

// Where a rule's example line stands in the file that the dialog writes for ++HubProd++ with
// ++LensComp++ and its first state otherwise.
enum class ExamplePlace : std::uint8_t {
    Added,             // after the file's last line
    AddedLfOnly,       // after it, ended by LF alone
    AddedUnended,      // after it, with no line end
    AddedReadable,     // after it, in a file that its group and others may read
    InsteadOfHeader,   // in place of the first line
    AfterMark,         // in place of the first line, after a UTF-8 byte-order mark
    InUtf16,           // in place of the first line, the whole file then saved as UTF-16
    InsteadOfProduct,  // in place of the product's COMP line
    BeforeProduct,     // before the product's COMP line
    InsteadOfKeyword,  // in place of the line of the keyword it names (after a "*" or not)
};

struct RuleRow {
    Rule rule;
    std::string_view code;
    Severity severity;
    std::string_view summary;      // a line, no full stop
    std::string_view description;  // what the finding means, in sentences
    std::string_view help;         // what to do about it
    std::string_view example;      // a line of a file that gives the finding, without line end
    ExamplePlace place;            // where that line stands
};

// In the order of the codes and of Rule.
// clang-format off
inline constexpr std::array<RuleRow, 30> RULES{{
    {Rule::Utf16File, "KX101", Severity::Error,
     "The file is UTF-16",
     "The file is saved as UTF-16, as its byte-order mark or the zero byte beside each ASCII "
     "character shows. The dialog writes the bytes of the code set, one for each ASCII "
     "character, and an installer reads them so; nothing else of the file is checked.",
     "Convert the file to the code set, for example with iconv -f UTF-16 -t UTF-8, and check "
     "it again.",
     "* ++HubProd++", ExamplePlace::InUtf16},
    {Rule::ByteOrderMark, "KX102", Severity::Error,
     "The file starts with a UTF-8 byte-order mark",
     "The first bytes of the file are EF BB BF, a UTF-8 byte-order mark that some editors "
     "add. The dialog never writes one, and an installer reads it as part of the first line.",
     "Save the file without a byte-order mark.",
     "* ++HubProd++", ExamplePlace::AfterMark},
    {Rule::LineEnd, "KX103", Severity::Warning,
     "Lines end in LF or CR alone",
     "Some lines end in LF only or in CR only, where the dialog ends every line with CR LF. "
     "One finding counts them and points at the first.",
     "Save the file with CR LF line ends, for example with unix2dos.",
     "DIAGLEVEL = 2", ExamplePlace::AddedLfOnly},
    {Rule::LastLineUnended, "KX104", Severity::Warning,
     "The last line has no line end",
     "The file ends inside its last line; the dialog ends every line, the last one too, with "
     "CR LF.",
     "End the last line with CR LF.",
     "DIAGLEVEL = 2", ExamplePlace::AddedUnended},
    {Rule::UnreadableLine, "KX105", Severity::Error,
     "A line is neither a comment, a keyword line nor a setting",
     "A line that holds more than blanks is a comment (it starts with *), a keyword line or a "
     "setting (NAME = value); this one is none of them, and an installer cannot read it.",
     "Write the line as NAME = value, or put * before it to make it a comment.",
     "DIAGLEVEL: 2", ExamplePlace::Added},
    {Rule::MissingEquals, "KX106", Severity::Error,
     "A keyword or parameter without \"=\"",
     "The line starts with the name of a keyword or parameter but has no \"=\", so it sets "
     "nothing.",
     "Put \"=\" between the name and the value: NAME = value.",
     "DIAGLEVEL 2", ExamplePlace::Added},
    {Rule::SetTwice, "KX107", Severity::Error,
     "A keyword or parameter is set twice",
     "FILE, OVERWRITE, CFGUPDATE, SAVEBACKUP and each parameter are set at most once, under "
     "the parameter's name or its alias; a second line repeats the first or contradicts it.",
     "Keep one of the lines and remove the others.",
     "OVERWRITE = YES", ExamplePlace::Added},
    {Rule::LetterCase, "KX108", Severity::Warning,
     "A name or word in other letters than the catalogue's",
     "A keyword, a parameter's name, a keyword line's value, a word of a value, or a product's "
     "or component's text differs from the catalogue's spelling in letter case only. It is "
     "accepted here, but an installer may compare the letters as they stand.",
     "Write it as the catalogue does; the message gives the spelling.",
     "diaglevel = 2", ExamplePlace::Added},
    {Rule::ControlCharacter, "KX109", Severity::Error,
     "A value holds a control character",
     "A value holds a control character, a byte from 0x00 to 0x1F or 0x7F other than Tab. "
     "The dialog's fields do not take one, and it would end or break the line for an "
     "installer.",
     "Remove the control character; the message shows it as \\xNN.",
     "NNAME = AB\x01", ExamplePlace::Added},
    {Rule::NoProduct, "KX201", Severity::Error,
     "No COMP line names the product",
     "The first COMP line names the product by its component identifier, such as "
     "++HubComp++. This file has no COMP line, or its first one names no product, so nothing "
     "that depends on the product is checked.",
     "Put the product's COMP line first; the message lists the identifiers.",
     "COMP = ++GuideComp++", ExamplePlace::InsteadOfProduct},
    {Rule::ComponentBeforeProduct, "KX202", Severity::Error,
     "A component's COMP line stands before the product's",
     "A COMP line that names a component comes before the one that names the product. The "
     "dialog writes the product's line first, and an installer takes the first COMP line for "
     "the product.",
     "Move the product's COMP line above the components' lines.",
     "COMP = ++GuideComp++", ExamplePlace::BeforeProduct},
    {Rule::SecondProduct, "KX203", Severity::Error,
     "A COMP line names a second product",
     "A later COMP line names a product's component identifier. A response file installs one "
     "product, the one its first COMP line names.",
     "Remove the line, or give the other product a file of its own.",
     "COMP = ++ReachComp++", ExamplePlace::Added},
    {Rule::UnknownComponent, "KX204", Severity::Error,
     "A COMP line names no component",
     "A COMP line after the product's names no component of the catalogue.",
     "Name one of the components that the message lists, as the dialog's list shows it.",
     "COMP = ++LenzComp++", ExamplePlace::Added},
    {Rule::ComponentNotOffered, "KX205", Severity::Error,
     "A component that the product does not offer",
     "A COMP line names a component that the dialog does not offer for the file's product.",
     "Remove the line, or name one of the components that the message lists.",
     "COMP = ++RelayComp++", ExamplePlace::Added},
    {Rule::ComponentTwice, "KX206", Severity::Error,
     "A component is listed twice",
     "Two COMP lines name the same component; the dialog lists each chosen component once.",
     "Remove one of the lines.",
     "COMP = ++LensComp++", ExamplePlace::Added},
    {Rule::HeaderProduct, "KX207", Severity::Warning,
     "The header names another product",
     "The comment in the first line names another product than the one that the product's "
     "COMP line installs: one of the two was edited without the other.",
     "Make the header and the COMP line name the same product.",
     "* ++LoneProd++", ExamplePlace::InsteadOfHeader},
    {Rule::DirectoryNotQualified, "KX208", Severity::Error,
     "FILE is no fully qualified directory",
     "The directory of the FILE line does not pass the dialog's directory check: a fully "
     "qualified path on a drive other than A or B, such as D:\\DB\\KX7.",
     "Write the whole path with its drive, such as C:\\PENTAK.",
     "FILE = A:\\PENTAK", ExamplePlace::InsteadOfKeyword},
    {Rule::DirectoryTooLong, "KX209", Severity::Error,
     "FILE is longer than the dialog's field",
     "The directory of the FILE line is longer than the 259 bytes that the dialog's field "
     "holds, so the dialog could not have written it.",
     "Shorten the directory to at most 259 bytes.",
     "FILE = C:\\"
     "PENTAKPENTAKPENTAKPENTAKPENTAKPENTAKPENTAKPENTAKPENTAKPENTAKPENTAKPENTAKPENTAKPENTAK"
     "PENTAKPENTAKPENTAKPENTAKPENTAKPENTAKPENTAKPENTAKPENTAKPENTAKPENTAKPENTAKPENTAKPENTAK"
     "PENTAKPENTAKPENTAKPENTAKPENTAKPENTAKPENTAKPENTAKPENTAKPENTAKPENTAKPENTAKPENTAKPENTAK"
     "PENTAKPENTAK", ExamplePlace::InsteadOfKeyword},
    {Rule::KeywordValue, "KX210", Severity::Error,
     "A keyword line has a value it does not take",
     "OVERWRITE and SAVEBACKUP take YES or NO, CFGUPDATE takes AUTO or MANUAL.",
     "Write one of the two values that the message names.",
     "OVERWRITE = MAYBE", ExamplePlace::InsteadOfKeyword},
    {Rule::UnknownParameter, "KX301", Severity::Error,
     "An unknown parameter",
     "A setting names no keyword or parameter of the catalogue; the closest names are "
     "suggested where one is near.",
     "Correct the name, or put * before the line to make it a comment.",
     "AGENTPRIO = 250", ExamplePlace::Added},
    {Rule::AliasName, "KX302", Severity::Warning,
     "A parameter set under its alias",
     "The parameter is set under its alias, the name that ends in RF; the dialog writes the "
     "parameter's own name.",
     "Write the parameter's name, which the message gives.",
     "KX7BQTIMERF = 5", ExamplePlace::Added},
    {Rule::NotForProduct, "KX303", Severity::Error,
     "A parameter that does not apply to the product",
     "The parameter is not one that the file's product takes, and the dialog does not list it "
     "for that product.",
     "Remove the line; the message names the products that take the parameter.",
     "DFT_ACCOUNT_STR = SALES", ExamplePlace::Added},
    {Rule::ValueNotAccepted, "KX304", Severity::Error,
     "A value that the parameter does not accept",
     "The value does not fit the parameter's description: no number or one outside its "
     "ranges, a word that is not in its list, an empty item of a list, or not the "
     "hexadecimal digits it asks for.",
     "Write a value that the description allows; the message quotes it.",
     "AGENTPRI = 250", ExamplePlace::Added},
    {Rule::ValueTooLong, "KX305", Severity::Error,
     "A text longer than the parameter allows",
     "The value has more characters than the parameter's description, char(N), allows.",
     "Shorten the value to the number of characters that the message gives.",
     "NNAME = ABCDEFGHIJ", ExamplePlace::Added},
    {Rule::ValueLongerInBytes, "KX306", Severity::Warning,
     "A text longer in bytes than the parameter allows",
     "The value fits the parameter's length only if a character of several bytes counts "
     "once; an installer that counts bytes refuses it.",
     "Shorten the value, or make sure that the installer counts characters.",
     "NNAME = \xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84", ExamplePlace::Added},
    {Rule::ValueBeyond32Bits, "KX307", Severity::Warning,
     "A number above the largest 32-bit whole number",
     "The value of a parameter without an upper bound is more than 2147483647, which an "
     "installer that keeps it in a 32-bit whole number cannot hold.",
     "Write a value of at most 2147483647.",
     "PWQSQLLIMIT = 2147483648", ExamplePlace::Added},
    {Rule::ValueBehindAsterisk, "KX401", Severity::Warning,
     "A value behind an asterisk is not used",
     "A parameter's comment line holds a value that the parameter accepts in place of its "
     "description: the value was put in, but the asterisk that makes the line a comment was "
     "left, so an installer does not use it and installs with the default. A parameter that "
     "the file also sets on a line of its own is not reported: its comment line keeps an "
     "old value aside.",
     "Remove the asterisk to set the value, or put the description back to leave the "
     "parameter unset.",
     "*AGENTPRI          = 250", ExamplePlace::Added},
    {Rule::OtherDescription, "KX402", Severity::Warning,
     "A parameter's description is not this catalogue's",
     "A parameter's comment line holds neither the description that this catalogue writes "
     "nor a value that the parameter accepts: the file comes from another version of the "
     "tool, or an edit damaged the line. The description tells which values the parameter "
     "takes here, so a value chosen by the line may be refused.",
     "Write the description that the message quotes, or check the value against it.",
     "*AGENTPRI          = -1 or 200 - 231", ExamplePlace::Added},
    {Rule::KeywordLineMissing, "KX403", Severity::Warning,
     "An OVERWRITE, CFGUPDATE or SAVEBACKUP line is missing",
     "The dialog writes an OVERWRITE, a CFGUPDATE and a SAVEBACKUP line in every file; "
     "without one, an installer does what it does by default, which the file no longer "
     "says.",
     "Put the line back with the value that the message names, or remove the asterisk of "
     "the line that comments it out.",
     "*SAVEBACKUP        = NO", ExamplePlace::InsteadOfKeyword},
    {Rule::PasswordReadable, "KX501", Severity::Warning,
     "A password that others may read",
     "The file sets VEXO_PASSWORD, and its mode lets its group or others read it.",
     "Let only the file's owner read it: chmod go-rwx FILE.",
     "VEXO_PASSWORD = s3cr3t", ExamplePlace::AddedReadable},
}};
// clang-format on

namespace rule_checks {
constexpr bool isCode(std::string_view code) {
    return code.size() == 5 && code[0] == 'K' && code[1] == 'X' && code[2] >= '1' &&
           code[2] <= '9' && code[3] >= '0' && code[3] <= '9' && code[4] >= '0' && code[4] <= '9';
}
constexpr bool rowsInOrder() {
    for (std::size_t i = 0; i < RULES.size(); ++i) {
        const RuleRow& row = RULES[i];
        if (static_cast<std::size_t>(row.rule) != i || !isCode(row.code) ||
            (i > 0 && !(RULES[i - 1].code < row.code)) || row.summary.empty() ||
            row.summary.back() == '.' || row.description.empty() || row.help.empty() ||
            row.example.empty()) {
            return false;
        }
    }
    return true;
}
static_assert(rowsInOrder(),
              "a row's place is its rule, its code is KX and three digits, the codes ascend, "
              "and every text is there");
static_assert(static_cast<std::size_t>(Rule::PasswordReadable) + 1 == RULES.size(),
              "every rule has a row");
}  // namespace rule_checks

constexpr const RuleRow& ruleRow(Rule rule) {
    return RULES[static_cast<std::size_t>(rule)];
}

// The rule of a code, in any letter case; none for a text that is no code of the table.
std::optional<Rule> ruleOfCode(std::string_view code);

// The code of the table nearest to text, for a message about a code that is none.
std::string_view closestCode(std::string_view text);

}  // namespace kx7
