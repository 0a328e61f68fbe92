/*
 * Reads and checks the numbers typed in the mock-test tab and deals out random counts. The
 * functions that need a value go through read_whole_number, so an empty or unreadable entry means
 * "no number", not an error. They work on texts and lists passed in and keep no state.
 */
#include "generation/mocktest_tab_logic.h"

#include <QStringList>

namespace sorvik::generation {

std::optional<long long> read_whole_number(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const long long v = t.toLongLong(&ok);
    // This also catches "3.5" and a number too large for long long.
    if (!ok) return std::nullopt;
    return v;
}

int update_passage_count(const QString& text) {
    int n = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) ++n;
    return n;
}

bool validate_numeric_input(const QString& new_text) {
    for (QChar c : new_text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

std::optional<QString> validate_total_questions(const QString& total, const QString& passage_count) {
    const auto t = read_whole_number(total);
    const auto n = read_whole_number(passage_count);
    // A total equal to the passage count stands. With 10 passages a total of 12 is replaced by
    // "10".
    if (!t || !n || *t <= *n) return std::nullopt;
    return QString::number(*n);
}

long long calculate_total_entries(const TextList& counts) {
    long long sum = 0;
    for (const auto& [type, text] : counts)
        if (auto v = read_whole_number(text)) sum += *v;
    return sum;
}

SumDisplay refresh_total_number_of_problems(const TextList& counts, const QString& total) {
    SumDisplay d;
    d.sum = calculate_total_entries(counts);
    // An unreadable total counts as 0 here, so a positive sum is then shown as over.
    d.over = d.sum > read_whole_number(total).value_or(0);
    return d;
}

bool random_select_function(TextList& counts, const QString& total, std::mt19937& rng) {
    const auto t = read_whole_number(total);
    if (!t || counts.empty()) return false;
    std::vector<long long> n(counts.size(), 0);
    std::uniform_int_distribution<std::size_t> pick(0, counts.size() - 1);
    // Each question picks one type on its own, so the counts add up to the total, and a type may
    // get none; a zero is written as an empty entry.
    for (long long i = 0; i < *t; ++i) ++n[pick(rng)];
    for (std::size_t i = 0; i < counts.size(); ++i) counts[i].second = n[i] ? QString::number(n[i]) : QString();
    return true;
}

void random_select_clear(TextList& counts) {
    for (auto& [type, text] : counts) text.clear();
}

}  // namespace sorvik::generation
