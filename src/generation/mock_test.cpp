/*
 * Turns the mock-test settings into a list of rows and later cuts the result of a row into cells.
 * compose_automatic draws passage numbers and shuffles the type list, while compose_manual takes
 * both lists as entered; when their checks pass, both hand over to look_up_all, which pairs number
 * i with type i and copies the passage text. Expected problems come back as a Composition status,
 * but text that is not a whole number, or lists of unequal length, throws. For the result,
 * mock_test_parser names a parser from the dispatch table and mock_test_result_cells calls it by
 * that name.
 */
#include "generation/mock_test.h"

#include "generation/mocktest_tab_logic.h"
#include "shared/constants.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace sorvik::generation {

namespace {

using ojson = nlohmann::ordered_json;

// A string is taken by value because dump() would wrap it in quotes. Null gives empty text, and a
// number such as 3 gives "3", so a count may be stored as text or as a number.
QString json_text(const ojson& v) {
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    if (v.is_null()) return QString();
    return QString::fromStdString(v.dump());
}

// Accepts a list or one string with line breaks. Blank lines of a string are dropped, but blank
// items of an array are kept as they are. A missing key, or a value of another kind, gives an
// empty list, not an error.
QStringList json_texts(const ojson& data, const char* key) {
    QStringList out;
    if (!data.is_object()) return out;
    auto it = data.find(key);
    if (it == data.end()) return out;
    if (it->is_array()) {
        for (const auto& v : *it) out << json_text(v);
    } else if (it->is_string()) {
        for (const QString& line : json_text(*it).split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty()) out << line;
    }
    return out;
}

// A whole number as the run reads it; anything else ends the mock test with its message.
long long whole_number(const QString& text, const char* what) {
    if (const auto n = read_whole_number(text)) return *n;
    throw std::runtime_error(
        QStringLiteral("invalid literal for int() with base 10: '%1' (%2)").arg(text, QString::fromUtf8(what)).toStdString());
}

// A box may be stored as true/false or as a number, where non-zero means ticked. A missing key,
// null or a string counts as not ticked.
bool ticked(const ojson& boxes, const QString& key) {
    if (!boxes.is_object()) return false;
    auto it = boxes.find(key.toStdString());
    if (it == boxes.end()) return false;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number()) return it->get<double>() != 0;
    return false;
}

// All or nothing: the first number without a passage empties the items and is named in `missing`,
// so a caller does not get half a test. Row i takes type i; value(i) would give an empty type past
// the end, so both callers compare the list lengths first.
Composition look_up_all(const WaitingPairs& waiting, const QStringList& numbers, const QStringList& types) {
    Composition c;
    for (int i = 0; i < numbers.size(); ++i) {
        const auto found = find_waiting_passage(waiting, numbers[i]);
        if (!found) {
            c.status = Composition::Status::MissingPassage;
            c.missing = numbers[i].trimmed();
            c.items.clear();
            return c;
        }
        c.items.push_back({found->first, found->second, types.value(i)});
    }
    return c;
}

}  // namespace

// value(0) gives empty text for a row without cells, where r[0] would read past its end.
int count_queue_passages(const std::vector<QStringList>& rows) {
    int n = 0;
    for (const QStringList& r : rows)
        if (!r.value(0).trimmed().isEmpty()) ++n;
    return n;
}

std::optional<long long> parse_question_count(const QString& text) { return read_whole_number(text); }

// From "실전모의고사 3회" and "실전모의고사 7회" the rests read as 3 and 7, so the result is "실전모의고사 8회". Gaps
// are not filled, and a name such as "실전모의고사 3회 (2)" is passed over because its rest is not a
// whole number.
QString next_mocktest_sheet(const QStringList& sheet_names) {
    std::optional<long long> highest;
    for (const QString& name : sheet_names) {
        if (!name.startsWith(MOCKTEST_SHEET_PREFIX)) continue;
        QString rest = name;
        rest.replace(MOCKTEST_SHEET_PREFIX, QString());
        rest.remove(QStringLiteral("회"));
        const auto n = read_whole_number(rest);
        if (n) highest = std::max(highest.value_or(*n), *n);
    }
    const long long number = highest ? *highest + 1 : 1;
    return QStringLiteral("%1 %2회").arg(MOCKTEST_SHEET_PREFIX).arg(number);
}

WaitingPairs waiting_pairs(const xlsx::SheetContent& waiting) {
    WaitingPairs out;
    // Sheet rows and columns count from 1. Rows with blank cells are added too, so item r - 1
    // belongs to sheet row r.
    for (int r = 1; r <= waiting.row_count(); ++r) out.emplace_back(cell_text(waiting, r, 1), cell_text(waiting, r, 2));
    return out;
}

// When a number stands in two rows, the upper one wins.
std::optional<std::pair<QString, QString>> find_waiting_passage(const WaitingPairs& waiting, const QString& number) {
    const QString wanted = number.trimmed();
    for (const auto& [a, b] : waiting)
        if (a.trimmed() == wanted) return std::make_pair(wanted, b);
    return std::nullopt;
}

// The list follows the order of 실모rows, not the order of the JSON keys. A count of 2 for 주제
// without a Hard level adds "주제_Normal" twice.
QStringList mocktest_type_list(const ojson& entry_vars, const ojson& checkbox_vars) {
    QStringList types;
    for (const QString& type : 실모rows) {
        QString count;
        if (entry_vars.is_object()) {
            auto it = entry_vars.find(type.toStdString());
            if (it != entry_vars.end()) count = json_text(*it);
        }
        const QString stripped = count.trimmed();
        // Empty and "0" are skipped before the number is read, since whole_number would throw on
        // empty text.
        if (stripped.isEmpty() || stripped == QStringLiteral("0")) continue;
        const long long n = whole_number(stripped, "실모entry_vars");
        // A ticked Hard box counts only for a type that has a hard level; for the others it is
        // ignored and the row stays _Normal.
        const bool hard = 실모rows_with_hard_level.contains(type) && ticked(checkbox_vars, type + QStringLiteral("_Hard"));
        const QString sheet_type = type + (hard ? QStringLiteral("_Hard") : QStringLiteral("_Normal"));
        for (long long k = 0; k < n; ++k) types << sheet_type;
    }
    return types;
}

// The order of checks decides which problem is reported: first the total, then too few titles,
// then a missing passage, and only then the type counts. The generator is used for the draw and
// afterwards for the type shuffle, so swapping these steps changes the outcome for a given seed.
Composition compose_automatic(const WaitingPairs& waiting, const ojson& collected_data, std::mt19937& rng) {
    Composition c;
    const QString total_text = collected_data.is_object() && collected_data.contains("총문항수")
                                   ? json_text(collected_data["총문항수"])
                                   : QString();
    // A missing "총문항수" reaches this line as empty text and therefore throws.
    const long long total = whole_number(total_text, "총문항수");
    const QStringList titles = json_texts(collected_data, "entered_titles");
    // This check also keeps the draw below within range: with total at most titles.size(), the
    // lower bound i never passes the last position.
    if (total > titles.size()) {
        c.status = Composition::Status::NotEnoughTitles;
        return c;
    }
    // Drawn without repetition: a partial shuffle of the positions.
    std::vector<int> positions(titles.size());
    std::iota(positions.begin(), positions.end(), 0);
    // A negative total draws nothing. The cast cannot lose digits, because total is at most the
    // number of titles here.
    const int wanted = total < 0 ? 0 : static_cast<int>(total);
    QStringList drawn;
    // After step i the positions 0 to i are settled and are not picked again. With 5 titles and a
    // total of 2, the first pick is from 0 to 4 and the second from 1 to 4. What is not repeated
    // is the position, so a number entered twice can be drawn twice.
    for (int i = 0; i < wanted; ++i) {
        std::uniform_int_distribution<int> pick(i, static_cast<int>(positions.size()) - 1);
        std::swap(positions[i], positions[pick(rng)]);
        drawn << titles[positions[i]];
    }
    for (const QString& number : drawn)
        if (!find_waiting_passage(waiting, number)) {
            c.status = Composition::Status::MissingPassage;
            c.missing = number.trimmed();
            return c;
        }

    QStringList types = mocktest_type_list(collected_data.is_object() ? collected_data.value("실모entry_vars", ojson())
                                                                      : ojson(),
                                           collected_data.is_object() ? collected_data.value("실모checkbox_vars", ojson())
                                                                      : ojson());
    // look_up_all needs one type for each drawn number. Counts of 3 and 4 with a total of 8 give 7
    // types for 8 passages and end here.
    if (types.size() != drawn.size()) {
        c.status = Composition::Status::TypeCountMismatch;
        return c;
    }
    // Without this shuffle the types would stand grouped in the order of 실모rows.
    std::shuffle(types.begin(), types.end(), rng);
    return look_up_all(waiting, drawn, types);
}

// Nothing is shuffled here: the entered order is the order of the rows. Unequal lengths throw,
// because pairing by position would leave a passage without a type or a type without a passage.
Composition compose_manual(const WaitingPairs& waiting, const ojson& collected_data) {
    const QStringList titles = json_texts(collected_data, "entered_titles");
    const QStringList types = json_texts(collected_data, "entered_types");
    if (titles.size() != types.size())
        throw std::runtime_error(QStringLiteral("%1 passage numbers but %2 question types")
                                     .arg(titles.size())
                                     .arg(types.size())
                                     .toStdString());
    return look_up_all(waiting, titles, types);
}

// The text kept under the exact key goes first. Only an automatic test then tries a second key, in
// which the type part has passed through base_type.
std::optional<QString> manual_text_for_row(const std::map<QString, QString>& manual_edited_texts, const QString& key,
                                           bool automatic) {
    if (auto it = manual_edited_texts.find(key); it != manual_edited_texts.end()) return it->second;
    if (!automatic) return std::nullopt;
    const qsizetype at = key.indexOf(TYPED_KEY_SEPARATOR);
    // A key without the separator has no type part to shorten, so there is no second key to try.
    if (at < 0) return std::nullopt;
    const QString list_key =
        key.left(at) + TYPED_KEY_SEPARATOR + base_type(key.mid(at + TYPED_KEY_SEPARATOR.size()));
    if (auto it = manual_edited_texts.find(list_key); it != manual_edited_texts.end()) return it->second;
    return std::nullopt;
}

// Each level is checked before it is read, so a missing object, a missing row or a value that is
// not a string gives none and does not throw.
std::optional<QString> row_sample(const ojson& collected_data, int row) {
    if (!collected_data.is_object()) return std::nullopt;
    auto all = collected_data.find("copy_question_contents");
    if (all == collected_data.end() || !all->is_object()) return std::nullopt;
    auto it = all->find(std::to_string(row));
    if (it == all->end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

QString mocktest_error_line(int row, const QString& key) {
    return QStringLiteral("%1행-%2: GPT가 문제를 제대로 출제하지 못하여 에러가 발생했습니다. 메인 창에서 '문제'란에 Error라고 "
                          "표시된 것을 더블클릭 한 후 '문제 재출제' 버튼을 클릭하세요.")
        .arg(row)
        .arg(key);
}

QString mocktest_end_line(int rows, const std::vector<UnmadeRow>& failed) {
    return unmade_rows_line(QStringLiteral("실전모의고사"), rows, failed, REISSUE_ROW_ADVICE);
}

namespace {

// One needle of `contains` found anywhere in the sheet type is enough. The parser is kept as a
// UTF-8 name and turned into a QString when it is returned.
struct DispatchRow {
    QStringList contains;
    const char* parser;
};

// The mock-test chain: first match wins. It differs from the type sheets' chain in the
// 내용일치 parser and in having a row for every mock-test type and none for the others.
const std::vector<DispatchRow>& dispatch_rows() {
    // "빈칸추론_Hard" also contains "추론", so the 빈칸추론 row must stand above the 추론 row; the other way
    // round it would be cut by result가공_문제만.
    static const std::vector<DispatchRow> rows = {
        {{QStringLiteral("어휘1단계"), QStringLiteral("어휘2단계")}, "text"},
        {{QStringLiteral("어법2단계")}, "result가공_어법2단계"},
        {{QStringLiteral("어휘3단계")}, "result가공_어휘3단계"},
        {{QStringLiteral("내용일치")}, "result가공_내용일치_실모"},
        {{QStringLiteral("밑줄의미")}, "result가공_옵션anal말고exp"},
        {{QStringLiteral("함축의미")}, "result가공_3단분리"},
        {{QStringLiteral("무관한문장")}, "result가공_옵션anal말고exp"},
        {{QStringLiteral("빈칸추론")}, "result가공_빈칸추론"},
        {{QStringLiteral("추론")}, "result가공_문제만"},
        {{QStringLiteral("순서")}, "result가공_순서"},
        {{QStringLiteral("삽입")}, "result가공_삽입"},
        {{QStringLiteral("주제")}, "result가공_문제만"},
        {{QStringLiteral("제목")}, "result가공_문제만"},
        {{QStringLiteral("요지")}, "result가공_옵션anal말고exp"},
        {{QStringLiteral("요약")}, "result가공_문제만"},
        {{QStringLiteral("영작1")}, "result가공_영작1"},
        {{QStringLiteral("영작2")}, "result가공_영작2"},
        {{QStringLiteral("동형문제")}, "result가공_동형문제"},
    };
    return rows;
}

}  // namespace

QString mock_test_parser(const QString& sheet_type) {
    for (const DispatchRow& row : dispatch_rows())
        for (const QString& part : row.contains)
            if (sheet_type.contains(part)) return QString::fromUtf8(row.parser);
    return QString();
}

// The names compared here must equal those in dispatch_rows letter for letter. A name added only
// to the table falls through to the last line and fills no cell. Only 순서 uses passage_id and log,
// and only 영작1 uses nlp and rng.
ParsedCells mock_test_result_cells(const QString& result, const QString& sheet_type, const QString& passage_id,
                                   const platform::NlpPipeline& nlp, std::mt19937& rng, Logger& log) {
    const QString parser = mock_test_parser(sheet_type);
    if (parser == QStringLiteral("text")) return ParsedCells::one(result);
    if (parser == QStringLiteral("result가공_어법2단계")) return result가공_어법2단계(result, sheet_type);
    if (parser == QStringLiteral("result가공_어휘3단계")) return result가공_어휘3단계(result);
    if (parser == QStringLiteral("result가공_내용일치_실모")) return result가공_내용일치_실모(result);
    if (parser == QStringLiteral("result가공_옵션anal말고exp")) return result가공_옵션anal말고exp(result);
    if (parser == QStringLiteral("result가공_3단분리")) return result가공_3단분리(result);
    if (parser == QStringLiteral("result가공_빈칸추론")) return result가공_빈칸추론(result);
    if (parser == QStringLiteral("result가공_문제만")) return result가공_문제만(result);
    if (parser == QStringLiteral("result가공_순서")) return result가공_순서(result, passage_id, log);
    if (parser == QStringLiteral("result가공_삽입")) return result가공_삽입(result);
    if (parser == QStringLiteral("result가공_영작1")) return result가공_영작1(result, nlp, rng);
    if (parser == QStringLiteral("result가공_영작2")) return result가공_영작2(result);
    if (parser == QStringLiteral("result가공_동형문제")) return result가공_동형문제(result);
    return ParsedCells{};
}

}  // namespace sorvik::generation
