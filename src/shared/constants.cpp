/*
 * Defines the ordered type lists and decides from a sheet's name what the sheet is. The two
 * default orders are built from the lists above them at start-up, so the definitions must keep
 * their sequence: type lists, DEFAULT_ROWS_ORDER, then 시트_DEFAULT_ORDER. sheet_role tests the
 * waiting sheet and the set prefixes first and looks a type up in DEFAULT_ROWS_ORDER last.
 */
#include "shared/constants.h"

namespace sorvik {

int monitoring_window_height() {
#ifdef Q_OS_MACOS
    return 200;
#else
    return 120;
#endif
}

const QStringList 문제rows = {
    "어휘1단계", "어휘2단계", "어휘3단계", "내용일치(한)", "내용일치", "밑줄의미", "함축의미",
    "무관한문장", "빈칸추론", "추론", "추론불가", "순서", "삽입", "주제", "제목", "요지", "연결어",
    "요약", "어법1단계", "어법2단계", "빈칸암기", "어휘종합", "내용종합", "영작1", "영작2", "동형문제"};

const QStringList 문제rows_with_hard_level = {
    "어휘1단계", "어휘2단계", "어휘3단계", "내용일치", "내용일치(한)", "무관한문장", "빈칸추론",
    "추론", "추론불가", "순서", "연결어", "어법2단계", "빈칸암기", "영작1", "영작2"};

const QStringList 자료rows = {"동반의어", "동반의어문제1", "동반의어문제2", "영영정의",
                             "영영정의문제", "요약문", "커스텀", "음성파일"};

const QStringList 자료rows_with_hard_level = {};

const QStringList 실모rows = {
    "어휘3단계", "밑줄의미", "함축의미", "내용일치(한)", "내용일치", "무관한문장", "빈칸추론",
    "추론", "추론불가", "순서", "삽입", "주제", "제목", "요지", "요약", "어법2단계", "영작1",
    "영작2", "동형문제"};

const QStringList 실모rows_with_hard_level = {"내용일치", "내용일치(한)", "무관한문장", "빈칸추론",
                                             "추론", "추론불가", "영작1", "영작2"};

const QStringList 문제rows_with_options = {
    "어휘3단계", "내용일치", "내용일치(한)", "함축의미", "빈칸추론", "추론", "추론불가",
    "순서", "삽입", "요지", "요약", "영작1", "영작2", "동형문제"};

const QStringList 문제rows_with_options_in_검토창 = {"내용일치", "내용일치(한)", "빈칸추론", "추론",
                                                   "추론불가", "요지", "동형문제"};

// 26 question types, 7 of the 8 in 자료rows ("음성파일" is left out) and the 2 set names make 35
// entries.
static QStringList make_default_rows_order() {
    QStringList order = 문제rows;
    for (const QString& t : 자료rows)
        if (t != "음성파일") order << t;
    order << "실전모의고사" << "기출문제세트";
    return order;
}

const QStringList DEFAULT_ROWS_ORDER = make_default_rows_order();

const QStringList 시트_DEFAULT_ORDER = QStringList{WAITING_SHEET} + DEFAULT_ROWS_ORDER;

SheetRole sheet_role(const QString& name) {
    SheetRole role;
    using Kind = SheetRole::Kind;
    // The prefixes go before the type lookup because "동형문제", "실전모의고사" and "기출문제세트" are also in
    // DEFAULT_ROWS_ORDER; tested later, those sheets would come out as Kind::Type.
    if (name == WAITING_SHEET) role.kind = Kind::Waiting;
    else if (name.startsWith(SAME_FORM_SHEET_PREFIX)) role.kind = Kind::SameForm;
    else if (name.startsWith(MOCK_TEST_SHEET_PREFIX)) role.kind = Kind::MockTest;
    else if (name.startsWith(PAST_EXAM_SHEET_PREFIX)) role.kind = Kind::PastExam;
    if (role.kind != Kind::Own) return role;
    QString type = name;
    QString level;
    // "요지_Hard" splits into "요지" and "Hard". The match is case-sensitive: "요지_hard" stays whole,
    // is not in the list and so ends as Own.
    if (name.endsWith(QStringLiteral("_Normal")) || name.endsWith(QStringLiteral("_Hard"))) {
        const qsizetype cut = name.lastIndexOf(u'_');
        type = name.left(cut);
        level = name.mid(cut + 1);
    }
    // Type and level are still unset in role here, so an unknown name returns Own with both empty.
    if (!DEFAULT_ROWS_ORDER.contains(type)) return role;
    role.kind = Kind::Type;
    role.type = type;
    role.level = level;
    return role;
}

const QStringList circled_numbers = {
    "①", "②", "③", "④", "⑤", "⑥", "⑦", "⑧", "⑨", "⑩", "⑪", "⑫", "⑬", "⑭",
    "⑮", "⑯", "⑰", "⑱", "⑲", "⑳", "㉑", "㉒", "㉓", "㉔", "㉕", "㉖", "㉗", "㉘",
    "㉙", "㉚", "㉛", "㉜", "㉝", "㉞", "㉟", "㊱", "㊲", "㊳", "㊴", "㊵"};

}  // namespace sorvik
