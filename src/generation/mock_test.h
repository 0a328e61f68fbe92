// The plain rules of a mock test ("실전모의고사"): the count window's numbers, the two
// compositions (drawn at random from the mock-test tab, or row by row from the composer), the
// numbered sheet, the lookup of hand-marked passages and the dispatch of a mock-test result
// to its parser. The run engine does the reading, writing and requests around them.
//
// Passage numbers are matched as the rest of the run matches them: column A as text, both
// sides stripped, so a number cell matches its text and a stray blank does not lose a row.
#pragma once

#include "generation/result_parsers.h"
#include "generation/run_rules.h"

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <random>
#include <utility>
#include <vector>

namespace sorvik::generation {

inline const QString MOCKTEST_SHEET_PREFIX = QStringLiteral("실전모의고사");
inline const QString MOCKTEST_REQUEST_SUFFIX = QStringLiteral("_실모");
inline const QString TYPED_KEY_SEPARATOR = QStringLiteral(" // ");

// ---- the count window ----

// Rows of "대기열" whose A holds more than white space.
int count_queue_passages(const std::vector<QStringList>& rows);

// The count typed in the count window: a whole number, blanks around it and a sign allowed.
std::optional<long long> parse_question_count(const QString& text);

// ---- the sheet ----

// "실전모의고사 «N»회": N is one more than the highest number read from the names that begin
// with "실전모의고사" (the prefix and every "회" removed, stripped); 1 when none reads as one.
QString next_mocktest_sheet(const QStringList& sheet_names);

// ---- composition ----

// "대기열" as (A, B) texts from row 1.
using WaitingPairs = std::vector<std::pair<QString, QString>>;
WaitingPairs waiting_pairs(const xlsx::SheetContent& waiting);

// The first row whose A, stripped, equals `number` stripped: (the stripped number, B).
std::optional<std::pair<QString, QString>> find_waiting_passage(const WaitingPairs& waiting, const QString& number);

struct MockItem {
    QString passage_id;  // stripped
    QString passage;     // B of "대기열"
    QString sheet_type;  // "빈칸추론_Hard"
    // The TypedRowKey that column A of the mock-test sheet holds.
    QString key() const { return passage_id + TYPED_KEY_SEPARATOR + sheet_type; }
};

struct Composition {
    enum class Status {
        Ok,
        NotEnoughTitles,    // "Not enough titles entered."
        MissingPassage,     // `missing` names the number not found in "대기열"
        TypeCountMismatch,  // the counts do not add up to the total
    };
    Status status = Status::Ok;
    std::vector<MockItem> items;
    QString missing;
};

// The type list of the tab's counts: each type of `실모rows` whose count is neither empty nor
// "0", as "«type»_Hard" (a type of `실모rows_with_hard_level` with its Hard box ticked) or
// "«type»_Normal", as many times as its count. A count that is not a whole number throws.
QStringList mocktest_type_list(const nlohmann::ordered_json& entry_vars, const nlohmann::ordered_json& checkbox_vars);

// The automatic composition from "총문항수", "entered_titles", "실모entry_vars" and
// "실모checkbox_vars": total passage numbers drawn without repetition, each paired in draw order
// with one type of the shuffled type list. Throws std::runtime_error for a total or count that
// is not a whole number.
Composition compose_automatic(const WaitingPairs& waiting, const nlohmann::ordered_json& collected_data,
                              std::mt19937& rng);

// The manual composition: "entered_titles" in order, row i with "entered_types" item i. Throws
// when the two lists differ in length.
Composition compose_manual(const WaitingPairs& waiting, const nlohmann::ordered_json& collected_data);

// ---- generation ----

// The passage a mock-test row sends instead of its column B: the hand-marked text kept under
// the row's key; for an automatic mock test also the one kept under "«passage number» // «type»"
// by the option buttons of the mock-test tab.
std::optional<QString> manual_text_for_row(const std::map<QString, QString>& manual_edited_texts,
                                           const QString& key, bool automatic);

// The per-row same-form sample of a manual mock test ("copy_question_contents": row number
// as text → sample); none when the row has none.
std::optional<QString> row_sample(const nlohmann::ordered_json& collected_data, int row);

// The info line after three "Error" results for row `row` with key `key`.
QString mocktest_error_line(int row, const QString& key);

// How one row of a mock test ended: with its question, without one ("Error", a refusal, no
// result, no passage: C to E hold no question), or with the end of the whole mock test.
enum class MockRowOutcome { Made, Failed, EndsTest };

// The last line of a mock test that went through all its `rows` rows: "실전모의고사 출제 완료."
// when every row has its question; otherwise how many rows have none and which (each by its key),
// and a mock test of which no row has one is not called complete (unmade_rows_line).
QString mocktest_end_line(int rows, const std::vector<UnmadeRow>& failed);

// The parser that the mock-test dispatch picks for a sheet_type with "_실모" (first match of
// its eighteen rows wins), by name: "text" for the unchanged text of 어휘1단계 and 어휘2단계,
// else the parser's function name; empty for a sheet_type that matches no row.
QString mock_test_parser(const QString& sheet_type);

// The cells of a mock-test result (after collapse_double_line_breaks). A sheet_type that
// matches no row gives no values: C to E stay as they are.
ParsedCells mock_test_result_cells(const QString& result, const QString& sheet_type, const QString& passage_id,
                                   const platform::NlpPipeline& nlp, std::mt19937& rng, Logger& log);

}  // namespace sorvik::generation
