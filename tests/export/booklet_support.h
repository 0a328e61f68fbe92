// What the converter, answer and booklet tests share: a converter whose boxes, log and
// passage-number box the test reads and sets, workbooks written through the store, and an
// outline of a written booklet by sections.
#pragma once

#include "export/answer_key.h"
#include "export/converter.h"
#include "export/document_styles.h"
#include "platform/docx.h"
#include "platform/docx_test_util.h"  // readable QString failures
#include "shared/logging.h"
#include "support/workbook_files.h"
#include "workbook/workbook_store.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

namespace sorvik::test::booklet_support {

namespace docx = sorvik::platform::docx;
namespace xlsx = sorvik::platform::xlsx;
using namespace sorvik::booklet;

using Rows = std::vector<QStringList>;
using SheetSpec = std::pair<QString, Rows>;

// A row of five cells: passage number, passage, question, answer, explanation.
inline QStringList row(const QString& id, const QString& question, const QString& answer = QStringLiteral("②"),
                       const QString& explanation = QStringLiteral("해설"),
                       const QString& passage = QStringLiteral("지문")) {
    return {id, passage, question, answer, explanation};
}

// A question cell that 빈칸추론 and similar cuts understand.
inline QString blank_question(const QString& marker = QStringLiteral("PASSAGE")) {
    return marker + QStringLiteral(" text.\nWhich of the following fits?\n① a\n② b\n③ c");
}

// Writes a workbook with these sheets (in order) and these text rows.
using test::make_workbook;

struct ShownError {
    QString title;
    QString text;
};

class ConverterHarness {
public:
    ConverterHarness() : log(std::make_shared<MemoryLogHandler>()) {
        logger.add_handler(log);
        settings.base_path = QStringLiteral(SORVIK_SOURCE_DIR);
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    QString workbook_path() const { return path(QStringLiteral("book.xlsx")); }
    QString output_path() const { return path(QStringLiteral("booklet.docx")); }

    ExcelToWordConverter& make() {
        converter = std::make_unique<ExcelToWordConverter>(
            settings, logger, [this] { return box; },
            [this](const QString& title, const QString& text) { errors.push_back({title, text}); },
            [this] { ++nothing_to_export; });
        return *converter;
    }

    // One run on the harness's workbook; returns whether the booklet was saved.
    bool run(const ExportState& state, const QStringList& order) {
        make().excel_to_word(workbook_path(), QStringLiteral("대기열"), output_path(), state, order);
        return converter->close_export_popup();
    }

    QStringList messages(LogLevel level) const {
        QStringList out;
        for (const LogRecord& r : log->records())
            if (r.level == level) out << r.message;
        return out;
    }
    QStringList all_messages() const { return log->messages(); }

    QTemporaryDir dir;
    Logger logger{QStringLiteral("booklet-test"), LogLevel::Debug, nullptr};
    std::shared_ptr<MemoryLogHandler> log;
    ConverterSettings settings;
    QString box;
    std::vector<ShownError> errors;
    int nothing_to_export = 0;
    std::unique_ptr<ExcelToWordConverter> converter;
};

// The smallest workbook that exports: one passage and its 빈칸추론_Normal question.
inline void simple_workbook(ConverterHarness& h) {
    make_workbook(h.workbook_path(), {{"대기열", {{"1", "지문"}}},
                                      {"빈칸추론_Normal", {row("1", blank_question("QUESTION-ONE"))}}});
    h.box = "1";
}

// The booklet body by sections: each section's paragraphs as "style|text".
struct OutlineSection {
    QStringList paragraphs;
    docx::Section properties;
    QStringList in_style(const QString& style) const {
        QStringList out;
        for (const QString& p : paragraphs)
            if (p.section(QLatin1Char('|'), 0, 0) == style) out << p.section(QLatin1Char('|'), 1);
        return out;
    }
};

inline std::vector<OutlineSection> outline(const docx::Document& doc) {
    std::vector<OutlineSection> out(1);
    for (const docx::Paragraph& p : doc.paragraphs()) {
        out.back().paragraphs << p.style_name() + QLatin1Char('|') + p.text();
        if (p.ends_section()) out.emplace_back();
    }
    const std::vector<docx::Section> sections = doc.sections();
    for (std::size_t i = 0; i < out.size() && i < sections.size(); ++i) out[i].properties = sections[i];
    return out;
}

// A picture of one colour as PNG bytes.
inline QByteArray solid_png(int width, int height, QColor color) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A cover of one section as a teacher types it: the three paragraphs that receive the cover
// texts, a red picture 6 inches wide and 3 high, a page break; the blank document's A4 page
// with 1-inch margins.
inline QString write_picture_cover(const QString& path) {
    docx::Document cover = docx::Document::blank();
    for (const QString& style : {SCHOOL_STYLE, EXAMTYPE_STYLE, WEEK_STYLE}) cover.add_paragraph_style(style, "Normal");
    cover.add_paragraph(SCHOOL_PLACEHOLDER, SCHOOL_STYLE);
    cover.add_paragraph(EXAMTYPE_PLACEHOLDER, EXAMTYPE_STYLE);
    cover.add_paragraph(WEEK_PLACEHOLDER, WEEK_STYLE);
    cover.add_paragraph().add_run().add_picture(solid_png(600, 300, Qt::red), docx::Length::inches(6));
    cover.add_page_break();
    cover.save(path);
    return path;
}

// A document with the booklet's styles for the writer tests.
inline docx::Document styled_document() {
    docx::Document doc = docx::Document::blank();
    define_styles(doc, {});
    return doc;
}

// An A4 document with the booklet's styles (made from `layout`) and margins, in one column or
// two, as the export starts one.
inline docx::Document a4_booklet_document(const StyleLayout& layout = {}, bool two_columns = false) {
    docx::Document doc = docx::Document::blank();
    define_styles(doc, layout);
    doc.first_section().set_page_size(docx::Length::cm(21), docx::Length::cm(29.7));
    set_booklet_margins(doc.last_section());
    set_section_columns(doc.last_section(), two_columns);
    return doc;
}

}  // namespace sorvik::test::booklet_support
