// English tokenization in the manner of the newspaper corpus the tagger learned from:
// punctuation is split off words, clitics become tokens of their own ("don't" -> "do" +
// "n't", "I'm" -> "I" + "'m", "Tom's" -> "Tom" + "'s"), abbreviations keep their period.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik::platform::nlp_detail {

struct RawToken {
    QString text;     // as written
    std::string key;  // lower-case lookup form: straight apostrophes, `` and '' for quotes
};

// How often the lexicon saw a lower-case word (0: never); decides whether a period
// belongs to an abbreviation and whether an apostrophe belongs to a word ("'em").
using WordCount = std::function<double(std::string_view)>;

// The lower-case lookup form of a word as written.
std::string lookup_key(QStringView word);

std::vector<RawToken> tokenize(const QString& text, const WordCount& count);

}  // namespace sorvik::platform::nlp_detail
