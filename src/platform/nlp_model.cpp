/*
 * Turns two files, a lexicon and a table of tag trigram counts, into the numbers a Viterbi tagger
 * needs: how likely a word is under a tag, and how likely a tag is after two others. Loading
 * checks and parses both files, smooths the counts into log transition scores, then indexes the
 * endings of rare words. Words are offsets into one text buffer and ranges in one shared tag
 * array, so lookups are binary searches over a sorted list. The steps depend on each other: tag
 * names and totals come from the n-gram file before the lexicon is read, and the two tables are
 * built from the result. After loading, the query methods are const and read these shared arrays
 * without changing them.
 */
#include "platform/nlp_model.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace sorvik::platform::nlp_detail {
namespace {

// Words seen at most this often stand in for words never seen at all.
constexpr double kRareWordCount = 10.0;

// Tags that take new words; the others are closed classes the lexicon lists in full.
constexpr std::array<std::string_view, 15> kOpenTags = {
    "nn", "nns", "nnp", "nnps", "jj", "jjr", "jjs", "vb", "vbd", "vbg", "vbn", "vbp", "vbz", "rb", "fw"};

// Fills `out` and returns true, or returns false with a message naming the file. A null `error` is
// allowed. A missing path and a folder are tested before opening so that each gets its own
// message.
bool read_file(const QString& path, const char* what, QByteArray* out, QString* error) {
    QFileInfo info(path);
    if (!info.exists()) {
        if (error) *error = QStringLiteral("The %1 file %2 does not exist.").arg(QLatin1String(what), path);
        return false;
    }
    if (info.isDir()) {
        if (error) *error = QStringLiteral("The %1 file %2 is a folder.").arg(QLatin1String(what), path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("The %1 file %2 cannot be read: %3")
                         .arg(QLatin1String(what), path, file.errorString());
        return false;
    }
    *out = file.readAll();
    // readAll() returns whatever it got before a failure, so a broken read shows up only in the
    // file's error state. In that case `out` may hold part of the file.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("The %1 file %2 cannot be read: %3")
                         .arg(QLatin1String(what), path, file.errorString());
        return false;
    }
    return true;
}

// Stray labels of the corpus ("1", "2") are in the tag set but name no part of speech.
bool is_real_tag(std::string_view name) {
    // The empty test is needed because all_of is true for an empty range. One character outside
    // a-z, such as a digit or "$", is enough to reject a name.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// The pieces are views into `line` and live no longer than its text. Runs of spaces count as one
// break: "a  b " gives "a" and "b". Other white space stays part of a word.
std::vector<std::string_view> split_words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// Shifting builds the number from its most significant byte, whatever the byte order of the
// machine. The unsigned char cast stops bytes above 0x7F from being sign-extended over the bits
// already gathered. Bytes 3F F0 followed by six zeros give 1.0.
double read_big_endian_double(const char* p) {
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = (bits << 8) | static_cast<unsigned char>(p[i]);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A cursor over the lexicon text that remembers where it is for error messages.
struct Cursor {
    // Kept at the start of the text so that line() can count the newlines passed; `p` moves
    // between it and `end`.
    const char* begin;
    const char* p;
    const char* end;

    void skip_space() {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
    }
    // White space, newlines included, is consumed even when the character does not match. On a
    // mismatch the cursor therefore rests on the next visible character, ready for another try.
    bool take(char c) {
        skip_space();
        if (p < end && *p == c) {
            ++p;
            return true;
        }
        return false;
    }
    // Counts from the start of the text each time, so it is meant for the one failure message and
    // not for use per entry.
    int line() const { return 1 + static_cast<int>(std::count(begin, p, '\n')); }
};

}  // namespace

std::unique_ptr<PosModel> PosModel::load(const QString& lexicon_path, const QString& ngram_path,
                                         QString* error) {
    QByteArray ngrams;
    QByteArray lexicon;
    if (!read_file(lexicon_path, "part-of-speech lexicon", &lexicon, error)) return nullptr;
    if (!read_file(ngram_path, "tag n-gram", &ngrams, error)) return nullptr;
    // From here on, a failure drops the half-filled model through the unique_ptr, and the caller
    // gets nothing.
    std::unique_ptr<PosModel> model(new PosModel());
    QString why;
    // Must come before the lexicon, which resolves its tag names against this tag set and weighs
    // its words with the tag totals gathered here.
    if (!model->read_ngrams(ngrams, &why)) {
        if (error) *error = QStringLiteral("The tag n-gram file %1 is not usable: %2").arg(ngram_path, why);
        return nullptr;
    }
    if (!model->read_lexicon(std::move(lexicon), &why)) {
        if (error)
            *error = QStringLiteral("The part-of-speech lexicon %1 is not usable: %2").arg(lexicon_path, why);
        return nullptr;
    }
    // Needs the lexicon, since the pronoun split looks words up in it. It also adds tags and
    // releases the raw counts, so it runs once, before the suffix model sizes its tables by the
    // number of tags.
    model->build_transitions();
    model->build_suffix_model();
    return model;
}

// Returns the first match, or -1. The order matters after the pronoun split, when "prp" is in the
// list twice: the name still yields the merged corpus tag, as the variants are appended at the
// end.
int PosModel::tag_index(std::string_view name) const {
    for (std::size_t i = 0; i < tags_.size(); ++i)
        if (tags_[i] == name) return static_cast<int>(i);
    return -1;
}

namespace {
// Tag names are short; four bytes compare as one number.
std::uint32_t pack_name(std::string_view name) {
    // The first character goes to the lowest byte, so "nn" becomes 0x6E6E. Characters after the
    // fourth are ignored, and for that reason parse_tag compares longer names in full.
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < name.size() && i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(name[i])) << (8 * i);
    return v;
}
}  // namespace

int PosModel::parse_tag(std::string_view name) const {
    if (name.size() > 4) return tag_index(name);
    const std::uint32_t packed = pack_name(name);
    // The length test keeps a longer tag with the same first four characters from matching. The
    // packed list covers the tags of the file and not the pronoun variants added later.
    for (std::size_t i = 0; i < packed_tags_.size(); ++i)
        if (packed_tags_[i] == packed && tags_[i].size() == name.size()) return static_cast<int>(i);
    return -1;
}

// The binary n-gram file: a header line "NgramBin_2 <order>", the tag names, the names of
// the predicted tags, then for every pair of preceding tags the (smoothed) count of each
// following tag as big-endian doubles, where a negative value -n stands for n copies of the
// value before it.
bool PosModel::read_ngrams(const QByteArray& data, QString* error) {
    std::string_view text(data.constData(), static_cast<std::size_t>(data.size()));
    std::array<std::string_view, 3> lines;
    std::size_t pos = 0;
    for (auto& line : lines) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) {
            *error = QStringLiteral("the header is incomplete");
            return false;
        }
        line = text.substr(pos, nl - pos);
        pos = nl + 1;
    }
    auto header = split_words(lines[0]);
    if (header.size() != 2 || header[0] != "NgramBin_2") {
        *error = QStringLiteral("it is not a binary n-gram file");
        return false;
    }
    if (header[1] != "3") {
        *error = QStringLiteral("it holds %1-grams, not trigrams").arg(QString::fromUtf8(header[1].data(), header[1].size()));
        return false;
    }
    auto vocab = split_words(lines[1]);
    auto predicted = split_words(lines[2]);
    // A tag index is stored in one byte per lexicon entry, hence the limit of 255 names. The two
    // lists must agree because one index serves both as context and as predicted tag.
    if (vocab.empty() || vocab.size() > 255 || vocab != predicted) {
        *error = QStringLiteral("its tag lists are empty or differ");
        return false;
    }
    for (auto name : vocab) {
        tags_.emplace_back(name);
        packed_tags_.push_back(pack_name(name));
    }

    // The counts form a cube indexed (a * v + b) * v + t, with the following tag t running
    // fastest. Ten tags would need 1000 cells.
    const std::size_t v = tags_.size();
    const std::size_t cells = v * v * v;
    const std::size_t bytes = text.size() - pos;
    if (bytes % 8 != 0) {
        *error = QStringLiteral("its counts are cut short");
        return false;
    }
    trigram_counts_.reserve(cells);
    const char* p = data.constData() + pos;
    for (std::size_t i = 0; i < bytes / 8; ++i, p += 8) {
        double value = read_big_endian_double(p);
        // Infinity and NaN are turned away here, before the arithmetic on run lengths and totals
        // below.
        if (!std::isfinite(value)) {
            *error = QStringLiteral("it holds a count that is not a number");
            return false;
        }
        if (value < 0) {
            // The value being repeated is already stored, so one copy fewer is added: 7 followed
            // by -3 adds two more sevens, three in all.
            double copies = -value - 1;
            // A run needs a value before it, a whole length and room in the cube. For -0.5 the
            // copies come to -0.5, whose floor is -1, so it is refused. The bound is tested as a
            // double, before the conversion to an unsigned size.
            if (trigram_counts_.empty() || copies != std::floor(copies) ||
                copies > static_cast<double>(cells - trigram_counts_.size())) {
                *error = QStringLiteral("its run of repeated counts is malformed");
                return false;
            }
            trigram_counts_.insert(trigram_counts_.end(), static_cast<std::size_t>(copies), trigram_counts_.back());
        } else {
            if (trigram_counts_.size() >= cells) {
                *error = QStringLiteral("it holds more counts than its tags allow");
                return false;
            }
            trigram_counts_.push_back(value);
        }
    }
    // Too many counts were refused while reading, so this catches a file that ends early.
    if (trigram_counts_.size() != cells) {
        *error = QStringLiteral("it holds %1 counts where %2 tags need %3")
                     .arg(trigram_counts_.size())
                     .arg(v)
                     .arg(cells);
        return false;
    }
    // Each tag's corpus count: how often it followed any pair.
    tag_totals_.assign(v, 0.0);
    // The following tag is the fastest index, so i % v picks it out: with 10 tags, cell 237
    // belongs to tag 7.
    for (std::size_t i = 0; i < cells; ++i) tag_totals_[i % v] += trigram_counts_[i];

    // Open tags the file lacks are left out, so the later tables have one column for each one
    // found.
    for (auto name : kOpenTags)
        if (int t = tag_index(name); t >= 0) open_tags_.push_back(t);
    nnp_ = tag_index("nnp");
    nnps_ = tag_index("nnps");
    // The plural "nnps" may be missing, which leaves its index at -1. The pronoun and determiner
    // tags are not demanded either, as split_pronouns has a plain fallback for that case.
    if (nnp_ < 0 || tag_index("punc") < 0 || tag_index("nn") < 0) {
        *error = QStringLiteral("its tag set lacks the noun and punctuation tags");
        return false;
    }
    return true;
}

namespace {

// The word that opens a lexicon entry, `("word"`: its letters as written and whether a backslash
// escapes one of them. The failure, or nullptr.
const char* read_entry_word(Cursor& c, std::string_view& word, bool& escaped) {
    // On success `word` is a view into the lexicon text with its backslashes still in place, and
    // the cursor stands just after the closing quote.
    if (!c.take('(') || !c.take('"')) return "an entry must start with (\"word\"";
    const char* word_start = c.p;
    escaped = false;
    // Stopping at a newline keeps an unclosed quote from swallowing the following entries, and
    // lets the message name the right line.
    while (c.p < c.end && *c.p != '"' && *c.p != '\n') {
        // The escaped character is stepped over together with its backslash, so an escaped quote
        // does not end the word.
        if (*c.p == '\\' && c.p + 1 < c.end) {
            escaped = true;
            ++c.p;
        }
        ++c.p;
    }
    if (c.p == c.end || *c.p != '"') return "the word is not closed";
    word = std::string_view(word_start, static_cast<std::size_t>(c.p - word_start));
    ++c.p;
    if (word.empty()) return "the word is empty";
    // The length is stored in 16 bits, and a longer word would be cut without notice.
    if (word.size() > 0xFFFF) return "the word is too long";
    return nullptr;
}

// A word written with backslashes as it reads: a backslash stands for the character after it.
std::string unescaped_word(std::string_view word) {
    std::string plain;
    for (std::size_t i = 0; i < word.size(); ++i) {
        // So a\/b reads as a/b. A backslash with nothing after it is kept as it is.
        if (word[i] == '\\' && i + 1 < word.size()) ++i;
        plain.push_back(word[i]);
    }
    return plain;
}

// One `(tag logprob)` of an entry's tag list. The failure, or nullptr.
const char* read_tag_entry(Cursor& c, std::string_view& name, double& logp) {
    if (!c.take('(')) return "a tag must be written as (tag logprob)";
    c.skip_space();
    const char* name_start = c.p;
    while (c.p < c.end && *c.p != ' ' && *c.p != ')' && *c.p != '\n') ++c.p;
    name = std::string_view(name_start, static_cast<std::size_t>(c.p - name_start));
    // from_chars does not skip leading white space, so it has to be gone before the number is
    // read.
    c.skip_space();
    logp = 0;
    auto [next, ec] = std::from_chars(c.p, c.end, logp);
    // Rounding may leave a probability of one slightly above zero in log form. That much is
    // accepted here, and read_lexicon clamps it to 0.
    if (ec != std::errc() || logp > 1e-9) return "a tag's log probability is not a number at most 0";
    c.p = next;
    if (!c.take(')')) return "a tag entry is not closed";
    return nullptr;
}

// The (empty) syllable part of an entry and the entry's end. The failure, or nullptr.
const char* read_entry_end(Cursor& c) {
    if (!c.take('(')) return "the entry lacks its () part";
    // Counts nested brackets so that content in this part is passed over without being read. In
    // "() )" the first closing bracket brings the depth to 0, and the take() below consumes the
    // one that ends the entry.
    int depth = 1;
    while (c.p < c.end && depth > 0 && *c.p != '\n') {
        if (*c.p == '(') ++depth;
        if (*c.p == ')') --depth;
        ++c.p;
    }
    if (depth != 0 || !c.take(')')) return "the entry is not closed";
    return nullptr;
}

}  // namespace

// The lexicon: a first line "MNCL", then one entry a line, in byte order of the words:
//   ("word" ((tag logprob) (tag logprob) ... ) () )
bool PosModel::read_lexicon(QByteArray data, QString* error) {
    // The model keeps the text, and words refer to it by offset, not by pointer, so the buffer may
    // move when settle_words appends to it. `base` and the cursor hold only while the buffer stays
    // unchanged, that is, during the loop below.
    text_ = std::move(data);
    const char* const base = text_.constData();
    Cursor c{base, base, base + text_.size()};
    const std::string_view magic = "MNCL";
    if (text_.size() < 4 || std::string_view(c.p, 4) != magic) {
        *error = QStringLiteral("it is not a compiled lexicon (no MNCL header)");
        return false;
    }
    c.p += 4;
    // With one entry a line, the newlines give a good size for the reservation. A wrong guess
    // costs a reallocation and nothing else.
    words_.reserve(static_cast<std::size_t>(std::count(c.p, c.end, '\n')) + 1);
    tags_of_words_.reserve(words_.capacity() * 2);
    std::string escaped_words;  // words written with backslashes, unescaped, appended later
    std::vector<std::size_t> escaped_at;
    bool in_order = true;
    std::string_view previous;
    // Sets the message and returns false, so a parse step can report and leave in a single return.
    auto bad = [&](const char* what) {
        *error = QStringLiteral("line %1: %2").arg(c.line()).arg(QLatin1String(what));
        return false;
    };
    while (true) {
        c.skip_space();
        if (c.p == c.end) break;
        std::string_view word;
        bool escaped = false;
        if (const char* failure = read_entry_word(c, word, escaped)) return bad(failure);
        Word entry;
        entry.offset = static_cast<std::uint32_t>(word.data() - base);
        entry.length = static_cast<std::uint16_t>(word.size());
        // The plain spelling is not in the file text, so it is gathered aside and the offset
        // counts from the start of that gathering until settle_words shifts it. Removing
        // backslashes can change where the word sorts, so the list is marked for sorting.
        if (escaped) {
            const std::string plain = unescaped_word(word);
            entry.offset = static_cast<std::uint32_t>(escaped_words.size());
            entry.length = static_cast<std::uint16_t>(plain.size());
            escaped_words += plain;
            escaped_at.push_back(words_.size());
            in_order = false;
        }
        if (!c.take('(')) return bad("the tag list is missing");
        // The tags of one word lie side by side in the shared array, from `first` for `count`
        // entries.
        entry.first = static_cast<std::uint32_t>(tags_of_words_.size());
        double frequency = 0;
        while (!c.take(')')) {
            std::string_view name;
            double logp = 0;
            if (const char* failure = read_tag_entry(c, name, logp)) return bad(failure);
            int tag = parse_tag(name);
            if (tag < 0) return bad("a tag is not in the n-gram file's tag set");
            // Comes after the lookup: a label the n-gram file does not know is an error, while a
            // known stray label is skipped.
            if (!is_real_tag(name)) continue;
            tags_of_words_.push_back({static_cast<std::uint8_t>(tag), static_cast<float>(std::min(logp, 0.0))});
            // P(word | tag) times the tag's count is how often the word occurred with that tag. A
            // probability of 0.0001 under a tag seen 30000 times adds 3, and the sum over its tags
            // is the word's corpus frequency.
            frequency += std::exp(logp) * tag_totals_[tag];
        }
        if (const char* failure = read_entry_end(c)) return bad(failure);
        entry.count = static_cast<std::uint16_t>(tags_of_words_.size() - entry.first);
        entry.frequency = static_cast<float>(frequency);
        // A word left without a real tag is dropped, so a word that is found has at least one tag.
        // Its index must leave the escaped list too, since the next word kept will take that
        // position.
        if (entry.count == 0) {
            if (escaped) escaped_at.pop_back();
            continue;
        }
        if (!escaped) {
            // The comparison is strict, so two equal neighbours also send the list through
            // sorting, where the second is removed.
            if (!previous.empty() && !(previous < word)) in_order = false;
            previous = word;
        }
        words_.push_back(entry);
    }
    if (words_.empty()) {
        *error = QStringLiteral("it holds no words");
        return false;
    }
    settle_words(escaped_words, escaped_at, in_order);
    return true;
}

// Brings the list into the state find() relies on: each offset points into text_, and words are in
// strictly ascending byte order.
void PosModel::settle_words(const std::string& escaped_words, const std::vector<std::size_t>& escaped_at, bool in_order) {
    if (!escaped_words.empty()) {
        // The old size must be taken before the append. With 1000 bytes of text, a gathered word
        // at offset 7 ends up at 1007.
        const auto shift = static_cast<std::uint32_t>(text_.size());
        text_.append(escaped_words.data(), static_cast<qsizetype>(escaped_words.size()));
        for (std::size_t i : escaped_at) words_[i].offset += shift;
    }
    if (!in_order) {
        // A lexicon not in byte order still works; a word listed twice keeps its first entry.
        auto less = [this](const Word& a, const Word& b) { return text_of(a) < text_of(b); };
        auto same = [this](const Word& a, const Word& b) { return text_of(a) == text_of(b); };
        // The sort must be stable: unique() keeps the first of equal words, which is then the one
        // listed first. The tags of a removed word stay in the shared array, where no word refers
        // to them.
        std::stable_sort(words_.begin(), words_.end(), less);
        words_.erase(std::unique(words_.begin(), words_.end(), same), words_.end());
    }
}

// Interpolates trigram, bigram and unigram estimates, trusting each context in proportion
// to how often it was seen against how many different tags followed it (Witten-Bell): a
// well-attested pair like (pronoun, modal) keeps its own sharp distribution, a rare pair
// leans on the pair's last tag alone. Cells the file fills with its estimate for unseen
// trigrams (well below one) count as unseen.
void PosModel::build_transitions() {
    const std::size_t v = tags_.size();
    auto c3 = [&](std::size_t a, std::size_t b, std::size_t t) {
        double n = trigram_counts_[(a * v + b) * v + t];
        return n < 0.5 ? 0.0 : n;
    };
    // For a pair of tags, `history` is how often it was followed by something and `history_types`
    // by how many different tags. The bigram arrays hold the same for a single preceding tag.
    std::vector<double> history(v * v, 0.0), history_types(v * v, 0.0);
    std::vector<double> bigram(v * v, 0.0), bigram_history(v, 0.0), bigram_types(v, 0.0);
    double total = 0;
    for (std::size_t a = 0; a < v; ++a)
        for (std::size_t b = 0; b < v; ++b)
            for (std::size_t t = 0; t < v; ++t) {
                double n = c3(a, b, t);
                history[a * v + b] += n;
                if (n > 0) history_types[a * v + b] += 1;
                bigram[b * v + t] += n;
                bigram_history[b] += n;
                total += n;
            }
    // Waits until the bigram counts are summed over the first tag; counted inside the loop above,
    // one following tag would be counted again for each different first tag.
    for (std::size_t b = 0; b < v; ++b)
        for (std::size_t t = 0; t < v; ++t)
            if (bigram[b * v + t] > 0) bigram_types[b] += 1;
    std::vector<double> unigram(v, 0.0), pair(v * v, 0.0);
    // The extra half count keeps a tag that was never seen above zero.
    for (std::size_t t = 0; t < v; ++t) unigram[t] = (tag_totals_[t] + 0.5) / (total + 0.5 * static_cast<double>(v));
    // With 6 of 10 occurrences, 2 following types and a unigram share of 0.1, this gives (6 + 0.2)
    // / 12, about 0.52. A tag never seen as context has neither counts nor types; the added 1 then
    // avoids 0 / 0 and leaves its row at zero.
    for (std::size_t b = 0; b < v; ++b)
        for (std::size_t t = 0; t < v; ++t)
            pair[b * v + t] = (bigram[b * v + t] + bigram_types[b] * unigram[t]) /
                              (bigram_history[b] + bigram_types[b] + (bigram_history[b] > 0 ? 0 : 1));
    std::vector<double> prob(v * v * v);
    for (std::size_t a = 0; a < v; ++a)
        for (std::size_t b = 0; b < v; ++b) {
            // A pair seen 3 times with 2 following types, 2 of the 3 with this tag, and a bigram
            // estimate of 0.3 gives (2 + 0.6) / 5 = 0.52. Seen 3000 times with 2000 hits it gives
            // about 0.666, close to its own share. An unseen pair takes the bigram estimate
            // unchanged.
            double h = history[a * v + b], types = history_types[a * v + b];
            for (std::size_t t = 0; t < v; ++t)
                prob[(a * v + b) * v + t] =
                    h > 0 ? (c3(a, b, t) + types * pair[b * v + t]) / (h + types) : pair[b * v + t];
        }
    // The smoothed cube replaces the counts, so their memory is given up before the larger
    // transition table is allocated. The tag totals stay, as the suffix model and tag_share still
    // need them.
    trigram_counts_.clear();
    trigram_counts_.shrink_to_fit();
    split_pronouns(prob);
}

namespace {
// "her" is in neither list because it belongs to both kinds; pronoun_tags answers for it directly.
constexpr std::string_view kPersonalPronouns[] = {
    "i", "you", "he", "she", "it", "we", "they", "me", "him", "us", "them", "myself", "yourself", "himself",
    "herself", "itself", "ourselves", "yourselves", "themselves", "mine", "yours", "hers", "ours", "theirs"};
constexpr std::string_view kPossessivePronouns[] = {"my", "your", "his", "its", "our", "their"};
}  // namespace

// The corpus has one tag for "they" and "their", though what follows them differs
// completely (a verb, a noun). Two context-only variants of that tag undo the merge: the
// possessive one is followed as a determiner is; the personal one as the merged tag is with
// the determiner-like share taken out, that share being the possessives' part of the tag's
// words in the lexicon. Both are entered as the merged tag is.
void PosModel::split_pronouns(const std::vector<double>& prob) {
    // Taken before the variants are appended, so it is the stride of `prob`, whereas the finished
    // table uses v + 2.
    const std::size_t v = tags_.size();
    const int prp = tag_index("prp"), dt = tag_index("dt");
    // The fallback when the split cannot be made: the smoothed cube is stored as it is, and no
    // variant tags are added. The floor of 1e-12 keeps the logarithm finite, at about -27.6, so an
    // unseen transition is very costly but still possible.
    auto fill_plain = [&] {
        trans_.resize(prob.size());
        for (std::size_t i = 0; i < prob.size(); ++i) trans_[i] = static_cast<float>(std::log(std::max(prob[i], 1e-12)));
    };
    if (prp < 0 || dt < 0) return fill_plain();
    // Sums P(word | prp) over a list, which is the part of the merged tag's occurrences those
    // words make up. A word the lexicon lacks adds nothing.
    auto mass = [&](std::span<const std::string_view> words) {
        double sum = 0;
        for (auto w : words)
            if (const Word* entry = find(w))
                for (std::uint32_t i = entry->first; i < entry->first + entry->count; ++i)
                    if (tags_of_words_[i].tag == prp) sum += std::exp(static_cast<double>(tags_of_words_[i].logp));
        return sum;
    };
    const double personal_mass = mass(kPersonalPronouns), possessive_mass = mass(kPossessivePronouns);
    if (personal_mass <= 0 || possessive_mass <= 0) return fill_plain();
    // Masses of 0.6 and 0.2 give 0.75, the personal pronouns' part of the merged tag.
    const double alpha = personal_mass / (personal_mass + possessive_mass);

    auto p = [&](std::size_t a, std::size_t b, std::size_t c) { return prob[(a * v + b) * v + c]; };
    std::vector<double> personal(v * v, 0.0);  // P(c | a, personal pronoun)
    for (std::size_t a = 0; a < v; ++a) {
        double sum = 0;
        for (std::size_t c = 0; c < v; ++c) {
            // Solves merged = alpha * own + (1 - alpha) * determiner for `own`. With alpha 0.75,
            // merged 0.20 and determiner 0.40 the result is 0.10 / 0.75, about 0.13. With merged
            // 0.08 it would be negative, so a fiftieth of the merged value, 0.0016, is used
            // instead.
            double merged = p(a, prp, c);
            double own = (merged - (1 - alpha) * p(a, dt, c)) / alpha;
            personal[a * v + c] = std::max(own, 0.02 * merged);
            sum += personal[a * v + c];
        }
        // The lower bound above can push the sum past one, so the row is scaled back to a
        // distribution.
        for (std::size_t c = 0; c < v; ++c) personal[a * v + c] /= sum;
    }

    // These indices must match the positions the two push_back calls below give the names.
    personal_ = static_cast<int>(v);
    possessive_ = static_cast<int>(v + 1);
    tags_.push_back("prp");
    tags_.push_back("prp$");
    // Keeps the totals as long as the tag list. The variants have no corpus count of their own;
    // the lexicon entries still carry the merged tag.
    tag_totals_.push_back(0);
    tag_totals_.push_back(0);
    const std::size_t w = v + 2;
    // Maps both variants to the merged tag, so that moving into a variant scores the same as
    // moving into the merged tag.
    auto merged = [&](std::size_t x) { return x >= v ? static_cast<std::size_t>(prp) : x; };
    trans_.resize(w * w * w);
    for (std::size_t a = 0; a < w; ++a) {
        // Two places back, a possessive counts as a determiner, and a personal pronoun as the
        // merged tag.
        const std::size_t ctx_a = a == static_cast<std::size_t>(possessive_) ? static_cast<std::size_t>(dt) : merged(a);
        for (std::size_t b = 0; b < w; ++b)
            for (std::size_t c = 0; c < w; ++c) {
                const std::size_t to = merged(c);
                double value;
                // The tag directly before decides which distribution applies: the determiner's
                // after a possessive, the cleaned one after a personal pronoun, and the smoothed
                // cube after any other tag.
                if (b == static_cast<std::size_t>(possessive_)) value = p(ctx_a, dt, to);
                else if (b == static_cast<std::size_t>(personal_)) value = personal[ctx_a * v + to];
                else value = p(ctx_a, b, to);
                trans_[(a * w + b) * w + c] = static_cast<float>(std::log(std::max(value, 1e-12)));
            }
    }
}

// Expects a lower-case key. An empty result means that the word is not a listed pronoun or that no
// split was made, and the caller then keeps the merged tag. "her" yields two variants, which
// leaves the choice to the decoder.
std::vector<int> PosModel::pronoun_tags(std::string_view key) const {
    if (personal_ < 0) return {};
    if (key == "her") return {personal_, possessive_};
    for (auto w : kPersonalPronouns)
        if (w == key) return {personal_};
    for (auto w : kPossessivePronouns)
        if (w == key) return {possessive_};
    return {};
}

// Rare words behave like unseen ones; their endings tell the tag of a new word ("-ly",
// "-ness", "-ed"). The estimate for a longer ending leans on the shorter one, the more so
// the fewer words and the more different tags back it (Witten-Bell).
void PosModel::build_suffix_model() {
    // Maps a tag to its column in the count tables, with -1 for closed tags, so their counts are
    // passed over below.
    open_column_.assign(tags_.size(), -1);
    for (std::size_t i = 0; i < open_tags_.size(); ++i) open_column_[open_tags_[i]] = static_cast<int>(i);
    // A first pass measures the rare words so that the reversed text and the list can be reserved
    // at their full size.
    std::size_t letters = 0, rare = 0;
    for (const Word& w : words_) {
        if (w.frequency > kRareWordCount) continue;
        letters += w.length;
        ++rare;
    }
    reversed_text_.reserve(letters);
    // Holds pointers into words_, which reversed_word_ keeps for good. The word list must not be
    // sorted or resized after this point.
    std::vector<std::pair<std::uint32_t, const Word*>> order;
    order.reserve(rare);
    for (const Word& w : words_) {
        if (w.frequency > kRareWordCount) continue;
        std::string_view text = text_of(w);
        order.emplace_back(static_cast<std::uint32_t>(reversed_text_.size()), &w);
        // Spelling a word backwards turns its ending into a beginning: "quickly" becomes
        // "ylkciuq". Sorted that way, words with the same ending are neighbours.
        reversed_text_.append(text.rbegin(), text.rend());
    }
    auto view = [this](const std::pair<std::uint32_t, const Word*>& e) {
        return std::string_view(reversed_text_).substr(e.first, e.second->length);
    };
    std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) { return view(a) < view(b); });
    reversed_offset_.reserve(order.size());
    reversed_word_.reserve(order.size());
    for (const auto& e : order) {
        reversed_offset_.push_back(e.first);
        reversed_word_.push_back(e.second);
    }

    const std::size_t width = open_tags_.size();
    // Row k holds the tag counts of the first k * kStride words in sorted order. A sum up to any
    // position then needs one row and fewer than kStride words, without a row being stored for
    // each word.
    running_counts_.assign((order.size() / kStride + 1) * width, 0.0);
    std::vector<double> sum(width, 0.0);
    for (std::size_t r = 0; r < order.size(); ++r) {
        // Copied before word r is added, so the row covers the words before r and not r itself.
        if (r % kStride == 0) std::copy(sum.begin(), sum.end(), running_counts_.begin() + (r / kStride) * width);
        const Word& w = *order[r].second;
        for (std::uint32_t i = w.first; i < w.first + w.count; ++i) {
            int col = open_column_[tags_of_words_[i].tag];
            if (col >= 0) sum[col] += tag_count_of(tags_of_words_[i]);
        }
    }
    // When the size is a multiple of the stride, the loop ends before reaching the last row. With
    // 3 * kStride words it writes rows 0 to 2, and row 3 is written here.
    if (order.size() % kStride == 0)
        std::copy(sum.begin(), sum.end(), running_counts_.begin() + (order.size() / kStride) * width);
}

double PosModel::tag_count_of(const WordTag& t) const { return std::exp(static_cast<double>(t.logp)) * tag_totals_[t.tag]; }

// Adds to `into` the tag counts of the first n words of the backward-sorted list. The caller
// clears the vector; n may equal the length of the list.
void PosModel::rare_counts_before(std::size_t n, std::vector<double>& into) const {
    const std::size_t width = open_tags_.size();
    const std::size_t block = n / kStride;
    for (std::size_t i = 0; i < width; ++i) into[i] += running_counts_[block * width + i];
    // Adds the words between the stored row and position n one at a time.
    for (std::size_t r = block * kStride; r < n; ++r) {
        const Word& w = *reversed_word_[r];
        for (std::uint32_t i = w.first; i < w.first + w.count; ++i) {
            int col = open_column_[tags_of_words_[i].tag];
            if (col >= 0) into[col] += tag_count_of(tags_of_words_[i]);
        }
    }
}

// Binary search by exact bytes, so it depends on the order settle_words leaves behind. Returns
// nullptr for an unknown word.
const PosModel::Word* PosModel::find(std::string_view key) const {
    auto it = std::lower_bound(words_.begin(), words_.end(), key,
                               [this](const Word& w, std::string_view k) { return text_of(w) < k; });
    return it != words_.end() && text_of(*it) == key ? &*it : nullptr;
}

// Empty exactly when the word is unknown, since entries without tags are not kept; callers use
// that as the test.
std::vector<Emission> PosModel::lookup(std::string_view key) const {
    std::vector<Emission> out;
    if (const Word* w = find(key)) {
        out.reserve(w->count);
        for (std::uint32_t i = w->first; i < w->first + w->count; ++i)
            out.push_back({tags_of_words_[i].tag, static_cast<double>(tags_of_words_[i].logp)});
    }
    return out;
}

double PosModel::word_count(std::string_view key) const {
    const Word* w = find(key);
    return w ? w->frequency : 0.0;
}

// The part of the word's occurrences that carry this tag, between 0 and 1 up to rounding: a word
// with frequency 8, of which 6 under the tag, gives 0.75. Unknown words and missing tags give 0.
double PosModel::tag_share(std::string_view key, int tag) const {
    const Word* w = find(key);
    if (!w || w->frequency <= 0) return 0.0;
    for (std::uint32_t i = w->first; i < w->first + w->count; ++i)
        if (tags_of_words_[i].tag == tag) return tag_count_of(tags_of_words_[i]) / w->frequency;
    return 0.0;
}

// Estimates tags from the ending, starting with the distribution over all rare words and refining
// it one letter at a time. The result is empty when there is nothing to learn from, and holds open
// tags only. It works for known words too, which the tagger uses to fill in tags the corpus did
// not show.
std::vector<Emission> PosModel::unknown_emissions(std::string_view key) const {
    std::vector<Emission> out;
    const std::size_t width = open_tags_.size();
    if (reversed_word_.empty() || width == 0) return out;
    std::vector<double> counts(width), below(width);
    // Counts for the stretch [lo, hi) are the difference of two sums from the start of the list.
    // The vectors are cleared first because rare_counts_before adds to what it finds.
    auto counts_between = [&](std::size_t lo, std::size_t hi) {
        std::fill(counts.begin(), counts.end(), 0.0);
        std::fill(below.begin(), below.end(), 0.0);
        rare_counts_before(hi, counts);
        rare_counts_before(lo, below);
        double total = 0;
        for (std::size_t i = 0; i < width; ++i) {
            counts[i] -= below[i];
            // Subtracting large sums leaves tiny remainders where the true count is zero. Left in,
            // they would be counted as tags seen with this ending.
            if (counts[i] < 1e-9) counts[i] = 0;
            total += counts[i];
        }
        return total;
    };
    std::vector<double> p(width, 0.0);
    double total = counts_between(0, reversed_word_.size());
    if (total <= 0) return out;
    for (std::size_t i = 0; i < width; ++i) p[i] = counts[i] / total;

    std::string ending;
    std::size_t lo = 0, hi = reversed_word_.size();
    for (std::size_t length = 1; length <= std::min(kMaxSuffix, key.size()); ++length) {
        // Grows from the last letter backwards, in the spelling of the sorted list: for "quickly"
        // it is "y", then "yl", then "ylk".
        ending.push_back(key[key.size() - length]);
        // Words ending the same way are one stretch of the backward-spelt, sorted list.
        auto head = [&](std::uint32_t r) {
            std::string_view v = std::string_view(reversed_text_).substr(reversed_offset_[r], reversed_word_[r]->length);
            return v.substr(0, length);
        };
        // Longer endings lie within the stretch of the shorter one, so both searches start from
        // the current bounds instead of the whole list.
        std::size_t a = lo, b = hi;
        while (a < b) {  // first word whose ending is not below ours
            std::size_t m = (a + b) / 2;
            if (head(static_cast<std::uint32_t>(m)) < ending) a = m + 1;
            else b = m;
        }
        std::size_t c = a, d = hi;
        while (c < d) {  // first word whose ending is above ours
            std::size_t m = (c + d) / 2;
            if (!(ending < head(static_cast<std::uint32_t>(m)))) c = m + 1;
            else d = m;
        }
        lo = a;
        hi = c;
        // No rare word shares this ending, so a longer one cannot match either, and the estimate
        // from the shorter ending stands.
        if (lo == hi) break;
        total = counts_between(lo, hi);
        if (total <= 0) break;
        double types = static_cast<double>(std::count_if(counts.begin(), counts.end(), [](double n) { return n > 0; }));
        // With 6 of 8 occurrences under a tag, 2 tags seen and 0.2 from the shorter ending, the
        // new value is (6 + 0.4) / 10 = 0.64. The right-hand p[i] is still the shorter ending's
        // estimate.
        for (std::size_t i = 0; i < width; ++i) p[i] = (counts[i] + types * p[i]) / (total + types);
    }
    for (std::size_t i = 0; i < width; ++i) {
        int tag = open_tags_[i];
        // Skips what would put a zero into a logarithm or a division.
        if (p[i] <= 0 || tag_totals_[tag] <= 0) continue;
        // The decoder needs the word given the tag, while p is the tag given the ending. By Bayes'
        // rule, dividing by the tag's count turns one into the other, up to a factor that is the
        // same for each tag of this word. Without it, frequent tags would count twice, here and in
        // the transitions.
        out.push_back({tag, std::log(p[i]) - std::log(tag_totals_[tag])});
    }
    return out;
}

}  // namespace sorvik::platform::nlp_detail
