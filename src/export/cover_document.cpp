#include "export/cover_document.h"

#include "shared/file_failure_texts.h"

#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <vector>

namespace sorvik::booklet {

namespace docx = platform::docx;

namespace {

// The template, read under the layer's limits. A file nested too deeply for the program is
// damaged or made to harm: the teacher is told so in words of the program, not of XML parts.
// The parts the booklet only copies count as well (a header, the numbering), nested too deeply
// or not XML at all: the booklet would hand them on to the word processors that open it.
docx::Document open_template(const QString& path) {
    try {
        docx::Document doc = docx::Document::open(path);
        doc.check_nesting_of_parts();
        return doc;
    } catch (const docx::DocxNestingError&) {
        throw docx::DocxNestingError(COVER_TOO_DEEP_TEXT.arg(QFileInfo(path).fileName()).arg(docx::MAX_XML_DEPTH));
    }
}

}  // namespace

docx::Document open_cover_document(const QString& path) {
    docx::Document doc = open_template(path);
    const std::vector<docx::Paragraph> paragraphs = doc.paragraphs();
    const auto tail = paragraphs.end() - static_cast<std::ptrdiff_t>(std::min<std::size_t>(paragraphs.size(), 3));
    const bool ends_in_break =
        std::any_of(tail, paragraphs.end(), [](const docx::Paragraph& p) { return p.holds_page_break(); });
    if (ends_in_break) doc.remove_trailing_blank_paragraphs(true);

    // The cover's last paragraph closes its section; a page break at its very end gives way to
    // the section break, which starts the next page by itself. A template that closes its cover
    // itself (the shipped covers do, with the page break in that last paragraph) is kept as it
    // is: its booklet section only has to start on a page of its own.
    docx::Section booklet = doc.end_section_at_last_block(docx::SectionStart::NewPage, true);
    const auto start = booklet.start_type();
    if (!ends_in_break && (start == docx::SectionStart::Continuous || start == docx::SectionStart::NewColumn))
        booklet.set_start_type(docx::SectionStart::NewPage);
    std::vector<docx::Section> sections = doc.sections();
    sections[sections.size() - 2].set_columns(1, false);  // the section the cover ends in
    sections.back().set_columns(1, false);
    return doc;
}

docx::Document open_cover_to_print(const QString& path) {
    try {
        return open_cover_document(path);
    } catch (const docx::DocxNestingError&) {
        throw;  // already said in the teacher's words
    } catch (const docx::DocxError& e) {
        throw docx::DocxError(
            with_system_text(COVER_UNREADABLE_TEXT.arg(QFileInfo(path).fileName()), e.message()),
            e.error_number());
    }
}

void prepare_booklet_document(docx::Document& doc, const StyleLayout& layout) {
    define_styles(doc, layout);
    doc.set_compatibility_option(QStringLiteral("doNotExpandShiftReturn"));
}

std::optional<QString> cover_refusal(const QString& path) {
    try {
        docx::Document doc = open_cover_to_print(path);
        prepare_booklet_document(doc, StyleLayout{});
        docx::Document::from_bytes(doc.to_bytes());
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return std::nullopt;
}

}  // namespace sorvik::booklet
