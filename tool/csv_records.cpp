#include "tool/csv_records.h"

#include <csv.h>

#include <string>

namespace kx7 {
namespace {

// No record of a batch file comes near this; a longer one (a file with no line end, such as
// /dev/zero) is refused before its bytes fill the memory.
constexpr std::size_t LARGEST_RECORD = std::size_t{1} << 20;

// RFC 4180: blanks are part of a field.
int noBlanks(unsigned char) {
    return 0;
}

// Receives libcsv's callbacks while the file is fed to it one line at a time, so that the
// line being fed is the line on which a record ends.
class Reader {
  public:
    explicit Reader(std::function<void(CsvRecord&)> take) : take_(std::move(take)) {}

    std::optional<CsvError>& error() { return error_; }
    bool failed() const { return failed_; }

    // Whole lines, each with its line end; the last may lack one only at the end.
    void feed(csv_parser& parser, std::string_view bytes) {
        std::size_t at = 0;
        while (at < bytes.size() && !failed_) {
            const std::size_t end = lineEnd(bytes, at);
            ++line_;
            recordBytes_ += end - at;
            if (recordBytes_ > LARGEST_RECORD) {
                tooLong();
                return;
            }
            const std::size_t parsed =
                csv_parse(&parser, bytes.data() + at, end - at, field, row, this);
            if (parsed != end - at) {
                fail(parser);
            }
            at = end;
        }
    }

    void finish(csv_parser& parser) {
        if (!failed_ && csv_fini(&parser, field, row, this) != 0) {
            fail(parser);
        }
    }

    // Where the line that starts at `at` ends, after its CR LF, LF or CR.
    static std::size_t lineEnd(std::string_view bytes, std::size_t at) {
        const std::size_t end = bytes.find_first_of("\r\n", at);
        if (end == std::string_view::npos) {
            return bytes.size();
        }
        return bytes.substr(end, 2) == "\r\n" ? end + 2 : end + 1;
    }

    // A record, or the line being gathered, past LARGEST_RECORD.
    void tooLong() {
        failed_ = true;
        error_ = CsvError{start_, "a row longer than 1 MiB, which no row of a batch file is"};
    }

  private:
    static void field(void* data, std::size_t size, void* self) {
        auto& reader = *static_cast<Reader*>(self);
        reader.record_.fields.emplace_back(static_cast<const char*>(data), data ? size : 0);
    }

    // Called at the end of every record, and, with CSV_REPALL_NL, for every line end
    // outside a record: those carry no fields.
    static void row(int, void* self) {
        auto& reader = *static_cast<Reader*>(self);
        reader.recordBytes_ = 0;
        if (!reader.record_.fields.empty()) {
            reader.record_.line = reader.start_;
            reader.take_(reader.record_);
            reader.record_.fields.clear();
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
        error_ = CsvError{start_, std::move(message)};
    }

    std::function<void(CsvRecord&)> take_;
    std::optional<CsvError> error_;
    CsvRecord record_;             // the record being read; its fields' room serves the next
    std::size_t line_ = 0;         // the line being fed
    std::size_t start_ = 1;        // the line on which the next record starts
    std::size_t recordBytes_ = 0;  // fed since the record being read began
    bool failed_ = false;
};

}  // namespace

struct CsvStream::State {
    explicit State(std::function<void(CsvRecord&)> take) : reader(std::move(take)) {}
    csv_parser parser{};
    bool ready = false;
    Reader reader;
    std::string pending;  // the start of a line whose end has not come yet
};

CsvStream::CsvStream(std::function<void(CsvRecord&)> take)
    : state_(std::make_unique<State>(std::move(take))) {
    State& state = *state_;
    state.ready = csv_init(&state.parser,
                           CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL | CSV_REPALL_NL) == 0;
    if (!state.ready) {
        state.reader.error() = CsvError{1, "cannot read the CSV: out of memory"};
        return;
    }
    csv_set_space_func(&state.parser, noBlanks);
}

CsvStream::~CsvStream() {
    if (state_->ready) {
        csv_free(&state_->parser);
    }
}

void CsvStream::feed(std::string_view bytes) {
    State& state = *state_;
    if (!state.ready || state.reader.failed() || bytes.empty()) {
        return;
    }
    // Only whole lines go on: a CR at the end may be the first half of a CR LF.
    std::size_t whole = bytes.find_last_of("\r\n");
    if (whole != std::string_view::npos && bytes[whole] == '\r' && whole + 1 == bytes.size()) {
        whole = whole == 0 ? std::string_view::npos : bytes.find_last_of("\r\n", whole - 1);
    }
    if (whole == std::string_view::npos) {
        if (state.pending.size() + bytes.size() > LARGEST_RECORD) {
            state.reader.tooLong();
            return;
        }
        state.pending.append(bytes);
        return;
    }
    std::string_view lines = bytes.substr(0, whole + 1);
    if (!state.pending.empty()) {
        // The pending line ends within the new bytes.
        const std::size_t end = Reader::lineEnd(lines, 0);
        state.pending.append(lines.substr(0, end));
        lines.remove_prefix(end);
        // A line may run past that first end only when the pending bytes end in CR and the
        // new ones begin with LF, which lineEnd sees in the joined line.
        state.reader.feed(state.parser, state.pending);
        state.pending.clear();
    }
    state.reader.feed(state.parser, lines);
    state.pending.assign(bytes.substr(whole + 1));
}

std::optional<CsvError> CsvStream::finish() {
    State& state = *state_;
    if (state.ready) {
        state.reader.feed(state.parser, state.pending);
        state.pending.clear();
        state.reader.finish(state.parser);
    }
    return std::move(state.reader.error());
}

std::optional<CsvError> forEachCsvRecord(std::string_view bytes,
                                         const std::function<void(CsvRecord&)>& take) {
    CsvStream stream(take);
    stream.feed(bytes);
    return stream.finish();
}

CsvContent readCsv(std::string_view bytes) {
    CsvContent content;
    content.error =
        forEachCsvRecord(bytes, [&](CsvRecord& record) { content.records.push_back(record); });
    return content;
}

}  // namespace kx7
