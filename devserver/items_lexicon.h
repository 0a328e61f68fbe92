// What the development server knows of English words: its own list of words with their Korean
// meanings (the words the vocabulary items and word tables are made of), the WordNet database
// (wordnet.h) for the senses of a word, their synonyms, antonyms and definitions, the
// inflection that puts a replacement into the form the passage uses ("absorbs" → "takes in")
// without making forms English does not have, the connectives by function, and the tagger that
// reads the passages.
#pragma once

#include "devserver/wordnet.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace sorvik::platform {
class NlpPipeline;
}

namespace sorvik::dev::items {

enum class WordClass { Noun, Verb, Adjective, Adverb, Other };

// A word of the server's own list: a base form of a class with its Korean meaning.
struct KoreanWord {
    QString word;
    WordClass word_class = WordClass::Other;
    QString korean;
};

// The list, in its order.
const std::vector<KoreanWord>& korean_words();
// The list's word of a base form in a class (any class when `wc` is Other), nullptr when the
// list does not hold it.
const KoreanWord* held_word(const QString& lemma, WordClass wc = WordClass::Other);
// Whether a word names less than the sense it shares with a commoner word (a spot is a small place,
// a portion a share measured out): a keyed swap never takes it for that word.
bool narrower_than_its_sense(const QString& lemma, WordClass wc);
// Whether English has the base form in the class: WordNet or the list knows it.
bool is_english(const QString& lemma, WordClass wc);

// A word in one of its senses.
struct LexEntry {
    QString word;  // base form
    WordClass word_class = WordClass::Other;
    QString korean;        // the list's meaning, empty when the list does not hold the word
    // Base forms of words that can stand for the word in its sentence, the closest first: of the
    // sense (its synset and the neighbours that say what it says), with a Korean meaning in common
    // with the word's in the list.
    QStringList synonyms;
    // The words of the sense's own synset whatever their Korean meanings (a drill of synonyms on a
    // passage none of whose words has one of the list's).
    QStringList sense_synonyms;
    QStringList antonyms;  // base forms of words of the opposite sense, the direct one first
    // For a word table, which replaces nothing: the words above and those of the synsets WordNet
    // links to the sense (similar, see also) that a reader takes in a less common sense of theirs.
    QStringList related_synonyms, related_antonyms;
    QString definition;    // the sense's English definition
    int lex_file = -1;     // WordNet's lexicographer file of the sense (verb.communication is 32), -1 when none
    qint64 sense_offset = -1;  // the sense's synset in WordNet's data file of its class, -1 when none
    bool sure = false;     // the sense is the one the sentence uses beyond doubt: only then is the word replaced
};

// The entry of a base form without a sentence: its most frequent sense (a teacher's word list).
std::optional<LexEntry> word_entry(const QString& lemma, WordClass wc);

// Whether two base forms are close in meaning in their common senses: one sense of each among
// the first two shares a synset or a direct broader term ("town" and "city").
bool near_in_meaning(const QString& a, const QString& b, WordClass wc);

// Whether one noun names a kind of what the other names, or both one thing, in their common
// senses ("customers" and "people").
bool one_a_kind_of_the_other(const QString& a, const QString& b);

// Words of the kind of the entry's sense: the other narrower terms of its broader terms ("door"
// beside "window", "summer" beside "winter"), each in its own common sense. A reader can take the
// word for one of them where the sentence does not make its sense plain. None for a sense without
// a broader term (WordNet gives adjectives and adverbs none); never the word or its synonyms.
QStringList sister_words(const LexEntry& e);
// The word class of a coarse tag ("NOUN" → Noun, "AUX" → Verb, "PROPN" → Other).
WordClass word_class_of(const QString& pos);
// The lexicon's part of speech of a word class (a noun for Other).
wordnet::Pos wordnet_pos(WordClass wc);

// The inflection a fine tag asks for.
enum class Form { Base, ThirdPerson, Past, Participle, Gerund, Plural, Comparative, Superlative };
Form form_of_tag(const QString& tag);
// `word` (a base form, possibly of several words: a verb inflects its first, a noun its last)
// in `form`, by the server's table of irregular forms and the regular rules. A form the rules
// would get wrong (an irregular verb the table lacks, "bringed") is left out: nothing.
std::optional<QString> inflected(const QString& word, Form form, WordClass wc);
// As `inflected`, falling back on the regular rules.
QString inflect(const QString& word, Form form, WordClass wc);
// The base form of a word under a fine tag ("leaves"/NNS → "leaf", "found"/VBD → "find",
// "cooler"/JJR → "cool"); the lower-cased word when nothing applies.
QString lemmatize(const QString& word, const QString& tag);
// The singular of an irregular plural ("people" → "person"), empty for any other word.
QString irregular_singular(const QString& plural);
// `replacement` in the form and capitalisation of `original` (tagged `tag`); nothing when it
// has no such form, or only one of another shape ("more unwise" for "wiser").
std::optional<QString> in_form_of(const QString& replacement, const QString& original, const QString& tag, WordClass wc);

// Connectives by function: the first of a group is its plainest member.
struct ConnectiveGroup {
    QString function;  // Korean name of the function: "역접", "결과", …
    QString family;    // groups of one family can stand for each other in some places
    QStringList members;
};
const std::vector<ConnectiveGroup>& connective_groups();
// Whether a member opens a sentence as a connective only with a comma after it ("Still, …").
bool needs_comma(const QString& member);
// The group of a connective (case-insensitive), nullptr when it is none.
const ConnectiveGroup* group_of(const QString& connective);

// Words that are no content words however they are tagged: articles, pronouns,
// auxiliaries, very common verbs and adverbs.
bool is_function_word(const QString& lower);

// The English tagger, loaded once from the build's assets (nullptr, with the reason in
// `error`, when it cannot be loaded).
const platform::NlpPipeline* tagger(QString* error = nullptr);

}  // namespace sorvik::dev::items
