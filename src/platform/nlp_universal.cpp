/*
 * Translates the tagger's lower-case tags into universal part-of-speech names for a whole
 * sequence, and into upper-case Penn form one token at a time. Some universal names follow from
 * the tag, or from tag and key together; verbs, prepositions, demonstratives and "to" can also
 * depend on neighbouring tags, which is why that translation needs the full sequence. Keys and
 * tags are parallel lists, the same index standing for the same token, and both are only read.
 */
#include "platform/nlp_universal.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace sorvik::platform::nlp_detail {
namespace {

bool one_of(std::string_view s, std::initializer_list<std::string_view> list) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

bool is_sign(std::string_view key) { return one_of(key, {"$", "#", "\u00A3", "\u20AC", "\u00A5", "\u20A9"}); }

// A token without letters or digits ("%", "=", "&").
bool is_symbolic(std::string_view key) {
    // Bytes from 0x80 up count as letters, so that accented words are not taken for symbols. Signs
    // such as the euro consist of just such bytes and need the separate is_sign() test. The cast
    // matters because plain char may be signed.
    return std::none_of(key.begin(), key.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u >= 0x80;
    }) || is_sign(key);
}

// Adjectives and numbers are included because they can stand between a determiner and its noun: in
// "this old house" the tag after "this" is "jj".
bool is_nominal(std::string_view tag) {
    return one_of(tag, {"nn", "nns", "nnp", "nnps", "jj", "jjr", "jjs", "cd"});
}

class Mapper {
public:
    Mapper(const std::vector<std::string>& keys, const std::vector<std::string>& tags) : keys_(keys), tags_(tags) {}

    QString map(std::size_t i) const {
        const std::string& key = keys_[i];
        const std::string& tag = tags_[i];
        // Comes before the symbol test, which would otherwise turn commas and periods into SYM.
        if (tag == "punc") return is_sign(key) ? QStringLiteral("SYM") : QStringLiteral("PUNCT");
        // "&" as a conjunction and a bare apostrophe as a possessive have no letters either;
        // leaving out "cc" and "pos" lets them reach CCONJ and PART below.
        if (tag != "cc" && tag != "pos" && is_symbolic(key)) return QStringLiteral("SYM");
        if (tag == "nn" || tag == "nns") return QStringLiteral("NOUN");
        if (tag == "nnp" || tag == "nnps") return QStringLiteral("PROPN");
        if (tag.starts_with("vb")) return verb(i);
        if (tag == "md") return QStringLiteral("AUX");
        if (tag.starts_with("jj")) return QStringLiteral("ADJ");
        if (tag == "rb" || tag == "rbr" || tag == "rbs")
            return one_of(key, {"not", "n't"}) ? QStringLiteral("PART") : QStringLiteral("ADV");
        if (tag == "wrb") return QStringLiteral("ADV");
        if (tag == "prp" || tag == "prp$" || tag == "wp" || tag == "ex") return QStringLiteral("PRON");
        if (tag == "dt") {
            bool demonstrative = one_of(key, {"this", "that", "these", "those"});
            return demonstrative && !next_is_nominal(i) ? QStringLiteral("PRON") : QStringLiteral("DET");
        }
        if (tag == "pdt") return QStringLiteral("DET");
        // "which house" gives DET, "which fell" gives PRON.
        if (tag == "wdt") return next_is_nominal(i) ? QStringLiteral("DET") : QStringLiteral("PRON");
        if (tag == "in") return preposition(i);
        if (tag == "of" || tag == "rp") return QStringLiteral("ADP");
        // The search passes over adverbs, so "to boldly go" still gives PART. In "to the store" no
        // base verb follows, and the result is ADP.
        if (tag == "to") return next_verb_is(i, {"vb"}) ? QStringLiteral("PART") : QStringLiteral("ADP");
        if (tag == "cc") return QStringLiteral("CCONJ");
        if (tag == "cd") return QStringLiteral("NUM");
        if (tag == "pos") return QStringLiteral("PART");
        if (tag == "uh") return QStringLiteral("INTJ");
        if (tag == "sym") return QStringLiteral("SYM");
        return QStringLiteral("X");  // fw, ls
    }

private:
    QString verb(std::size_t i) const {
        const std::string& key = keys_[i];
        // "ai" is what the tokenizer leaves of "ain't". Forms of "be" become AUX without a search
        // for a following verb, so the main verb of "she is tall" is AUX too.
        if (one_of(key, {"be", "am", "is", "are", "was", "were", "been", "being", "'re", "'m", "ai"}) ||
            (key == "'s" && tags_[i] == "vbz")) {
            // "There is a cat": "be" of existence is the clause's verb.
            bool existential = (i > 0 && tags_[i - 1] == "ex") || (i + 1 < tags_.size() && tags_[i + 1] == "ex");
            return existential ? QStringLiteral("VERB") : QStringLiteral("AUX");
        }
        // "have you ever seen" passes "prp" and "rb" and finds "vbn", giving AUX; "have a car"
        // finds no participle and falls through to VERB.
        if (one_of(key, {"have", "has", "had", "having", "'ve", "'d"}) && next_verb_is(i, {"vbn", "vbd"}))
            return QStringLiteral("AUX");
        if (one_of(key, {"do", "does", "did"}) && next_verb_is(i, {"vb", "vbp"})) return QStringLiteral("AUX");
        return QStringLiteral("VERB");
    }

    QString preposition(std::size_t i) const {
        const std::string& key = keys_[i];
        // These words give SCONJ whatever follows; the group below needs a look at the next tag.
        if (one_of(key, {"that", "if", "because", "although", "though", "whether", "unless", "whereas", "while",
                         "whilst", "lest"}))
            return QStringLiteral("SCONJ");
        // "after we left" opens a clause, "after the war" does not.
        if (one_of(key, {"after", "before", "since", "until", "till", "as", "once", "so"}) && i + 1 < tags_.size() &&
            one_of(tags_[i + 1], {"prp", "ex"}))
            return QStringLiteral("SCONJ");
        // Reached also by "after his death": "prp$" is not among the tags that mark a clause.
        return QStringLiteral("ADP");
    }

    bool next_is_nominal(std::size_t i) const { return i + 1 < tags_.size() && is_nominal(tags_[i + 1]); }

    // Whether the verb form that follows, past adverbs and a question's subject ("have you
    // ever seen", "did the man go"), has one of the given tags.
    bool next_verb_is(std::size_t i, std::initializer_list<std::string_view> wanted) const {
        // Looks at six tokens at most. The wanted tags are tested first; a tag that is neither
        // wanted nor passable, such as another verb form or a preposition, ends the search, so a
        // verb of a later phrase is not picked up.
        for (std::size_t j = i + 1; j < tags_.size() && j <= i + 6; ++j) {
            if (one_of(tags_[j], wanted)) return true;
            if (!one_of(tags_[j], {"rb", "prp", "prp$", "ex", "dt", "pdt", "jj", "nn", "nns", "nnp", "nnps", "cd", "pos"}))
                return false;
        }
        return false;
    }

    // References, not copies: both lists must outlive the mapper and stay unchanged while it is in
    // use.
    const std::vector<std::string>& keys_;
    const std::vector<std::string>& tags_;
};

}  // namespace

// `keys` must be at least as long as `tags`, since each index of `tags` is also used to read
// `keys`. The result has one name per tag, in the same order.
std::vector<QString> universal_tags(const std::vector<std::string>& keys, const std::vector<std::string>& tags) {
    Mapper mapper(keys, tags);
    std::vector<QString> out;
    out.reserve(tags.size());
    for (std::size_t i = 0; i < tags.size(); ++i) out.push_back(mapper.map(i));
    return out;
}

QString penn_tag(const std::string& key, const std::string& tag) {
    // "of" has a tag of its own in the model; Penn counts it among the prepositions.
    if (tag == "of") return QStringLiteral("IN");
    if (tag == "punc") {
        if (key == ",") return QStringLiteral(",");
        if (one_of(key, {".", "!", "?"})) return QStringLiteral(".");
        if (one_of(key, {"``", "`"})) return QStringLiteral("``");
        if (one_of(key, {"''", "'", "\""})) return QStringLiteral("''");
        if (one_of(key, {"(", "[", "{"})) return QStringLiteral("-LRB-");
        if (one_of(key, {")", "]", "}"})) return QStringLiteral("-RRB-");
        // Must precede is_sign(), which also accepts "#" and would give it the currency tag.
        if (key == "#") return QStringLiteral("#");
        if (is_sign(key)) return QStringLiteral("$");
        // What is left, such as ";", "--" or "...", shares the colon tag.
        return QStringLiteral(":");
    }
    // Upper-casing is enough for the remaining tags: "prp$" becomes "PRP$".
    return QString::fromStdString(tag).toUpper();
}

}  // namespace sorvik::platform::nlp_detail
