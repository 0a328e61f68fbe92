/*
 * Turns bar-separated word tables into plain-text quizzes, each with questions, an "Answers:" part
 * and an "Explanations:" part. Rows are split into cells and rows that cannot make a question are
 * dropped; the rest are shuffled before they are numbered, so a number means the same word in all
 * three parts. All randomness comes from the caller's generator, and adding or reordering draws
 * changes the quiz that a given seed produces.
 */
#include "generation/word_quizzes.h"

#include "generation/parser_blocks.h"

#include <QStringList>
#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace sorvik::generation {

namespace {

const QString kNumerals[4] = {QStringLiteral("①"), QStringLiteral("②"), QStringLiteral("③"),
                              QStringLiteral("④")};

// The cells of a table line: the pieces between the bars, stripped, empty ones dropped.
QStringList table_cells(const QString& line) {
    // "| big | 큰 | large, huge |" splits into five pieces, of which the outer two are empty and
    // go. An empty cell inside the row goes too, which moves the later cells one place to the
    // left.
    QStringList cells;
    for (const QString& piece : line.split(QLatin1Char('|'))) {
        const QString cell = piece.trimmed();
        if (!cell.isEmpty()) cells << cell;
    }
    return cells;
}

// The rows of a word table: its lines after the header and the separator row.
QStringList table_rows(const QString& table) {
    QStringList lines = blocks::lines_of(table);
    // The minimum keeps the start within the list: a table of one line starts at 1 and gives no
    // rows.
    return lines.mid(std::min<qsizetype>(2, lines.size()));
}

// A missing column gives an empty list. The separator is a comma with a space, so "large,huge"
// stays one entry.
QStringList word_list(const QStringList& cells, qsizetype index) {
    if (index >= cells.size()) return {};
    return cells.at(index).split(QStringLiteral(", "));
}

// One table row, with its fields in column order.
struct SynonymWord {
    QString word;
    QString korean;
    QStringList synonyms;
    QStringList antonyms;
};

std::vector<SynonymWord> usable_synonym_words(const QString& table) {
    std::vector<SynonymWord> words;
    for (const QString& line : table_rows(table)) {
        const QStringList cells = table_cells(line);
        // A blank or broken line (fewer than two cells) carries no word; the others still do.
        if (cells.size() < 2) continue;
        SynonymWord w{cells.at(0), cells.at(1), word_list(cells, 2), word_list(cells, 3)};
        // Either list may have to supply three wrong options, so both need at least three entries.
        // The picks below rely on this.
        if (w.synonyms.size() >= 3 && w.antonyms.size() >= 3) words.push_back(std::move(w));
    }
    return words;
}

// Both bounds of the distribution are inclusive, hence size - 1; size must be at least 1.
qsizetype pick_index(qsizetype size, std::mt19937& rng) {
    std::uniform_int_distribution<qsizetype> dist(0, size - 1);
    return dist(rng);
}

// `count` entries of `list` at distinct random positions.
QStringList pick_distinct(const QStringList& list, int count, std::mt19937& rng) {
    // Shuffling positions and taking the first few avoids drawing the same entry twice. count must
    // not exceed the list's size, or at() throws.
    std::vector<qsizetype> positions(list.size());
    std::iota(positions.begin(), positions.end(), 0);
    std::shuffle(positions.begin(), positions.end(), rng);
    QStringList picked;
    for (int i = 0; i < count; ++i) picked << list.at(positions.at(i));
    return picked;
}


}  // namespace

// Writes one four-option question per usable word. "type1" asks for the synonym among three
// antonyms; "type2" asks for the one that is not a synonym among three synonyms. Any other type
// throws before the generator is used.
QString 동반의어문제출제(const QString& table, const QString& question_type, std::mt19937& rng) {
    const bool type1 = question_type == QLatin1String("type1");
    if (!type1 && question_type != QLatin1String("type2"))
        throw std::invalid_argument("Invalid question type. Use 'type1' or 'type2'.");

    std::vector<SynonymWord> words = usable_synonym_words(table);
    std::shuffle(words.begin(), words.end(), rng);

    QStringList questions, answer_lines, explanation_lines;
    int k = 0;
    for (const SynonymWord& w : words) {
        ++k;
        QStringList options;
        QString correct;
        if (type1) {
            correct = w.synonyms.at(pick_index(w.synonyms.size(), rng));
            options << correct << pick_distinct(w.antonyms, 3, rng);
        } else {
            // The question asks for the word that is not a synonym, so the antonym is the right
            // answer here.
            correct = w.antonyms.at(pick_index(w.antonyms.size(), rng));
            options << pick_distinct(w.synonyms, 3, rng) << correct;
        }
        std::shuffle(options.begin(), options.end(), rng);

        QString question = type1 ? QStringLiteral("(%1) 다음 단어의 동의어를 고르시오: %2\n")
                                 : QStringLiteral("(%1) 다음 단어의 동의어가 아닌 것을 고르시오: %2\n");
        // Both values go in with one arg() call, so a percent sign followed by a digit inside the
        // word is not taken for a placeholder.
        question = question.arg(QString::number(k), w.word);
        for (int i = 0; i < 4; ++i) question += kNumerals[i] + QLatin1Char(' ') + options.at(i) + QLatin1Char('\t');
        question += QLatin1Char('\n');
        questions << question;

        // The answer's place is known only after the shuffle. If the options are now x, y,
        // correct, z, the index is 2 and the key shows ③.
        const qsizetype at = options.indexOf(correct);
        answer_lines << QStringLiteral("(%1) %2").arg(QString::number(k), kNumerals[at]);
        explanation_lines << QStringLiteral("(%1) %2").arg(QString::number(k), w.korean);
    }
    // Without usable words the three lists are empty and only the two headings remain.
    return questions.join(QLatin1Char('\n')) + QStringLiteral("\nAnswers:\n") +
           answer_lines.join(QLatin1Char('\n')) + QStringLiteral("\nExplanations:\n") +
           explanation_lines.join(QLatin1Char('\n'));
}

// Writes a word box, then the definitions to match with it. The row's three cells are word, Korean
// meaning and definition.
QString 영영정의문제출제(const QString& table, std::mt19937& rng) {
    struct Entry {
        QString word, korean, definition;
    };
    std::vector<Entry> entries;
    for (const QString& line : table_rows(table)) {
        const QStringList cells = table_cells(line);
        // Exactly three cells are required, so a row with a missing or an extra cell is left out
        // rather than read with shifted columns.
        if (cells.size() == 3) entries.push_back({cells.at(0), cells.at(1), cells.at(2)});
    }
    // Nothing to ask: no word box and no instruction either, as the synonym quiz gives none.
    if (entries.empty()) return QStringLiteral("\nAnswers:\n\nExplanations:\n");
    QStringList box;
    for (const Entry& e : entries) box << e.word;
    // The box and the entries are shuffled separately, so the order of the words in the box does
    // not give away the order of the definitions.
    std::shuffle(box.begin(), box.end(), rng);
    std::shuffle(entries.begin(), entries.end(), rng);

    QString text = QStringLiteral("[보기] ") + box.join(QStringLiteral(" / ")) + QLatin1Char('\n') +
                   QStringLiteral("아래 주어진 정의에 해당하는 단어를 위 [보기]에서 골라 쓰시오.\n");
    // This loop and the two below walk entries in the same order, which keeps the numbers of
    // definition, answer and explanation in step.
    for (size_t i = 0; i < entries.size(); ++i)
        text += QStringLiteral("(%1) %2\n").arg(QString::number(i + 1), entries[i].definition);
    text += QStringLiteral("\nAnswers:\n");
    for (size_t i = 0; i < entries.size(); ++i)
        text += QStringLiteral("(%1) %2\n").arg(QString::number(i + 1), entries[i].word);
    text += QStringLiteral("\nExplanations:\n");
    for (size_t i = 0; i < entries.size(); ++i)
        text += QStringLiteral("(%1) %2\n").arg(QString::number(i + 1), entries[i].korean);
    return text;
}

}  // namespace sorvik::generation
