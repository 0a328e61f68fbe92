#include "devserver/items_text.h"

#include "devserver/items_lexicon.h"
#include "platform/nlp.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace sorvik::dev::items {

std::uint64_t ItemRng::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

int ItemRng::below(int n) {
    if (n <= 0) return 0;
    return static_cast<int>(next() % static_cast<std::uint64_t>(n));
}

std::uint64_t text_seed(const QStringList& parts) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const QString& part : parts) {
        const QByteArray bytes = part.toUtf8();
        for (const char c : bytes) {
            h ^= static_cast<unsigned char>(c);
            h *= 0x100000001b3ull;
        }
        h ^= 0;
        h *= 0x100000001b3ull;
    }
    return h;
}

bool Token::is_word() const { return !text.isEmpty() && text.front().isLetter(); }

bool Token::is_content() const {
    if (!is_word() || lower.size() < 3 || is_function_word(lower)) return false;
    return pos == QLatin1String("NOUN") || pos == QLatin1String("VERB") || pos == QLatin1String("ADJ") ||
           pos == QLatin1String("ADV");
}

QString Sentence::span_text(int first, int last) const {
    if (first < 0 || last >= tokens.size() || first > last) return {};
    return text.mid(tokens[first].start, tokens[last].end() - tokens[first].start);
}

int Sentence::word_count() const {
    return static_cast<int>(std::count_if(tokens.begin(), tokens.end(), [](const Token& t) { return t.is_word(); }));
}

bool Marks::any() const {
    return !double_brackets.empty() || !angles.empty() || !brackets.empty() || !cuts.empty() || !summary.isEmpty() ||
           !manual_words.isEmpty();
}

namespace {

// The plain text being built, one blank between words, with the spans open on it.
struct PlainBuilder {
    QString out;
    void add(QChar c) {
        if (c.isSpace()) {
            if (!out.isEmpty() && !out.back().isSpace()) out += QLatin1Char(' ');
            return;
        }
        out += c;
    }
    int position() const { return static_cast<int>(out.size()); }
};

Marks::Span span_of(const QString& plain, int start, int end) {
    end = std::min<int>(end, static_cast<int>(plain.size()));
    while (start < end && plain[start].isSpace()) ++start;
    while (end > start && plain[end - 1].isSpace()) --end;
    return {start, end - start, plain.mid(start, end - start)};
}

void read_manual_words(const QStringList& lines, Marks& marks) {
    for (const QString& line : lines) {
        const QString t = line.trimmed();
        if (t.isEmpty()) continue;
        const qsizetype comma = t.indexOf(QLatin1Char(','));
        marks.manual_words << (comma < 0 ? t : t.left(comma).trimmed());
        marks.manual_meanings << (comma < 0 ? QString() : t.mid(comma + 1).trimmed());
    }
}

QStringList double_bracket_words(const QString& line) {
    static const QRegularExpression re(QStringLiteral("\\[\\[(.*?)\\]\\]"));
    QStringList out;
    for (auto it = re.globalMatch(line); it.hasNext();) out << it.next().captured(1).trimmed();
    return out;
}

}  // namespace

Marks read_marks(const QString& raw, bool word_marks, bool summary_line, QString* plain) {
    Marks marks;
    QStringList lines = raw.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.front().trimmed().isEmpty()) lines.removeFirst();
    if (!lines.isEmpty() && lines.front().trimmed() == QStringLiteral("[수동]")) {
        read_manual_words(lines.mid(1), marks);
        if (plain) plain->clear();
        return marks;
    }
    // A summary under the passage: a line of its own after the passage, with its two words in [[ ]].
    if (summary_line && lines.size() > 1) {
        for (qsizetype i = lines.size() - 1; i > 0; --i) {
            const QStringList words = double_bracket_words(lines[i]);
            if (words.size() != 2) continue;
            bool passage_above = false;
            for (qsizetype j = 0; j < i; ++j) passage_above = passage_above || !lines[j].trimmed().isEmpty();
            if (!passage_above) break;
            marks.summary = lines[i].trimmed();
            marks.summary_words = words;
            lines.removeAt(i);
            break;
        }
    }
    const QString text = lines.join(QLatin1Char('\n'));
    PlainBuilder b;
    int open_double = -1, open_angle = -1, open_bracket = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const QChar n = i + 1 < text.size() ? text[i + 1] : QChar();
        if (c == QLatin1Char('[') && n == QLatin1Char('[')) {
            open_double = b.position();
            ++i;
        } else if (c == QLatin1Char(']') && n == QLatin1Char(']') && open_double >= 0) {
            marks.double_brackets.push_back(span_of(b.out, open_double, b.position()));
            open_double = -1;
            ++i;
        } else if (c == QLatin1Char('/') && n == QLatin1Char('/')) {
            marks.cuts.push_back(b.position());
            while (i + 1 < text.size() && text[i + 1] == QLatin1Char('/')) ++i;
        } else if (word_marks && c == QLatin1Char('<')) {
            open_angle = b.position();
        } else if (word_marks && c == QLatin1Char('>') && open_angle >= 0) {
            marks.angles.push_back(span_of(b.out, open_angle, b.position()));
            open_angle = -1;
        } else if (word_marks && c == QLatin1Char('[')) {
            open_bracket = b.position();
        } else if (word_marks && c == QLatin1Char(']') && open_bracket >= 0) {
            marks.brackets.push_back(span_of(b.out, open_bracket, b.position()));
            open_bracket = -1;
        } else {
            b.add(c);
        }
    }
    while (!b.out.isEmpty() && b.out.back().isSpace()) b.out.chop(1);
    // A cut written with blanks around it leaves its place at a blank: move it to the next word.
    for (int& cut : marks.cuts) {
        while (cut < b.position() && b.out[cut].isSpace()) ++cut;
    }
    auto empty_span = [](const Marks::Span& s) { return s.text.isEmpty(); };
    std::erase_if(marks.double_brackets, empty_span);
    std::erase_if(marks.angles, empty_span);
    std::erase_if(marks.brackets, empty_span);
    if (plain) *plain = b.out;
    return marks;
}

// ---- sentences ----

QStringList split_sentences(const QString& text) {
    static const QSet<QString> abbreviations = {
        QStringLiteral("mr"), QStringLiteral("mrs"), QStringLiteral("ms"), QStringLiteral("dr"),  QStringLiteral("prof"),
        QStringLiteral("st"), QStringLiteral("vs"),  QStringLiteral("etc"), QStringLiteral("e.g"), QStringLiteral("i.e"),
        QStringLiteral("u.s"), QStringLiteral("a.m"), QStringLiteral("p.m"), QStringLiteral("no"), QStringLiteral("jr"),
        QStringLiteral("sr"), QStringLiteral("inc"), QStringLiteral("co")};
    QStringList out;
    const QString t = text.simplified();
    qsizetype begin = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c != QLatin1Char('.') && c != QLatin1Char('?') && c != QLatin1Char('!')) continue;
        qsizetype end = i + 1;
        while (end < t.size() && QStringLiteral("\"'”’)").contains(t[end])) ++end;
        if (end < t.size() && !t[end].isSpace()) continue;  // "3.5", "U.S."
        qsizetype next = end;
        while (next < t.size() && t[next].isSpace()) ++next;
        if (next < t.size()) {
            const QChar first = t[next];
            if (!(first.isUpper() || first.isDigit() || QStringLiteral("\"'“‘(").contains(first))) continue;
        }
        if (c == QLatin1Char('.')) {
            qsizetype w = i;
            while (w > begin && !t[w - 1].isSpace()) --w;
            const QString word = t.mid(w, i - w).toLower();
            if (abbreviations.contains(word) || (word.size() == 1 && word[0].isLetter())) continue;
        }
        const QString s = t.mid(begin, end - begin).trimmed();
        if (!s.isEmpty()) out << s;
        begin = next;
        i = next - 1;
    }
    const QString rest = t.mid(begin).trimmed();
    if (!rest.isEmpty()) out << rest;
    return out;
}

namespace {

// Tokens without the tagger: words, numbers and marks, tagged by the little a word shows.
QList<Token> plain_tokens(const QString& sentence) {
    static const QRegularExpression re(QStringLiteral("[\\p{L}][\\p{L}'’-]*|\\d[\\d.,]*|\\S"));
    QList<Token> out;
    for (auto it = re.globalMatch(sentence); it.hasNext();) {
        const auto m = it.next();
        Token t;
        t.text = m.captured(0);
        t.start = static_cast<int>(m.capturedStart(0));
        t.length = static_cast<int>(m.capturedLength(0));
        t.lower = t.text.toLower();
        if (!t.text.front().isLetterOrNumber()) {
            t.tag = t.text;
            t.pos = QStringLiteral("PUNCT");
        } else if (t.text.front().isDigit()) {
            t.tag = QStringLiteral("CD");
            t.pos = QStringLiteral("NUM");
        } else if (is_function_word(t.lower)) {
            t.tag = QStringLiteral("DT");
            t.pos = QStringLiteral("DET");
        } else {
            t.tag = QStringLiteral("NN");
            t.pos = QStringLiteral("NOUN");
        }
        out << t;
    }
    return out;
}

QList<Token> tagged_tokens(const QString& sentence) {
    const platform::NlpPipeline* nlp = tagger();
    if (!nlp) return plain_tokens(sentence);
    QList<Token> out;
    int cursor = 0;
    for (const platform::NlpToken& nt : nlp->analyse(sentence)) {
        const qsizetype at = sentence.indexOf(nt.text, cursor);
        if (at < 0) continue;  // a token the tokenizer rewrote
        Token t;
        t.text = nt.text;
        t.tag = nt.tag.toUpper();
        t.pos = nt.pos;
        t.lower = nt.text.toLower();
        t.start = static_cast<int>(at);
        t.length = static_cast<int>(nt.text.size());
        cursor = t.end();
        out << t;
    }
    return out;
}

}  // namespace

namespace {

std::atomic<std::uint64_t> analyses{0};

QList<Sentence> analyse(const QString& plain) {
    analyses.fetch_add(1, std::memory_order_relaxed);
    QList<Sentence> sentences;
    int cursor = 0;
    for (const QString& s : split_sentences(plain)) {
        Sentence sentence;
        sentence.text = s;
        const qsizetype at = plain.indexOf(s.left(std::min<qsizetype>(s.size(), 12)), cursor);
        sentence.start = at < 0 ? cursor : static_cast<int>(at);
        cursor = sentence.start + static_cast<int>(s.size());
        sentence.tokens = tagged_tokens(s);
        for (Token& t : sentence.tokens) {
            t.lemma = t.pos == QLatin1String("PROPN") ? t.text : lemmatize(t.text, t.tag);
            // The tagger may call a listed word of another class by a name it does not have.
            if (t.pos == QLatin1String("PROPN") && t.start > 0 && held_word(t.lower)) {
                t.pos = QStringLiteral("NOUN");
                t.lemma = lemmatize(t.text, QStringLiteral("NN"));
            }
        }
        read_senses(sentence);
        sentences << sentence;
    }
    return sentences;
}

// What an analysis holds in memory, reckoned from its strings (their characters and their
// allocations' headers), its lists and its entries, so that the kept ones can be bounded by the
// memory they take. Strings shared between tokens count for each: the reckoning errs high.
std::size_t string_bytes(const QString& s) { return s.isEmpty() ? 0 : 32 + 2 * static_cast<std::size_t>(s.capacity()); }

std::size_t list_bytes(const QStringList& list) {
    std::size_t n = list.isEmpty() ? 0 : 32 + sizeof(QString) * static_cast<std::size_t>(list.capacity());
    for (const QString& s : list) n += string_bytes(s);
    return n;
}

std::size_t analysis_bytes(const QString& plain, const QList<Sentence>& sentences) {
    std::size_t n = 2 * string_bytes(plain) + 32 + sizeof(Sentence) * static_cast<std::size_t>(sentences.capacity());
    for (const Sentence& s : sentences) {
        n += string_bytes(s.text) + 32 + sizeof(Token) * static_cast<std::size_t>(s.tokens.capacity());
        for (const Token& t : s.tokens) {
            n += string_bytes(t.text) + string_bytes(t.tag) + string_bytes(t.pos) + string_bytes(t.lower) + string_bytes(t.lemma);
            if (!t.entry) continue;
            const LexEntry& e = *t.entry;
            n += 48 + sizeof(LexEntry) + string_bytes(e.word) + string_bytes(e.korean) + string_bytes(e.definition) +
                 list_bytes(e.synonyms) + list_bytes(e.antonyms) + list_bytes(e.related_synonyms) + list_bytes(e.related_antonyms);
        }
    }
    return n;
}

// The analyses of the passages asked of lately, keyed by the passage's text. A run asks type by
// type, each type over every passage of the unit, and a re-issue sends a passage again; the
// tagging and the reading of senses take most of an item's time, and they depend on the text
// alone. So a whole run is served from here: the analyses are kept up to a bound on the memory
// they hold, not on their number, and the one asked of longest ago goes first. The analysis of a
// school passage of eight sentences reckons at about 100 KiB (its real share of the heap is about
// half that), so the bound holds about 640 of them, a unit of 200 passages with room to spare; a
// passage whose analysis alone passes the bound is not kept. The lists are shared, not copied.
class KeptAnalyses {
public:
    static constexpr std::size_t kKeptBytes = std::size_t{64} << 20;

    std::optional<QList<Sentence>> find(const QString& plain) {
        const std::lock_guard<std::mutex> hold(lock_);
        const auto it = by_text_.find(plain);
        if (it == by_text_.end()) return std::nullopt;
        recent_.splice(recent_.begin(), recent_, it->second);
        return it->second->sentences;
    }
    void keep(const QString& plain, const QList<Sentence>& sentences) {
        const std::size_t bytes = analysis_bytes(plain, sentences);
        if (bytes > kKeptBytes) return;
        const std::lock_guard<std::mutex> hold(lock_);
        if (by_text_.contains(plain)) return;  // another request of the same passage kept it first
        recent_.push_front({plain, sentences, bytes});
        by_text_.emplace(plain, recent_.begin());
        bytes_ += bytes;
        while (bytes_ > kKeptBytes) {
            bytes_ -= recent_.back().bytes;
            by_text_.erase(recent_.back().plain);
            recent_.pop_back();
        }
    }
    KeptAnalysesSize size() {
        const std::lock_guard<std::mutex> hold(lock_);
        return {recent_.size(), bytes_};
    }

private:
    struct Kept {
        QString plain;
        QList<Sentence> sentences;
        std::size_t bytes = 0;
    };
    std::mutex lock_;
    std::list<Kept> recent_;  // the last asked first
    std::unordered_map<QString, std::list<Kept>::iterator> by_text_;
    std::size_t bytes_ = 0;
};

KeptAnalyses& kept() {
    static KeptAnalyses k;
    return k;
}

QList<Sentence> analysed(const QString& plain) {
    if (auto sentences = kept().find(plain)) return *std::move(sentences);
    QList<Sentence> sentences = analyse(plain);
    kept().keep(plain, sentences);
    return sentences;
}

}  // namespace

QList<Token> tagged_words(const QString& words) {
    QList<Token> tokens = tagged_tokens(words);
    for (Token& t : tokens) t.lemma = t.pos == QLatin1String("PROPN") ? t.text : lemmatize(t.text, t.tag);
    return tokens;
}

std::uint64_t passages_analysed() { return analyses.load(std::memory_order_relaxed); }

KeptAnalysesSize kept_analyses() { return kept().size(); }

Text::Text(const QString& plain) : plain_(plain), sentences_(analysed(plain)) {}

QString Text::paragraph() const {
    QStringList parts;
    for (const Sentence& s : sentences_) parts << s.text;
    return parts.join(QLatin1Char(' '));
}

int Text::word_count() const {
    int n = 0;
    for (const Sentence& s : sentences_) n += s.word_count();
    return n;
}

QStringList Text::key_lemmas(int n) const {
    struct Count {
        int count = 0;
        int first = 0;
        int rank = 0;  // 0 nouns, 1 verbs and adjectives
    };
    std::map<QString, Count> counts;
    int order = 0;
    for (const Sentence& s : sentences_)
        for (const Token& t : s.tokens) {
            ++order;
            if (!t.is_content() || t.pos == QLatin1String("ADV")) continue;
            auto [it, fresh] = counts.try_emplace(t.lemma.toLower());
            if (fresh) {
                it->second.first = order;
                it->second.rank = t.pos == QLatin1String("NOUN") ? 0 : 1;
            }
            ++it->second.count;
        }
    std::vector<std::pair<QString, Count>> list(counts.begin(), counts.end());
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        if (a.second.rank != b.second.rank) return a.second.rank < b.second.rank;
        if (a.second.count != b.second.count) return a.second.count > b.second.count;
        return a.second.first < b.second.first;
    });
    QStringList out;
    for (const auto& [lemma, c] : list) {
        if (out.size() >= n) break;
        out << lemma;
    }
    return out;
}

int Text::sentence_at(int position) const {
    for (int i = 0; i < sentences_.size(); ++i) {
        const Sentence& s = sentences_[i];
        if (position >= s.start && position <= s.start + s.text.size()) return i;
    }
    return -1;
}

// ---- small helpers ----

QString circled(int n) {
    if (n < 1 || n > 20) return QString::number(n);
    return QString(QChar(0x2460 + n - 1));
}

int circled_number(QChar c) {
    const int u = c.unicode();
    return u >= 0x2460 && u <= 0x2473 ? u - 0x2460 + 1 : 0;
}

QString capitalized(const QString& s) {
    if (s.isEmpty()) return s;
    return s.left(1).toUpper() + s.mid(1);
}

QString decapitalized(const QString& s) {
    if (s.size() < 2 || !s[0].isUpper() || s[1].isUpper()) return s;
    static const QRegularExpression proper(QStringLiteral("^I\\b"));
    if (proper.match(s).hasMatch()) return s;
    return s.left(1).toLower() + s.mid(1);
}

QString without_end_mark(const QString& s) {
    QString t = s.trimmed();
    while (!t.isEmpty() && QStringLiteral(".!?").contains(t.back())) t.chop(1);
    return t;
}

QString particle(const QString& word, const QString& with_batchim, const QString& without) {
    QString w = word.trimmed();
    while (!w.isEmpty() && !w.back().isLetterOrNumber()) w.chop(1);
    if (w.isEmpty()) return without;
    const int u = w.back().unicode();
    if (u >= 0xAC00 && u <= 0xD7A3) return (u - 0xAC00) % 28 ? with_batchim : without;
    const QString lower = w.toLower();
    // A label read as its letter: "엘", "엠", "엔", "알" end in a consonant, the others in a vowel.
    if (lower.size() == 1 && lower[0].isLetter())
        return QStringLiteral("lmnr").contains(lower[0]) ? with_batchim : without;
    // An English word as Korean writes it: a final "l", "m", "n" or "ng" is a consonant ("trip" 트립,
    // "people" 피플, "engine" 엔진, "became" 비케임), a silent "e" left aside; a "k", "p" or "b"
    // after a short vowel too ("book" 북), after anything else a vowel ("make" 메이크, "work" 워크).
    auto vowel = [](QChar c) { return QStringLiteral("aeiou").contains(c); };
    QString stem = lower;
    if (stem.endsWith(QLatin1String("le")) && stem.size() > 2 && !vowel(stem[stem.size() - 3])) return with_batchim;
    const bool silent_e = stem.size() > 3 && stem.endsWith(QLatin1Char('e')) && !vowel(stem[stem.size() - 2]);
    if (silent_e) {
        stem.chop(1);
        return QStringLiteral("mn").contains(stem.back()) ? with_batchim : without;
    }
    // A final "ck" is the consonant of "백", "씩" ("back", "thick").
    if (stem.endsWith(QLatin1String("ng")) || stem.endsWith(QLatin1String("ck")) || QStringLiteral("lmn").contains(stem.back()))
        return with_batchim;
    if (QStringLiteral("kpb").contains(stem.back()) && stem.size() > 2 && vowel(stem[stem.size() - 2]) && !vowel(stem[stem.size() - 3]))
        return with_batchim;
    if (stem.endsWith(QLatin1String("ook")) || stem.endsWith(QLatin1String("oop"))) return with_batchim;
    return without;
}

}  // namespace sorvik::dev::items
