/*
 * Supplies the texts and starting contents of the question-making dialog. Tooltips and option
 * launcher names are looked up by type name, while the passage boxes are filled either from
 * remembered text or from the waiting sheet of the workbook. apply_remember_rule makes that choice
 * for each box and calls fetch_into_box, which uses waiting_ids_text to turn sheet rows into
 * lines. Fetch failures come back as a FetchStatus, so showing them is left to the caller.
 */
#include "generation/make_questions_opening.h"

#include "shared/constants.h"
#include "shared/logging.h"
#include "shared/file_failure_texts.h"
#include "workbook/workbook_store.h"

namespace sorvik::generation {

// Built on the first call and kept for the rest of the program, so the returned reference stays
// valid. Each entry pairs a type name with its tooltip lines. The name must match the text given
// to tooltip_text character for character, parentheses included, or the lookup falls through to
// NO_DESCRIPTION.
const std::vector<TypeDescription>& tooltip_descriptions() {
    static const std::vector<TypeDescription> table = {
        {QStringLiteral("어휘1단계"), {QStringLiteral("[Normal] 본문과 동일한 단어를 정답, 반의어를 오답으로 출제합니다."), QStringLiteral("[Hard] Normal과 동일한 유형이나 단어 문제 수가 더 많고 단어 수준이 약간 더 높습니다.")}},
        {QStringLiteral("어휘2단계"), {QStringLiteral("[Normal] 본문과 동의어를 정답, 반의어를 오답으로 출제합니다."), QStringLiteral("[Hard] Normal과 동일한 유형이나 단어 문제 수가 더 많고 단어 수준이 약간 더 높습니다.")}},
        {QStringLiteral("어휘3단계"), {QStringLiteral("[Normal] 밑줄형 5지선다 유형으로, 문맥상 적절하지 않은 단어 1개를 고르는 문제입니다."), QStringLiteral("[Hard] 문맥상 적절하지 않은 단어를 '모두' 고르는 유형입니다.")}},
        {QStringLiteral("내용일치(한)"), {QStringLiteral("[Normal] 지문 당 5개의 한국어 True/False 문제가 출제됩니다.")}},
        {QStringLiteral("내용일치"), {QStringLiteral("[Normal] 지문 당 5개의 영어 True/False 문제가 출제됩니다."), QStringLiteral("[Hard] 'Normal'보다 문장이 길고 어휘 수준이 높습니다.")}},
        {QStringLiteral("밑줄의미"), {QStringLiteral("[Normal] 지문의 밑줄 친 5개 어구에 대한 이해로 적절하지 않은 것 1개를 고르는 유형입니다.")}},
        {QStringLiteral("함축의미"), {QStringLiteral("[Normal] 수능의 함축의미(함의) 추론과 동일한 유형입니다.")}},
        {QStringLiteral("빈칸추론"), {QStringLiteral("[Normal] 단어 1~4개 길이의 어구로 출제되는 빈칸추론 문제입니다."), QStringLiteral("[Hard] 단어 5개 이상 길이의 긴 어구로 출제되는 빈칸추론 문제입니다.")}},
        {QStringLiteral("추론"), {QStringLiteral("[Normal] 추론 가능한 것 1개를 고르는 유형입니다."), QStringLiteral("[Hard] 'Normal'보다 문장이 길고 어휘 수준이 높습니다.")}},
        {QStringLiteral("추론불가"), {QStringLiteral("[Normal] 추론할 수 '없는' 것 1개를 고르는 유형입니다."), QStringLiteral("[Hard] 'Normal'보다 문장이 길고 어휘 수준이 높습니다.")}},
        {QStringLiteral("순서"), {QStringLiteral("[Normal] 수능과 동일한 5지선다 순서 유형입니다. 문장 수가 모자라면 출제되지 않습니다."), QStringLiteral("[Hard] 주어진 글 외에 (A), (B), (C), (D)로 구성되며, 주관식으로 순서를 쓰는 유형입니다.")}},
        {QStringLiteral("삽입"), {QStringLiteral("[Normal] 수능과 동일한 5지선다 문장삽입 유형입니다.")}},
        {QStringLiteral("주제"), {QStringLiteral("[Normal] 수능과 동일한 5지선다 주제 유형입니다.")}},
        {QStringLiteral("제목"), {QStringLiteral("[Normal] 수능과 동일한 5지선다 제목 유형입니다.")}},
        {QStringLiteral("요지"), {QStringLiteral("[Normal] 수능과 동일한 5지선다 요지 유형입니다. 수능과 마찬가지로 선지는 한국어로 출제됩니다.")}},
        {QStringLiteral("연결어"), {QStringLiteral("[Normal] 본문의 모든 연결어에 대해, 본문과 동일한 연결어를 정답으로하는 4지선다 문제입니다. 연결어가 없으면 출제되지 않습니다."), QStringLiteral("[Hard] 본문의 연결어와 동일한 기능을 가진 동의어 연결어를 정답으로 바꿔 출제하는 4지선다 문제입니다.")}},
        {QStringLiteral("요약"), {QStringLiteral("[Normal] 수능과 동일한 유형의 5지선다 요약문 완성 문제입니다.")}},
        {QStringLiteral("어법1단계"), {QStringLiteral("[Normal] 괄호 안에서 어법에 맞는 형태를 고르는 문제입니다. 문제는 여러 개 출제됩니다.")}},
        {QStringLiteral("어법2단계"), {QStringLiteral("[Normal] 수능과 동일한 어법 유형(밑줄 5개 중 적절하지 않은 것 1개)입니다."), QStringLiteral("[Hard] 밑줄을 약 10개 제시하고 어법상 틀린 것을 모두 고르는 유형입니다.")}},
        {QStringLiteral("빈칸암기"), {QStringLiteral("[Normal] 중요 단어를 위주로 전체의 약 30%를 빈칸으로 만듭니다. 첫 글자를 힌트로 제시합니다."), QStringLiteral("[Hard] 중요 단어를 위주로 전체의 약 50%를 빈칸으로 만듭니다. 첫 글자를 힌트로 제시합니다.")}},
        {QStringLiteral("어휘종합"), {QStringLiteral("[Normal] 본문의 중요 어휘나 표현들에 대해 여러 개의 문제를 종합적으로 출제합니다. 4지선다이며. 선지는 모두 영어입니다.")}},
        {QStringLiteral("내용종합"), {QStringLiteral("[Normal] 본문의 내용을 바탕으로 여러 개의 문제를 종합적으로 출제합니다. 4지선다이며, 선지는 모두 영어입니다.")}},
        {QStringLiteral("영작1"), {QStringLiteral("[Normal] 본문의 중요한 짧은 어구에 대한 단어 배열식 영작입니다. (어형변화, 단어추가 불가) "), QStringLiteral("[Hard] 'Normal'과 동일한 유형이나 더 긴 어구 혹은 문장으로 출제합니다.")}},
        {QStringLiteral("영작2"), {QStringLiteral("[Normal] 주어진 단어를 활용하여 본문의 중요한 짧은 어구에 대해 영작하는 유형입니다. (어형변화, 단어추가 가능)"), QStringLiteral("[Hard] 'Normal'과 동일한 유형이나 더 긴 어구 혹은 문장으로 출제합니다.")}},
        {QStringLiteral("동반의어"), {QStringLiteral("본문에서 중요한 단어의 한글 뜻을 제시하고, 동의어와 반의어를 3개씩 제시합니다.")}},
        {QStringLiteral("동반의어문제1"), {QStringLiteral("'동반의어' 유형에 제작되어 있는 단어를 바탕으로, 동의어를 고르는 4지선다 유형입니다."), QStringLiteral("'동반의어'가 이미 제작되어 있지 않는 경우 '동반의어'도 자동으로 같이 제작합니다.")}},
        {QStringLiteral("동반의어문제2"), {QStringLiteral("'동반의어' 유형에 제작되어 있는 단어를 바탕으로, 동의어가 아닌 것을 고르는 4지선다 유형입니다."), QStringLiteral("'동반의어'가 이미 제작되어 있지 않는 경우 '동반의어'도 자동으로 같이 제작합니다.")}},
        {QStringLiteral("영영정의"), {QStringLiteral("본문에서 중요한 단어의 한글 뜻과 영영정의를 제시합니다.")}},
        {QStringLiteral("영영정의문제"), {QStringLiteral("'영영정의' 유형에 제작되어 있는 단어를 바탕으로, [보기]에 제시된 단어 중 영영정의를 보고 해당 단어를 찾아 쓰는 유형입니다."), QStringLiteral("'영영정의'가 이미 제작되어 있지 않는 경우 '영영정의'도 자동으로 같이 제작합니다.")}},
        {QStringLiteral("요약문"), {QStringLiteral("주어진 지문에 대해 영어 주제, 한글 주제, 영어 요약문, 한글 요약문을 제시합니다.")}},
        {QStringLiteral("커스텀"), {QStringLiteral("커스텀 프롬프트에 입력된 대로 주어진 지문을 처리합니다.")}},
        {QStringLiteral("음성파일"), {QStringLiteral("주어진 지문으로 mp3 음성 파일을 제작합니다. 우측의 '옵션'을 클릭하여 원하는 음성을 선택할 수 있습니다.")}},
    };
    return table;
}

// Scans the table in order, so the first entry with the name wins. Its lines are joined with line
// breaks, which puts the Normal and Hard descriptions on separate lines.
QString tooltip_text(const QString& type) {
    for (const TypeDescription& d : tooltip_descriptions())
        if (d.type == type) return d.lines.join(QLatin1Char('\n'));
    return NO_DESCRIPTION;
}

// The custom and audio types have launchers with names of their own, so they return before the
// general rule. The rest get the type name plus "_option": 순서 gives "순서_option", and 내용일치(한) gives
// "내용일치한_option".
QString option_launcher_name(const QString& type) {
    if (type == QStringLiteral("커스텀")) return QStringLiteral("open_custom_options");
    if (type == QStringLiteral("음성파일")) return QStringLiteral("open_voice_options");
    // Launcher names carry no parentheses: 내용일치(한) is "내용일치한".
    QString name = type;
    name.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    return name + QStringLiteral("_option");
}

// Each number is followed by a line break, the last one included. Blank cells are skipped, but a
// kept number is written as it stands in the cell, untrimmed: "3", " ", "4" gives "3\n4\n". Only
// the first column counts, so a number whose passage is empty is listed too.
QString waiting_ids_text(const std::vector<QStringList>& rows) {
    QString text;
    for (const QStringList& row : rows) {
        if (row.isEmpty()) continue;
        const QString& a = row.front();
        if (a.trimmed().isEmpty()) continue;
        text += a + QLatin1Char('\n');
    }
    return text;
}

// The box is written only on success; with every other status its old text stays. Filled means the
// sheet was read, not that it held any numbers: a sheet without them sets the box to empty text.
FetchStatus fetch_into_box(PassageBox& box, const std::optional<QString>& excel_file) {
    if (!excel_file || excel_file->isEmpty()) return FetchStatus::NoWorkbook;
    auto rows = workbook::workbook_store().read_texts(*excel_file, WAITING_SHEET);
    if (!rows) {
        // A workbook without the waiting sheet gets its own status and no log entry; other read
        // errors are logged with their reason.
        if (rows.error().code == platform::xlsx::ErrorCode::NoSuchSheet) return FetchStatus::NoWaitingSheet;
        app_logger().error(QStringLiteral("대기열을 읽지 못했습니다: ") + failure_text(rows.error()));
        return FetchStatus::ReadFailed;
    }
    box.set_text(waiting_ids_text(rows->held_rows(1)));
    return FetchStatus::Filled;
}

// The ordinary selections and the mock-test selections are saved in separate files, so both are
// loaded and handed over in a single reset.
void reset_make_questions_state(MakeQuestionsState& state) {
    state.reset(load_last_state(last_checkbox_state_file()), load_last_state실모(mock_last_state_file()));
}

// Decides for each box on its own. A set flag brings back the text saved in the file and leaves
// the workbook alone; a cleared flag fetches from the workbook. fetches gets an entry only for a
// fetched box, in box order, so its positions do not match the boxes: with the first flag set and
// the other two cleared, it holds two entries, for 자료 and then 실모.
RememberOutcome apply_remember_rule(MakeQuestionsState& state, PassageNumFile& file,
                                    const std::optional<QString>& excel_file) {
    RememberOutcome out;
    // Ties a box to its flag and its two keys so that one loop serves all three. The members are
    // references: writing b.flag sets the field in out.flags directly, even though the array is
    // const.
    struct Box {
        PassageBox& box;
        bool& flag;
        const QString& flag_key;
        const QString& text_key;
    };
    const Box boxes[] = {
        {state.지문번호입력창in문제제작, out.flags.문제, PassageNumFile::KEY_문제, PassageNumFile::TEXT_문제},
        {state.지문번호입력창in자료제작, out.flags.자료, PassageNumFile::KEY_자료, PassageNumFile::TEXT_자료},
        {state.지문번호입력창, out.flags.실모, PassageNumFile::KEY_실모, PassageNumFile::TEXT_실모},
    };
    for (const Box& b : boxes) {
        b.flag = file.load_flag(b.flag_key);
        if (b.flag) {
            b.box.set_text(file.load_text(b.text_key));
        } else {
            // Cleared first because a failed fetch leaves the box untouched, and text from before
            // would then look like numbers from the current workbook.
            b.box.set_text(QString());
            // The sheet is requested again for each box without a set flag, so one call can make
            // up to three reads, each with its own status.
            out.fetches.push_back(fetch_into_box(b.box, excel_file));
        }
    }
    return out;
}

}  // namespace sorvik::generation
