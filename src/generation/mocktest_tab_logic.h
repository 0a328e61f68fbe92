// The mock-test tab's arithmetic: the passage count of its box, the key check of the count
// entries, the cap of the total, the sum of the counts and the random choice of counts.
#pragma once

#include "generation/make_questions_state.h"

#include <QString>

#include <optional>
#include <random>

namespace sorvik::generation {

// Whole number as the tab reads it (surrounding blanks allowed); none otherwise.
std::optional<long long> read_whole_number(const QString& text);

// Lines of the box's text that hold more than white space.
int update_passage_count(const QString& text);

// An entry accepts a key when its new text is empty or only decimal digits.
bool validate_numeric_input(const QString& new_text);

inline const QString TOTAL_CAP_WARNING =
    QStringLiteral("'출제할 총 문제 수'는 '입력된 총 지문 수'를 초과할 수 없습니다.");
// The total capped at the passage count: the new total when it was too high, else none.
std::optional<QString> validate_total_questions(const QString& total, const QString& passage_count);

// Sum of the counts that read as whole numbers.
long long calculate_total_entries(const TextList& counts);

struct SumDisplay {
    long long sum = 0;
    bool over = false;  // red bold on yellow
};
SumDisplay refresh_total_number_of_problems(const TextList& counts, const QString& total);

inline const QString RANDOM_NO_TOTAL = QStringLiteral("좌측 상단의 '총 문제 수'를 입력하세요.");
// Counts drawn at random for `total` questions; false (counts unchanged) without a total.
bool random_select_function(TextList& counts, const QString& total, std::mt19937& rng);
void random_select_clear(TextList& counts);

}  // namespace sorvik::generation
