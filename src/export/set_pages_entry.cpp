#include "export/set_pages_entry.h"

#include "shared/logging.h"

namespace sorvik::booklet {

QString set_pages_not_built_line(const QString& row_key) {
    return QStringLiteral("%1: 실전모의고사·기출문제세트의 편집본 추출은 아직 지원되지 않아 추출하지 않습니다.")
        .arg(row_key);
}

bool set_pages_would_write(ExcelToWordConverter&, SetKind, const ExportWorkbook&, const QString&) {
    return false;
}

void handle_mock_test_문제지(ExcelToWordConverter& conv, const ExportWorkbook&, const QString& row_key,
                            docx::Document&, int, SectionsDict&) {
    conv.logger().info(set_pages_not_built_line(row_key));
}

void handle_past_test_문제지(ExcelToWordConverter& conv, const ExportWorkbook&, const QString& row_key,
                            docx::Document&, int, SectionsDict&) {
    conv.logger().info(set_pages_not_built_line(row_key));
}

void handle_mock_test_section_해설지(ExcelToWordConverter& conv, docx::Document&, const QString& title,
                                    const std::vector<AnswerRecord>&, const ColumnConfigurations&) {
    conv.logger().info(set_pages_not_built_line(title));
}

void handle_past_test_section_해설지(ExcelToWordConverter& conv, docx::Document&, const QString& title,
                                    const std::vector<AnswerRecord>&, const ColumnConfigurations&) {
    conv.logger().info(set_pages_not_built_line(title));
}

}  // namespace sorvik::booklet
