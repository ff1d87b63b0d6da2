/*
 * Builds the four report formats behind CheckReport. runCheck calls file or unreadable once for
 * each file and then calls end once. Text and GitHub return their lines as soon as they are given.
 * JSON and SARIF gather entries in Json arrays and return the whole document from end, which moves
 * those arrays out, so end must come last. SARIF and GitHub convert columns through
 * CharacterColumns, while text and JSON keep byte columns. makeCheckReport picks the class from
 * the format.
 */
#include "tool/check_report.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "check/rules.h"
#include "response/response_document.h"
#include "text/ascii_text.h"
#include "tool/report_text.h"

namespace kx7 {
namespace {

using Json = nlohmann::ordered_json;

// Any severity other than Error reads as "warning".
const char* severityName(Severity severity) {
    return severity == Severity::Error ? "error" : "warning";
}

std::string counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// After the findings of more than one file: "checked 3 files: 2 errors and 1 warning in 2
// files".
std::string summaryLine(const CheckTotals& totals) {
    // A single file gets no total, and an empty string makes write print nothing. For example, 3
    // files with 2 errors and 1 warning in 2 files give "checked 3 files: 2 errors and 1 warning
    // in 2 files".
    if (totals.files < 2) {
        return {};
    }
    std::string line = "checked " + counted(totals.files, "file", "files") + ": ";
    if (totals.errors + totals.warnings == 0) {
        line += "no errors or warnings";
    } else {
        line += counted(totals.errors, "error", "errors") + " and " +
                counted(totals.warnings, "warning", "warnings") + " in " +
                counted(totals.filesWithFindings, "file", "files");
    }
    if (totals.unreadable > 0) {
        line += "; " + counted(totals.unreadable, "file", "files") + " could not be read";
    }
    return line + "\n";
}

// "hub.rsp:21:12: AGENTPRI = 250 is not ... [KX304]", the finding as one line names it.
std::string located(std::string_view name, const Finding& finding, const char* severity) {
    // A null severity leaves out the "error: " part; GithubReport passes null because the command
    // already carries the level.
    std::string line = escaped(name) + ":" + std::to_string(finding.line) + ":" +
                       std::to_string(finding.column) + ": ";
    if (severity != nullptr) {
        line.append(severity).append(": ");
    }
    return line + finding.message + " [" + std::string(ruleRow(finding.rule).code) + "]";
}

// A file's name relative to the current directory, as code scanning and annotations name
// the files of a repository.
std::string relativeName(std::string_view name) {
    namespace fs = std::filesystem;
    // Only an absolute path is made relative to the current directory. If the directory cannot be
    // read, or no relative path exists, the absolute path is kept. Either way the path is then
    // normalised, so "./a/../b.rsp" becomes "b.rsp".
    fs::path path{std::string(name)};
    if (path.is_absolute()) {
        std::error_code error;
        const fs::path here = fs::current_path(error);
        fs::path relative = error ? fs::path() : path.lexically_relative(here);
        if (!relative.empty()) {
            path = std::move(relative);
        }
    }
    return path.lexically_normal().string();
}

// Byte columns of the checker as columns of characters of the code set, where an editor
// counts one for each character whatever its bytes.
class CharacterColumns {
  public:
    // Parses the bytes again so that each finding's line text can be looked up by its number.
    CharacterColumns(std::string_view bytes, const CodeSet& codeSet)
        : document_(readResponseDocument(bytes)), codeSet_(codeSet) {}

    // Lines and columns are 1-based, and a line number outside the document leaves the byte column
    // as it is. For example, with byte column 5, the first 4 bytes are counted; if bytes 1–2 form
    // one character of the code set, that gives 3 characters and so column 4.
    std::size_t operator()(std::size_t line, std::size_t byteColumn) const {
        if (line == 0 || line > document_.lines.size()) {
            return byteColumn;
        }
        const std::string_view text = document_.text(document_.lines[line - 1].text);
        return codeSet_.countCharacters(text.substr(0, byteColumn - 1)) + 1;
    }

  private:
    ResponseDocument document_;
    // A reference, so the code set must outlive this object and the reports that build it.
    const CodeSet& codeSet_;
};

class TextReport : public CheckReport {
  public:
    std::string file(std::string_view name, std::string_view,
                     const std::vector<Finding>& findings) override {
        std::string out;
        for (const Finding& finding : findings) {
            out += located(name, finding, severityName(finding.severity)) + "\n";
        }
        return out;
    }
    // Standard error has already named the file, and a text report adds no line of its own for it.
    std::string unreadable(std::string_view, std::string_view) override { return {}; }
    std::string end(const CheckTotals& totals) override { return summaryLine(totals); }
};

// Texts that are not UTF-8 are kept as their bytes; so the document dumps without a
// replacement, and a dump that would need one is a fault, not a report.
class JsonReport : public CheckReport {
  public:
    std::string file(std::string_view name, std::string_view,
                     const std::vector<Finding>& findings) override {
        // Each non-Error finding counts as a warning, so a file's warnings are its finding count
        // minus its errors.
        std::size_t errors = 0;
        for (const Finding& finding : findings) {
            errors += finding.severity == Severity::Error ? 1 : 0;
            // Findings are gathered across all files, and file returns nothing. An empty parameter
            // is written as JSON null, not "".
            findings_.push_back(
                {{"file", losslessText(name)},
                 {"line", finding.line},
                 {"column", finding.column},
                 {"endColumn", finding.endColumn},
                 {"code", ruleRow(finding.rule).code},
                 {"severity", severityName(finding.severity)},
                 {"parameter",
                  finding.parameter.empty() ? Json(nullptr) : losslessText(finding.parameter)},
                 {"message", losslessText(finding.message)}});
        }
        files_.push_back({{"file", losslessText(name)},
                          {"errors", errors},
                          {"warnings", findings.size() - errors}});
        return {};
    }
    std::string unreadable(std::string_view name, std::string_view error) override {
        // An unreadable file gets a readError entry in place of error and warning counts.
        files_.push_back({{"file", losslessText(name)}, {"readError", losslessText(error)}});
        return {};
    }
    std::string end(const CheckTotals& totals) override {
        const Json document = {{"files", std::move(files_)},
                               {"findings", std::move(findings_)},
                               {"errors", totals.errors},
                               {"warnings", totals.warnings}};
        // With the strict handler, dump throws on any string that is not valid UTF-8 instead of
        // replacing its bytes.
        return document.dump(2, ' ', false, Json::error_handler_t::strict) + "\n";
    }

  private:
    Json files_ = Json::array();
    Json findings_ = Json::array();
};

// SARIF 2.1.0: one run, every rule of the table, a result for each finding.
class SarifReport : public CheckReport {
  public:
    SarifReport(const CodeSet& codeSet, std::string_view version)
        : codeSet_(codeSet), version_(version) {}

    std::string file(std::string_view name, std::string_view bytes,
                     const std::vector<Finding>& findings) override {
        // A file with no findings adds nothing, so it never appears as an artifact.
        if (findings.empty()) {
            return {};
        }
        const CharacterColumns columns(bytes, codeSet_);
        const Json artifact = {{"uri", uriReference(relativeName(name))}};
        for (const Finding& finding : findings) {
            const RuleRow& rule = ruleRow(finding.rule);
            // ruleIndex is the rule's enum value, which points at the same entry in the rules
            // array that end builds in RULES order. endLine equals startLine because each finding
            // lies on one line.
            results_.push_back(
                {{"ruleId", rule.code},
                 {"ruleIndex", static_cast<std::size_t>(finding.rule)},
                 {"level", severityName(finding.severity)},
                 {"message", {{"text", utf8Shown(finding.message)}}},
                 {"locations",
                  {{{"physicalLocation",
                     {{"artifactLocation", artifact},
                      {"region",
                       {{"startLine", finding.line},
                        {"startColumn", columns(finding.line, finding.column)},
                        {"endLine", finding.line},
                        {"endColumn", columns(finding.line, finding.endColumn)}}}}}}}}});
        }
        return {};
    }
    std::string unreadable(std::string_view name, std::string_view error) override {
        // A read failure becomes a tool execution notification, since there is no result to attach
        // it to.
        notifications_.push_back(
            {{"level", "error"},
             {"message",
              {{"text", utf8Shown("cannot read " + escaped(name) + ": " + std::string(error))}}},
             {"locations",
              {{{"physicalLocation",
                 {{"artifactLocation", {{"uri", uriReference(relativeName(name))}}}}}}}}});
        return {};
    }
    std::string end(const CheckTotals& totals) override {
        Json rules = Json::array();
        for (const RuleRow& rule : RULES) {
            rules.push_back({{"id", rule.code},
                             {"shortDescription", {{"text", utf8Shown(rule.summary)}}},
                             {"fullDescription", {{"text", utf8Shown(rule.description)}}},
                             {"help", {{"text", utf8Shown(rule.help)}}},
                             {"defaultConfiguration", {{"level", severityName(rule.severity)}}}});
        }
        // Any unreadable file marks the run as unsuccessful.
        Json invocation = {{"executionSuccessful", totals.unreadable == 0}};
        if (!notifications_.empty()) {
            invocation["toolExecutionNotifications"] = std::move(notifications_);
        }
        // columnKind declares columns counted in characters, which is how CharacterColumns gives
        // them.
        const Json log = {{"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
                          {"version", "2.1.0"},
                          {"runs",
                           {{{"tool",
                              {{"driver",
                                {{"name", "kx7resp-tool"},
                                 {"version", version_},
                                 {"semanticVersion", version_},
                                 {"informationUri", "man:kx7resp-tool(1)"},
                                 {"rules", std::move(rules)}}}}},
                             {"invocations", {std::move(invocation)}},
                             {"columnKind", "unicodeCodePoints"},
                             {"results", std::move(results_)}}}}};
        return log.dump(2, ' ', false, Json::error_handler_t::strict) + "\n";
    }

  private:
    const CodeSet& codeSet_;
    std::string version_;
    Json results_ = Json::array();
    Json notifications_ = Json::array();
};

// "::error file=F,line=L,endLine=L,col=C,endColumn=E,title=CODE::MESSAGE", the message with
// the file and line as the text report has them, since the log shows nothing else.
class GithubReport : public CheckReport {
  public:
    explicit GithubReport(const CodeSet& codeSet) : codeSet_(codeSet) {}

    std::string file(std::string_view name, std::string_view bytes,
                     const std::vector<Finding>& findings) override {
        if (findings.empty()) {
            return {};
        }
        const CharacterColumns columns(bytes, codeSet_);
        // The file property is escaped for a workflow command, and the message also repeats
        // name:line:column.
        const std::string file = workflowProperty(utf8Shown(relativeName(name)));
        std::string out;
        for (const Finding& finding : findings) {
            const std::string line = std::to_string(finding.line);
            out += "::" + std::string(severityName(finding.severity)) + " file=" + file +
                   ",line=" + line + ",endLine=" + line +
                   ",col=" + std::to_string(columns(finding.line, finding.column)) +
                   ",endColumn=" + std::to_string(columns(finding.line, finding.endColumn)) +
                   ",title=" + std::string(ruleRow(finding.rule).code) +
                   "::" + workflowMessage(utf8Shown(located(name, finding, nullptr))) + "\n";
        }
        return out;
    }
    std::string unreadable(std::string_view name, std::string_view error) override {
        // A file that could not be read gets an error annotation with a file but no line.
        return "::error file=" + workflowProperty(utf8Shown(relativeName(name))) + "::" +
               workflowMessage(
                   utf8Shown("cannot read " + escaped(name) + ": " + std::string(error))) +
               "\n";
    }
    std::string end(const CheckTotals& totals) override { return summaryLine(totals); }

  private:
    const CodeSet& codeSet_;
};

}  // namespace

// Text, or any value outside the four, falls out of the switch and gets a TextReport.
std::unique_ptr<CheckReport> makeCheckReport(ReportFormat format, const CodeSet& codeSet,
                                             std::string_view version) {
    switch (format) {
        case ReportFormat::Json:
            return std::make_unique<JsonReport>();
        case ReportFormat::Sarif:
            return std::make_unique<SarifReport>(codeSet, version);
        case ReportFormat::Github:
            return std::make_unique<GithubReport>(codeSet);
        case ReportFormat::Text:
            break;
    }
    return std::make_unique<TextReport>();
}

}  // namespace kx7
