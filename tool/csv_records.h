#pragma once

// The records of an RFC 4180 file, read with libcsv, each with the line on which it starts.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx7 {

struct CsvRecord {
    std::size_t line = 0;  // where the record starts, the first line being 1
    std::vector<std::string> fields;
};

struct CsvError {
    std::size_t line = 0;  // where the record that could not be read starts
    std::string message;
};

struct CsvContent {
    // Every record before the first error, if any; blank lines are no records.
    std::vector<CsvRecord> records;
    std::optional<CsvError> error;
};

// Fields are taken byte for byte: blanks are kept, quotes are taken off and doubled quotes
// made single. Lines may end in CR LF, LF or CR; a quoted field may hold line ends. A quote in
// an unquoted field, anything but a comma or a line end after a closing quote, and a quote
// left open at the end are errors.
CsvContent readCsv(std::string_view bytes);

// The same for bytes that come in blocks: each record is handed to `take` as soon as it is
// read, and not kept, so that a file of many records takes the memory of one record and one
// line. finish, after the last block, tells the error, if any.
class CsvStream {
  public:
    explicit CsvStream(std::function<void(CsvRecord&)> take);
    ~CsvStream();
    CsvStream(const CsvStream&) = delete;
    CsvStream& operator=(const CsvStream&) = delete;

    void feed(std::string_view bytes);
    std::optional<CsvError> finish();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The same, each record handed to `take` as soon as it is read and not kept, so that a file
// of many records takes the memory of one; the error, if any, is returned.
std::optional<CsvError> forEachCsvRecord(std::string_view bytes,
                                         const std::function<void(CsvRecord&)>& take);

}  // namespace kx7
