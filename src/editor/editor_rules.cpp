/*
 * Decides what the question editor shows, enables and writes, as functions over strings and box
 * texts that leave the window and the grid to their callers. Mock-test rows pack passage id, type
 * and level into box 0; splitting and joining that key feeds the type rules, which choose buttons,
 * option launchers and enabled boxes. Further functions mark bracketed text, compare answer
 * numbers with the explanation, add instruction sentences and build the saved row values. The only
 * state kept is in two small JSON files for font and window size, where unreadable content falls
 * back to defaults.
 */
#include "editor/editor_rules.h"

#include "platform/json_parse.h"
#include "shared/app_paths.h"
#include "shared/circled_numerals.h"
#include "shared/constants.h"
#include "workbook/file_util.h"

#include <QFile>
#include <nlohmann/json.hpp>

namespace sorvik::editor {

// ---- the mock-test key ----

LevelChoice level_rule(const QString& type, const QString& level) {
    // Only types listed in 실모rows_with_hard_level set `enabled` and may keep a hard level; the
    // others leave `enabled` at the default of LevelChoice and are forced to LEVEL_NORMAL,
    // whatever level was passed.
    LevelChoice c;
    if (실모rows_with_hard_level.contains(type)) {
        c.choices = {LEVEL_NORMAL, LEVEL_HARD};
        c.enabled = true;
        c.level = c.choices.contains(level) ? level : LEVEL_NORMAL;
    } else {
        c.choices = {LEVEL_NORMAL};
        c.level = LEVEL_NORMAL;
    }
    return c;
}

// Only the first separator and the first underscore after it split the text, so a type part
// "A_B_C" gives type A and level "B_C". Text without a separator is taken whole as the passage id,
// with the first entry of 실모rows as its type, so that list must not be empty.
MockKey split_mock_key(const QString& box0) {
    const QString text = box0.trimmed();
    MockKey k;
    QString type_part;
    const int sep = text.indexOf(KEY_SEPARATOR);
    if (sep >= 0) {
        k.passage_id = text.left(sep);
        type_part = text.mid(sep + KEY_SEPARATOR.size());
        const int us = type_part.indexOf(QLatin1Char('_'));
        if (us >= 0) {
            k.type = type_part.left(us);
            k.level = type_part.mid(us + 1);
        } else {
            k.type = type_part;
            k.level = LEVEL_NORMAL;
        }
    } else {
        k.passage_id = text;
        k.type = 실모rows.front();
        k.level = LEVEL_NORMAL;
    }
    // The level typed in the box goes through level_rule, so an unknown level, or a hard one on a
    // type that has none, comes back as LEVEL_NORMAL.
    const LevelChoice c = level_rule(k.type, k.level);
    k.level = c.level;
    k.level_menu_enabled = c.enabled;
    return k;
}

// The level is written even when it is LEVEL_NORMAL. split_mock_key gets the same parts back only
// if the id holds no separator and the type no underscore.
QString join_mock_key(const QString& passage_id, const QString& type, const QString& level) {
    return passage_id + KEY_SEPARATOR + type + QLatin1Char('_') + level;
}

bool is_mock_sheet(const QString& sheet) { return sheet.contains(MOCK_SHEET_MARK); }

// ---- enabling ----

const QStringList 재해설keywords = {QStringLiteral("내용일치"), QStringLiteral("빈칸추론"), QStringLiteral("함축의미"),
                                  QStringLiteral("추론"), QStringLiteral("주제"), QStringLiteral("제목"),
                                  QStringLiteral("요지")};
const QStringList 추가선지keywords = {QStringLiteral("내용일치"), QStringLiteral("빈칸추론"), QStringLiteral("추론"),
                                   QStringLiteral("추론불가"), QStringLiteral("주제"), QStringLiteral("제목"),
                                   QStringLiteral("요지")};

namespace {
// Matches substrings, not whole names: the keyword "추론" also hits "빈칸추론" and "추론불가".
bool contains_any(const QString& text, const QStringList& words) {
    for (const QString& w : words)
        if (text.contains(w)) return true;
    return false;
}
}  // namespace

ServerButtons server_button_rule(const QString& sheet_shown, const QString& type_display, const QString& 유형_part,
                                 const QString& box2) {
    ServerButtons b;
    // The waiting sheet leaves before any button is switched on, so its result is the plain
    // defaults of ServerButtons.
    if (sheet_shown == WAITING_SHEET) return b;
    const bool mock = is_mock_sheet(type_display);
    b.재출제 = true;
    b.재해설 = contains_any(sheet_shown, 재해설keywords) || (mock && contains_any(유형_part, 재해설keywords));
    b.추가선지 = contains_any(sheet_shown, 추가선지keywords) || (mock && contains_any(유형_part, 추가선지keywords));
    const QString q = box2.trimmed();
    // Runs after the keyword test because it overrides it: with an empty question, or one that is
    // exactly "Error", 재해설 goes off while the other two buttons keep their state.
    if (q.isEmpty() || q == QStringLiteral("Error")) b.재해설 = false;
    return b;
}

// A mock row needs both parts, for example "주제" and "Normal" give "주제_Normal"; if either is empty
// the displayed type is returned unchanged.
QString row_type(const QString& type_display, const QString& mock_type, const QString& mock_level) {
    if (is_mock_sheet(type_display) && !mock_type.isEmpty() && !mock_level.isEmpty())
        return mock_type + QLatin1Char('_') + mock_level;
    return type_display;
}

// Cuts at the first underscore, so "어법2단계_Hard" becomes "어법2단계"; a type without one is returned
// whole.
QString base_type(const QString& row_type) {
    const int us = row_type.indexOf(QLatin1Char('_'));
    return us >= 0 ? row_type.left(us) : row_type;
}

bool option_button_enabled(const QString& row_type) { return 문제rows_with_options_in_검토창.contains(base_type(row_type)); }

// Compares whole names, so the caller passes the result of base_type. The list behind
// option_button_enabled is separate from this table: a type added there needs a row here too, or
// its launcher name is empty.
QString option_launcher(const QString& base) {
    static const std::vector<std::pair<QString, QString>> table = {
        {QStringLiteral("내용일치"), QStringLiteral("내용일치_option")},
        {QStringLiteral("내용일치(한)"), QStringLiteral("내용일치한_option")},
        {QStringLiteral("빈칸추론"), QStringLiteral("빈칸추론_option_from검토창")},
        {QStringLiteral("추론"), QStringLiteral("추론_option")},
        {QStringLiteral("추론불가"), QStringLiteral("추론불가_option")},
        {QStringLiteral("요지"), QStringLiteral("요지_option")},
        {QStringLiteral("동형문제"), QStringLiteral("동형문제_option")},
    };
    for (const auto& [type, launcher] : table)
        if (type == base) return launcher;
    return {};
}

// The waiting sheet locks the boxes from question to memo, the three vocabulary and grammar sheets
// only those from answer to memo. Both skip the server rule, but only the waiting sheet also asks
// for all server buttons off.
RowLoadStates row_load_rule(const QString& sheet_shown) {
    RowLoadStates s;
    if (sheet_shown == WAITING_SHEET) {
        for (int i = BOX_QUESTION; i <= BOX_MEMO; ++i) s.enabled[i] = false;
        s.all_server_buttons_off = true;
        s.run_server_rule = false;
    } else if (sheet_shown.contains(QStringLiteral("어휘1단계")) || sheet_shown.contains(QStringLiteral("어휘2단계")) ||
               sheet_shown.contains(QStringLiteral("어법1단계"))) {
        for (int i = BOX_ANSWER; i <= BOX_MEMO; ++i) s.enabled[i] = false;
        s.run_server_rule = false;
    }
    return s;
}

// ---- bracket highlighting ----

std::vector<Span> bracket_spans(const QString& text, const QString& error_numbers) {
    static const std::vector<std::pair<QString, QString>> pairs = {
        {QStringLiteral("["), QStringLiteral("]")},
        {QStringLiteral("[["), QStringLiteral("]]")},
        {QStringLiteral("<"), QStringLiteral(">")},
        {QStringLiteral("❮"), QStringLiteral("❯")},
    };
    std::vector<Span> spans;
    // Each pair scans the whole text by itself, so spans come out grouped by pair, not by
    // position, and "[[a]]" yields spans from both the single and the double brackets.
    for (const auto& [open, close] : pairs) {
        int from = 0;
        while (true) {
            const int o = text.indexOf(open, from);
            if (o < 0) break;
            // The nearest closing mark wins and nesting is not tracked: "[a [b] c]" gives one span
            // from 0 with length 6. If no closing mark follows, later openings of this pair cannot
            // have one either, so the scan stops.
            const int c = text.indexOf(close, o + open.size());
            if (c < 0) break;
            const int end = c + close.size();
            // An opening at the very start is tested with its own first character.
            const QChar before = o > 0 ? text.at(o - 1) : text.at(0);
            // With error numbers "①", the text "①[x]" gives a flagged span, as the character just
            // before the bracket is in the list. An empty list flags nothing.
            spans.push_back({o, end - o, error_numbers.contains(before)});
            from = end;
        }
    }
    return spans;
}

QString error_numbers(const QString& type_display, const QString& sheet_shown, const QString& mock_type,
                      const QString& box3) {
    const bool grammar = type_display.startsWith(QStringLiteral("어법2단계")) ||
                         (is_mock_sheet(sheet_shown) && mock_type.contains(QStringLiteral("어법2단계")));
    return grammar ? box3.trimmed() : QString();
}

// ---- the numbering check ----

std::optional<NumberingCheck> numbering_check(const QString& type_display, const QString& box3, const QString& box4) {
    // No value means the type is not checked at all; a result with two empty lists means it was
    // checked and the numbers agree.
    const bool grammar = type_display.contains(QStringLiteral("어법2단계_Hard"));
    const bool vocabulary = type_display.contains(QStringLiteral("어휘3단계_Hard"));
    if (!grammar && !vocabulary) return std::nullopt;
    QString explanation = box4;
    if (vocabulary) {
        // Numerals from "Explanation:" onward must not count as explained answers, so the text is
        // cut there first.
        const int at = explanation.indexOf(QStringLiteral("Explanation:"));
        if (at >= 0) explanation = explanation.left(at).trimmed();
    }
    const QStringList answer_numbers = fetch_circled_numbers(box3);
    const QStringList explanation_numbers = fetch_circled_numbers(explanation);
    NumberingCheck c;
    // Answers ① and ③ against an explanation with ① and ② put ③ in the first list and ② in the
    // second.
    for (const QString& n : answer_numbers)
        if (!explanation_numbers.contains(n)) c.missing_in_explanation << n;
    for (const QString& n : explanation_numbers)
        if (!answer_numbers.contains(n)) c.missing_in_answer << n;
    return c;
}

QString numbering_message(const NumberingCheck& check, bool cancel) {
    QString text = cancel ? QStringLiteral("정답과 해설이 일치하지 않습니다. 그래도 이대로 창을 닫으시겠습니까?\n\n")
                          : QStringLiteral("정답과 해설이 일치하지 않습니다. 그래도 이대로 저장하시겠습니까?\n\n");
    if (!check.missing_in_explanation.isEmpty())
        text += QStringLiteral("해설에 없는 정답 번호: ") + check.missing_in_explanation.join(QStringLiteral(", ")) +
                QLatin1Char('\n');
    if (!check.missing_in_answer.isEmpty())
        text += QStringLiteral("정답에 없는 해설 번호: ") + check.missing_in_answer.join(QStringLiteral(", "));
    return text;
}

// ---- instruction sentences ----

QString with_instruction_sentences(const QString& box2, const QString& box3, const QString& type_display,
                                   const QString& mock_type) {
    auto names = [&](const char* t) {
        const QString key = QString::fromUtf8(t);
        return type_display.contains(key) || mock_type.contains(key);
    };
    // Testing for the sentence first keeps repeated calls from appending it again.
    if (names("어휘3단계_Normal")) return box2.contains(S1) ? box2 : box2 + S1;
    if (type_display.contains(QStringLiteral("어휘3단계_Hard"))) return box2.contains(S2) ? box2 : box2 + S2;
    if (names("어법2단계_Normal")) {
        // Counts characters, not numerals: "①" is 1 and takes the singular branch, while "①, ③" is
        // 4 and counts as several.
        const int answers = box3.trimmed().size();
        if (!box2.contains(QStringLiteral("밑줄 친 부분 중"))) {
            if (answers == 0) return box2;
            return box2 + (answers == 1 ? S3 : S4);
        }
        // An instruction is already present here, so S3 and S4 are only swapped to follow the
        // answer count; other wording is left alone. The copy is needed because replace changes
        // the string in place.
        if (box2.contains(S3) && answers > 1) return QString(box2).replace(S3, S4);
        if (box2.contains(S4) && answers == 1) return QString(box2).replace(S4, S3);
        return box2;
    }
    if (type_display.contains(QStringLiteral("어법2단계_Hard"))) return box2.contains(S4) ? box2 : box2 + S4;
    return box2;
}

// ---- row values and the snapshot ----

QStringList row_values(const BoxTexts& boxes, bool mock_row, const QString& mock_type, const QString& mock_level) {
    QStringList values;
    // The memo box is not part of the row values. En dashes become plain hyphens.
    for (int i = BOX_PASSAGE_ID; i <= BOX_EXPLANATION; ++i)
        values << boxes[i].trimmed().replace(QChar(0x2013), QLatin1Char('-'));
    // The type and level are appended to box 0, which should therefore hold the bare passage id.
    if (mock_row) values[0] = join_mock_key(values[0], mock_type, mock_level);
    return values;
}

// Includes the memo, unlike row_values. Compare only texts built by this function, since it joins
// with spaces and trims the ends.
QString content_snapshot(const BoxTexts& boxes) {
    QString s;
    for (const QString& b : boxes) s += b + QLatin1Char(' ');
    return s.trimmed();
}

// ---- size files ----

namespace {
// A missing file, broken JSON or a non-object all give an empty object, so each lookup then takes
// its fallback.
nlohmann::json read_object(const QString& name) {
    QFile f(app_data_file(name));
    if (!f.open(QIODevice::ReadOnly)) return nlohmann::json::object();
    const QByteArray bytes = f.readAll();
    nlohmann::json j = platform::parse_json(bytes);
    if (j.is_discarded() || !j.is_object()) return nlohmann::json::object();
    return j;
}

// A whole number from 1 to `max`; anything else counts as a missing key.
int int_value(const nlohmann::json& j, const char* key, int max, int fallback) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    return platform::whole_number_in(*it, 1, max).value_or(fallback);
}

bool write_object(const QString& name, const nlohmann::json& j) {
    return workbook::write_file_atomically(app_data_file(name), QByteArray::fromStdString(j.dump()));
}
}  // namespace

int load_font_size() {
    return int_value(read_object(FONT_SIZE_FILE), "font_size", MAX_EDITOR_FONT_SIZE, DEFAULT_EDITOR_FONT_SIZE);
}

// The size is not range-checked here; a value outside 1 to MAX_EDITOR_FONT_SIZE is written, but
// load_font_size then returns the default.
bool save_font_size(int size) { return write_object(FONT_SIZE_FILE, nlohmann::json{{"font_size", size}}); }

// Each side falls back separately, so a bad height does not discard a good width.
QSize load_window_size() {
    const nlohmann::json j = read_object(WINDOW_SIZE_FILE);
    return {int_value(j, "width", MAX_STORED_WINDOW_SIDE, MIN_WINDOW_WIDTH),
            int_value(j, "height", MAX_STORED_WINDOW_SIDE, MIN_WINDOW_HEIGHT)};
}

bool save_window_size(int width, int height) {
    return write_object(WINDOW_SIZE_FILE, nlohmann::json{{"width", width}, {"height", height}});
}

}  // namespace sorvik::editor
