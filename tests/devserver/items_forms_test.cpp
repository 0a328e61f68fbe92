// Every item the development server makes, for every sheet_type the program sends it (the
// question and material types of Make Questions at both levels, the mock test's "_실모" forms,
// the same-form type with its sample), on three passages a teacher might type: the program's
// own result parser cuts it into filled cells, the cells hold the passage's words and none of
// the text the server's fixed answers were written for, and the answer names a choice the
// question has.
#include "items_support.h"

#include "generation/make_questions_state.h"
#include "generation/mock_test.h"
#include "generation/result_parsers.h"
#include "shared/constants.h"
#include "shared/logging.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace sorvik;
using namespace sorvik::test::teacher_passages;

namespace {

const QString kSample = QStringLiteral(
    "[Passage]\nMany people believe that talent decides success, but research suggests that __________ matters more.\n"
    "[Question]\n다음 빈칸에 들어갈 말로 가장 적절한 것은?\n① luck\n② persistence\n③ wealth\n④ age\n⑤ speed\n"
    "[Answer]\n②\n[Explanation]\n끈기가 알맞다.");

// The sheet_types the program sends the server: those of the Make Questions dialog but the
// three quizzes it makes itself and the audio files, and the mock test's.
QStringList server_sheet_types() {
    QStringList out = generation::문제checkbox_keys();
    for (const QString& key : generation::자료checkbox_keys())
        if (!key.startsWith(QStringLiteral("음성파일")) && !key.contains(QStringLiteral("문제"))) out << key;
    for (const QString& type : 실모rows) out << type + QStringLiteral("_Normal_실모");
    for (const QString& type : 실모rows_with_hard_level) out << type + QStringLiteral("_Hard_실모");
    return out;
}

QString sent_passage(const QString& sheet_type, const QString& passage) {
    return sheet_type.startsWith(QStringLiteral("동형문제")) ? kSample + QStringLiteral("\n\n#Your Passage\n") + passage : passage;
}

QString item(const QString& sheet_type, const QString& passage, int variant = 0) {
    return dev::items::make_item({sheet_type, sent_passage(sheet_type, passage), QStringLiteral("요약해 주세요"),
                                  nlohmann::ordered_json::array(), variant});
}

class ItemForms : public test::items::WithEnglishPipeline {
protected:
    generation::ParsedCells cells_of(const QString& text, const QString& sheet_type, const QString& passage) {
        const QString collapsed = generation::collapse_double_line_breaks(text);
        if (sheet_type.endsWith(QStringLiteral("_실모")))
            return generation::mock_test_result_cells(collapsed, sheet_type, QStringLiteral("12"), *nlp, rng_, log_);
        return generation::process_result_based_on_sheet_type(collapsed, sheet_type, passage, QStringLiteral("12"), false,
                                                              *nlp, rng_, log_);
    }
    std::mt19937 rng_{3};
    Logger log_{QStringLiteral("items-test"), LogLevel::Info, nullptr};
};

}  // namespace

TEST_F(ItemForms, EveryTypeOnEveryPassageIsCutIntoFilledCellsOfThatPassage) {
    const QStringList types = server_sheet_types();
    ASSERT_EQ(types.size(), 41 + 4 + 19 + 8);
    static const QRegularExpression order_label(QStringLiteral("\\([A-D]\\)|\\(\\d+\\)"));
    for (const QString& passage : kAll) {
        const QSet<QString> words = passage_words(passage);
        for (const QString& type : types) {
            SCOPED_TRACE((type + QStringLiteral(" on ") + passage.left(30)).toStdString());
            const QString text = item(type, passage);
            ASSERT_NE(text, QStringLiteral("Error"));
            const generation::ParsedCells cells = cells_of(text, type, sent_passage(type, passage));
            ASSERT_FALSE(cells.cannot_cut()) << cells.reason.toStdString() << "\n" << text.toStdString();
            ASSERT_TRUE(cells.c && !cells.c->trimmed().isEmpty()) << text.toStdString();
            const QString c = *cells.c;
            EXPECT_GE(shared_words(c, words), 3) << c.toStdString();
            for (const QString& canned : kCannedWords)
                EXPECT_FALSE(text.contains(canned, Qt::CaseInsensitive)) << canned.toStdString();
            if (cells.value_count() == 1) continue;
            ASSERT_EQ(cells.value_count(), 3) << text.toStdString();
            EXPECT_FALSE(cells.d->trimmed().isEmpty()) << text.toStdString();
            EXPECT_FALSE(cells.e->trimmed().isEmpty()) << text.toStdString();
            // The answer names choices the question shows: its numerals, its labels.
            for (const QChar ch : *cells.d)
                if (ch.unicode() >= 0x2460 && ch.unicode() <= 0x2473) {
                    EXPECT_TRUE(c.contains(ch)) << QString(ch).toStdString() << "\n" << c.toStdString();
                }
            for (auto it = order_label.globalMatch(*cells.d); it.hasNext();) {
                const QString label = it.next().captured(0);
                EXPECT_TRUE(c.contains(label)) << label.toStdString() << "\n" << c.toStdString();
            }
        }
    }
}

TEST_F(ItemForms, OnePassageAndTypeGiveOneItemAndAReissueAnother) {
    for (const QString& type : server_sheet_types()) {
        SCOPED_TRACE(type.toStdString());
        EXPECT_EQ(item(type, kEffort), item(type, kEffort));
    }
    // The types that choose among the passage's words, phrases or sentences take others the second time.
    for (const char* type : {"빈칸추론_Normal", "빈칸추론_Hard", "주제_Normal", "제목_Normal", "요지_Normal", "추론_Normal",
                             "추론불가_Hard", "내용일치_Normal", "순서_Normal", "삽입_Normal", "무관한문장_Normal", "어휘3단계_Normal", "어법2단계_Normal", "영작1_Normal", "함축의미_Normal", "밑줄의미_Normal",
                             "요약_Normal", "연결어_Normal", "빈칸암기_Normal"}) {
        SCOPED_TRACE(type);
        EXPECT_NE(item(QString::fromUtf8(type), kPlastic, 0), item(QString::fromUtf8(type), kPlastic, 1));
    }
}
