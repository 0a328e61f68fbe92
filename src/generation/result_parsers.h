// Cutting a ResultText (the application server's answer for one passage and sheet_type)
// into the cells C (문제), D (정답) and E (해설) of a sheet row.
//
// Every parser is a plain function of the text: no state, no widgets. The random source,
// the log and the NLP pipeline are handed in by the caller (normally the worker's own
// std::mt19937, app_logger() and sorvik::nlp()).
#pragma once

#include <QString>
#include <optional>
#include <random>

namespace sorvik {
class Logger;
}
namespace sorvik::platform {
class NlpPipeline;
}

namespace sorvik::generation {

// What a parser makes of one ResultText.
//
// A cell that holds no value is not written: the row keeps what it has there. So a
// one-value type (어휘1단계, 요약문, a word table, …) sets only `c`, and a premade result sets
// only the columns it has sections for. A text that its parser cannot cut has status
// CannotCut, no cell values and a `reason` for the log; the caller writes "Error" into C
// for that item and goes on with the next one.
struct ParsedCells {
    enum class Status { Ok, CannotCut };

    Status status = Status::Ok;
    QString reason;  // why the text could not be cut (CannotCut only)
    std::optional<QString> c, d, e;

    bool cannot_cut() const { return status == Status::CannotCut; }
    // 1 for a one-value result, 3 for a full one, 0 when nothing is written.
    int value_count() const { return (c ? 1 : 0) + (d ? 1 : 0) + (e ? 1 : 0); }

    static ParsedCells one(QString c);
    static ParsedCells three(QString c, QString d, QString e);
    static ParsedCells failure(QString reason);
};

// The run engine's entry point: chooses the parser by substring tests on `sheet_type`
// (first match wins; "빈칸추론" is tested before "추론", "요약문" before "요약") and runs it.
//
//  result      the ResultText, after the caller has turned each pair of consecutive line
//              breaks into one (collapse_double_line_breaks below)
//  sheet_type  e.g. "빈칸추론_Hard", "동반의어문제1_Normal", "동형문제"
//  passage     the passage as sent (어휘종합 marks it into C)
//  passage_id  the item's passage number (only the order parser logs it)
//  premade     the answer's "premadedata_flag": when true the text is read as the sections
//              "ColumnCdata:", "ColumnDdata:", "ColumnEdata:" whatever the sheet_type, and
//              only the columns with a non-empty section get a value
//  nlp         the English pipeline (the 영작1 word box tags each answer line's first word)
//  rng         shuffles the 영작1 word box
//  log         receives the order parser's information lines
//
// Types without a parser give the text unchanged for C. The whole text "Error" gives C
// "Error" (and, for the three-value types, D and E empty). Columns A and B, wrapping and
// column widths are the caller's.
ParsedCells process_result_based_on_sheet_type(const QString& result, const QString& sheet_type,
                                               const QString& passage, const QString& passage_id,
                                               bool premade, const platform::NlpPipeline& nlp,
                                               std::mt19937& rng, Logger& log);

// The English pipeline for a sheet_type's parser: the shared pipeline (loaded at the first
// need) for 영작1, which alone tags words, and a stand-in that refuses every use for the rest.
// Throws std::runtime_error when the pipeline cannot be loaded.
const platform::NlpPipeline& pipeline_for(const QString& sheet_type);

// Every run of two line breaks, from left to right without overlap, becomes one
// ("\n\n\n" becomes "\n\n"). Callers apply it to a ResultText before parsing.
QString collapse_double_line_breaks(const QString& text);

// Premade results: a line that begins with "ColumnCdata:", "ColumnDdata:" or "ColumnEdata:"
// opens that column's section (the rest of the line is dropped); lines before the first
// marker are dropped; a section without lines is not recorded; of several sections of one
// column the last with lines counts. Each recorded section is its lines joined by "\n".
ParsedCells parse_premade_result(const QString& result);

// The parsers, for callers with dispatch chains of their own (mock test, editor actions).
// Each gives C, D and E unless noted; the ones that can fail say so.
ParsedCells result가공_어법1단계(const QString& result);  // C only
// A sheet_type with "_Hard" (and without "_Normal") is cut as Hard, any other as Normal.
ParsedCells result가공_어법2단계(const QString& result, const QString& sheet_type);  // can fail
ParsedCells result가공_어휘3단계(const QString& result);
ParsedCells result가공_내용일치(const QString& result);       // can fail
ParsedCells result가공_내용일치_실모(const QString& result);  // can fail; drops "❮ T / F ❯" from C
ParsedCells result가공_옵션anal말고exp(const QString& result);
ParsedCells result가공_빈칸추론(const QString& result);  // can fail
ParsedCells result가공_3단분리(const QString& result);
ParsedCells result가공_문제만(const QString& result);
ParsedCells result가공_순서(const QString& result, const QString& passage_id, Logger& log);
ParsedCells result가공_삽입(const QString& result);
ParsedCells result가공_연결어(const QString& result);
ParsedCells result가공_영작1(const QString& result, const platform::NlpPipeline& nlp,
                             std::mt19937& rng);
ParsedCells result가공_영작2(const QString& result);
ParsedCells result가공_동형문제(const QString& result);  // can fail
// The word quizzes (word_quizzes.h): C before "Answers:", D up to "Explanations:", E after
// it. A text without "Answers:" or without "Explanations:" after it cannot be cut.
ParsedCells result가공_동반의어문제(const QString& result);
ParsedCells result가공_영영정의문제(const QString& result);
ParsedCells result가공_어휘종합(const QString& passage, const QString& result);
ParsedCells result가공_내용종합(const QString& passage, const QString& result);
ParsedCells result가공_커스텀(const QString& result);
// The two word-quiz parsers live in word_quizzes.h.

}  // namespace sorvik::generation
