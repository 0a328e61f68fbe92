// The text lines of a PDF's pages as poppler places them (pdftotext -bbox-layout), for the
// tests that read a booklet LibreOffice laid out.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <vector>

namespace sorvik::test {

// One text line of a rendered page.
struct Line {
    double x = 0, y = 0;  // top left
    QString text;
};
struct Page {
    double width = 0;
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
            pages.push_back(Page{xml.attributes().value("width").toDouble(), {}});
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

}  // namespace sorvik::test
