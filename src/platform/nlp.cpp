// The tagger is a second-order hidden Markov model decoded with Viterbi: P(word | tag) from
// the lexicon (or, for a word it lacks, from the word's ending), P(tag | two tags before)
// from the corpus's tag trigrams. Letter case, which the lower-case lexicon cannot show,
// enters as a factor: inside a sentence a capitalised word is most likely a proper noun and
// a lower-case one most likely not; at the start of a sentence case tells nothing.
#include "platform/nlp.h"

#include "platform/nlp_model.h"
#include "platform/nlp_tokenizer.h"
#include "platform/nlp_universal.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <limits>

namespace sorvik::platform {
namespace {

using nlp_detail::Emission;
using nlp_detail::PosModel;
using nlp_detail::RawToken;

// The n-gram file that comes with the lexicon, in the same folder.
constexpr const char* kNgramFile = "wsj.wp39.tri.ngrambin";

// How likely a word inside a sentence is written with a capital: for a proper noun almost
// always; for other tags seldom ("I", "Korean", a title). And the reverse for lower case.
const double kCapitalisedCommonWord = std::log(0.05);
const double kLowerCaseProperNoun = std::log(0.01);

constexpr double kImpossible = -std::numeric_limits<double>::infinity();

double log_add(double a, double b) {
    if (a == kImpossible) return b;
    if (b == kImpossible) return a;
    double hi = std::max(a, b);
    return hi + std::log1p(std::exp(std::min(a, b) - hi));
}

struct Shape {
    int letters = 0;
    int upper = 0;
    int lower = 0;
    int digits = 0;
    bool hyphen = false;
};

Shape shape_of(const QString& text) {
    Shape s;
    for (QChar c : text) {
        if (c.isLetter()) {
            ++s.letters;
            if (c.isUpper()) ++s.upper;
            if (c.isLower()) ++s.lower;
        } else if (c.isDigit()) {
            ++s.digits;
        } else if (c == u'-') {
            s.hyphen = true;
        }
    }
    return s;
}

bool is_ordinal(const std::string& key) {
    std::size_t i = 0;
    while (i < key.size() && key[i] >= '0' && key[i] <= '9') ++i;
    if (i == 0 || i + 2 != key.size()) return false;
    std::string_view end(key.data() + i, 2);
    return end == "st" || end == "nd" || end == "rd" || end == "th";
}

// "1990s"
bool is_decade(const std::string& key) {
    if (key.size() < 2 || key.back() != 's') return false;
    return std::all_of(key.begin(), key.end() - 1, [](char c) { return c >= '0' && c <= '9'; });
}

class Pipeline final : public NlpPipeline {
public:
    explicit Pipeline(std::unique_ptr<PosModel> model)
        : model_(std::move(model)),
          punc_(model_->tag_index("punc")),
          nn_(model_->tag_index("nn")),
          cd_(model_->tag_index("cd")),
          jj_(model_->tag_index("jj")),
          fw_(model_->tag_index("fw")),
          sym_(model_->tag_index("sym")) {}

    std::vector<NlpToken> analyse(const QString& text) const override {
        auto count = [this](std::string_view key) { return model_->word_count(key); };
        std::vector<RawToken> tokens = nlp_detail::tokenize(text, count);
        if (tokens.empty()) return {};

        // All-capital text says nothing through case.
        bool case_informative = std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLower(); });
        std::vector<std::vector<Emission>> candidates;
        candidates.reserve(tokens.size());
        bool sentence_start = true;
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            const RawToken& t = tokens[i];
            // The "'s" of "let's" is "us", which the corpus hardly shows.
            if (t.key == "'s" && i > 0 && tokens[i - 1].key == "let") {
                std::vector<int> us = model_->pronoun_tags("us");
                candidates.push_back({{us.empty() ? model_->merged_pronoun_tag() : us[0], 0.0}});
            }
            else
                candidates.push_back(candidates_for(t, sentence_start, case_informative));
            const std::string& k = t.key;
            if (k == "." || k == "!" || k == "?" || k == "..." || k == ":" || k == "``" || k == "`" || k == "(" ||
                k == "[")
                sentence_start = true;
            else if (std::any_of(t.text.begin(), t.text.end(), [](QChar c) { return c.isLetterOrNumber(); }))
                sentence_start = false;
        }
        std::vector<int> best = decode(candidates);

        std::vector<std::string> keys, tags;
        keys.reserve(tokens.size());
        tags.reserve(tokens.size());
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            keys.push_back(tokens[i].key);
            tags.push_back(model_->tag_name(best[i]));
        }
        std::vector<QString> universal = nlp_detail::universal_tags(keys, tags);
        std::vector<NlpToken> out;
        out.reserve(tokens.size());
        for (std::size_t i = 0; i < tokens.size(); ++i)
            out.push_back(NlpToken{tokens[i].text, universal[i], nlp_detail::penn_tag(keys[i], tags[i])});
        return out;
    }

private:
    std::vector<Emission> candidates_for(const RawToken& t, bool sentence_start, bool case_informative) const {
        const Shape s = shape_of(t.text);
        const std::vector<Emission> known = model_->lookup(t.key);
        if (s.letters == 0) {
            if (!known.empty()) return known;
            if (s.digits > 0) return {{cd_, 0.0}};
            bool punctuation = std::all_of(t.text.begin(), t.text.end(), [](QChar c) { return c.isPunct(); });
            return {{punctuation ? punc_ : sym_, 0.0}};
        }
        if (known.empty() && s.upper == 0 && s.lower == 0 && s.digits == 0) return {{fw_, 0.0}};  // another script
        if (known.empty() && s.digits > 0) {
            if (is_ordinal(t.key)) return {{jj_, 0.0}};
            if (is_decade(t.key)) return {{cd_, 0.0}};
        }

        const bool capitalised = case_informative && s.upper > 0;
        const bool lower_case = case_informative && s.upper == 0 && s.lower > 0;
        std::vector<Emission> out;
        if (!known.empty()) {
            out = known;
            // A word seen once or twice may well have tags the corpus never showed ("cat"
            // only as a name); its ending speaks for those, the less the more often it was seen.
            double weight = std::log(1.0 / (1.0 + model_->word_count(t.key)));
            for (const Emission& guess : model_->unknown_emissions(t.key)) {
                auto it = std::find_if(out.begin(), out.end(), [&](const Emission& e) { return e.tag == guess.tag; });
                if (it == out.end()) out.push_back({guess.tag, guess.logp + weight});
                else it->logp = log_add(it->logp, guess.logp + weight);
            }
        } else {
            bool proper = capitalised;
            // "Well-known" opening a sentence is two known lower-case words, not a name.
            if (proper && sentence_start && s.hyphen) proper = !compound_of_common_words(t.key);
            for (const Emission& guess : model_->unknown_emissions(t.key)) {
                if (case_informative && proper != model_->is_proper(guess.tag)) continue;
                out.push_back(guess);
            }
            if (out.empty()) out.push_back({proper ? model_->tag_index("nnp") : nn_, 0.0});
            return out;
        }
        split_pronoun(t.key, out);
        for (Emission& e : out) {
            if (lower_case && model_->is_proper(e.tag)) e.logp += kLowerCaseProperNoun;
            if (capitalised && !sentence_start && !model_->is_proper(e.tag)) e.logp += kCapitalisedCommonWord;
        }
        return out;
    }

    // "they" and "their" share a tag in the corpus; each gets the variant that knows what
    // follows it.
    void split_pronoun(const std::string& key, std::vector<Emission>& out) const {
        const int merged = model_->merged_pronoun_tag();
        auto it = std::find_if(out.begin(), out.end(), [&](const Emission& e) { return e.tag == merged; });
        if (it == out.end()) return;
        std::vector<int> variants = model_->pronoun_tags(key);
        if (variants.empty()) return;
        const double logp = it->logp;
        it->tag = variants[0];
        for (std::size_t i = 1; i < variants.size(); ++i) out.push_back({variants[i], logp});
    }

    bool compound_of_common_words(const std::string& key) const {
        std::size_t start = 0;
        while (start <= key.size()) {
            std::size_t end = key.find('-', start);
            if (end == std::string::npos) end = key.size();
            std::string_view part(key.data() + start, end - start);
            if (part.empty() || !model_->knows(part)) return false;
            double proper = model_->tag_share(part, model_->tag_index("nnp")) +
                            model_->tag_share(part, model_->tag_index("nnps"));
            if (proper > 0.5) return false;
            start = end + 1;
        }
        return true;
    }

    // Viterbi over pairs of tags. The sentence is read as if it followed the end of another
    // one (a noun, then a period); one without final punctuation is closed by one, so that
    // "ended" in "The war ended" is scored as ending a sentence.
    std::vector<int> decode(const std::vector<std::vector<Emission>>& words) const {
        std::vector<std::vector<Emission>> seq;
        seq.reserve(words.size() + 3);
        seq.push_back({{nn_, 0.0}});
        seq.push_back({{punc_, 0.0}});
        for (const auto& w : words) seq.push_back(w);
        bool closed = std::all_of(words.back().begin(), words.back().end(),
                                  [this](const Emission& e) { return e.tag == punc_; });
        if (!closed) seq.push_back({{punc_, 0.0}});

        // score[p][j * |seq[p]| + k]: best path ending with tag j of seq[p-1] and k of seq[p].
        const std::size_t n = seq.size();
        std::vector<std::vector<double>> score(n);
        std::vector<std::vector<int>> back(n);
        score[1].assign(seq[0].size() * seq[1].size(), 0.0);
        for (std::size_t p = 2; p < n; ++p) {
            const auto& hs = seq[p - 2];
            const auto& js = seq[p - 1];
            const auto& ks = seq[p];
            score[p].assign(js.size() * ks.size(), kImpossible);
            back[p].assign(js.size() * ks.size(), 0);
            for (std::size_t j = 0; j < js.size(); ++j)
                for (std::size_t k = 0; k < ks.size(); ++k) {
                    double best = kImpossible;
                    int from = 0;
                    for (std::size_t h = 0; h < hs.size(); ++h) {
                        double prev = score[p - 1][h * js.size() + j];
                        if (prev == kImpossible) continue;
                        double v = prev + model_->transition(hs[h].tag, js[j].tag, ks[k].tag);
                        if (v > best) {
                            best = v;
                            from = static_cast<int>(h);
                        }
                    }
                    score[p][j * ks.size() + k] = best + ks[k].logp;
                    back[p][j * ks.size() + k] = from;
                }
        }
        // Best final pair, then follow the pointers back.
        const auto& last = score[n - 1];
        std::size_t at = static_cast<std::size_t>(std::max_element(last.begin(), last.end()) - last.begin());
        std::vector<std::size_t> chosen(n);
        chosen[n - 1] = at % seq[n - 1].size();
        chosen[n - 2] = at / seq[n - 1].size();
        for (std::size_t p = n - 1; p >= 2; --p) {
            std::size_t j = chosen[p - 1], k = chosen[p];
            chosen[p - 2] = static_cast<std::size_t>(back[p][j * seq[p].size() + k]);
        }
        std::vector<int> tags;
        tags.reserve(words.size());
        for (std::size_t i = 0; i < words.size(); ++i) tags.push_back(seq[i + 2][chosen[i + 2]].tag);
        return tags;
    }

    std::unique_ptr<PosModel> model_;
    int punc_, nn_, cd_, jj_, fw_, sym_;
};

}  // namespace

std::unique_ptr<NlpPipeline> NlpPipeline::load(const QString& lexicon_path, QString* error) {
    QString ngram_path = QFileInfo(lexicon_path).dir().filePath(QLatin1String(kNgramFile));
    std::unique_ptr<PosModel> model = PosModel::load(lexicon_path, ngram_path, error);
    if (!model) return nullptr;
    for (const char* needed : {"punc", "nn", "cd", "jj", "fw", "sym"}) {
        if (model->tag_index(needed) < 0) {
            if (error)
                *error = QStringLiteral("The tag n-gram file %1 lacks the tag \"%2\".")
                             .arg(ngram_path, QLatin1String(needed));
            return nullptr;
        }
    }
    return std::make_unique<Pipeline>(std::move(model));
}

}  // namespace sorvik::platform
