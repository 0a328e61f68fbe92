/*
 * Finds a shaping function by its text key, calls it and reports the result as a status. The map
 * is built once, from the regular sheets' entries and the set pages' entries, and an entry says
 * besides its function whether that function writes into the document and whether it takes the
 * two-column setting. shape_question cuts the caller's context down to what the entry allows
 * before it calls. A standard exception from the function is logged and becomes a Failed outcome
 * that still carries the row's own texts, so it does not reach the page writer.
 */
#include "export/shaping_table.h"

#include "export/set_shaping.h"
#include "shared/logging.h"

namespace sorvik {

namespace {

void add_regular_sheet_entries(std::map<QString, ShapingEntry>& map) {
    const auto plain = [&map](const char* key, ShapingFunction f) {
        map[QString::fromUtf8(key)] = ShapingEntry{f, false, false};
    };
    const auto writes = [&map](const char* key, ShapingFunction f, bool two_column = false) {
        map[QString::fromUtf8(key)] = ShapingEntry{f, true, two_column};
    };

    plain("어휘1단계_편집", &어휘1단계_편집);
    plain("어휘2단계_편집", &어휘2단계_편집);
    plain("어법1단계_편집", &어법1단계_편집);
    plain("어휘3단계_편집", &어휘3단계_편집);
    plain("어법2단계_편집", &어법2단계_편집);
    plain("밑줄의미_편집", &밑줄의미_편집);
    plain("함축의미_편집", &함축의미_편집);
    plain("빈칸추론_편집", &빈칸추론_편집);
    plain("순서_편집", &순서_편집);
    plain("삽입_편집", &삽입_편집);
    plain("어휘종합_편집", &어휘종합_편집);
    plain("내용종합_편집", &내용종합_편집);
    plain("동형문제_편집", &동형문제_편집);
    plain("영영정의문제_편집", &영영정의문제_편집);

    writes("빈칸암기_편집", &빈칸암기_편집);
    writes("빈칸암기_정답_편집", &빈칸암기_정답_편집);
    writes("연결어_편집", &연결어_편집, true);
    writes("동반의어문제1_편집", &동반의어문제_편집);
    writes("동반의어문제2_편집", &동반의어문제_편집);

    // Their section layouts work on the row's own texts.
    for (const char* key : {"내용일치_편집", "내용일치한_편집", "무관한문장_편집", "추론_편집",
                            "추론불가_편집", "주제_편집", "제목_편집", "요지_편집", "요약_편집",
                            "영작1_편집", "영작2_편집", "동반의어_편집", "영영정의_편집",
                            "요약문_편집", "커스텀_편집"})
        plain(key, &그대로_편집);
}

std::map<QString, ShapingEntry> build_function_map() {
    std::map<QString, ShapingEntry> map;
    add_regular_sheet_entries(map);
    add_set_shaping_entries(map);
    return map;
}

}  // namespace

const std::map<QString, ShapingEntry>& ShapingTable::entries() const {
    static const std::map<QString, ShapingEntry> map = build_function_map();
    return map;
}

// The result points into the one static map, which is not changed after it is built, so callers
// may hold on to the pointer.
const ShapingEntry* ShapingTable::find(const QString& key) const {
    const auto& map = entries();
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

ShapingOutcome shape_question(const QString& function_name, const ShapingInput& row,
                              ShapingContext& context) {
    using Status = ShapingOutcome::Status;
    const ShapingEntry* entry = FUNCTION_MAP.find(function_name);
    if (!entry) {
        context.logger.error(
            QStringLiteral("Function %1 not found in FUNCTION_MAP.").arg(function_name));
        return ShapingOutcome{Status::NotFound, {}};
    }

    // Two columns need both the entry's flag and the caller's setting; of the regular sheets' keys
    // only 연결어_편집 can see true. A function registered through plain gets a null document.
    ShapingContext call{context.logger, context.random,
                        entry->writes_document ? context.document : nullptr,
                        entry->takes_two_column && context.two_column};
    try {
        ShapeResult result = entry->function(row, call);
        // An empty result is a refusal, as from 어휘2단계_편집 when "Original Words:" does not stand
        // exactly once.
        if (!result) return ShapingOutcome{Status::Skipped, {}};
        return ShapingOutcome{Status::Shaped, std::move(*result)};
    } catch (const std::exception& e) {
        context.logger.error(QStringLiteral("Error executing %1: %2")
                                 .arg(function_name, QString::fromUtf8(e.what())));
        return ShapingOutcome{Status::Failed,
                              ShapedQuestion{row.title, row.passage, QString(), QString(),
                                             row.answer_part, row.explanation_part}};
    }
}

}  // namespace sorvik
