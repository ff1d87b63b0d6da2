#include "tool/csv_records.h"

#include <csv.h>

#include <string>

namespace kx7 {
namespace {

// RFC 4180: blanks are part of a field.
int noBlanks(unsigned char) {
    return 0;
}

// Receives libcsv's callbacks while the file is fed to it one line at a time, so that the
// line being fed is the line on which a record ends.
class Reader {
  public:
    explicit Reader(CsvContent& content) : content_(content) {}

    void feed(csv_parser& parser, std::string_view bytes) {
        std::size_t at = 0;
        while (at < bytes.size() && !failed_) {
            const std::size_t end = lineEnd(bytes, at);
            ++line_;
            const std::size_t parsed =
                csv_parse(&parser, bytes.data() + at, end - at, field, row, this);
            if (parsed != end - at) {
                fail(parser);
            }
            at = end;
        }
        if (!failed_ && csv_fini(&parser, field, row, this) != 0) {
            fail(parser);
        }
    }

  private:
    // Where the line that starts at `at` ends, after its CR LF, LF or CR.
    static std::size_t lineEnd(std::string_view bytes, std::size_t at) {
        const std::size_t end = bytes.find_first_of("\r\n", at);
        if (end == std::string_view::npos) {
            return bytes.size();
        }
        return bytes.substr(end, 2) == "\r\n" ? end + 2 : end + 1;
    }

    static void field(void* data, std::size_t size, void* self) {
        auto& reader = *static_cast<Reader*>(self);
        reader.fields_.emplace_back(static_cast<const char*>(data), data ? size : 0);
    }

    // Called at the end of every record, and, with CSV_REPALL_NL, for every line end
    // outside a record: those carry no fields.
    static void row(int, void* self) {
        auto& reader = *static_cast<Reader*>(self);
        if (!reader.fields_.empty()) {
            reader.content_.records.push_back({reader.start_, std::move(reader.fields_)});
            reader.fields_.clear();
        }
        reader.start_ = reader.line_ + 1;
    }

    void fail(csv_parser& parser) {
        failed_ = true;
        std::string message =
            csv_error(&parser) == CSV_EPARSE
                ? "malformed CSV: a quote out of place, or a quoted field "
                  "that is never closed"
                : std::string("cannot read the CSV: ") + csv_strerror(csv_error(&parser));
        if (line_ != start_) {
            message += " (found on line " + std::to_string(line_) + ")";
        }
        content_.error = CsvError{start_, std::move(message)};
    }

    CsvContent& content_;
    std::vector<std::string> fields_;
    std::size_t line_ = 0;   // the line being fed
    std::size_t start_ = 1;  // the line on which the next record starts
    bool failed_ = false;
};

}  // namespace

CsvContent readCsv(std::string_view bytes) {
    CsvContent content;
    csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL | CSV_REPALL_NL) != 0) {
        content.error = CsvError{1, "cannot read the CSV: out of memory"};
        return content;
    }
    csv_set_space_func(&parser, noBlanks);
    Reader(content).feed(parser, bytes);
    csv_free(&parser);
    return content;
}

}  // namespace kx7
