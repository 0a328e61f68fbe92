// What the items on one phrase of the passage share: a stretch of the plain passage, the
// teacher's [[ ]] mark, the phrases ranked for an item.
#pragma once

#include "devserver/items_builders.h"

#include <QString>

#include <optional>
#include <vector>

namespace sorvik::dev::items {

// A stretch of the plain passage.
struct Stretch {
    int start = 0, length = 0;
    QString text;
    int end() const { return start + length; }
};

Stretch stretch_of(const Text& text, const Phrase& p);
// The plain passage with a stretch replaced.
QString plain_with(const Text& text, const Stretch& st, const QString& replacement);
// The teacher's first [[ ]] mark, nothing when there is none.
std::optional<Stretch> marked_stretch(const ItemContext& c);
// The phrase of the marked stretch: the tokens it covers in its sentence.
std::optional<Phrase> phrase_of(const Text& text, const Stretch& st);
// The phrases of `min_words` to `max_words` words, the topic sentence's, the key words' and
// the wanted kind's first.
std::vector<Phrase> ranked_phrases(const ItemContext& c, int min_words, int max_words, Phrase::Kind preferred);
// One of the best few; a re-issue takes the next.
int best_place(const ItemContext& c, const std::vector<Phrase>& ranked);

}  // namespace sorvik::dev::items
