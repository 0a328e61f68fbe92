// A written booklet read back the way a teacher looks at it: python-docx walks the body in
// order, the paragraphs and tables are cut into question sections and their questions, and
// the answer chapter into its tables; then the checks of a usable booklet, each of which
// names every place it finds wrong.
#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace sorvik::test::booklet_reading {

// One block of the document body, in order.
struct Block {
    bool table = false;
    // Paragraphs: style name, text (line breaks as "\n", tabs as "\t"), the sides that carry a
    // border, whether it holds a picture.
    QString style;
    QString text;
    QStringList borders;
    bool picture = false;
    // Tables: the cell texts by row.
    std::vector<QStringList> rows;

    bool bordered() const { return !borders.isEmpty(); }
};

// The body of a .docx as python-docx reads it.
std::vector<Block> read_body(const QString& docx_path);

// One question of the question pages: a passage of a type sheet, a question of a set, or a
// long reading item with all its questions.
struct Question {
    QStringList numbers;  // the passage number, or the question numbers of a set
    QString title_line;   // sets: the first line, after its number (a long item: its label)
    std::vector<Block> blocks;
    // Every paragraph line of the question (boxes line by line), tables left out.
    QStringList lines() const;
    // The lines and the table rows (a word list), as one text.
    QString text() const;
};

struct QuestionSection {
    QString title;  // "3. 빈칸추론_Hard", "1. 실전모의고사 1회"
    bool set = false;
    std::vector<Question> questions;
    std::vector<Block> blocks;  // all of it, the title excluded
};

struct AnswerSection {
    QString title;                 // the question section's title
    std::vector<QStringList> rows;  // table rows without the header; a grid read column by column
    int columns = 0;               // of the table; 0 for the memorisation boxes
};

struct Booklet {
    std::vector<QuestionSection> sections;
    std::map<QString, AnswerSection> answers;  // by question section title
    bool has_answer_chapter = false;
    bool has_quick_answers = false;
    std::vector<Block> body;
};

Booklet read_booklet(const QString& docx_path);

// What a question of a type must show.
enum class Choices {
    None,        // no numbered choices (memorisation, composition, free texts, word tables)
    Five,        // ① to ⑤
    Four,        // ① to ④ (each sub-question of the sets of several questions)
    Many,        // ① to ⑩ (the Hard underline types)
    Pairs,       // ⓐ / ⓑ pairs
    Statements,  // the statements (1) to (5)
};

// The type of a question as the workbook names it: "빈칸추론_Hard", "무관한 문장_Normal".
Choices choices_of(const QString& sheet_type, bool in_set);

// The checks, each giving one line per fault found (empty: none):
// - every box (a run of bordered paragraphs) holds text;
std::vector<QString> empty_boxes(const Booklet& b);
// - within a question no line and no sentence stands twice (an instruction, a passage), a set's
//   question carries its instruction in its first line, and the choices are there;
//   `set_types` gives, per set section title, the types of its questions in order;
std::vector<QString> question_faults(const Booklet& b, const std::map<QString, QStringList>& set_types);
// - every question has its row in the answer key, in order, with an answer (and an
//   explanation where the table has a column for it), and the answer is among the question's
//   choices.
std::vector<QString> answer_key_faults(const Booklet& b, const std::map<QString, QStringList>& set_types);

}  // namespace sorvik::test::booklet_reading
