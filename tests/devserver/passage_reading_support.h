// What the tests on the further passages read in an item: its choices, question by question,
// and whether a word it writes is an English word by Debian's WordNet (the package's index and
// exception lists, with the regular endings of English).
#pragma once

#include "items_support.h"

#include "devserver/wordnet.h"

#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace sorvik::test::reading {

// The choices of each question of an item (the text before its answers): runs of lines that open
// with ①, ②, …, a line of several ("① grab ② close …") split at its numerals, and each pair
// "❮ … / … ❯" of a vocabulary or grammar item.
inline std::vector<QStringList> choice_groups(const QString& item) {
    std::vector<QStringList> groups;
    const QString questions = item.section(QRegularExpression(QStringLiteral("\\n+Answers?:")), 0, 0);
    static const QRegularExpression numeral(QStringLiteral("[①-⑩]"));
    QStringList current;
    for (const QString& raw : questions.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || !numeral.match(line.left(1)).hasMatch()) {
            if (!current.isEmpty()) groups.push_back(current);
            current.clear();
            continue;
        }
        const QStringList parts = line.split(numeral, Qt::SkipEmptyParts);
        if (parts.size() > 1 && line.count(numeral) == parts.size()) {
            if (!current.isEmpty()) groups.push_back(current);
            current.clear();
            QStringList inline_choices;
            for (const QString& p : parts) inline_choices << p.trimmed();
            groups.push_back(inline_choices);
            continue;
        }
        if (line.startsWith(QStringLiteral("①")) && !current.isEmpty()) {
            groups.push_back(current);
            current.clear();
        }
        current << line.mid(1).trimmed();
    }
    if (!current.isEmpty()) groups.push_back(current);
    static const QRegularExpression pair(QStringLiteral("❮ (?:■ )?(.+?) / (?:□ )?(.+?) ❯"));
    for (auto it = pair.globalMatch(questions); it.hasNext();) {
        const auto m = it.next();
        groups.push_back({m.captured(1).trimmed(), m.captured(2).trimmed()});
    }
    return groups;
}

// Words with no entry in WordNet that any English text has.
inline const QSet<QString>& closed_class_words() {
    static const QSet<QString> words = {
        "a", "an", "the", "this", "that", "these", "those", "it", "its", "they", "them", "their", "theirs", "he", "him",
        "his", "she", "her", "hers", "we", "us", "our", "ours", "you", "your", "yours", "i", "me", "my", "mine", "who",
        "whom", "whose", "which", "what", "when", "where", "why", "how", "and", "or", "but", "nor", "if", "because",
        "although", "though", "while", "as", "than", "of", "to", "for", "with", "from", "by", "about", "into", "onto",
        "upon", "within", "without", "among", "since", "until", "unless", "whether", "himself", "herself", "itself",
        "themselves", "ourselves", "yourself", "myself", "is", "am", "are", "was", "were", "been", "being", "be", "has",
        "have", "had", "having", "do", "does", "did", "done", "can", "could", "will", "would", "shall", "should", "may",
        "might", "must", "ought", "not", "no", "each", "every", "both", "either", "neither", "some", "any", "such", "own",
        "another", "other", "whatever", "whoever", "someone", "everyone", "anyone", "nobody", "something",
        "anything", "nothing", "everything", "via", "per", "onto", "amid", "whereas", "cannot", "during",
        "against", "across", "toward", "towards", "between", "behind", "beyond", "under", "over", "after", "before",
        "etc", "s", "t", "ll", "ve", "re", "d", "m"};
    return words;
}

// Whether WordNet knows `word` in some class: as a lemma, as a form of its exception lists, or as
// a regular form of a lemma whose form that is (never "bringed" of "bring", "childs" of "child":
// those lemmas have their own irregular forms).
inline bool english_word(const dev::wordnet::Database& db, const QString& word) {
    using dev::wordnet::Pos;
    QString w = word.toLower().replace(QStringLiteral("’"), QStringLiteral("'"));
    if (w == QLatin1String("can't") || w == QLatin1String("won't")) return true;
    static const QRegularExpression clitic(QStringLiteral("(n't|'s|'re|'ve|'ll|'d|'m|')$"));
    w.remove(clitic);
    if (w.size() <= 1 || closed_class_words().contains(w)) return true;
    const Pos all[] = {Pos::Noun, Pos::Verb, Pos::Adjective, Pos::Adverb};
    for (const Pos p : all)
        if (db.has(w, p)) return true;
    for (const Pos p : all)
        for (const QString& base : db.base_forms(w, p))
            if (db.irregular_forms(base, p).contains(w)) return true;
    struct Ending {
        const char* ending;
        const char* base;
        Pos pos;
        bool irregular_matters;  // the form is one a lemma with irregular forms makes otherwise
    };
    static const Ending endings[] = {
        {"s", "", Pos::Noun, true},     {"es", "", Pos::Noun, true},   {"ies", "y", Pos::Noun, true},
        {"s", "", Pos::Verb, false},    {"es", "", Pos::Verb, false},  {"ies", "y", Pos::Verb, false},
        {"ed", "", Pos::Verb, true},    {"ed", "e", Pos::Verb, true},  {"d", "", Pos::Verb, true},
        {"ied", "y", Pos::Verb, true},  {"ing", "", Pos::Verb, false}, {"ing", "e", Pos::Verb, false},
        {"er", "", Pos::Adjective, true}, {"er", "e", Pos::Adjective, true}, {"r", "", Pos::Adjective, true},
        {"est", "", Pos::Adjective, true}, {"st", "", Pos::Adjective, true}, {"ier", "y", Pos::Adjective, true},
        {"iest", "y", Pos::Adjective, true}, {"er", "", Pos::Adverb, true}, {"est", "", Pos::Adverb, true},
    };
    for (const Ending& e : endings) {
        const QString ending = QString::fromLatin1(e.ending);
        if (!w.endsWith(ending) || w.size() <= ending.size() + 1) continue;
        QStringList bases{w.chopped(ending.size()) + QString::fromLatin1(e.base)};
        // A doubled consonant before "-ed", "-ing", "-er", "-est" ("stopped", "bigger").
        const QString stem = w.chopped(ending.size());
        if (stem.size() > 2 && stem.back() == stem[stem.size() - 2]) bases << stem.chopped(1);
        for (const QString& base : bases)
            if (db.has(base, e.pos) && !(e.irregular_matters && !db.irregular_forms(base, e.pos).isEmpty())) return true;
    }
    return false;
}

// The words of a text in Latin letters, an apostrophe inside a word kept.
inline QStringList latin_words(const QString& text) {
    static const QRegularExpression word(QStringLiteral("[A-Za-z]+(?:['’][a-z]+)?"));
    QStringList out;
    for (auto it = word.globalMatch(text); it.hasNext();) out << it.next().captured(0);
    return out;
}

}  // namespace sorvik::test::reading
