// One numbered question section of the booklet from one sheet: the title, then for every
// passage number of the export window's box the passage number and a block laid out by the
// sheet's question type, then a blank line; each passage's answer is recorded for the answer
// chapters.
//
// A section is planned before it is written: the plan reads the passage-number box, finds the
// rows, leaves out what cannot be exported (logged) and shapes the rows whose shaping does not
// write into the document. The driver asks a plan whether the section writes anything at all
// before it places a break, so the booklet never gets a section without a question.
#pragma once

#include "export/converter.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>
#include <vector>

namespace sorvik::booklet {

// Ends the whole run without saving (an empty answer in a type sheet or a same-form set).
// The error box and line have been shown and written before it is thrown.
class ExportStopped : public std::exception {
public:
    const char* what() const noexcept override { return "export stopped"; }
};

enum class SectionKind {
    TypeSheet,     // one level of a question or material type, such as "빈칸추론_Hard"
    SameFormSet,   // a "동형문제" sheet
};

// A passage that will be written.
struct PlannedPassage {
    ShapingInput row;      // the five texts, column C as it will be shaped
    QString key;           // the FUNCTION_MAP key
    bool writes_document;  // its shaping writes its layout itself, after the passage number
    // The shaping result of a function that does not write; shaped while planning.
    std::optional<ShapingOutcome> shaped;
};

struct SectionPlan {
    QString sheet_name;
    SectionKind kind = SectionKind::TypeSheet;
    bool two_column = false;  // the row is set in two columns
    std::vector<PlannedPassage> passages;

    bool writes() const { return !passages.empty(); }
};

// The box's passage numbers: lines trimmed, empty lines dropped, repeats dropped (each logged
// as an information line), in the order of the box.
QStringList passage_number_list(ExcelToWordConverter& conv, const QString& box_text);

// The section title: "n. " and the sheet name; with tag removal (type sheets only) the part
// of the name before its first "_", trimmed.
QString section_title(const ExcelToWordConverter& conv, const QString& sheet_name, int section_number,
                      SectionKind kind);

// The FUNCTION_MAP key of a sheet: "_Normal" and "_Hard" → "_편집", "내용일치(한)" →
// "내용일치한", "무관한 문장" → "무관한문장"; a same-form set always "동형문제_편집".
QString section_shaping_key(const QString& sheet_name, SectionKind kind);

// Reads the box and the sheet and prepares the passages that will be written. Every passage
// left out is logged and counted with ExcelToWordConverter::leave_out.
SectionPlan plan_sheet_section(ExcelToWordConverter& conv, const xlsx::SheetContent& sheet,
                               const QString& sheet_name, SectionKind kind, bool two_column);

// Writes the planned section with its number and adds its answer records. Throws ExportStopped
// after the error box for a passage whose answer is empty (types other than 영작; every
// passage of a same-form set).
void write_sheet_section(ExcelToWordConverter& conv, docx::Document& doc, const SectionPlan& plan,
                         int section_number, SectionsDict& sections_dict);

// The layout of one passage after its passage number; may change the record's answer and
// explanation (the word lists and free texts record a single space). Exposed for tests.
void write_passage_layout(ExcelToWordConverter& conv, docx::Document& doc, const QString& key,
                          const QString& sheet_name, SectionKind kind, ShapedQuestion& q);

// ---- layouts the set pages share

// The summary layout after its instruction line: the instruction sentence of the stored text
// removed from the question part, the boxed passage, "⇩", the summary sentence (the part
// before the first "(A) -") in a box without markers, then the choice lines with their tabs,
// kept in one column.
void write_summary_boxes(docx::Document& doc, const QString& passage, QString question_part);

// A composition question cut for its layout: the instruction (the first match of the
// pattern), the passage part (the rest before its first "[보기]", with every occurrence of
// the instruction removed) and the example part ("[보기] " and the text after it; empty when
// there is none).
struct CompositionParts {
    QString instruction;
    QString passage_part;
    QString example_part;
};
CompositionParts split_composition(const QString& question_part, const QRegularExpression& instruction_pattern);

// The answer line under a composition question: "→ " and a line of underscores as wide as
// the row's column holds (48 in two columns, 92 in one), so it never wraps.
QString composition_answer_line(bool two_column);

// The composition question below its instruction: the passage part boxed, then the example
// part, an empty line and the answer line, each line a paragraph with brace italics. The
// answer line keeps with the line before it.
void write_composition_body(docx::Document& doc, const CompositionParts& parts, const QString& answer_line);

}  // namespace sorvik::booklet
