// A Word document made by python-docx - a cover with a header and a numbered list - and a copy of it
// whose one part is cut off in the middle by Python's zipfile, as a broken copy or download leaves
// it: that part is no longer XML, while the package and every other part are whole.
#pragma once

#include "support/python_peer.h"

#include <QString>
#include <gtest/gtest.h>

namespace sorvik::test {

// Writes the cover ("2025 소르빅고 표지", a numbered item, the header "머리글") to `path`.
inline bool write_cover_with_header(const QString& path) {
    const PeerResult r = run_python(QStringLiteral(R"(
import sys, docx
d = docx.Document()
d.add_paragraph("2025 소르빅고 표지")
d.add_paragraph("첫째 항목", style="List Number")
d.sections[0].header.paragraphs[0].text = "머리글"
d.save(sys.argv[1])
)"),
                                    {path});
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    return r.exit_code == 0;
}

// Writes `target`: the package at `source` with the first half of `part` only.
inline bool write_docx_with_cut_part(const QString& source, const QString& target, const QString& part) {
    const PeerResult r = run_python(QStringLiteral(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as whole, zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED) as cut:
    found = False
    for item in whole.infolist():
        data = whole.read(item)
        if item.filename == sys.argv[3]:
            data, found = data[:len(data) // 2], True
        cut.writestr(item, data)
sys.exit(0 if found else 3)
)"),
                                    {source, target, part});
    EXPECT_EQ(r.exit_code, 0) << r.err.toStdString();
    return r.exit_code == 0;
}

}  // namespace sorvik::test
