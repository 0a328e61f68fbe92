/*
 * Checks the guidance and help texts that the editor looks up by sheet key, which for many keys is
 * a question type followed by its level. The first test compares the section headers for a long
 * table of keys, the second the exact lines of chosen sections, and the third the plain-text
 * layouts. Two helpers reduce an optional list of sections to something comparable: one gives a
 * string of headers, the other the lines under one header. The tests keep no state between them.
 */
#include "editor/editor_texts.h"

#include <gtest/gtest.h>

namespace sorvik::editor {
namespace {

// The literals are read as UTF-8 bytes, so the Korean text compares correctly only when the
// compiler keeps narrow literals in UTF-8.
QString U(const char* s) { return QString::fromUtf8(s); }

// Joins the headers in their stored order, so a comparison also catches a changed order. No value
// gives "-", while a present but empty list gives an empty string, which keeps the two apart. Two
// sections give, for example, "[유형설명],[주의사항]".
QString headers(const std::optional<std::vector<TextSection>>& s) {
    if (!s) return QStringLiteral("-");
    QStringList out;
    for (const TextSection& sec : *s) out << sec.header;
    return out.join(QLatin1Char(','));
}

// Copies the lines of the first section whose header equals h into *lines. The result answers only
// found or not found: it points to the whole list, not to the section, and is valid only while the
// caller's optional lives.
const std::vector<TextSection>* find_section(const std::optional<std::vector<TextSection>>& s, const QString& h,
                                             QStringList* lines) {
    if (!s) return nullptr;
    for (const TextSection& sec : *s)
        if (sec.header == h) {
            *lines = sec.lines;
            return &*s;
        }
    // Neither null return touches *lines, so it keeps whatever the caller had in it.
    return nullptr;
}

// Section headers of every key, guidance and help, and the names that have none.
TEST(EditorTexts, SectionsOfEveryKey) {
    const QString D = U("[유형설명]"), C = U("[주의사항]"), RG = U("[수동 재출제 가능]"), RH = U("[수동 재출제 방법]");
    const QString M1 = U("[어휘1단계 매크로 사용법]"), M2 = U("[어휘2단계 매크로 사용법]"), MG = U("[어법1단계 매크로 사용법]");
    // Two headers in one string, joined by the comma that headers() puts between sections, so it
    // can end an expected value like a single header.
    const QString MQ = U("[문제 출제 매크로],[문제 수정 매크로]");
    struct Case {
        const char* key;
        // Expected results of headers() for the two lookups; "-" marks a key that has no sections
        // at all.
        QString guidance, help;
    };
    // The level matters: 어휘3단계_Hard has no re-issue section in its guidance though its help has
    // one, while 어휘3단계_Normal has one in both. The rows at the end must find nothing, among them
    // near misses such as 동형문제 without its level and 빈칸추론_Hard2 with one character too many.
    const std::vector<Case> cases = {
        {"대기열", C, U("[대기열 주의사항]")},
        {"어휘1단계_Normal", D + "," + C, D + "," + C + "," + M1},
        {"어휘1단계_Hard", D + "," + C, D + "," + C + "," + M1},
        {"어휘2단계_Normal", D + "," + C, D + "," + C + "," + M2},
        {"어휘2단계_Hard", D + "," + C, D + "," + C + "," + M2},
        {"어휘3단계_Normal", D + "," + RG, D + "," + RH + "," + MQ},
        {"어휘3단계_Hard", D, D + "," + RH + "," + MQ},
        {"함축의미_Normal", D + "," + RG, D + "," + RH},
        {"빈칸추론_Normal", D + "," + RG, D + "," + RH},
        {"빈칸추론_Hard", D + "," + RG, D + "," + RH},
        {"순서_Normal", D + "," + RG, D + "," + RH},
        {"순서_Hard", D + "," + RG, D + "," + RH},
        {"삽입_Normal", D + "," + RG, D + "," + RH},
        {"요약_Normal", D + "," + RG, D + "," + RH},
        {"영작1_Normal", D + "," + RG, D + "," + RH},
        {"영작1_Hard", D + "," + RG, D + "," + RH},
        {"영작2_Normal", D + "," + RG, D + "," + RH},
        {"영작2_Hard", D + "," + RG, D + "," + RH},
        {"동반의어_Normal", D + "," + RG, D + "," + RH},
        {"영영정의_Normal", D + "," + RG, D + "," + RH},
        {"동반의어문제1_Normal", D + "," + RH, D + "," + RH},
        {"동반의어문제2_Normal", D + "," + RH, D + "," + RH},
        {"영영정의문제_Normal", D + "," + RH, D + "," + RH},
        {"어법1단계_Normal", C, C + "," + MG},
        {"어법2단계_Normal", D + "," + C, D + "," + C + "," + MQ},
        {"어법2단계_Hard", D + "," + C, D + "," + C + "," + MQ},
        {"실전모의고사 2회", RG, RH},
        {"밑줄의미_Normal", D, D},
        {"무관한문장_Normal", D, D},
        {"무관한문장_Hard", D, D},
        {"내용일치_Normal", D, D},
        {"내용일치_Hard", D, D},
        {"내용일치(한)_Normal", D, D},
        {"내용일치(한)_Hard", D, D},
        {"추론_Normal", D, D},
        {"추론_Hard", D, D},
        {"추론불가_Normal", D, D},
        {"추론불가_Hard", D, D},
        {"주제_Normal", D, D},
        {"제목_Normal", D, D},
        {"요지_Normal", D, D},
        {"연결어_Normal", D, D},
        {"연결어_Hard", D, D},
        {"빈칸암기_Normal", D, D},
        {"빈칸암기_Hard", D, D},
        {"어휘종합_Normal", D, D},
        {"내용종합_Normal", D, D},
        {"요약문_Normal", D, D},
        {"동형문제_Hard", D, D},
        {"동형문제", "-", "-"},
        {"동형문제 2회", "-", "-"},
        {"기출문제세트1", "-", "-"},
        {"커스텀_Normal", "-", "-"},
        {"음성파일_Normal", "-", "-"},
        {"내 시트", "-", "-"},
        {"빈칸추론_Hard2", "-", "-"},
    };
    for (const Case& c : cases) {
        // Both checks are non-fatal and print the key, so one run reports each row that differs.
        EXPECT_EQ(headers(guidance_sections(U(c.key))), c.guidance) << c.key;
        EXPECT_EQ(headers(help_sections(U(c.key))), c.help) << c.key;
    }
    // 47 sheet names and the same-form key.
    EXPECT_EQ(text_keys().size(), 48);
}

TEST(EditorTexts, ExactTexts) {
    struct Case {
        const char* key;
        const char* header;
        // Picks the lookup: true reads help_sections, false guidance_sections.
        bool help;
        // One element per line of the section; neighbouring literals with no comma between them
        // form a single line.
        QStringList lines;
    };
    const std::vector<Case> cases = {
        {"대기열", "[주의사항]", false, {U("반드시 \"지문번호\"와 \"지문\"이 입력되어 있어야 합니다.")}},
        {"어휘2단계_Hard", "[주의사항]", true,
         {U("'■'로 표시된 단어가 정답이며 정답은 반드시 왼쪽에 있어야 합니다. (추출본에서 좌/우 랜덤으로 섞입니다.)")}},
        {"어법1단계_Normal", "[주의사항]", false,
         {U("반드시 문제를 검토하세요. 정답은 반드시 왼쪽에 있어야 합니다. (추출본에서 좌/우 랜덤으로 섞입니다.)")}},
        {"어법2단계_Hard", "[주의사항]", false, {U("반드시 문제를 검토하세요.")}},
        {"어휘3단계_Hard", "[수동 재출제 방법]", true,
         {U("정답(반의어)으로 출제할 단어들에 <   >를 표시하고 '문제 재출제'를 클릭하세요.")}},
        {"빈칸추론_Hard", "[수동 재출제 가능]", false,
         {U("가장 왼쪽의 '지문' 창에서 원하는 부분을 [[     ]] 로 묶은 후 (대괄호 2개씩) '문제 재출제'를 클릭하면 해당 "
            "부분으로 문제를 재출제합니다.")}},
        {"순서_Hard", "[수동 재출제 방법]", true,
         {U("'지문'의 원하는 위치에 슬래시 2개(//)를 4번 넣은 후 '문제 재출제'를 클릭하면 해당 위치대로 지문을 분할하여 "
            "재출제합니다.")}},
        {"동반의어_Normal", "[수동 재출제 방법]", true,
         {U("'지문' 창 가장 위에 \"[수동]\"(따옴표 제외)이라고 쓰고, 그 아래에 원하는 단어를 1줄에 1개씩 적은 후 '문제 "
            "재출제'를 클릭하면 해당 단어로 재출제합니다."),
          U("\"apple, 사과\" 형식으로 한글 뜻을 같이 적어도 됩니다.")}},
        {"동반의어문제2_Normal", "[수동 재출제 방법]", false,
         {U("① 먼저 편집창에서 '동반의어' 유형을 연 뒤 그 유형의 설명에 따라 원하는 단어로 동반의어를 재출제 "),
          U("② '동반의어' 유형에서 재출제된 결과('문제' 부분에 있는 내용)를 복사하여 '동반의어문제2' 유형의 '지문'에 "
            "붙여넣기 한 후 '문제 재출제'를 클릭")}},
        {"영영정의문제_Normal", "[수동 재출제 방법]", true,
         {U("① 먼저 편집창에서 '영영정의' 유형을 연 뒤 그 유형의 설명에 따라 원하는 단어로 영영정의를 재출제. "),
          U("② '영영정의' 유형에서 재출제된 결과('문제' 부분에 있는 내용)를 복사하여 '영영정의문제' 유형의 '지문'에 "
            "붙여넣기 한 후 '문제 재출제'를 클릭")}},
        {"실전모의고사 7회", "[수동 재출제 가능]", false,
         {U("우측 상단에서 '유형'과 '난이도(Normal, Hard)'를 변경한 후 '문제 재출제'를 클릭하면 해당 유형으로 "
            "재출제합니다.")}},
        {"어휘2단계_Normal", "[어휘2단계 매크로 사용법]", true,
         {U("F1: 단어 1개로 괄호 만들기"), U("F2: 단어 2개로 괄호 만들기"),
          U("F3: 기존 괄호 없애기 (괄호 안 단어를 원문 단어로 대체하여 해당 문제를 제거합니다)")}},
        {"어법1단계_Normal", "[어법1단계 매크로 사용법]", true,
         {U("F1: 단어 1개로 괄호 만들기"), U("F2: 단어 2개로 괄호 만들기"), U("F3: 기존 괄호 없애기")}},
        {"어법2단계_Normal", "[문제 수정 매크로]", true,
         {U("F3: 괄호 속에 커서를 놓고 F3을 누르면 괄호와 번호가 모두 없어짐"),
          U("F4: 괄호 속에 커서를 놓고 F4를 누르면 괄호 속이 '맞는' 표현으로 바뀜"),
          U("F5: 괄호 속의 틀린 선지를 다른 방식으로 틀리게 바꾼 후 괄호 안에 커서를 둔 채 F5를 누르면 해설지에 반영됨")}},
        {"어휘3단계_Normal", "[문제 수정 매크로]", true, {U("F3: 괄호 속에 커서를 놓고 F3을 누르면 괄호와 번호가 모두 없어진다.")}},
    };
    for (const Case& c : cases) {
        QStringList lines;
        // Kept in a variable because find_section returns a pointer into it.
        const auto s = c.help ? help_sections(U(c.key)) : guidance_sections(U(c.key));
        // Fatal, since without the section there are no lines to compare; it ends the whole test,
        // so later rows are not tried.
        ASSERT_TRUE(find_section(s, U(c.header), &lines)) << c.key << c.header;
        EXPECT_EQ(lines, c.lines) << c.key << c.header;
    }
    // The Hard sentences and the shared description of both 무관한문장 levels.
    QStringList d;
    find_section(guidance_sections(U("어휘1단계_Hard")), U("[유형설명]"), &d);
    // Joining with nothing between the lines lets endsWith look at the end of the last line,
    // however many lines the description has.
    EXPECT_TRUE(d.join("").endsWith(U("'Normal' 보다 문제 수가 더 많고 단어 수준이 높습니다.")));
    for (const char* k : {"내용일치_Hard", "내용일치(한)_Hard", "추론_Hard", "추론불가_Hard"}) {
        find_section(help_sections(U(k)), U("[유형설명]"), &d);
        EXPECT_TRUE(d.join("").endsWith(U("'Normal' 보다 문장이 길고 어휘 수준이 높습니다."))) << k;
    }
    QStringList n, h;
    find_section(guidance_sections(U("무관한문장_Normal")), U("[유형설명]"), &n);
    find_section(guidance_sections(U("무관한문장_Hard")), U("[유형설명]"), &h);
    EXPECT_EQ(n, h);
}

TEST(EditorTexts, Layouts) {
    // Guidance: one line a section; help: headers on their own lines, a blank line between.
    const QString g = guidance_text(U("빈칸추론_Hard"));
    const QStringList lines = g.split('\n');
    // split keeps empty parts, so a size of exactly two also rules out a newline at the end of the
    // text.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(U("[유형설명] ")));
    EXPECT_TRUE(lines[1].startsWith(U("[수동 재출제 가능] 가장 왼쪽의")));
    const QString help = *help_text(U("빈칸추론_Hard"));
    const QStringList blocks = help.split(U("\n\n"));
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_TRUE(blocks[0].startsWith(U("[유형설명]\n")));
    EXPECT_TRUE(blocks[1].startsWith(U("[수동 재출제 방법]\n가장 왼쪽의")));
    // Two-line rules stay one guidance line.
    EXPECT_EQ(guidance_text(U("동반의어_Normal")).split('\n').size(), 2);
    // Block 1 is the re-issue section: its header and two rule lines make 3 lines.
    EXPECT_EQ(help_text(U("동반의어_Normal"))->split(U("\n\n"))[1].split('\n').size(), 3);
    // The absence of a text is reported in two ways: guidance_text gives an empty string,
    // help_text an empty optional.
    EXPECT_TRUE(guidance_text(U("동형문제 2회")).isEmpty());
    EXPECT_FALSE(help_text(U("기출문제세트1")));
}

}  // namespace
}  // namespace sorvik::editor
