// The passages of a whole school unit, as many as asked: each one eight sentences of the test
// passages (teacher_passages.h, more_passages.h), drawn without repeats by a generator of a fixed
// seed, so that n passages are n different texts of a school passage's length, words and sentence
// shapes, the same on every run. The server's run over a unit asks type by type over all of
// them, as the program's run does.
#pragma once

#include "more_passages.h"
#include "teacher_passages.h"

#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>

namespace sorvik::test::unit_passages {

// Every sentence of the test passages, cut after ".", "?" or "!" before a capital letter.
inline QStringList sentence_pool() {
    QStringList texts = teacher_passages::kAll;
    for (const auto* p : more_passages::kAll) texts << p->text;
    static const QRegularExpression cut(QStringLiteral("(?<=[.!?])\\s+(?=[A-Z\"])"));
    QStringList pool;
    for (const QString& t : texts) pool << t.split(cut, Qt::SkipEmptyParts);
    pool.removeDuplicates();
    return pool;
}

// `n` different passages of `sentences` sentences each (never more sentences than the pool holds).
inline QStringList unit(int n, int sentences = 8) {
    const QStringList pool = sentence_pool();
    sentences = std::min<int>(sentences, static_cast<int>(pool.size()));
    QStringList out;
    QSet<QString> made;
    std::uint64_t state = 0x2545F4914F6CDD1Dull;
    auto draw = [&state](int below) {  // xorshift64*
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return static_cast<int>((state * 0x2545F4914F6CDD1Dull >> 33) % static_cast<std::uint64_t>(below));
    };
    while (out.size() < n) {
        QStringList left = pool, picked;
        for (int k = 0; k < sentences; ++k) picked << left.takeAt(draw(static_cast<int>(left.size())));
        const QString passage = picked.join(QLatin1Char(' '));
        if (made.contains(passage)) continue;
        made.insert(passage);
        out << passage;
    }
    return out;
}

}  // namespace sorvik::test::unit_passages
