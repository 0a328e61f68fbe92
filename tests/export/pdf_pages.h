// The text lines of a PDF's pages as poppler places them (pdftotext -bbox-layout), for the
// tests that read a booklet LibreOffice laid out, and the rendering of a written document.
#pragma once

#include "platform/docx.h"
#include "support/libreoffice.h"

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace sorvik::test {

// One text line of a rendered page.
struct Line {
    double x = 0, y = 0;  // top left
    QString text;
};
struct Page {
    double width = 0, height = 0;  // in points
    std::vector<Line> lines;
};

// The lines of every page, as poppler places them.
inline std::vector<Page> page_lines(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-enc", "UTF-8", "-bbox-layout", pdf, "-"});
    EXPECT_TRUE(p.waitForFinished(120000));
    QXmlStreamReader xml(p.readAllStandardOutput());
    std::vector<Page> pages;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == u"page") {
            pages.push_back(Page{xml.attributes().value("width").toDouble(), xml.attributes().value("height").toDouble(), {}});
        } else if (xml.name() == u"line" && !pages.empty()) {
            Line line{xml.attributes().value("xMin").toDouble(), xml.attributes().value("yMin").toDouble(), {}};
            QStringList words;
            while (xml.readNextStartElement()) words << xml.readElementText();
            line.text = words.join(' ');
            pages.back().lines.push_back(line);
        }
    }
    return pages;
}

// The lines of one column of a page (of one or two), top to bottom.
inline std::vector<Line> column_lines(const Page& page, int columns, int column) {
    std::vector<Line> out;
    for (const Line& l : page.lines)
        if (columns == 1 || (l.x < page.width / 2 ? 0 : 1) == column) out.push_back(l);
    std::sort(out.begin(), out.end(), [](const Line& a, const Line& b) { return a.y < b.y; });
    return out;
}

// Has LibreOffice render the document at `docx_path` into `out_dir`, keeps the pages as
// build/screens/<name>-<n>.png (at `dpi`) to be looked at and returns their lines.
inline std::vector<Page> render_pages(const QString& docx_path, const QString& out_dir, const QString& name, int dpi = 60) {
    QDir().mkpath(out_dir);
    const Conversion conversion = convert_with_libreoffice(docx_path, out_dir);
    EXPECT_TRUE(conversion.ok) << conversion.error.toStdString();
    QString why;
    EXPECT_TRUE(keep_pages_as_pictures(conversion.output_path, name, dpi, &why)) << why.toStdString();
    return page_lines(conversion.output_path);
}

// The same for a document written here, saved to `docx_path` first.
inline std::vector<Page> render_booklet(const platform::docx::Document& doc, const QString& docx_path,
                                        const QString& out_dir, const QString& name) {
    doc.save(docx_path);
    return render_pages(docx_path, out_dir, name);
}

}  // namespace sorvik::test
