// The three word quizzes that the program makes itself from the word tables of a passage:
// "동반의어문제1" (choose the synonym) and "동반의어문제2" (choose the word that is not a
// synonym) from the table of "동반의어_Normal", and "영영정의문제" (write the word for each
// English definition) from the table of "영영정의_Normal".
//
// A builder returns a text in the quiz layout; the run engine collapses its double line
// breaks like a ResultText and hands it to process_result_based_on_sheet_type, whose quiz
// rows cut it with the quiz parsers of result_parsers.h. Words and options are drawn from `rng`.
#pragma once

#include <QString>
#include <random>

namespace sorvik::generation {

// The synonym quiz from a synonym table (column C of a "동반의어_Normal" row).
// `question_type` is "type1" (choose the synonym) or "type2" (choose the non-synonym);
// any other value throws std::invalid_argument with
// "Invalid question type. Use 'type1' or 'type2'.".
// Only words with at least 3 synonyms and 3 antonyms are asked; blank or short lines of
// the table are skipped. A table without usable words (or "Error") gives a quiz without
// questions, whose cells are all empty.
QString 동반의어문제출제(const QString& table, const QString& question_type, std::mt19937& rng);

// The definition quiz from a definition table (column C of a "영영정의_Normal" row). A table
// without an entry (or "Error") gives a quiz without questions, whose cells are all empty.
QString 영영정의문제출제(const QString& table, std::mt19937& rng);

}  // namespace sorvik::generation
