// What the development server's question bank holds: a new user's server (scripts/run.sh starts
// it without options) serves whole items only, as a real bank does; the rows and odd entries
// that the importers' tests need come only with the tests' option.
#include "bank/bank_client.h"
#include "bank/exam_year_workbook.h"
#include "devserver/bank_endpoints.h"
#include "devserver/dev_server.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace sorvik;
using namespace sorvik::bank;

namespace {

// Every row of every year workbook the server lists, and the variant-set list.
struct BankContents {
    std::vector<ExamRow> rows;
    std::vector<VariantFileEntry> variant_sets;
    std::vector<long> variant_statuses;  // of each listed set's file, in list order
};

BankContents fetch_all(dev::DevServerOptions options) {
    dev::DevServer server(options);
    BankContents out;
    EXPECT_NE(server.start(), 0);
    BankClient client(QString::fromStdString(server.base_url()), std::nullopt);
    const BankAnswer list = client.list_excel_files();
    EXPECT_TRUE(list.ok());
    const QStringList years = parse_year_list(list.body).value_or(QStringList());
    EXPECT_FALSE(years.isEmpty());
    for (const QString& year : years) {
        const BankAnswer file = client.get_excel_file(year);
        EXPECT_TRUE(file.ok()) << year.toStdString();
        ExamYearRead read = read_exam_year_workbook(file.body);
        EXPECT_TRUE(read.ok()) << year.toStdString();
        for (ExamRow& r : read.rows) out.rows.push_back(std::move(r));
    }
    const BankAnswer sets = client.list_excel_files_Sorvik();
    EXPECT_TRUE(sets.ok());
    out.variant_sets = parse_variant_file_list(sets.body);
    for (const VariantFileEntry& e : out.variant_sets) {
        const QString name = e.year.right(2) + "-" + e.month + "-g" + e.grade.left(1) + ".xlsx";
        out.variant_statuses.push_back(client.get_excel_file_Sorvik(name).status);
    }
    return out;
}

const QStringList kPastExamTypes = {"목적", "심경", "주장",   "함축의미", "요지", "주제",     "제목",
                                    "도표", "일치", "안내문", "어법",     "어휘", "빈칸추론", "무관한 문장",
                                    "순서", "삽입", "요약",   "장문독해1", "장문독해2"};

TEST(DevBankContents, ANewUsersBankHoldsWholeItemsUnderOneIdEach) {
    const BankContents bank = fetch_all({});
    ASSERT_FALSE(bank.rows.empty());
    const QRegularExpression id_form(QStringLiteral("^\\d\\d-\\d\\d-고[123]-\\d+(~\\d+)?$"));
    QSet<QString> seen;
    for (const ExamRow& r : bank.rows) {
        SCOPED_TRACE(r.id().toStdString());
        EXPECT_TRUE(r.id_is_text);
        EXPECT_TRUE(id_form.match(r.id()).hasMatch());
        EXPECT_FALSE(seen.contains(r.id())) << "a repeated id";
        seen.insert(r.id());
        for (int column : {1, 2, 3, 5})  // passage, question, answer, translation
            EXPECT_FALSE(r.value(column).trimmed().isEmpty()) << "column " << column;
        bool rate_is_number = false;
        r.value(7).toDouble(&rate_is_number);
        EXPECT_TRUE(rate_is_number) << "rate '" << r.value(7).toStdString() << "'";
        EXPECT_TRUE(kPastExamTypes.contains(r.value(13))) << r.value(13).toStdString();
    }
    // The item that a broken second row used to replace is there once, whole.
    const auto argument = std::find_if(bank.rows.begin(), bank.rows.end(),
                                       [](const ExamRow& r) { return r.id() == "24-03-고1-20"; });
    ASSERT_NE(argument, bank.rows.end());
    EXPECT_EQ(argument->value(13), "주장");
    // Every listed variant set has a month in digits and is served.
    ASSERT_FALSE(bank.variant_sets.empty());
    for (std::size_t i = 0; i < bank.variant_sets.size(); ++i) {
        const QString month = bank.variant_sets[i].month;
        SCOPED_TRACE(month.toStdString());
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+$")).match(month).hasMatch());
        EXPECT_EQ(bank.variant_statuses[i], 200);
    }
}

TEST(DevBankContents, TheTestsOptionAddsTheEdgeRowsAndOddSets) {
    const BankContents plain = fetch_all({});
    const BankContents bank = fetch_all({.bank_test_rows = true});
    EXPECT_GT(bank.rows.size(), plain.rows.size());
    auto count = [&](const QString& id) {
        return std::count_if(bank.rows.begin(), bank.rows.end(), [&](const ExamRow& r) { return r.id() == id; });
    };
    EXPECT_EQ(count("24-03-고1-20"), 2);   // a repeated id
    EXPECT_EQ(count("24-03-고1-41a"), 1);  // a number with a letter
    EXPECT_EQ(count("24-03-고1"), 1);      // no question number
    EXPECT_EQ(count("24-3-고3-18"), 1);    // an exam whose month has one digit
    EXPECT_TRUE(std::any_of(bank.rows.begin(), bank.rows.end(), [](const ExamRow& r) { return !r.id_is_text; }));
    bool odd_month = false, absent = false;
    for (std::size_t i = 0; i < bank.variant_sets.size(); ++i) {
        odd_month |= bank.variant_sets[i].month == "특별" && bank.variant_statuses[i] == 200;
        absent |= bank.variant_sets[i].month == "9" && bank.variant_statuses[i] == 404;
    }
    EXPECT_TRUE(odd_month);
    EXPECT_TRUE(absent);
}

}  // namespace
