// The linking adverbials of a passage: a member of a group of the connective table
// (items_lexicon.cpp) at a sentence's start, with a comma after it or, where it cannot be read as
// another word there, without one; between commas inside a sentence; and the few that stand
// alone inside one ("is therefore").
#include "devserver/items_text.h"

#include "devserver/items_lexicon.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace sorvik::dev::items {

namespace {

// The members of every group, the longest first (so that "That is to say" is found before "That is").
const std::vector<std::pair<QString, const ConnectiveGroup*>>& members_by_length() {
    static const std::vector<std::pair<QString, const ConnectiveGroup*>> all = [] {
        std::vector<std::pair<QString, const ConnectiveGroup*>> out;
        for (const ConnectiveGroup& g : connective_groups())
            for (const QString& m : g.members) out.emplace_back(m, &g);
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
        return out;
    }();
    return all;
}

// A connective that opens a sentence without a comma after it: only one that cannot be read as
// another word there ("Still water", "Besides the cost", "Next year", "That is why", "In addition to").
bool opens_without_comma(const QString& member, const Sentence& s, int next_token) {
    if (needs_comma(member) || next_token >= s.tokens.size()) return false;
    const Token& next = s.tokens[next_token];
    static const QSet<QString> joins = {"to", "of", "with", "from", "that"};
    if (joins.contains(next.lower)) return false;
    // "However hard they try": an adjective or adverb after "however" makes it no connective.
    if (member.compare(QStringLiteral("however"), Qt::CaseInsensitive) == 0 &&
        (next.tag.startsWith(QLatin1String("JJ")) || next.tag.startsWith(QLatin1String("RB")) || next.lower == QLatin1String("much")))
        return false;
    return next.is_word();
}

// The first token of a sentence that starts at a character position, the token count when none does.
int token_at(const Sentence& s, int position) {
    for (int t = 0; t < s.tokens.size(); ++t)
        if (s.tokens[t].start >= position) return t;
    return static_cast<int>(s.tokens.size());
}

}  // namespace

// The one that opens the sentence, with or without a comma, and those inside it between commas
// (", as a result,") or standing alone ("is therefore").

std::vector<FoundConnective> sentence_connectives(const Sentence& s, int i) {
    std::vector<FoundConnective> out;
    auto taken = [&out](int start, int length) {
        return std::any_of(out.begin(), out.end(), [&](const FoundConnective& f) { return start < f.start + f.length && f.start < start + length; });
    };
    for (const auto& [m, g] : members_by_length()) {
        if (!s.text.startsWith(m, Qt::CaseInsensitive) || s.text.size() <= m.size()) continue;
        const QChar after = s.text[m.size()];
        if (after.isLetterOrNumber() || after == QLatin1Char('\'')) continue;
        if (after != QLatin1Char(',') && !(after == QLatin1Char(' ') && opens_without_comma(m, s, token_at(s, static_cast<int>(m.size()))))) continue;
        out.push_back({i, 0, static_cast<int>(m.size()), s.text.left(m.size()), g});
        break;
    }
    // One pattern of every member, the longest first, set off by commas (or a semicolon before it).
    static const QRegularExpression between = [] {
        QStringList members;
        for (const auto& [m, g] : members_by_length()) members << QRegularExpression::escape(m);
        return QRegularExpression(QStringLiteral("[,;]\\s+(%1)\\s*,").arg(members.join(QLatin1Char('|'))), QRegularExpression::CaseInsensitiveOption);
    }();
    for (auto it = between.globalMatch(s.text); it.hasNext();) {
        const auto match = it.next();
        const int start = static_cast<int>(match.capturedStart(1)), length = static_cast<int>(match.capturedLength(1));
        if (!taken(start, length)) out.push_back({i, start, length, match.captured(1), group_of(match.captured(1))});
    }
    static const QSet<QString> alone = {"however", "therefore", "thus", "hence", "consequently", "moreover",
                                        "furthermore", "nevertheless", "nonetheless", "instead", "indeed"};
    for (int t = 1; t < s.tokens.size(); ++t) {
        const Token& tok = s.tokens[t];
        if (!alone.contains(tok.lower) || taken(tok.start, tok.length)) continue;
        // "instead of" is a preposition, "however hard" and "however long" adverbs of degree.
        if (t + 1 < s.tokens.size() && (s.tokens[t + 1].lower == QLatin1String("of") ||
                                        (tok.lower == QLatin1String("however") && (s.tokens[t + 1].tag.startsWith(QLatin1String("JJ")) ||
                                                                                   s.tokens[t + 1].tag.startsWith(QLatin1String("RB"))))))
            continue;
        out.push_back({i, tok.start, tok.length, tok.text, group_of(tok.text)});
    }
    std::sort(out.begin(), out.end(), [](const FoundConnective& a, const FoundConnective& b) { return a.start < b.start; });
    return out;
}

std::vector<FoundConnective> connectives(const Text& text) {
    std::vector<FoundConnective> out;
    for (int i = 0; i < text.sentence_count(); ++i)
        for (const FoundConnective& f : sentence_connectives(text.sentences()[i], i)) out.push_back(f);
    return out;
}

}  // namespace sorvik::dev::items
