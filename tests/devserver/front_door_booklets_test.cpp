// What a new user gets from the development server, booklet by booklet: every type and level
// of Make Questions, mock tests of every mock-test type, a past-exam set and a variant set of
// the question bank, each made through the program's own client, run engine and importers
// against the development server over real HTTP, written through the real export, and read
// back with python-docx: every box holds text, no instruction or passage stands twice, the
// choices are there, the answer key has a filled row for every question, and its answers are
// among the question's choices. The generated items are made on the teacher's own passages
// (three of them, one a passage number): every question holds words of its passage and none of
// the text the server's fixed answers were written for.
//
// With SORVIK_BOOKLETS_DIR set, every booklet is also copied there, to be looked at.
#include "booklet_reading.h"
#include "teacher_passages.h"
#include "generation/run_fixture.h"

#include "bank/past_exam_set.h"
#include "bank/variant_set.h"
#include "export/converter.h"
#include "generation/editor_actions.h"
#include "generation/make_questions_state.h"
#include "generation/result_parsers.h"
#include "generation/run_copy_sample.h"
#include "generation/server_client.h"
#include "shared/app_paths.h"
#include "shared/constants.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sorvik;
using namespace sorvik::test;
using namespace sorvik::test::booklet_reading;
using ojson = nlohmann::ordered_json;

namespace {

// The passage of a passage number in "대기열": the three teacher's passages in turn.
QString passage_of(int number) { return teacher_passages::kAll[number % teacher_passages::kAll.size()]; }
QString passage_of(const QString& number) { return passage_of(number.toInt()); }

// The same-form sample a teacher saved: a blank question of the national exam.
const QString kSample = QStringLiteral(
    "[Passage]\nMany people believe that talent decides success, but research suggests that __________ matters "
    "more. Students who kept practising after failing improved the most.\n"
    "[Question]\n다음 빈칸에 들어갈 말로 가장 적절한 것은?\n① luck\n② persistence\n③ wealth\n④ age\n⑤ speed\n"
    "[Answer]\n②\n[Explanation]\n실패 후에도 연습을 계속한 학생이 가장 많이 향상되었으므로 끈기가 알맞다.");

// One number of each passage.
const QStringList kPassageNumbers = {QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("14")};

QStringList with_suffix(const QStringList& types, const QString& level) {
    QStringList out;
    for (const QString& t : types) out << t + level;
    return out;
}

QString joined(const std::vector<QString>& lines) {
    QStringList l(lines.begin(), lines.end());
    return l.join(QLatin1Char('\n'));
}

// The question-bank boxes, recorded; a save dialog is never expected.
class RecordedPrompts : public bank::BankPrompts {
public:
    void show_info(const QString& title, const QString& text) override { shown << title + " | " + text; }
    void show_warning(const QString& title, const QString& text) override { shown << title + " | " + text; }
    void show_error(const QString& title, const QString& text) override { shown << title + " | " + text; }
    QString ask_save_file_name(const QString&, const QString&) override {
        shown << QStringLiteral("save dialog");
        return {};
    }
    QStringList shown;
};

class PlainClientHost : public generation::ClientHost {
public:
    QString username() const override { return QStringLiteral("teacher"); }
    QString selected_ai() const override { return QStringLiteral("gpt-4o"); }
    void stop_progress_and_disable_stop() override {}
};

struct Export {
    Booklet booklet;
    std::vector<booklet::LeftOutItem> left_out;
};

class FrontDoorBooklets : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        // The default road: items made on the passages sent.
        gen().set_answers(dev::GenerationEndpoints::Answers::Items);
        // Real answers are under test, not failures: time-outs a loaded machine stays within.
        timeouts().connect_ms = 10000;
        timeouts().generation_read_ms = 60000;
        timeouts().read_ms = 30000;
        timeouts().download_read_ms = 60000;
    }

    QString base_url() const { return QString::fromStdString(server.base_url()); }

    // "대기열" with the passages under `count` numbers from `first` on, and the saved same-form
    // sample.
    void open_queue(int count, int first = 1) {
        Rows waiting;
        for (int n = first; n < first + count; ++n) waiting.push_back({QString::number(n), passage_of(n)});
        make_workbook(waiting);
        QDir().mkpath(app_data_dir());
        QFile sample(app_data_file(generation::LAST_COPY_QUESTION_FILE));
        ASSERT_TRUE(sample.open(QIODevice::WriteOnly));
        sample.write(kSample.toUtf8());
        host->selections.existing_prompt =
            QStringLiteral("윗글을 읽고 글쓴이가 나무를 심는 것만으로는 부족하다고 말한 이유를 묻는 서술형 문제를 만들어 줘.");
    }

    // A run of Make Questions over the passage numbers for these keys of the dialog.
    void make_questions(const QStringList& question_keys, const QStringList& material_keys) {
        open_queue(14);
        select(question_keys, material_keys, kPassageNumbers, kPassageNumbers);
        run_and_wait();
        for (const QString& key : question_keys + material_keys) {
            SCOPED_TRACE(key.toStdString());
            const Rows rows = sheet(key);
            ASSERT_EQ(rows.size(), 3u);
            for (const QStringList& r : rows) {
                EXPECT_FALSE(r[2].isEmpty());
                EXPECT_FALSE(r[2].startsWith(QStringLiteral("Error"))) << r[2].toStdString();
            }
        }
        EXPECT_TRUE(errors().isEmpty()) << errors().join("\n").toStdString();
    }

    // The composer's rows as a run of their own: one passage number each (101, 102, ...), in
    // order.
    void make_mock_test(const QStringList& sheet_types) {
        open_queue(static_cast<int>(sheet_types.size()), 101);
        QStringList titles;
        for (int n = 0; n < sheet_types.size(); ++n) titles << QString::number(101 + n);
        ojson t = ojson::array(), s = ojson::array();
        for (const QString& x : titles) t.push_back(x.toStdString());
        for (const QString& x : sheet_types) s.push_back(x.toStdString());
        host->selections.collected_data = {{"entered_titles", t}, {"entered_types", s},
                                           {"copy_question_contents", ojson::object()}};
        engine->completion_count = 0;
        engine->run_processing_threaded(true);
        ASSERT_TRUE(pump_until([&] { return !engine->worker_running(); }));
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        const Rows rows = sheet(QStringLiteral("실전모의고사 1회"));
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(sheet_types.size()));
        for (const QStringList& r : rows) {
            SCOPED_TRACE(r[0].toStdString());
            EXPECT_FALSE(r[2].isEmpty());
            EXPECT_FALSE(r[2].startsWith(QStringLiteral("Error"))) << r[2].toStdString();
        }
        EXPECT_TRUE(infos().contains(QStringLiteral("실전모의고사 출제 완료.")));
    }

    // A mock test of these rows, exported: one question for each, in order.
    void check_mock_test(const QString& booklet_name, const QStringList& sheet_types, bool generated = true) {
        make_mock_test(sheet_types);
        const QString sheet_name = QStringLiteral("실전모의고사 1회");
        const Export e = export_booklet(booklet_name, {{sheet_name, true}}, {sheet_name}, QString());
        EXPECT_EQ(section_titles(e.booklet), QStringList{"1. " + sheet_name});
        EXPECT_TRUE(e.left_out.empty());
        ASSERT_EQ(e.booklet.sections.size(), 1u);
        EXPECT_EQ(e.booklet.sections[0].questions.size(), static_cast<std::size_t>(sheet_types.size()));
        expect_usable(e.booklet, set_types(sheet_name));
        if (generated) expect_of_their_passages(e.booklet, set_passage_numbers(sheet_name));
    }

    // The passage number of each question of a set sheet, as its column A names it.
    std::map<QString, QStringList> set_passage_numbers(const QString& sheet_name) {
        QStringList numbers;
        for (const QStringList& r : sheet(sheet_name)) numbers << r[0].section(QStringLiteral(" // "), 0, 0).trimmed();
        return {{sheet_name, numbers}};
    }

    // Every question holds words of the passage it was made on and none of the text the fixed
    // answers were written for. A type sheet's question carries its passage number; a set's
    // the number its row names.
    static void expect_of_their_passages(const Booklet& b, const std::map<QString, QStringList>& set_numbers = {}) {
        std::vector<QString> faults;
        for (const QuestionSection& s : b.sections) {
            const QString name = s.title.section(QStringLiteral(". "), 1);
            for (std::size_t i = 0; i < s.questions.size(); ++i) {
                const Question& q = s.questions[i];
                const QString number = s.set ? set_numbers.at(name).value(static_cast<int>(i)) : q.numbers.value(0);
                const QString at = s.title + QStringLiteral(" / ") + number;
                const QString text = q.text();
                // A word quiz asks on the table's words that have three synonyms and three antonyms: a
                // word of the passage a question.
                const int quiz_words = static_cast<int>(text.count(QStringLiteral("다음 단어의 동의어")));
                const int needed = quiz_words > 0 ? std::min(5, quiz_words) : 5;
                if (teacher_passages::shared_words(text, teacher_passages::passage_words(passage_of(number))) < needed)
                    faults.push_back(at + QStringLiteral(": few words of its passage: ") + text.left(80));
                for (const QString& canned : teacher_passages::kCannedWords)
                    if (text.contains(canned, Qt::CaseInsensitive)) faults.push_back(at + QStringLiteral(": the fixed answers' ") + canned);
            }
        }
        EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << joined(faults).toStdString();
        expect_explanations_of_their_questions(b, set_numbers);
    }

    // Every explanation of the answer key explains its own question: it holds words of that
    // question's passage, no fewer than of either other passage (an explanation moved to the
    // next row, or written on another passage, fails), and none of the fixed answers' text.
    static void expect_explanations_of_their_questions(const Booklet& b, const std::map<QString, QStringList>& set_numbers) {
        std::vector<QString> faults;
        int explained = 0;
        for (const QuestionSection& s : b.sections) {
            const auto found = b.answers.find(s.title);
            if (found == b.answers.end() || found->second.columns < 3) continue;
            const std::vector<QStringList>& rows = found->second.rows;
            const QString name = s.title.section(QStringLiteral(". "), 1);
            for (std::size_t i = 0; i < s.questions.size() && i < rows.size(); ++i) {
                const QString number = s.set ? set_numbers.at(name).value(static_cast<int>(i)) : s.questions[i].numbers.value(0);
                const QString at = s.title + QStringLiteral(" / ") + number;
                const QString explanation = rows[i].value(2);
                const int own = teacher_passages::shared_words(explanation, teacher_passages::passage_words(passage_of(number)));
                ++explained;
                if (own == 0) faults.push_back(at + QStringLiteral(": no word of its passage: ") + explanation.left(80));
                for (const QString& other : teacher_passages::kAll)
                    if (other != passage_of(number) && teacher_passages::shared_words(explanation, teacher_passages::passage_words(other)) > own)
                        faults.push_back(at + QStringLiteral(": more words of another passage: ") + explanation.left(80));
                for (const QString& canned : teacher_passages::kCannedWords)
                    if (explanation.contains(canned, Qt::CaseInsensitive))
                        faults.push_back(at + QStringLiteral(": the fixed answers' ") + canned + QStringLiteral(" in the explanation"));
            }
        }
        EXPECT_TRUE(faults.empty()) << faults.size() << " faults in " << explained << " explanations:\n" << joined(faults).toStdString();
    }

    // The types of a set sheet's questions in order, as its column A names them.
    std::map<QString, QStringList> set_types(const QString& sheet_name) {
        QStringList types;
        for (const QStringList& r : sheet(sheet_name)) types << r[0].section(QStringLiteral(" // "), 1).trimmed();
        return {{sheet_name, types}};
    }

    // The real export of the saved workbook with these boxes ticked, read back.
    Export export_booklet(const QString& name, const booklet::ExportState& state, const QStringList& rows_order,
                          const QString& passage_numbers) {
        Logger logger(QStringLiteral("booklet"), LogLevel::Debug, nullptr);
        auto lines = std::make_shared<MemoryLogHandler>();
        logger.add_handler(lines);
        QStringList shown;
        booklet::ExcelToWordConverter converter(
            booklet::default_converter_settings(QStringLiteral(SORVIK_SOURCE_DIR), base_url()), logger,
            [passage_numbers] { return passage_numbers; },
            [&shown](const QString& title, const QString& text) { shown << title + ": " + text; },
            [&shown] { shown << QStringLiteral("nothing to export"); });
        const QString out = QDir(home->path()).filePath(name + QStringLiteral(".docx"));
        converter.excel_to_word(path, QStringLiteral("대기열"), out, state, rows_order);
        EXPECT_TRUE(converter.close_export_popup()) << lines->messages().join("\n").toStdString();
        EXPECT_TRUE(shown.isEmpty()) << shown.join("\n").toStdString();
        QStringList faults;
        for (const LogRecord& r : lines->records())
            if (r.level >= LogLevel::Warning) faults << r.message;
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();

        const QString keep = qEnvironmentVariable("SORVIK_BOOKLETS_DIR");
        if (!keep.isEmpty()) {
            QDir().mkpath(keep);
            QFile::remove(QDir(keep).filePath(name + QStringLiteral(".docx")));
            QFile::copy(out, QDir(keep).filePath(name + QStringLiteral(".docx")));
        }
        return Export{read_booklet(out), converter.left_out()};
    }

    // The booklet of type sheets: a key of the dialog is the export window's box of that type
    // row and level ("빈칸추론_Hard"), or of the set row ("동형문제").
    Export export_type_sheets(const QString& name, const QStringList& keys, const QString& passage_numbers) {
        booklet::ExportState state;
        for (const QString& key : keys) state[key] = true;
        return export_booklet(name, state, DEFAULT_ROWS_ORDER, passage_numbers);
    }

    static void expect_usable(const Booklet& b, const std::map<QString, QStringList>& types = {}) {
        std::vector<QString> faults = empty_boxes(b);
        for (const QString& f : question_faults(b, types)) faults.push_back(f);
        for (const QString& f : answer_key_faults(b, types)) faults.push_back(f);
        EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << joined(faults).toStdString();
    }

    static QStringList section_titles(const Booklet& b) {
        QStringList out;
        for (const QuestionSection& s : b.sections) out << s.title;
        return out;
    }

    // The sections the keys give, in the export's row order, Normal before Hard.
    static QStringList expected_titles(const QStringList& keys) {
        QStringList out;
        for (const QString& row : DEFAULT_ROWS_ORDER)
            for (const QString& level : {QStringLiteral("_Normal"), QStringLiteral("_Hard"), QString()})
                if (keys.contains(row + level)) out << QStringLiteral("%1. %2").arg(out.size() + 1).arg(row + level);
        return out;
    }

    void check_type_sheets(const QString& name, const QStringList& keys, bool generated = true) {
        const Export e = export_type_sheets(name, keys, kPassageNumbers.join(QLatin1Char('\n')));
        EXPECT_EQ(section_titles(e.booklet), expected_titles(keys));
        EXPECT_TRUE(e.left_out.empty());
        for (const QuestionSection& s : e.booklet.sections) {
            SCOPED_TRACE(s.title.toStdString());
            ASSERT_EQ(s.questions.size(), 3u);
            for (int i = 0; i < 3; ++i) EXPECT_EQ(s.questions[i].numbers, QStringList{kPassageNumbers[i]});
        }
        expect_usable(e.booklet);
        if (generated) expect_of_their_passages(e.booklet);
    }
};

}  // namespace

TEST_F(FrontDoorBooklets, EveryQuestionTypeAtNormal) {
    QStringList keys;
    for (const QString& key : generation::문제checkbox_keys())
        if (!key.endsWith(QStringLiteral("_Hard"))) keys << key;
    ASSERT_EQ(keys.size(), 26);
    make_questions(keys, {});
    check_type_sheets(QStringLiteral("문제출제_Normal"), keys);
}

TEST_F(FrontDoorBooklets, EveryQuestionTypeAtHard) {
    QStringList keys;
    for (const QString& key : generation::문제checkbox_keys())
        if (key.endsWith(QStringLiteral("_Hard"))) keys << key;
    ASSERT_EQ(keys.size(), 15);
    make_questions(keys, {});
    check_type_sheets(QStringLiteral("문제출제_Hard"), keys);
}

TEST_F(FrontDoorBooklets, EveryMaterialType) {
    // The spoken-audio type makes files through the speech service, no sheet and no booklet.
    QStringList keys = generation::자료checkbox_keys();
    keys.removeAll(QStringLiteral("음성파일_Normal"));
    ASSERT_EQ(keys.size(), 7);
    make_questions({}, keys);
    check_type_sheets(QStringLiteral("자료제작"), keys);
}

TEST_F(FrontDoorBooklets, TheGenericAnswerStandsInForATypeWithoutItsOwn) {
    // The fixed answers of the tests' fixture mode, with no file for any type: every answer is
    // the generic one, which must still make a usable question of the types of its form, on a
    // type sheet and in a mock test.
    QTemporaryDir empty;
    gen().set_answers(dev::GenerationEndpoints::Answers::Fixtures);
    gen().set_fixtures_dir(empty.path().toStdString());
    const QStringList keys = {QStringLiteral("주제_Normal"), QStringLiteral("제목_Normal")};
    make_questions(keys, {});
    check_type_sheets(QStringLiteral("generic"), keys, false);
    check_mock_test(QStringLiteral("generic_실전모의고사"), keys, false);
}

TEST_F(FrontDoorBooklets, AMockTestOfEveryMockTestTypeAtNormal) {
    const QStringList types = with_suffix(실모rows, QStringLiteral("_Normal"));
    ASSERT_EQ(types.size(), 19);
    check_mock_test(QStringLiteral("실전모의고사_Normal"), types);
}

TEST_F(FrontDoorBooklets, AMockTestOfEveryMockTestTypeAtHard) {
    const QStringList types = with_suffix(실모rows_with_hard_level, QStringLiteral("_Hard"));
    ASSERT_EQ(types.size(), 8);
    check_mock_test(QStringLiteral("실전모의고사_Hard"), types);
}

TEST_F(FrontDoorBooklets, APastExamSetOfAWholeExam) {
    open_queue(1);
    RecordedPrompts prompts;
    bank::PastExamSetBuilder builder(*grid, prompts, path, base_url(), runtime().user_token);
    const std::optional<bank::ExamFetch> fetched =
        builder.fetch_exam(QStringLiteral("2023"), QStringLiteral("3학년"), QStringLiteral("11월"));
    ASSERT_TRUE(fetched);
    QStringList ids;
    for (const bank::ListRow& row : fetched->rows) ids << row.value(0);
    ASSERT_EQ(ids.size(), 19) << ids.join(", ").toStdString();
    ASSERT_TRUE(builder.import_items(ids, bank::SetTarget::New, QString()));
    EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.shown.join("\n").toStdString();

    const QString sheet_name = QStringLiteral("기출문제세트1");
    const Export e = export_booklet(QStringLiteral("기출문제세트"), {{sheet_name, true}}, {sheet_name}, QString());
    EXPECT_TRUE(e.left_out.empty());
    ASSERT_EQ(e.booklet.sections.size(), 1u);
    const QuestionSection& set = e.booklet.sections[0];
    // 19 items, the two long readings with 2 and 3 questions: numbers 1 to 22.
    ASSERT_EQ(set.questions.size(), 19u);
    EXPECT_EQ(set.questions.back().numbers, (QStringList{"20", "21", "22"}));
    expect_usable(e.booklet, set_types(sheet_name));
    // The chart and the notice come with their pictures.
    const std::map<QString, QStringList> types = set_types(sheet_name);
    for (std::size_t i = 0; i < set.questions.size(); ++i) {
        const QString type = types.at(sheet_name).value(static_cast<int>(i));
        if (!type.startsWith(QStringLiteral("도표")) && !type.startsWith(QStringLiteral("안내문"))) continue;
        bool picture = false;
        for (const Block& b : set.questions[i].blocks) picture = picture || b.picture;
        EXPECT_TRUE(picture) << type.toStdString();
    }
}

TEST_F(FrontDoorBooklets, AVariantSetOfAnExam) {
    open_queue(1);
    RecordedPrompts prompts;
    bank::VariantSetImporter importer(*grid, prompts, path, base_url(), runtime().user_token);
    importer.load_file_list();
    const std::optional<bank::VariantFetch> fetched =
        importer.fetch(QStringLiteral("2024"), QStringLiteral("3월"), QStringLiteral("1학년"));
    ASSERT_TRUE(fetched);
    ASSERT_EQ(fetched->rows.size(), 19u);
    QStringList ids;
    for (const QStringList& row : fetched->rows) ids << row.value(0);
    int reports = 0;
    ASSERT_TRUE(importer.import_items(fetched->rows, bank::VariantTarget::CurrentFile,
                                      [&reports](const bank::DuplicateTracking&) { ++reports; }));
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.shown.join("\n").toStdString();

    // The cells are cut as the program's own parsers cut a run's answers: the answer in D, its
    // explanation in E, on the item's own passage.
    const QStringList sheets = {QStringLiteral("빈칸추론_Normal"), QStringLiteral("주제_Normal"), QStringLiteral("순서_Normal"),
                                QStringLiteral("어휘1단계_Normal")};
    for (const QString& name : sheets) {
        SCOPED_TRACE(name.toStdString());
        const Rows rows = sheet(name);
        ASSERT_EQ(rows.size(), 19u);
        for (const QStringList& r : rows) {
            SCOPED_TRACE(r[0].toStdString());
            EXPECT_FALSE(r[1].isEmpty());
            if (name == QStringLiteral("어휘1단계_Normal")) {
                EXPECT_TRUE(r[2].contains(QStringLiteral("❮ ■ ")));
                continue;
            }
            if (r[2] == QStringLiteral("문제 미출제 (문장 수 부족)")) continue;  // a notice has no order
            static const QRegularExpression numeral(QStringLiteral("^[①②③④⑤]$"));
            EXPECT_TRUE(numeral.match(r[3]).hasMatch()) << "the answer alone: " << r[3].toStdString();
            EXPECT_FALSE(r[4].isEmpty());
            EXPECT_FALSE(r[4].contains(QStringLiteral("Answer:")));
        }
    }

    const Export e = export_type_sheets(QStringLiteral("변형문제세트"), sheets, ids.join(QLatin1Char('\n')));
    EXPECT_EQ(section_titles(e.booklet), expected_titles(sheets));
    EXPECT_EQ(e.left_out, (std::vector<booklet::LeftOutItem>{{QStringLiteral("순서_Normal"), QStringLiteral("24-03-고1-27"),
                                                                booklet::LeftOutReason::NoQuestion,
                                                                QStringLiteral("문제 미출제 (문장 수 부족)")}}));
    expect_usable(e.booklet);
}

TEST_F(FrontDoorBooklets, TheEditorsServerActionsAnswerInTheFormsOfTheirBoxes) {
    // Every question type of the dialog: a row made as a run makes it, then asked for a new
    // explanation and for extra choices through the program's own client, as the question
    // editor asks with the row's boxes.
    PlainClientHost client_host;
    generation::ServerClient client(session, options, client_host);
    const QString passage = passage_of(12);
    Logger parse_log(QStringLiteral("rows"), LogLevel::Info, nullptr);
    std::mt19937 rng(11);
    QStringList rewritten;
    for (const QString& key : generation::문제checkbox_keys()) {
        SCOPED_TRACE(key.toStdString());
        const QString sent = key == QStringLiteral("동형문제") ? kSample + QStringLiteral("\n\n#Your Passage\n") + passage : passage;
        const generation::FetchOutcome made =
            client.fetch_result(key, QStringLiteral("12"), sent, QString(), QStringLiteral("gpt-4o"));
        ASSERT_TRUE(made.result);
        const generation::ParsedCells cells = generation::process_result_based_on_sheet_type(
            generation::collapse_double_line_breaks(*made.result), key, sent, QStringLiteral("12"), false,
            generation::pipeline_for(key), rng, parse_log);
        ASSERT_FALSE(cells.cannot_cut()) << cells.reason.toStdString();
        const QString question = cells.c.value_or(QString()), answer_cell = cells.d.value_or(QString());
        const QString explanation = cells.e.value_or(QString());

        const std::optional<QString> answer =
            client.fetch_result_재해설(key, QStringLiteral("12"), passage, question, answer_cell, explanation);
        ASSERT_TRUE(answer && !answer->trimmed().isEmpty());
        const generation::ReexplainWrites w = generation::reexplain_writes(*answer, key, passage);
        if (w.boxes.any()) {
            rewritten << key.section(QLatin1Char('_'), 0, 0);
            ASSERT_TRUE(w.boxes.explanation);
            const QString box = *w.boxes.explanation;
            EXPECT_FALSE(box.trimmed().isEmpty());
            EXPECT_FALSE(box.contains(QStringLiteral("\n\n\n"))) << box.toStdString();
            EXPECT_FALSE(w.red) << "the development server's answers are right";
            const bool whole_question = key.contains(QStringLiteral("어휘종합")) || key.contains(QStringLiteral("내용종합"));
            if (whole_question) {
                // Question, answer and explanation anew, as a run would write them: the row's answers.
                EXPECT_TRUE(w.boxes.question && !w.boxes.question->isEmpty());
                EXPECT_EQ(w.boxes.answer.value_or(QString()), answer_cell);
            } else {
                // The explanation box alone, in the words of an explanation: no labels of a whole
                // answer, and the row's own answer named as the right one.
                EXPECT_FALSE(w.boxes.question || w.boxes.answer);
                for (const char* label : {"Option Analysis:", "Explanation:", "Answer:", "Answers:", "Questions:"})
                    EXPECT_FALSE(box.contains(QString::fromUtf8(label))) << label << " in " << box.toStdString();
                if (!key.contains(QStringLiteral("내용일치"))) {
                    bool named = false;
                    for (const QString& line : box.split(QLatin1Char('\n')))
                        named = named || (line.contains(answer_cell.left(1)) && line.contains(QStringLiteral("정답")));
                    EXPECT_TRUE(named) << answer_cell.toStdString() << " in " << box.toStdString();
                }
            }
        }

        // Extra choices for the memo box: a list, without the blank lines a pair of line breaks
        // leaves behind, of the row's passage.
        const std::optional<QString> extra =
            client.fetch_result_추가선지(key, QStringLiteral("12"), passage, question, answer_cell, explanation);
        ASSERT_TRUE(extra && !extra->trimmed().isEmpty());
        const QString memo = generation::collapse_double_line_breaks(*extra);
        EXPECT_FALSE(memo.contains(QStringLiteral("\n\n"))) << memo.toStdString();
        EXPECT_GE(memo.count(QLatin1Char('\n')), 2) << "several choices";
        for (const QString& canned : teacher_passages::kCannedWords) EXPECT_FALSE(memo.contains(canned, Qt::CaseInsensitive));
    }
    rewritten.removeDuplicates();
    EXPECT_EQ(rewritten, (QStringList{"내용일치(한)", "내용일치", "밑줄의미", "함축의미", "빈칸추론", "추론", "추론불가", "주제",
                                      "제목", "요지", "어휘종합", "내용종합"}));
}
