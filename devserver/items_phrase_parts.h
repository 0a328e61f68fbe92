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

// The form of a word group as a gap's grammar takes it (items_blank_form.cpp): the word it
// opens with, and for a noun phrase its number and whether an article or possessive leads it.
struct GroupForm {
    enum Lead { Noun, To, Modal, Base, Third, Past, Participle, Gerund, Other } lead = Other;
    bool plural = false;
    bool determined = false;
    bool past_is_participle = false;  // a regular verb's "asked", which fits either place
    bool passive = false;             // a participle not after "have" ("products made on …")
    QString word;                     // the group's first word, in lower case
};
GroupForm form_of(const Sentence& s, int first, int last);
// Whether a choice of the form `choice` fits the gap of a key of the form `key`.
bool same_form(const GroupForm& key, const GroupForm& choice);
// A verb group with its leading verb, and the verbs "and" or "or" join to it, put in the form
// `lead` ("comes back with clearer memories" → "to come back with clearer memories"); empty
// where the group opens with no full verb, a form is not sure, or a passive would take it.
QString group_in_form(const Sentence& s, int first, int last, const GroupForm& to);
// Whether tokens [first, last] are a whole word group: a noun phrase with all its words and no
// second one run into it, or a verb group that is not cut inside a phrase ("loses very",
// "measured not"), holds one clause (not "asked travellers about their trips found the same
// pattern") and does not lack an object its clause took out before it ("tend to describe").
bool whole_group(const Sentence& s, int first, int last);
// The noun a word's commonest sense is defined by ("line" of "queue"), empty when its gloss opens otherwise.
QString genus_of(const QString& noun);
// Whether a noun phrase refers back with "the" to a thing the passage named by another word, of
// the answer's kind ("the insect" for the silkworm, beside the blank of "the spider").
bool refers_back_to_a_kin(const Text& text, const Phrase& p, const Phrase& answer);

}  // namespace sorvik::dev::items
