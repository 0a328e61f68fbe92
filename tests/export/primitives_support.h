// Shared by the tests of the styles and the writing primitives: a booklet document with the
// nine styles, and runs described compactly as text plus their switches.
#pragma once

#include "export/document_styles.h"
#include "export/formatting_primitives.h"
#include "platform/docx.h"

#include <QString>
#include <QStringList>

namespace sorvik::test::primitives {

namespace docx = sorvik::platform::docx;

inline docx::Document booklet_document(const booklet::StyleLayout& layout = {}) {
    docx::Document doc = docx::Document::blank();
    booklet::define_styles(doc, layout);
    return doc;
}

// "text" for a plain run, "text{B}", "text{BIU}" ... for runs with switches on.
inline QString describe(const docx::Run& r) {
    QString flags;
    if (r.bold().value_or(false)) flags += 'B';
    if (r.italic().value_or(false)) flags += 'I';
    if (r.underline().value_or(false)) flags += 'U';
    return flags.isEmpty() ? r.text() : r.text() + "{" + flags + "}";
}

inline QStringList describe(const docx::Paragraph& p) {
    QStringList out;
    for (const docx::Run& r : p.runs()) out << describe(r);
    return out;
}

}  // namespace sorvik::test::primitives
