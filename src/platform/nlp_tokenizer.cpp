/*
 * Cuts a text at its blanks into chunks and turns each chunk into tokens that hold both the
 * written text and a normalized key. A chunk first loses punctuation from its two ends, then is
 * cut at dashes and ellipses inside it, and the pieces left are divided into words and clitics.
 * The corpus counts passed in settle doubtful periods and apostrophes. Tokens gather in one shared
 * list in text order, so chunks must go in from first to last, and the pass over straight double
 * quotes must wait until the last one is done.
 */
#include "platform/nlp_tokenizer.h"

#include <QStringList>

namespace sorvik::platform::nlp_detail {
namespace {

bool is_apostrophe(QChar c) { return c == u'\'' || c == u'\u2019' || c == u'\u2018' || c == u'\u02BC'; }

// Characters split off the front of a word.
bool is_opening(QChar c) {
    // Straight quotes count as opening and as closing characters alike; the end of the chunk they
    // stand at decides which they are.
    switch (c.unicode()) {
    case u'"': case u'\'': case u'`': case u'(': case u'[': case u'{':
    case u'\u201C': case u'\u2018': case u'\u00AB': case u'\u2039': case u'\u00BF': case u'\u00A1':
        return true;
    default:
        return false;
    }
}

// Currency and number signs stand before the number they belong to.
bool is_sign(QChar c) {
    switch (c.unicode()) {
    case u'$': case u'#': case u'\u00A3': case u'\u20AC': case u'\u00A5': case u'\u20A9':
        return true;
    default:
        return false;
    }
}

// Characters split off the end of a word (the period has rules of its own).
bool is_closing(QChar c) {
    switch (c.unicode()) {
    case u'"': case u'\'': case u')': case u']': case u'}': case u',': case u';': case u':':
    case u'!': case u'?': case u'%':
    case u'\u201D': case u'\u2019': case u'\u00BB': case u'\u203A':
        return true;
    default:
        return false;
    }
}

// Dashes and ellipses separate words even without blanks around them.
constexpr std::u16string_view kSeparators[] = {u"...", u"--", u"\u2026", u"\u2014", u"\u2013"};

// Length in UTF-16 units of the separator starting at `pos`, or 0 when there is none, so the
// result serves both as a test and as the number of units to cut.
std::size_t separator_at(QStringView s, qsizetype pos) {
    for (auto sep : kSeparators) {
        QStringView v(sep.data(), static_cast<qsizetype>(sep.size()));
        if (s.mid(pos).startsWith(v)) return sep.size();
    }
    return 0;
}

std::size_t separator_at_end(QStringView s) {
    for (auto sep : kSeparators) {
        QStringView v(sep.data(), static_cast<qsizetype>(sep.size()));
        if (s.endsWith(v)) return sep.size();
    }
    return 0;
}

// "U.S.", "e.g.", "J.": single letters each followed by a period.
int initials_count(QStringView s) {
    // "U.S." has four characters and gives 2, "J." gives 1; an odd length such as "e.g" cannot be
    // letter and period pairs and gives 0.
    if (s.size() < 2 || s.size() % 2 != 0) return 0;
    for (qsizetype i = 0; i < s.size(); i += 2)
        if (!s[i].isLetter() || s[i + 1] != u'.') return 0;
    return static_cast<int>(s.size() / 2);
}

class Tokenizer {
public:
    explicit Tokenizer(const WordCount& count) : count_(count) {}

    void chunk(QStringView s, bool last) {
        std::vector<RawToken> front, back;
        // Every step removes less than what is left, so at least one character always remains for
        // core(). In ("Hi!") the front takes the bracket and the quote, the back takes the
        // bracket, the quote and the exclamation mark, and "Hi" is left.
        while (s.size() > 1) {
            if (std::size_t n = separator_at(s, 0); n && static_cast<qsizetype>(n) < s.size()) {
                front.push_back(make(s.left(static_cast<qsizetype>(n))));
                s = s.mid(static_cast<qsizetype>(n));
                continue;
            }
            if (is_opening(s[0]) && !(is_apostrophe(s[0]) && apostrophe_word(s))) {
                RawToken t = make(s.left(1));
                // lookup_key() folds a curly opening quote to a straight apostrophe, which
                // penn_tag() reads as a closing quote; the backtick key keeps the opening sense.
                if (is_apostrophe(s[0]) || s[0] == u'`') t.key = "`";
                front.push_back(std::move(t));
                s = s.mid(1);
                continue;
            }
            if (is_sign(s[0])) {
                front.push_back(make(s.left(1)));
                s = s.mid(1);
                continue;
            }
            // Must come before the period rule, which would take the dots of "wait..." off one by
            // one.
            if (std::size_t n = separator_at_end(s); n && static_cast<qsizetype>(n) < s.size()) {
                back.push_back(make(s.right(static_cast<qsizetype>(n))));
                s.chop(static_cast<qsizetype>(n));
                continue;
            }
            QChar end = s.back();
            if (end == u'.') {
                if (keeps_period(s, last)) break;
                back.push_back(make(s.right(1)));
                s.chop(1);
                continue;
            }
            // An apostrophe at the end stays when the lexicon has the word spelt with it;
            // otherwise it is a closing quote.
            if (is_closing(end) && !(is_apostrophe(end) && count_(lookup_key(s)) > 0)) {
                back.push_back(make(s.right(1)));
                s.chop(1);
                continue;
            }
            break;
        }
        for (auto& t : front) out_.push_back(std::move(t));
        if (!s.isEmpty()) core(s);
        // The back tokens were collected from the outside inwards, so they are added in reverse to
        // restore text order.
        for (auto it = back.rbegin(); it != back.rend(); ++it) out_.push_back(std::move(*it));
    }

    std::vector<RawToken> finish() {
        // A straight double quote opens and closes by turns.
        bool open = true;
        // The turns run across the whole text, not per chunk: the first and third straight quotes
        // open, the second closes. Curly quotes already have their direction from lookup_key().
        for (auto& t : out_) {
            if (t.text == u"\"") {
                t.key = open ? "``" : "''";
                open = !open;
            }
        }
        return std::move(out_);
    }

private:
    RawToken make(QStringView piece) { return RawToken{piece.toString(), lookup_key(piece)}; }

    // A leading apostrophe that belongs to the word: "'em", "'80s", "'til".
    bool apostrophe_word(QStringView s) const {
        // Trailing punctuation is dropped for the lookup only, so that "'em," is looked up as
        // "'em"; apostrophes stay, since they may be part of the word.
        QStringView w = s;
        while (w.size() > 1 && !w.back().isLetterOrNumber() && !is_apostrophe(w.back())) w.chop(1);
        return count_(lookup_key(w)) > 0;
    }

    bool keeps_period(QStringView s, bool last) const {
        // Two or more initials keep their period even at the end of the text; a lone "J." keeps it
        // only when another chunk follows.
        if (int letters = initials_count(s)) return letters >= 2 || !last;
        double with = count_(lookup_key(s));
        if (with <= 0) return false;
        double without = count_(lookup_key(s.chopped(1)));
        // A word known only with its period keeps it, even in the last chunk. When both spellings
        // are known, the more frequent one wins, but only before the last chunk.
        if (without <= 0) return true;
        // "Mr." is an abbreviation, but "wash." ending the text is a word and a period.
        return !last && with > without;
    }

    void core(QStringView s) {
        qsizetype start = 0;
        // For "yes--no" the separator is found at 3: "yes" and "--" are added, `start` becomes 5
        // and "no" is left for the call after the loop. A separator that reaches the end of the
        // piece is not cut, so that last call never gets an empty word.
        for (qsizetype i = 1; i < s.size(); ++i) {
            std::size_t n = separator_at(s, i);
            if (!n || i + static_cast<qsizetype>(n) >= s.size()) continue;
            word(s.mid(start, i - start));
            out_.push_back(make(s.mid(i, static_cast<qsizetype>(n))));
            start = i + static_cast<qsizetype>(n);
            i = start;
        }
        word(s.mid(start));
    }

    // Clitics always split off (the lexicon's few whole forms such as "don't" are stray
    // headline spellings); fused forms the lexicon lacks split as the corpus spells them.
    void word(QStringView w) {
        if (w.isEmpty()) return;
        const std::string key = lookup_key(w);
        for (const char* fused : {"cannot", "gonna", "gotta", "wanna"}) {
            if (key == fused && count_(key) <= 0) {
                // All four forms divide after the third letter: "can" + "not", "gon" + "na", "got"
                // + "ta", "wan" + "na".
                word(w.left(3));
                word(w.mid(3));
                return;
            }
        }
        // Used for matching only; the tokens are cut from `w` and so keep their capitals and curly
        // apostrophes.
        QString lower = w.toString().toLower();
        for (auto& c : lower)
            if (is_apostrophe(c)) c = u'\'';
        for (QStringView clitic : {u"'s", u"'m", u"'d", u"'re", u"'ve", u"'ll"}) {
            if (lower.endsWith(clitic) && w.size() > clitic.size()) {
                // The rest goes through word() again because clitics can be stacked: "she'd've"
                // gives "she", "'d", "'ve". The size test above keeps a bare "'s" whole and ends
                // the recursion.
                word(w.chopped(clitic.size()));
                out_.push_back(make(w.right(clitic.size())));
                return;
            }
        }
        if (lower.endsWith(u"n't") && w.size() > 3) {
            // The cut is by length alone, so "can't" becomes "ca" + "n't" and "won't" becomes "wo"
            // + "n't".
            out_.push_back(make(w.chopped(3)));
            out_.push_back(make(w.right(3)));
            return;
        }
        out_.push_back(RawToken{w.toString(), key});
    }

    // Held by reference: the function must outlive the tokenizer.
    const WordCount& count_;
    std::vector<RawToken> out_;
};

}  // namespace

// One character may become two or three, so a key can be longer than the written word and
// positions in one do not fit the other. Both dashes share the key "--", and the result is UTF-8.
std::string lookup_key(QStringView word) {
    QString s;
    s.reserve(word.size());
    for (QChar c : word) {
        switch (c.unicode()) {
        case u'\u2019': case u'\u2018': case u'\u02BC': s += u'\''; break;
        case u'\u201C': s += QStringLiteral("``"); break;
        case u'\u201D': s += QStringLiteral("''"); break;
        case u'\u2014': case u'\u2013': s += QStringLiteral("--"); break;
        case u'\u2026': s += QStringLiteral("..."); break;
        default: s += c;
        }
    }
    return s.toLower().toStdString();
}

std::vector<RawToken> tokenize(const QString& text, const WordCount& count) {
    Tokenizer tokenizer(count);
    std::vector<QStringView> chunks;
    qsizetype start = -1;
    // Runs one step past the last character, so that a word touching the end of the text is closed
    // like one before a blank.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        bool space = i == text.size() || text[i].isSpace();
        if (space && start >= 0) {
            chunks.push_back(QStringView(text).mid(start, i - start));
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    // All chunks are collected first because the period rules need to know which is the last. They
    // are views into `text`, which stays alive throughout the call.
    for (std::size_t i = 0; i < chunks.size(); ++i) tokenizer.chunk(chunks[i], i + 1 == chunks.size());
    return tokenizer.finish();
}

}  // namespace sorvik::platform::nlp_detail
