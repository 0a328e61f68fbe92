// Per-type shaping of one question row before the booklet lays it out.
//
// A shaping function takes the five texts of a row (passage number, passage, question cell,
// answer, explanation) and cuts the question cell into the passage printed in a box and the
// question body printed with it, puts the Korean exam instructions in place of the English
// ones, numbers and shuffles the choice pairs of the vocabulary and grammar types, and builds
// the answer lines of the answer pages. A few layouts (blank memorisation, connectives, the
// synonym quizzes) are written into the document by their shaping function itself.
//
// Every function is found through FUNCTION_MAP by a text key (shaping_table.h).
#pragma once

#include <QString>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>

namespace sorvik {

class Logger;

namespace platform::docx {
class Document;
}

// The six texts a shaping function hands back, in the order the page writers use them.
// Functions of the regular type sheets leave question_line empty; the set pages print it
// after the question number.
struct ShapedQuestion {
    QString title;
    QString passage;
    QString question_line;
    QString question_part;
    QString answer_part;
    QString explanation_part;

    bool operator==(const ShapedQuestion&) const = default;
};

// The five texts of one row, empty cells already turned into empty texts.
struct ShapingInput {
    QString title;             // column A, trimmed (on set pages the question number)
    QString passage;           // column B
    QString result;            // column C, the question text as stored
    QString answer_part;       // column D
    QString explanation_part;  // column E
};

// What a shaping call works with besides the row.
struct ShapingContext {
    Logger& logger;
    // Source of the pair swaps. Production code seeds it anew for every export; tests seed it.
    std::mt19937& random;
    // The booklet; needed only by the functions that write their layout themselves.
    platform::docx::Document* document = nullptr;
    // Whether the row is set in two columns; only the connectives layout reads it.
    bool two_column = false;
};

// A shaped question, or no value: the row cannot be laid out at all (the reason has been
// logged) and the caller writes nothing for it, not even its passage number.
// Only functions that do not write into the document refuse rows (어휘2단계 without exactly
// one word list), so a caller shapes such rows before it writes their passage number; the
// writing functions never refuse and are called after the passage number is written.
using ShapeResult = std::optional<ShapedQuestion>;

// Thrown by a shaping function that cannot shape its row; the caller logs
// "Error executing <key>: <what>" and prints the row with an empty question body.
class ShapingError : public std::runtime_error {
public:
    explicit ShapingError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

using ShapingFunction = ShapeResult (*)(const ShapingInput& row, ShapingContext& context);

struct ShapingEntry {
    ShapingFunction function = nullptr;
    bool writes_document = false;   // lays its question out in the document itself
    bool takes_two_column = false;  // reads ShapingContext::two_column
};

// The key of a regular type sheet or a same-form sheet: "빈칸추론_Hard" → "빈칸추론_편집",
// "내용일치(한)_Normal" → "내용일치한_편집", "무관한 문장_Normal" → "무관한문장_편집",
// "동형문제" and "동형문제 3회" → "동형문제_편집".
QString shaping_key_for_sheet(const QString& sheet_name);

// A random source for one export, seeded from the system's entropy so that every export
// draws anew.
std::mt19937 make_shaping_random();

// The draw that decides whether one pair is swapped: a uniform number in [0, 1) above 0.5.
// Each pair that holds both squares takes one draw, in text order.
bool draw_pair_swap(std::mt19937& random);

// ---- The shaping functions of the regular type sheets --------------------------------------

// Choice pairs.
ShapeResult 어휘1단계_편집(const ShapingInput& row, ShapingContext& context);
ShapeResult 어휘2단계_편집(const ShapingInput& row, ShapingContext& context);
ShapeResult 어법1단계_편집(const ShapingInput& row, ShapingContext& context);

// Cuts of the question cell.
ShapeResult 어휘3단계_편집(const ShapingInput& row, ShapingContext& context);
ShapeResult 어법2단계_편집(const ShapingInput& row, ShapingContext& context);
ShapeResult 밑줄의미_편집(const ShapingInput& row, ShapingContext& context);
ShapeResult 함축의미_편집(const ShapingInput& row, ShapingContext& context);
ShapeResult 빈칸추론_편집(const ShapingInput& row, ShapingContext& context);
ShapeResult 순서_편집(const ShapingInput& row, ShapingContext& context);
ShapeResult 삽입_편집(const ShapingInput& row, ShapingContext& context);
ShapeResult 어휘종합_편집(const ShapingInput& row, ShapingContext& context);
ShapeResult 내용종합_편집(const ShapingInput& row, ShapingContext& context);
ShapeResult 동형문제_편집(const ShapingInput& row, ShapingContext& context);
ShapeResult 영영정의문제_편집(const ShapingInput& row, ShapingContext& context);
// The types whose section layout works on the row's own texts.
ShapeResult 그대로_편집(const ShapingInput& row, ShapingContext& context);

// Layouts written into the document.
ShapeResult 빈칸암기_편집(const ShapingInput& row, ShapingContext& context);
ShapeResult 빈칸암기_정답_편집(const ShapingInput& row, ShapingContext& context);
ShapeResult 연결어_편집(const ShapingInput& row, ShapingContext& context);
ShapeResult 동반의어문제_편집(const ShapingInput& row, ShapingContext& context);

}  // namespace sorvik
