// Every answer of the development server has the form of a real server answer: its parser cuts
// it into cells, and its export shaping gives a passage box that is not empty.
#include "export/question_shaping.h"
#include "generation/result_parsers.h"
#include "shared/logging.h"
#include "support/english_pipeline.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <random>

using namespace sorvik;

namespace {

const QString kPassage = QStringLiteral("Cities are often several degrees warmer than the countryside around them.");

TEST(DevServerAnswers, EveryAnswerParsesAndShapesWithAPassageBox) {
    const platform::NlpPipeline* nlp = test::english_pipeline();
    ASSERT_TRUE(nlp);
    const QDir dir(QStringLiteral(SORVIK_SOURCE_DIR "/devserver/fixtures/results"));
    const QStringList files = dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    ASSERT_GT(files.size(), 30);
    Logger log(QStringLiteral("dev-answers"), LogLevel::Debug, nullptr);
    std::mt19937 rng(7);
    for (const QString& file : files) {
        const QString sheet_type = QFileInfo(file).completeBaseName();
        SCOPED_TRACE(sheet_type.toStdString());
        QFile f(dir.filePath(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = generation::collapse_double_line_breaks(QString::fromUtf8(f.readAll()));
        const generation::ParsedCells cells =
            generation::process_result_based_on_sheet_type(text, sheet_type, kPassage, QStringLiteral("1"), false,
                                                           *nlp, rng, log);
        ASSERT_FALSE(cells.cannot_cut()) << cells.reason.toStdString();
        ASSERT_TRUE(cells.c.has_value());

        const ShapingEntry* entry = FUNCTION_MAP.find(shaping_key_for_sheet(sheet_type));
        if (!entry || entry->writes_document) continue;  // laid out in the document itself
        ShapingInput row{QStringLiteral("1"), kPassage, *cells.c, cells.d.value_or(QString()),
                         cells.e.value_or(QString())};
        ShapingContext context{log, rng, nullptr, false};
        const ShapeResult shaped = entry->function(row, context);
        ASSERT_TRUE(shaped.has_value());
        // A passage, or the given sentence of 삽입: not empty and not a stray piece of a stem.
        EXPECT_GE(shaped->passage.split(QLatin1Char(' '), Qt::SkipEmptyParts).size(), 8)
            << "passage box: " << shaped->passage.left(80).toStdString();
        EXPECT_FALSE(shaped->passage.contains(QStringLiteral("고르시오")) ||
                     shaped->passage.contains(QStringLiteral("적절한 것은?")))
            << "the question stem is not in the passage box: " << shaped->passage.left(80).toStdString();
    }
}

}  // namespace
