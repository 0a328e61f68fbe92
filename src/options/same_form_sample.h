// The same-form ("동형문제") sample: four sections under the marker lines "[Passage]",
// "[Question]", "[Answer]" and "[Explanation]"; its serialised form, the parse back into the four
// boxes, the sample file "last_copy_question.txt" and the sample presets
// "copyquestion_presets.json". Plain logic under the sample editor's window.
#pragma once

#include "options/preset_file.h"

#include <QString>
#include <nlohmann/json.hpp>

#include <map>
#include <optional>

namespace sorvik::options {

inline const QString COPY_QUESTION_PRESETS_FILE = QStringLiteral("copyquestion_presets.json");
// The explanation written for an empty "해설" ...
inline const QString DEFAULT_EXPLANATION_SAVED = QStringLiteral("(Write your own explanation for the answer(s))");
// ... and the one shown when the sample file's explanation is empty.
inline const QString DEFAULT_EXPLANATION_READ = QStringLiteral("(Write your own explanation on the answer(s))");
inline const QString SAMPLE_INCOMPLETE_TITLE = QStringLiteral("Warning");
inline const QString SAMPLE_INCOMPLETE_TEXT = QStringLiteral("'지문', '문제', '정답'란을 모두 채워주세요.");
inline const QString SAMPLE_PRESET_PROMPT = QStringLiteral("불러올 프리셋을 선택하세요");

struct SameFormSample {
    QString passage, question, answer, explanation;
    bool operator==(const SameFormSample&) const = default;
};

// "[Passage]\n…\n[Question]\n…\n[Answer]\n…\n[Explanation]\n…": each value trimmed, an empty
// explanation written as the default, LF line breaks, none at the end.
QString serialise_sample(const SameFormSample& sample);

// The sample text split into its four sections (each trimmed). A line that begins with a marker
// opens that section and adds the rest of the line (the marker removed); lines before the first
// marker are dropped; a marker that comes twice adds to the same section. `from_file`: an empty
// explanation becomes "(Write your own explanation on the answer(s))"; a composer row's sample
// keeps it empty.
SameFormSample parse_sample(const QString& text, bool from_file);

// The sample as the boxes give it: none when the passage, the question or the answer is empty
// after trimming (the window then shows the warning); otherwise the serialised text.
std::optional<QString> sample_from_boxes(const SameFormSample& boxes);

// The sample file's text, or none when it does not exist or cannot be read (UTF-8).
std::optional<QString> read_sample_file(const QString& path);
// Writes the sample atomically (a failed write keeps the old file); the folder is made when
// missing. False with `error` set on failure.
bool write_sample_file(const QString& path, const QString& text, QString* error = nullptr);

// "모든 동형문제에 적용": the sample under the number (from 1) of every row whose type is
// "동형문제", replacing their own samples; `row_types` in row order.
void apply_sample_to_all(std::map<int, QString>& contents, const QStringList& row_types, const QString& sample);

// A preset of the sample editor: the four trimmed box texts under "지문", "문제", "정답", "해설"
// ("해설" as typed, without the default).
nlohmann::ordered_json sample_preset(const SameFormSample& boxes);
// The boxes of a preset; a missing key gives an empty box.
SameFormSample sample_of_preset(const nlohmann::ordered_json& preset);

}  // namespace sorvik::options
