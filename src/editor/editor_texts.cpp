/*
 * Maps exact sheet names to their explanation texts and renders these in two forms, a short
 * guidance text and a longer help text. The four add_ functions fill one map of Entry records,
 * which table() builds on its first call and keeps. A request goes through entry_for, which adds a
 * fallback for mock-test sheets, then sections, which picks and orders the parts by the entry's
 * flags, and last guidance_text or help_text, which join them. The entries copy this file's
 * namespace-scope strings, so table() must not run before those are initialised, such as from
 * another file's static initialiser.
 */
#include "editor/editor_texts.h"

#include "editor/editor_rules.h"

#include <map>

namespace sorvik::editor {

namespace {

const QString D_HEADER = QStringLiteral("[유형설명]");
const QString C_HEADER = QStringLiteral("[주의사항]");
const QString C_HEADER_WAITING = QStringLiteral("[대기열 주의사항]");
const QString R_GUIDANCE = QStringLiteral("[수동 재출제 가능]");
const QString R_HELP = QStringLiteral("[수동 재출제 방법]");

const QString HARD_MORE = QStringLiteral("'Normal' 보다 문제 수가 더 많고 단어 수준이 높습니다.");
const QString HARD_LONGER = QStringLiteral("'Normal' 보다 문장이 길고 어휘 수준이 높습니다.");

// Decodes the literal as UTF-8, so this file has to be compiled with UTF-8 literals or the Korean
// keys would not match the sheet names.
QString L(const char* s) { return QString::fromUtf8(s); }

// What each key has: description, caution, manual re-issue (guidance and help texts), macros.
struct Entry {
    QString description;
    QString caution;
    QStringList reissue;          // the re-issue rule's lines
    bool reissue_in_guidance = false;
    bool reissue_in_help = false;
    // Help uses this header for the rule in any case, so the flag changes guidance alone.
    bool reissue_header_is_method = false;  // "[수동 재출제 방법]" in the guidance line too
    bool waiting_caution = false;           // "[대기열 주의사항]" in the help text
    std::vector<TextSection> macros;        // help only
};

// Also used by 어법1단계_Normal under another header, so a change here shows in that type too.
const QStringList VOCAB1_MACROS = {L("F1: 단어 1개로 괄호 만들기"), L("F2: 단어 2개로 괄호 만들기"),
                                   L("F3: 기존 괄호 없애기")};
const QStringList VOCAB2_MACROS = {
    L("F1: 단어 1개로 괄호 만들기"), L("F2: 단어 2개로 괄호 만들기"),
    L("F3: 기존 괄호 없애기 (괄호 안 단어를 원문 단어로 대체하여 해당 문제를 제거합니다)")};

std::vector<TextSection> vocab3_macros() {
    return {{L("[문제 출제 매크로]"),
             {L("정답선지: 특정 어구에 블록을 씌우거나 특정 단어에 커서를 위치시킨 후 F1을 눌러 괄호를 만들고, 괄호 속을 "
                "'틀린 단어(반의어)'로 고친 후 F2를 누른다."),
              L("오답선지: 어구 선택 후 F1을 눌러 괄호를 만들고, 그대로 F2를 누르면 원 단어 그대로 오답선지가 만들어진다. "
                "한편, 어구 선택 후 F1을 눌러 괄호를 만들고, 괄호 속 단어를 '동의어'로 고친 후 SHIFT+F2를 누르면 동의어를 "
                "사용한 오답 선지가 만들어진다.")}},
            {L("[문제 수정 매크로]"), {L("F3: 괄호 속에 커서를 놓고 F3을 누르면 괄호와 번호가 모두 없어진다.")}}};
}

// Uses the same two headers as vocab3_macros but its own steps, with F4 and F5 added; both levels
// of 어법2단계 show it.
std::vector<TextSection> grammar2_macros() {
    return {{L("[문제 출제 매크로]"),
             {L("정답선지: 특정 어구에 블록을 씌우거나 특정 단어에 커서를 위치시킨 후 F1을 눌러 괄호를 만들고, 괄호 속을 "
                "틀린 어구로 고친 후 F2를 누른다."),
              L("오답선지: 어구 선택 후 F1을 눌러 괄호를 만들고, 그대로 F2를 누른다.")}},
            {L("[문제 수정 매크로]"),
             {L("F3: 괄호 속에 커서를 놓고 F3을 누르면 괄호와 번호가 모두 없어짐"),
              L("F4: 괄호 속에 커서를 놓고 F4를 누르면 괄호 속이 '맞는' 표현으로 바뀜"),
              L("F5: 괄호 속의 틀린 선지를 다른 방식으로 틀리게 바꾼 후 괄호 안에 커서를 둔 채 F5를 누르면 해설지에 "
                "반영됨")}}};
}

const QString BRACKET_PART = L("가장 왼쪽의 '지문' 창에서 원하는 부분을 [[    ]] 로 묶은 후 (대괄호 2개씩) '문제 재출제'를 "
                               "클릭하면 해당 문장으로 재출제합니다.");
// Belongs to no table key: entry_for puts it into the entry it makes for a mock-test sheet.
const QString MOCK_REISSUE = L("우측 상단에서 '유형'과 '난이도(Normal, Hard)'를 변경한 후 '문제 재출제'를 클릭하면 해당 "
                               "유형으로 재출제합니다.");

// Description and re-issue rule in both places (the most common layout).
Entry d_r(QString d, QStringList r) {
    Entry e;
    e.description = std::move(d);
    e.reissue = std::move(r);
    // Both flags are set, so an entry that wants the rule in one place only has to set them
    // itself, as 어휘3단계_Hard does.
    e.reissue_in_guidance = e.reissue_in_help = true;
    return e;
}
// Leaves both re-issue flags off; callers may add a caution, macros or a rule to the returned
// entry before storing it.
Entry d_only(QString d) {
    Entry e;
    e.description = std::move(d);
    return e;
}

// The waiting queue and the vocabulary types.
void add_waiting_and_vocabulary(std::map<QString, Entry>& m) {
    {
        // With no description, guidance is the single caution line under "[주의사항]", and help has
        // the same caution under "[대기열 주의사항]".
        Entry e;
        e.caution = L("반드시 \"지문번호\"와 \"지문\"이 입력되어 있어야 합니다.");
        e.waiting_caution = true;
        m[L("대기열")] = e;
    }
    const QString vocab_caution =
        L("'■'로 표시된 단어가 정답이며 정답은 반드시 왼쪽에 있어야 합니다. (추출본에서 좌/우 랜덤으로 섞입니다.)");
    const QString v1 = L("지문에 쓰인 원래 단어가 정답, 그 반의어가 오답인 양자택일 어휘 문제입니다.");
    const QString v2 = L("지문에 쓰인 단어의 동의어가 정답, 반의어가 오답인 양자택일 어휘 문제입니다.");
    // All tuples must deduce to the same type (QString, QString, QStringList, QString), or the
    // braced list has no element type to loop over.
    for (const auto& [key, d, macros, header] :
         {std::tuple{L("어휘1단계_Normal"), v1, VOCAB1_MACROS, L("[어휘1단계 매크로 사용법]")},
          std::tuple{L("어휘1단계_Hard"), v1 + QLatin1Char(' ') + HARD_MORE, VOCAB1_MACROS, L("[어휘1단계 매크로 사용법]")},
          std::tuple{L("어휘2단계_Normal"), v2, VOCAB2_MACROS, L("[어휘2단계 매크로 사용법]")},
          std::tuple{L("어휘2단계_Hard"), v2 + QLatin1Char(' ') + HARD_MORE, VOCAB2_MACROS, L("[어휘2단계 매크로 사용법]")}}) {
        Entry e = d_only(d);
        e.caution = vocab_caution;
        e.macros = {{header, macros}};
        m[key] = e;
    }
    {
        Entry e = d_r(L("수능형 5지선다 어휘 문제입니다. 밑줄 친 부분 중 문맥상 적절하지 않은 단어 1개를 고릅니다."),
                      {L("정답(반의어)으로 출제할 단어 1개에 <   >, 오답(동의어)으로 출제할 단어 4개에 [   ]를 표시한 뒤 "
                         "'문제 재출제'를 클릭하세요. (반의어만 표시해도 됩니다)")});
        e.macros = vocab3_macros();
        m[L("어휘3단계_Normal")] = e;
    }
    {
        Entry e = d_only(L("밑줄 친 부분 중 문맥상 적절하지 않은 단어를 모두 고르는 어휘 문제입니다."));
        // The rule is set here without the guidance flag: help shows it, while guidance for this
        // key is the description alone.
        e.reissue = {L("정답(반의어)으로 출제할 단어들에 <   >를 표시하고 '문제 재출제'를 클릭하세요.")};
        e.reissue_in_help = true;
        e.macros = vocab3_macros();
        m[L("어휘3단계_Hard")] = e;
    }
}

// The reading types: meanings, the irrelevant sentence, content and inference, blanks, order,
// insertion, topic and title, connectives, the summary.
void add_reading_types(std::map<QString, Entry>& m) {
    m[L("밑줄의미_Normal")] = d_only(L("밑줄 친 부분에 대한 설명 중 적절하지 않은 것 1개를 고르는 문제입니다."));
    m[L("함축의미_Normal")] =
        d_r(L("수능형 함축의미 추론 문제입니다. 밑줄 친 부분이 글에서 의미하는 바를 고릅니다."),
            {L("가장 왼쪽의 '지문' 창에서 원하는 부분을 [[    ]]로 표시한 후 (대괄호 2개씩) '문제 재출제'를 클릭하면 "
               "해당 부분으로 문제를 재출제합니다.")});
    const QString irrelevant =
        L("수능형 무관한 문장 찾기 문제입니다. Normal은 원래 지문에 무관한 문장을 그대로 추가하고, Hard는 지문을 "
          "바꾸어 쓴 뒤 무관한 문장을 추가합니다.");
    m[L("무관한문장_Normal")] = d_only(irrelevant);
    m[L("무관한문장_Hard")] = d_only(irrelevant);
    // The Hard texts are built from these by adding a blank and HARD_LONGER, so each must be a
    // complete sentence that also holds for Hard.
    const QString match = L("지문 1개당 True/False 문항 5개를 만드는 내용일치 문제입니다.");
    const QString match_ko = L("지문 1개당 True/False 문항 5개를 한글로 만드는 내용일치 문제입니다.");
    const QString infer = L("글에서 추론할 수 있는 것 1개를 고르는 문제입니다.");
    const QString infer_not = L("글에서 추론할 수 없는 것 1개를 고르는 문제입니다.");
    m[L("내용일치_Normal")] = d_only(match);
    m[L("내용일치_Hard")] = d_only(match + QLatin1Char(' ') + HARD_LONGER);
    m[L("내용일치(한)_Normal")] = d_only(match_ko);
    m[L("내용일치(한)_Hard")] = d_only(match_ko + QLatin1Char(' ') + HARD_LONGER);
    m[L("추론_Normal")] = d_only(infer);
    m[L("추론_Hard")] = d_only(infer + QLatin1Char(' ') + HARD_LONGER);
    m[L("추론불가_Normal")] = d_only(infer_not);
    m[L("추론불가_Hard")] = d_only(infer_not + QLatin1Char(' ') + HARD_LONGER);
    m[L("빈칸추론_Normal")] =
        d_r(L("1~4 단어로 된 어구를 빈칸으로 만드는 빈칸추론 문제입니다."),
            {L("가장 왼쪽의 '지문' 창에서 원하는 부분을 [[    ]] 로 묶은 후 (대괄호 2개씩) '문제 재출제'를 클릭하면 "
               "해당 부분으로 문제를 재출제합니다.")});
    m[L("빈칸추론_Hard")] =
        d_r(L("5 단어 이상으로 된 어구를 빈칸으로 만드는 빈칸추론 문제입니다."),
            {L("가장 왼쪽의 '지문' 창에서 원하는 부분을 [[     ]] 로 묶은 후 (대괄호 2개씩) '문제 재출제'를 클릭하면 "
               "해당 부분으로 문제를 재출제합니다.")});
    // The number of cuts follows the number of letters: three cuts give four pieces, the given
    // text and (A) to (C), while the four cuts of 순서_Hard give five, up to (D).
    m[L("순서_Normal")] =
        d_r(L("주어진 글 다음에 (A), (B), (C)의 순서를 고르는 수능형 5지선다 문제입니다. 지문의 문장 수가 너무 적으면 "
              "출제되지 않습니다."),
            {L("'지문'의 원하는 위치에 슬래시 2개(//)를 3번 넣은 후 '문제 재출제'를 클릭하면 해당 위치대로 지문을 "
               "분할하여 재출제합니다.")});
    m[L("순서_Hard")] =
        d_r(L("주어진 글 다음에 (A), (B), (C), (D)의 순서를 학생이 직접 쓰는 문제입니다. 지문의 문장 수가 너무 적으면 "
              "출제되지 않습니다."),
            {L("'지문'의 원하는 위치에 슬래시 2개(//)를 4번 넣은 후 '문제 재출제'를 클릭하면 해당 위치대로 지문을 "
               "분할하여 재출제합니다.")});
    // There is no 삽입_Hard key, so that name gets no text: the lookup needs the whole name, level
    // included.
    m[L("삽입_Normal")] =
        d_r(L("주어진 문장이 들어갈 위치를 고르는 수능형 5지선다 문장 삽입 문제입니다."),
            {L("가장 왼쪽의 '지문' 창에서 원하는 문장을 [[    ]] 로 묶은 후 (대괄호 2개씩) '문제 재출제'를 클릭하면 "
               "해당 문장으로 삽입 문제를 재출제합니다.")});
    m[L("주제_Normal")] = d_only(L("글의 주제를 고르는 수능형 5지선다 문제입니다."));
    m[L("제목_Normal")] = d_only(L("글의 제목을 고르는 수능형 5지선다 문제입니다."));
    m[L("요지_Normal")] = d_only(L("글의 요지를 고르는 수능형 5지선다 문제입니다. 선지는 한글로 출제됩니다."));
    m[L("연결어_Normal")] = d_only(
        L("지문에 쓰인 연결어 자체가 정답인 연결어 문제입니다. 지문에 연결어가 없으면 출제되지 않습니다."));
    m[L("연결어_Hard")] = d_only(L("지문에 쓰인 연결어와 같은 기능의 다른 연결어가 정답인 연결어 문제입니다. 지문에 "
                                   "연결어가 없으면 출제되지 않습니다."));
    m[L("요약_Normal")] =
        d_r(L("수능형 요약문 완성 문제입니다."),
            {L("'지문' 하단에 요약문을 추가한 뒤, 요약문에서 문제로 출제할 단어 2개를 [[    ]]로 표시한 후 '문제 "
               "재출제'를 클릭하면 해당 요약문과 단어로 문제를 재출제합니다.")});
}

// The grammar types, the memorising blanks, the combined types and the writing types.
void add_grammar_and_writing(std::map<QString, Entry>& m) {
    {
        Entry e = d_only(L("밑줄 친 부분 중 어법상 틀린 것 1개를 고르는 수능형 5지선다 어법 문제입니다."));
        e.caution = L("반드시 문제를 검토하세요.");
        e.macros = grammar2_macros();
        m[L("어법2단계_Normal")] = e;
        // The map holds a copy, so the Normal entry keeps its text. Caution and macros carry over
        // to Hard, and a field set above for Normal alone would have to be reset here.
        e.description = L("밑줄 친 부분 중 어법상 틀린 것을 모두 고르는 5지선다 어법 문제입니다.");
        m[L("어법2단계_Hard")] = e;
    }
    {
        // No description is set, so guidance consists of the caution only; the macros are the F1
        // to F3 lines of 어휘1단계 under this type's header.
        Entry e;
        e.caution = L("반드시 문제를 검토하세요. 정답은 반드시 왼쪽에 있어야 합니다. (추출본에서 좌/우 랜덤으로 섞입니다.)");
        e.macros = {{L("[어법1단계 매크로 사용법]"), VOCAB1_MACROS}};
        m[L("어법1단계_Normal")] = e;
    }
    m[L("빈칸암기_Normal")] = d_only(L("지문 단어의 약 30%를 중요한 단어부터 빈칸으로 만듭니다. 추출본에는 각 빈칸 "
                                      "단어의 첫 글자가 힌트로 표시됩니다."));
    m[L("빈칸암기_Hard")] = d_only(L("지문 단어의 약 50%를 중요한 단어부터 빈칸으로 만듭니다. 추출본에는 각 빈칸 "
                                    "단어의 첫 글자가 힌트로 표시됩니다."));
    m[L("어휘종합_Normal")] = d_only(L("지문의 중요 단어와 표현에 대한 여러 문항을 지문 1개당 함께 출제합니다."));
    m[L("내용종합_Normal")] = d_only(L("지문의 내용에 대한 여러 문항을 지문 1개당 함께 출제합니다."));
    m[L("영작1_Normal")] = d_r(L("주어진 단어를 배열하여 지문의 짧은 중요 어구 1개를 영작하는 문제입니다. 단어의 형태는 "
                                 "바꾸지 않고 단어를 추가하지 않습니다."),
                               {BRACKET_PART});
    m[L("영작1_Hard")] = d_r(L("주어진 단어를 배열하여 지문의 중요 문장 1개를 영작하는 문제입니다. 단어의 형태는 "
                               "바꾸지 않고 단어를 추가하지 않습니다."),
                             {BRACKET_PART});
    m[L("영작2_Normal")] = d_r(L("주어진 단어를 사용하여 지문의 짧은 중요 어구 1개를 영작하는 문제입니다. 단어의 형태를 "
                                 "바꾸거나 단어를 추가할 수 있습니다."),
                               {BRACKET_PART});
    m[L("영작2_Hard")] = d_r(L("주어진 단어를 사용하여 지문의 중요 문장 1개를 영작하는 문제입니다. 단어의 형태를 "
                               "바꾸거나 단어를 추가할 수 있습니다."),
                             {BRACKET_PART});
}

// The word lists, the quizzes made from them, the summary and the same-form text.
void add_word_types(std::map<QString, Entry>& m) {
    const QStringList word_manual = {
        L("'지문' 창 가장 위에 \"[수동]\"(따옴표 제외)이라고 쓰고, 그 아래에 원하는 단어를 1줄에 1개씩 적은 후 '문제 "
          "재출제'를 클릭하면 해당 단어로 재출제합니다."),
        L("\"apple, 사과\" 형식으로 한글 뜻을 같이 적어도 됩니다.")};
    m[L("동반의어_Normal")] = d_r(L("지문의 중요 단어마다 동의어 3개와 반의어 3개를 정리합니다. 추출본에서는 표로 "
                                    "편집됩니다."),
                                  word_manual);
    m[L("영영정의_Normal")] = d_r(L("지문의 중요 단어마다 한글 뜻과 영영 정의를 정리합니다. 추출본에서는 표로 "
                                    "편집됩니다."),
                                  word_manual);
    // Builds the two steps: re-issue the words in the source type, then paste its result as the
    // passage of the target type. `period` only picks whether the first step ends with a full
    // stop. The names are passed as char pointers because L takes them that way.
    auto quiz_steps = [](const char* source, const char* target, bool period) {
        return QStringList{
            L("① 먼저 편집창에서 '") + L(source) + L("' 유형을 연 뒤 그 유형의 설명에 따라 원하는 단어로 ") + L(source) +
                (period ? L("를 재출제. ") : L("를 재출제 ")),
            L("② '") + L(source) + L("' 유형에서 재출제된 결과('문제' 부분에 있는 내용)를 복사하여 '") + L(target) +
                L("' 유형의 '지문'에 붙여넣기 한 후 '문제 재출제'를 클릭")};
    };
    for (const auto& [key, d, steps] :
         {std::tuple{L("동반의어문제1_Normal"),
                     L("'동반의어' 유형의 단어로 만드는 4지선다 문제입니다. 동의어를 고릅니다."),
                     quiz_steps("동반의어", "동반의어문제1", false)},
          std::tuple{L("동반의어문제2_Normal"),
                     L("'동반의어' 유형의 단어로 만드는 4지선다 문제입니다. 동의어가 아닌 것을 고릅니다."),
                     quiz_steps("동반의어", "동반의어문제2", false)},
          std::tuple{L("영영정의문제_Normal"),
                     L("'영영정의' 유형의 단어로 만드는 문제입니다. 각 영영 정의가 설명하는 단어를 \"[보기]\"에 주어진 "
                       "단어에서 찾아 씁니다."),
                     quiz_steps("영영정의", "영영정의문제", true)}}) {
        Entry e = d_r(d, steps);
        // Guidance then heads the steps with "[수동 재출제 방법]" like help, in place of "[수동 재출제 가능]".
        e.reissue_header_is_method = true;
        m[key] = e;
    }
    m[L("요약문_Normal")] = d_only(L("지문의 영어 주제, 한글 주제, 영어 요약문, 한글 요약문을 정리합니다."));
    // A same-form text kept under its own key only: no sheet the program makes bears it.
    m[L("동형문제_Hard")] = d_only(L("입력해 둔 샘플 문제와 같은 형태의 문제(동형문제)를 출제합니다. 샘플 문제는 "
                                    "'동형문제 복사기' 창에서 바꿀 수 있습니다."));
}

const std::map<QString, Entry>& table() {
    // Built once on the first call; later calls return the same map, which stays unchanged, so
    // references and iterators into it remain valid.
    static const std::map<QString, Entry> t = [] {
        std::map<QString, Entry> m;
        add_waiting_and_vocabulary(m);
        add_reading_types(m);
        add_grammar_and_writing(m);
        add_word_types(m);
        return m;
    }();
    return t;
}

// The exact name wins, and only a name the map lacks is tested for the mock-test rule. The result
// is a copy, so the shared map cannot be altered through it. A name without its level, such as
// "어휘1단계", matches no key.
std::optional<Entry> entry_for(const QString& sheet_name) {
    const auto& t = table();
    auto it = t.find(sheet_name);
    if (it != t.end()) return it->second;
    if (is_mock_sheet(sheet_name)) {
        Entry e;
        e.reissue = {MOCK_REISSUE};
        e.reissue_in_guidance = e.reissue_in_help = true;
        return e;
    }
    return std::nullopt;
}

// Fixes the order for both views: description, caution, re-issue rule, then macros for help. For
// 어휘3단계_Normal help gives four sections (description, rule and two macro parts) and guidance two.
std::vector<TextSection> sections(const Entry& e, bool help) {
    std::vector<TextSection> out;
    if (!e.description.isEmpty()) out.push_back({D_HEADER, {e.description}});
    // The && binds tighter than ?:, so the waiting header needs both help and the flag; guidance
    // keeps the plain one.
    if (!e.caution.isEmpty()) out.push_back({help && e.waiting_caution ? C_HEADER_WAITING : C_HEADER, {e.caution}});
    if (help ? e.reissue_in_help : e.reissue_in_guidance)
        out.push_back({help || e.reissue_header_is_method ? R_HELP : R_GUIDANCE, e.reissue});
    if (help)
        for (const TextSection& m : e.macros) out.push_back(m);
    return out;
}

}  // namespace

// None means that the sheet has no entry; it is kept apart from an empty list, which an entry with
// no filled field would give.
std::optional<std::vector<TextSection>> guidance_sections(const QString& sheet_name) {
    const std::optional<Entry> e = entry_for(sheet_name);
    if (!e) return std::nullopt;
    return sections(*e, false);
}

std::optional<std::vector<TextSection>> help_sections(const QString& sheet_name) {
    const std::optional<Entry> e = entry_for(sheet_name);
    if (!e) return std::nullopt;
    return sections(*e, true);
}

// For 어휘1단계_Normal this gives two lines, description and caution, as macros are left to help. A
// sheet without an entry gives an empty string.
QString guidance_text(const QString& sheet_name) {
    const auto s = guidance_sections(sheet_name);
    if (!s) return {};
    QStringList lines;
    for (const TextSection& sec : *s) lines << sec.header + QLatin1Char(' ') + sec.lines.join(QLatin1Char(' '));
    return lines.join(QLatin1Char('\n'));
}

// Unlike guidance_text it returns none for a sheet without an entry, so the caller can tell that
// case from a text. 어휘1단계_Normal gives three blocks: description, caution and the macro header
// with its three key lines.
std::optional<QString> help_text(const QString& sheet_name) {
    const auto s = help_sections(sheet_name);
    if (!s) return std::nullopt;
    QStringList blocks;
    for (const TextSection& sec : *s) blocks << sec.header + QLatin1Char('\n') + sec.lines.join(QLatin1Char('\n'));
    return blocks.join(QStringLiteral("\n\n"));
}

// The names come in the map's sort order, not in the order in which the add_ functions store them.
QStringList text_keys() {
    QStringList keys;
    for (const auto& [k, e] : table()) keys << k;
    return keys;
}

}  // namespace sorvik::editor
