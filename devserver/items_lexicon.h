// The development server's own word list: for each word its part of speech, its Korean
// meaning, synonyms, antonyms and an English definition, with the inflection that puts a
// synonym or antonym into the form the passage uses ("absorbs" → "takes in"), the
// connectives by function, and the tagger that reads the passages.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace sorvik::platform {
class NlpPipeline;
}

namespace sorvik::dev::items {

enum class WordClass { Noun, Verb, Adjective, Adverb, Other };

struct LexEntry {
    QString word;  // base form
    WordClass word_class = WordClass::Other;
    QString korean;
    QStringList synonyms;
    QStringList antonyms;
    QString definition;
};

// The entries, in the order of the list.
const std::vector<LexEntry>& lexicon();
// The entry of a base form in a word class; any class when `wc` is Other.
const LexEntry* lookup(const QString& lemma, WordClass wc = WordClass::Other);

// The word class of a coarse tag ("NOUN" → Noun, "AUX" → Verb, "PROPN" → Other).
WordClass word_class_of(const QString& pos);

// The inflection a fine tag asks for.
enum class Form { Base, ThirdPerson, Past, Participle, Gerund, Plural, Comparative, Superlative };
Form form_of_tag(const QString& tag);
// `word` (a base form, possibly of several words: the first is inflected) in `form`.
QString inflect(const QString& word, Form form, WordClass wc);
// The base form of a word under a fine tag ("leaves"/NNS → "leaf", "found"/VBD → "find",
// "cooler"/JJR → "cool"); the lower-cased word when no rule applies.
QString lemmatize(const QString& word, const QString& tag);
// `replacement` in the form and capitalisation of `original` (tagged `tag`).
QString in_form_of(const QString& replacement, const QString& original, const QString& tag, WordClass wc);

// Connectives by function: the first of a group is its plainest member.
struct ConnectiveGroup {
    QString function;  // Korean name of the function: "역접", "결과", …
    QStringList members;
};
const std::vector<ConnectiveGroup>& connective_groups();
// The group of a connective (case-insensitive), nullptr when it is none.
const ConnectiveGroup* group_of(const QString& connective);

// Words that are no content words however they are tagged: articles, pronouns,
// auxiliaries, very common verbs and adverbs.
bool is_function_word(const QString& lower);

// The English tagger, loaded once from the build's assets (nullptr, with the reason in
// `error`, when it cannot be loaded).
const platform::NlpPipeline* tagger(QString* error = nullptr);

}  // namespace sorvik::dev::items
