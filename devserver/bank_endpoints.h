// The application server's question bank: "/list_excel_files" (the past-exam years),
// "/get_excel_file/<year>.xlsx" (one year's past-exam workbook), "/list_excel_files_Sorvik"
// (the variant sets) and "/get_excel_file_Sorvik/<name>" (one variant set).
//
// The workbooks are real .xlsx files made with the program's own writer on first request from
// fixtures/bank: bank.json names the years, the exams of each year and the variant sets;
// items.json holds one realistic item of every past-exam type (passage, question, answer,
// explanation, translation, vocabulary, rates), which every exam carries under its own ids.
// Variant sets carry "대기열" and the type sheets that bank.json names, their rows as the bank
// stores them: variants.json holds each item's question, answer and explanation per sheet.
// test_rows.json holds what only the importers' tests ask for (DevServerOptions::bank_test_rows):
// rows that exercise the readers' edge cases, an exam of a one-digit month and two odd entries
// of the variant-set list.
//
// The bank does not check the bearer token (it answers as it always did). Tests queue scripted
// answers for any path (decoded, such as "/get_excel_file/2024.xlsx"; each request takes the
// next one), replace or remove files, and read every request as received.
#pragma once

#include "devserver/generation_endpoints.h"
#include "platform/xlsx.h"

#include <QString>

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sorvik::dev {

inline const std::string kListExcelFiles = "/list_excel_files";
inline const std::string kGetExcelFile = "/get_excel_file/";
inline const std::string kListExcelFilesSorvik = "/list_excel_files_Sorvik";
inline const std::string kGetExcelFileSorvik = "/get_excel_file_Sorvik/";

// One past-exam item as the fixtures describe it (columns A to N of a year workbook).
struct BankItem {
    std::string type, number, passage, question, answer, explanation, translation, vocabulary;
    double rate = 0;
    std::vector<double> choices;  // five
};

class BankEndpoints {
public:
    explicit BankEndpoints(DevServer& server);

    // The fixture pool: one item of every past-exam type, in exam order.
    const std::vector<BankItem>& items() const { return items_; }
    // The same read from fixtures/bank/items.json, without a server.
    static std::vector<BankItem> fixture_items();
    // The years the list names, in order.
    std::vector<std::string> years() const;

    // The bytes a path answers with by default (empty when it has no file): "2024.xlsx" of
    // "/get_excel_file/", "24-3-g1.xlsx" of "/get_excel_file_Sorvik/".
    std::string year_file(const std::string& file_name);
    std::string variant_file(const std::string& file_name);

    // From now on `path` (decoded, such as "/get_excel_file/2024.xlsx") answers 200 with
    // these bytes, or (remove_file) 404.
    void set_file(const std::string& path, std::string bytes);
    void remove_file(const std::string& path);
    // The next request of `path` gets this answer.
    void script(const std::string& path, ScriptedAnswer answer);

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requests(const std::string& path) const;
    // Forgets scripts, replaced files and requests.
    void clear();

    // A workbook of these sheets as bytes, written by the program's own writer.
    static std::string workbook_bytes(const std::vector<std::pair<QString, platform::xlsx::SheetContent>>& sheets);
    // The "대기열" of a year workbook with `count` realistic items (the pool over exams of that
    // year, every grade and month in turn), for load tests.
    static platform::xlsx::SheetContent generated_year_sheet(const std::vector<BankItem>& pool, const std::string& year,
                                                             int count);

private:
    // Adds test_rows.json to the bank: its exams, its rows after a year's exams, its variant sets.
    void add_test_rows();
    void handle(const std::string& prefix, const httplib::Request& req, httplib::Response& res);
    std::string make_year_file(const std::string& year);
    std::string make_variant_file(const std::string& file_name);
    // The stored cells of one item's variant question (question, answer, explanation), or
    // nullptr when none was written for that sheet.
    const nlohmann::ordered_json* variant_cells(const std::string& number, const std::string& sheet_type) const;

    DevServer& server_;
    std::string fixtures_dir_;
    std::vector<BankItem> items_;
    nlohmann::ordered_json bank_;      // bank.json (with the tests' rows when asked for)
    nlohmann::ordered_json variants_;  // variants.json: item number → sheet_type → cells

    mutable std::mutex mutex_;
    std::map<std::string, std::deque<ScriptedAnswer>> scripts_;
    std::map<std::string, std::optional<std::string>> replaced_;  // nullopt: removed
    std::map<std::string, std::string> made_;                     // default files made so far
    std::vector<RecordedRequest> requests_;
};

}  // namespace sorvik::dev
