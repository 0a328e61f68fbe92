// The question editor's explanations of a sheet: the guidance line under the boxes and the text
// of the help window ("도움말"). Both are chosen by the exact sheet name; any other name holding
// "실전모의고사" takes the mock-test text, every other name has none.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace sorvik::editor {

struct TextSection {
    QString header;      // with its brackets, e.g. "[유형설명]"
    QStringList lines;   // the section's text, one entry a line
};

// The sections of a key, in order; none when the sheet has no text.
std::optional<std::vector<TextSection>> guidance_sections(const QString& sheet_name);
std::optional<std::vector<TextSection>> help_sections(const QString& sheet_name);

// Guidance: every section one line, "header text" (its lines joined by a blank); empty for none.
QString guidance_text(const QString& sheet_name);
// Help: header on its own line, the text below, a blank line between sections; none for none.
std::optional<QString> help_text(const QString& sheet_name);

inline const QString NO_HELP_TITLE = QStringLiteral("경고");
inline const QString NO_HELP_TEXT = QStringLiteral("현재 유형은 도움말이 없습니다.");

// Every exact key of the tables (the mock-test rule not included).
QStringList text_keys();

}  // namespace sorvik::editor
