// The statistical model behind the part-of-speech tagger: a lexicon of lower-case words
// with log P(word | tag) for each tag the word had in a tagged newspaper corpus, a table of
// tag trigram counts from the same corpus, and an estimate for words the lexicon lacks
// learned from the endings of the lexicon's rare words.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik::platform::nlp_detail {

struct Emission {
    int tag;
    double logp;  // natural log of P(word | tag)
};

class PosModel {
public:
    // Reads both files; nothing (and `error` set) when either is missing, unreadable or
    // not of the expected form.
    static std::unique_ptr<PosModel> load(const QString& lexicon_path, const QString& ngram_path,
                                          QString* error);

    const std::string& tag_name(int tag) const { return tags_[tag]; }
    int tag_index(std::string_view name) const;  // -1 when the tag set lacks it

    // The lexicon's tags of a lower-case word; empty when the word is unknown.
    std::vector<Emission> lookup(std::string_view key) const;
    bool knows(std::string_view key) const { return find(key) != nullptr; }
    // How often the word was seen in the corpus (estimated); 0 for an unknown word.
    double word_count(std::string_view key) const;
    // Share of the word's occurrences that carried `tag` (0 when it never did).
    double tag_share(std::string_view key, int tag) const;

    // log P(word | tag) for each open-class tag, for a word the lexicon lacks, judged by
    // its ending; the scale is that of a word seen once in the corpus.
    std::vector<Emission> unknown_emissions(std::string_view key) const;
    bool is_proper(int tag) const { return tag == nnp_ || tag == nnps_; }

    // The context-only variants of the pronoun tag for a personal or possessive pronoun
    // ("her" is either); empty for other words. See split_pronouns().
    std::vector<int> pronoun_tags(std::string_view key) const;
    int merged_pronoun_tag() const { return tag_index("prp"); }

    // log P(c | a b) over the tag trigrams, smoothed by interpolation with bigrams and
    // unigrams.
    double transition(int a, int b, int c) const {
        return trans_[(static_cast<std::size_t>(a) * tags_.size() + b) * tags_.size() + c];
    }

private:
    // Kept small: the whole lexicon is read at every start.
    struct Word {
        std::uint32_t offset = 0;  // its letters: text_[offset, offset + length)
        std::uint16_t length = 0;
        std::uint16_t count = 0;  // its tags: tags_of_words_[first, first + count)
        std::uint32_t first = 0;
        float frequency = 0;
    };
    struct WordTag {
        std::uint8_t tag;
        float logp;
    };

    bool read_ngrams(const QByteArray& data, QString* error);
    bool read_lexicon(QByteArray data, QString* error);
    // The words written with backslashes, unescaped into `escaped_words`, put after the file's
    // text (entries `escaped_at` point into it), and the words in byte order when the file's were
    // not.
    void settle_words(const std::string& escaped_words, const std::vector<std::size_t>& escaped_at, bool in_order);
    void build_transitions();
    void split_pronouns(const std::vector<double>& prob);
    void build_suffix_model();
    int parse_tag(std::string_view name) const;
    std::string_view text_of(const Word& w) const {
        return std::string_view(text_.constData() + w.offset, w.length);
    }
    const Word* find(std::string_view key) const;
    double tag_count_of(const WordTag& t) const;
    // Open-tag counts of the first `n` rare words in backward-spelt order, added to `into`.
    void rare_counts_before(std::size_t n, std::vector<double>& into) const;

    std::vector<std::string> tags_;
    std::vector<std::uint32_t> packed_tags_;  // the names as up to four bytes, for fast parsing
    std::vector<int> open_column_;  // tag -> its place among the open tags, or -1
    int nnp_ = -1;
    int nnps_ = -1;
    int personal_ = -1;
    int possessive_ = -1;
    std::vector<double> trigram_counts_;
    std::vector<double> tag_totals_;  // corpus count of each tag
    std::vector<float> trans_;

    // The lexicon's text; its words in byte order (the file's own order) point into it.
    QByteArray text_;
    std::vector<Word> words_;
    std::vector<WordTag> tags_of_words_;

    // Rare words spelt backwards and sorted, so that the words with a given ending form one
    // stretch; running totals of their open-tag counts at every kStride-th word give any
    // stretch's counts with little work.
    static constexpr std::size_t kMaxSuffix = 5;
    static constexpr std::size_t kStride = 32;
    std::vector<int> open_tags_;
    std::string reversed_text_;
    std::vector<std::uint32_t> reversed_offset_;  // into reversed_text_, one per rare word
    std::vector<const Word*> reversed_word_;
    std::vector<double> running_counts_;  // rows of open_tags_.size(), one per kStride words
};

}  // namespace sorvik::platform::nlp_detail
