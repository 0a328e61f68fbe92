/*
 * Converts a four-part sample between its box texts, the marker text and a preset object.
 * Serialising and parsing share one marker list, and both trim the parts, so a sample survives the
 * round trip apart from outer blanks and the default explanation. sample_from_boxes checks the
 * required parts before serialising, while serialise_sample itself checks nothing. The file
 * functions pass the text on without parsing it.
 */
#include "options/same_form_sample.h"

#include "shared/copy_sample_file.h"
#include "workbook/file_util.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <array>

namespace sorvik::options {

namespace {

// The order is that of the SameFormSample fields; serialise_sample and parse_sample pair markers
// and parts by index.
const std::array<QString, 4>& markers() {
    static const std::array<QString, 4> m = {QStringLiteral("[Passage]"), QStringLiteral("[Question]"),
                                             QStringLiteral("[Answer]"), QStringLiteral("[Explanation]")};
    return m;
}

SameFormSample trimmed(const SameFormSample& s) {
    return {s.passage.trimmed(), s.question.trimmed(), s.answer.trimmed(), s.explanation.trimmed()};
}

}  // namespace

QString serialise_sample(const SameFormSample& sample) {
    SameFormSample s = trimmed(sample);
    // Filled in on the trimmed copy, so the caller's sample keeps its empty explanation.
    if (s.explanation.isEmpty()) s.explanation = DEFAULT_EXPLANATION_SAVED;
    const std::array<const QString*, 4> values = {&s.passage, &s.question, &s.answer, &s.explanation};
    QStringList parts;
    for (std::size_t i = 0; i < 4; ++i) parts << markers()[i] << *values[i];
    return parts.join(QLatin1Char('\n'));
}

SameFormSample parse_sample(const QString& text, bool from_file) {
    std::array<QString, 4> sections;
    int current = -1;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Drops the carriage return that a CRLF file leaves after the split at LF.
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        int opened = -1;
        // Only a marker at the very start of a line counts; with a blank before it the line is
        // ordinary text.
        for (int m = 0; m < 4 && opened < 0; ++m)
            if (line.startsWith(markers()[static_cast<std::size_t>(m)])) opened = m;
        if (opened >= 0) {
            current = opened;
            QString rest = line;
            // Removes each occurrence of this marker in the line, not just the first. "[Answer] 3"
            // adds "3" and a line break to the answer.
            rest.remove(markers()[static_cast<std::size_t>(opened)]);
            sections[static_cast<std::size_t>(current)] += rest.trimmed() + QLatin1Char('\n');
        } else if (current >= 0) {
            sections[static_cast<std::size_t>(current)] += line + QLatin1Char('\n');
        }
    }
    // Trimming also takes off the line break that was added after the last line of each section.
    SameFormSample s = trimmed({sections[0], sections[1], sections[2], sections[3]});
    if (from_file && s.explanation.isEmpty()) s.explanation = DEFAULT_EXPLANATION_READ;
    return s;
}

std::optional<QString> sample_from_boxes(const SameFormSample& boxes) {
    const SameFormSample s = trimmed(boxes);
    if (s.passage.isEmpty() || s.question.isEmpty() || s.answer.isEmpty()) return std::nullopt;
    return serialise_sample(s);
}

std::optional<QString> read_sample_file(const QString& path) {
    const CopySampleRead r = read_last_copy_question(path);
    if (r.status != CopySampleRead::Status::Loaded) return std::nullopt;
    return r.text;
}

bool write_sample_file(const QString& path, const QString& text, QString* error) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    return workbook::write_file_atomically(path, text.toUtf8(), error);
}

void apply_sample_to_all(std::map<int, QString>& contents, const QStringList& row_types, const QString& sample) {
    // List positions count from 0 and the map's keys from 1: for the rows "추론", "동형문제" only
    // contents[2] is set. Entries of other rows stay untouched.
    for (int i = 0; i < row_types.size(); ++i)
        if (row_types[i] == QStringLiteral("동형문제")) contents[i + 1] = sample;
}

nlohmann::ordered_json sample_preset(const SameFormSample& boxes) {
    const SameFormSample s = trimmed(boxes);
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    p["지문"] = s.passage.toStdString();
    p["문제"] = s.question.toStdString();
    p["정답"] = s.answer.toStdString();
    p["해설"] = s.explanation.toStdString();
    return p;
}

SameFormSample sample_of_preset(const nlohmann::ordered_json& preset) {
    auto get = [&](const char* key) {
        if (!preset.is_object()) return QString();
        auto it = preset.find(key);
        // A value that is not a string counts as missing, since get<std::string>() would throw on
        // it.
        return it != preset.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
    };
    return {get("지문"), get("문제"), get("정답"), get("해설")};
}

}  // namespace sorvik::options
