// The past-exam set a new user makes of a whole exam of the question bank ("기출문제(원본)
// 불러오기", 1학년, 2024, 3월, every item added and imported), through the program's own loader
// against the development server over real HTTP, then exported through the real export and
// read back with python-docx: every row of the set's answer key holds its own question's
// explanation - a single item's explanation, and for each question of a long reading item the
// part of the item's explanation that its own marker introduces, the translation after the
// last - and no other question's. With SORVIK_BOOKLETS_DIR set, the booklet is copied there.
#include "booklet_reading.h"
#include "generation/run_fixture.h"

#include "bank/past_exam_set.h"
#include "export/converter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace sorvik;
using namespace sorvik::test;
using namespace sorvik::test::booklet_reading;

namespace {

// The question bank's items as the development server hands them out, in exam order.
QJsonArray bank_items() {
    QFile f(QStringLiteral(SORVIK_SOURCE_DIR "/devserver/fixtures/bank/items.json"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(f.readAll()).array();
}

// What each question of an item must find in its explanation cell: the item's explanation
// (a long reading item: one part per sub-question, cut at its markers, the translation with
// the last).
std::vector<QStringList> own_texts(const QJsonObject& item) {
    const QString explanation = item["explanation"].toString();
    const QString translation = item["translation"].toString();
    static const QRegularExpression marker(QStringLiteral("문제\\d+\\)"));
    QStringList parts = explanation.split(marker, Qt::SkipEmptyParts);
    for (QString& p : parts) p = p.trimmed();
    parts.removeAll(QString());
    if (!explanation.contains(marker)) return {{explanation.trimmed(), translation}};
    std::vector<QStringList> out;
    for (const QString& p : parts) out.push_back({p});
    out.back() << translation;
    return out;
}

class PastExamKey : public RunTest {};

TEST_F(PastExamKey, EveryRowHoldsItsOwnQuestionsExplanation) {
    make_workbook({{QStringLiteral("1"), QStringLiteral("passage")}});
    struct NoPrompts : bank::BankPrompts {
        void show_info(const QString& t, const QString& x) override { shown << t + " | " + x; }
        void show_warning(const QString& t, const QString& x) override { shown << t + " | " + x; }
        void show_error(const QString& t, const QString& x) override { shown << t + " | " + x; }
        QString ask_save_file_name(const QString&, const QString&) override { return {}; }
        QStringList shown;
    } prompts;
    bank::PastExamSetBuilder builder(*grid, prompts, path, QString::fromStdString(server.base_url()), runtime().user_token);
    const std::optional<bank::ExamFetch> fetched =
        builder.fetch_exam(QStringLiteral("2024"), QStringLiteral("1학년"), QStringLiteral("3월"));
    ASSERT_TRUE(fetched);
    QStringList ids;
    for (const bank::ListRow& r : fetched->rows) ids << r.value(0);
    // "전체 추가": every row of the exam, a repeated id among them (told once, not added).
    ASSERT_TRUE(builder.import_items(ids, bank::SetTarget::New, QString()));

    Logger logger(QStringLiteral("booklet"), LogLevel::Debug, nullptr);
    QStringList shown;
    booklet::ExcelToWordConverter converter(
        booklet::default_converter_settings(QStringLiteral(SORVIK_SOURCE_DIR), QString::fromStdString(server.base_url())),
        logger, [] { return QString(); }, [&shown](const QString& t, const QString& x) { shown << t + ": " + x; },
        [&shown] { shown << QStringLiteral("nothing to export"); });
    const QString set_name = QStringLiteral("기출문제세트1");
    const QString out = QDir(home->path()).filePath(QStringLiteral("기출문제세트1.docx"));
    converter.excel_to_word(path, QStringLiteral("대기열"), out, {{set_name, true}}, {set_name});
    ASSERT_TRUE(converter.close_export_popup());
    EXPECT_TRUE(shown.isEmpty()) << shown.join("\n").toStdString();
    if (const QString keep = qEnvironmentVariable("SORVIK_BOOKLETS_DIR"); !keep.isEmpty()) {
        QDir().mkpath(keep);
        QFile::remove(QDir(keep).filePath(QFileInfo(out).fileName()));
        QFile::copy(out, QDir(keep).filePath(QFileInfo(out).fileName()));
    }

    const Booklet b = read_booklet(out);
    ASSERT_EQ(b.answers.count(QStringLiteral("1. ") + set_name), 1u);
    const AnswerSection& key = b.answers.at(QStringLiteral("1. ") + set_name);

    // The questions in the set's order, each with the texts its cell must hold; a row without a
    // question text is left out of the booklet.
    std::map<QString, QJsonObject> by_number;
    for (const QJsonValue& v : bank_items()) by_number[v.toObject()["number"].toString()] = v.toObject();
    std::vector<QStringList> expected;
    for (const QStringList& r : sheet(set_name)) {
        if (r.value(2).trimmed().isEmpty()) continue;
        const QString number = r.value(0).section(QStringLiteral(" // "), 0, 0).section(QLatin1Char('-'), 3);
        ASSERT_EQ(by_number.count(number), 1u) << r.value(0).toStdString();
        for (const QStringList& texts : own_texts(by_number.at(number))) expected.push_back(texts);
    }
    // 18 items with a text (the exam's item 20 comes in the bank's second, empty row), two of
    // them long readings of 2 and 3 questions.
    ASSERT_EQ(expected.size(), 21u);
    ASSERT_EQ(key.rows.size(), expected.size()) << "one row per question";

    QStringList faults;
    for (std::size_t q = 0; q < expected.size(); ++q) {
        const QString cell = key.rows[q].value(2);
        const QString where = QStringLiteral("row %1 (%2): ").arg(q + 1).arg(cell.left(40));
        if (key.rows[q].value(0) != QString::number(q + 1)) faults << where + "numbered " + key.rows[q].value(0);
        for (const QString& text : expected[q])
            if (!text.isEmpty() && !cell.contains(text)) faults << where + "lacks its own \"" + text.left(40) + "\"";
        // No other question's explanation (the translations of one item's questions are one).
        for (std::size_t other = 0; other < expected.size(); ++other)
            if (other != q && !expected[other].front().isEmpty() && !expected[q].contains(expected[other].front()) &&
                cell.contains(expected[other].front()))
                faults << where + "holds question " + QString::number(other + 1) + "'s explanation";
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
}

}  // namespace
