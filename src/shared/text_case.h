// Letter-case rules shared by the scramble of a sentence's words (the 영작 result parser and
// the passage editor's word-order exercise).
#pragma once

#include <QString>

namespace sorvik {

// A word that keeps its capital at the head of a scrambled line: the pronoun "I" with its
// contractions, and abbreviations of two or more capitals ("UN", "DNA").
bool keeps_capital(const QString& word);

}  // namespace sorvik
