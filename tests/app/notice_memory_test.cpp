// What the user dismissed, the links inside a server's text, and the notice window and usage
// guide that show them.
#include "app/notices.h"
#include "app/ui/notice_window.h"
#include "app/ui/usage_guide.h"
#include "root_fixture.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

using namespace sorvik;
using app::TextRun;

namespace {

// A file that cannot be opened reads as empty, so a missing file shows up as a failed comparison
// with the expected bytes.
QByteArray read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Tests the stored preferences without any window. The temporary home is a member, so it is set up
// before `SetUp` creates the directories, and each test gets a new one with nothing remembered.
class NoticeMemory : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ensure_app_data_dirs()); }
    test::TempHome home;
};

TEST_F(NoticeMemory, SameTextDismissedStaysAwayChangedTextComesBack) {
    const QString notice = QStringLiteral("점검 안내: 12월 20일 02시~04시");
    EXPECT_TRUE(app::notice_due(notice));          // nothing remembered yet
    EXPECT_FALSE(app::notice_due(QString()));      // an empty notice never shows

    // Saves the text with the flag off. A stored text alone does not keep the notice away; it has
    // to match and the flag has to be set.
    ASSERT_TRUE(app::save_notice_preferences(notice, false));
    EXPECT_TRUE(app::notice_due(notice));          // confirmed, but not dismissed

    ASSERT_TRUE(app::save_notice_preferences(notice, true));
    EXPECT_FALSE(app::notice_due(notice));
    EXPECT_TRUE(app::notice_due(notice + QStringLiteral(" ")));  // exact text only
    EXPECT_TRUE(app::notice_due(QStringLiteral("새 공지")));
}

TEST_F(NoticeMemory, OtherOwnersKeysSurviveAndTheFileIsReadable) {
    QFile f(app_data_file("notice_data.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file starts with a key that the notice code does not own and an old text without a flag,
    // so the save must keep one key, replace the second and add a third.
    f.write(R"({"dont_show_again_대기열삭제": true, "last_notice_shown": "old"})");
    f.close();

    ASSERT_TRUE(app::save_notice_preferences(QStringLiteral("새 공지"), true));
    const QByteArray text = read_file(app_data_file("notice_data.json"));
    // Comparing every byte pins the format as well: two-space indent, existing keys in their old
    // order, new ones at the end, Korean text unescaped and no final line break.
    EXPECT_EQ(text,
              QStringLiteral("{\n  \"dont_show_again_대기열삭제\": true,\n  \"last_notice_shown\": \"새 공지\",\n"
                             "  \"dont_show_again\": true\n}")
                  .toUtf8());
}

TEST_F(NoticeMemory, DamagedFilesReadAsEmptyAndAreWrittenAnew) {
    for (const char* name : {"notice_data.json", "newfile_notice_data.json"}) {
        // The file object ends with each pass of the loop, which closes it and puts the bytes on
        // disk before anything is loaded.
        QFile f(app_data_file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // An array that is never closed: broken as JSON, and not the object the loader needs
        // either.
        f.write("[\"dont_show_again\", true");
    }
    EXPECT_TRUE(app::load_notice_data().empty());
    EXPECT_TRUE(app::notice_due(QStringLiteral("x")));
    EXPECT_FALSE(app::usage_guide_dismissed());
    // The usage guide's choice lives in its own file, apart from the notice's. Saving over the
    // damaged one replaces it whole.
    ASSERT_TRUE(app::save_notice_preferences_mainframe(true));
    EXPECT_TRUE(app::usage_guide_dismissed());
    EXPECT_EQ(read_file(app_data_file("newfile_notice_data.json")), QByteArray("{\n  \"dont_show_again\": true\n}"));
}

// `name` becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
struct LinkCase {
    const char* name;
    const char* text;
    std::vector<TextRun> runs;
};

// `P` builds a plain run and `L` a link run; the flag is the only difference.
TextRun P(const char* s) { return {QString::fromUtf8(s), false}; }
TextRun L(const char* s) { return {QString::fromUtf8(s), true}; }

class LinkDetection : public ::testing::TestWithParam<LinkCase> {};

// The whole list is compared, so order and borders count, and plain text cut into two neighbouring
// runs would fail even though it reads the same.
TEST_P(LinkDetection, SplitsAsExpected) {
    const auto& c = GetParam();
    EXPECT_EQ(app::split_links(QString::fromUtf8(c.text)), c.runs) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LinkDetection,
    ::testing::Values(
        LinkCase{"link_then_space_and_more", "자세히: https://sorvik.example/a?b=1 를 보세요",
                 {P("자세히: "), L("https://sorvik.example/a?b=1"), P(" 를 보세요")}},
        LinkCase{"link_at_the_end", "see http://x.example", {P("see "), L("http://x.example")}},
        LinkCase{"link_up_to_a_line_break", "https://a.example/\n다음 줄", {L("https://a.example/"), P("\n다음 줄")}},
        LinkCase{"two_links", "https://a.example https://b.example",
                 {L("https://a.example"), P(" "), L("https://b.example")}},
        LinkCase{"punctuation_belongs_to_the_link", "(https://a.example/x).", {P("("), L("https://a.example/x).")}},
        LinkCase{"inside_a_word", "주소:https://a.example", {P("주소:"), L("https://a.example")}},
        LinkCase{"scheme_alone", "https://", {L("https://")}},
        LinkCase{"other_schemes_and_cases_are_text", "ftp://a.example HTTP://B.example www.c.example",
                 {P("ftp://a.example HTTP://B.example www.c.example")}},
        LinkCase{"markup_is_text", "<a href='https://evil.example'>클릭</a>",
                 {P("<a href='"), L("https://evil.example'>클릭</a>")}},
        LinkCase{"empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Where in the box a character of the text is, in viewport coordinates.
QPoint point_of(QTextBrowser* box, int position) {
    QTextCursor c(box->document());
    c.setPosition(position);
    // The cursor's rectangle is a thin line at the left edge of the character; two pixels to the
    // right puts the point on the character itself and not on the border with the one before.
    return box->cursorRect(c).center() + QPoint(2, 0);
}

// Opens the windows through the main window. Addresses they ask to open are collected in `opened`,
// which the tests read back.
class NoticeWindows : public test::RootFixture {};

TEST_F(NoticeWindows, ServerTextIsPlainAndOnlyAddressesAreLinks) {
    MainApp& r = make_root();
    // Tags, an entity and one address in a single text: if any of it were taken as HTML, the plain
    // text read back would differ.
    const QString text = QStringLiteral("<b>굵게</b> &amp; 안내 https://sorvik.example/notice 끝");
    auto* w = r.notice_window(text);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_EQ(w->windowTitle(), "알림");
    EXPECT_EQ(w->size(), QSize(700, 400));
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(w->text_box->isReadOnly());
    EXPECT_EQ(w->text_box->toPlainText(), text);  // markup shown as it stands

    // The anchors: exactly the address.
    QStringList anchors;
    // Walks every piece of equally formatted text. Neighbouring text that was wrongly made a link
    // would lengthen the entry or add another, so the equality below also checks both ends of the
    // address.
    for (QTextBlock b = w->text_box->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor()) anchors << it.fragment().text();
    EXPECT_EQ(anchors, QStringList{"https://sorvik.example/notice"});

    // The pointer: the text cursor, a hand over the link, the text cursor again.
    const int at = text.indexOf("https://") + 5;
    EXPECT_EQ(w->text_box->viewport()->cursor().shape(), Qt::IBeamCursor);
    // Offsets in `text` can serve as positions in the document because the box holds the text
    // unchanged, as checked above. `at` lies five characters into the address, and position 3 is
    // just after "<b>".
    QTest::mouseMove(w->text_box->viewport(), point_of(w->text_box, at));
    EXPECT_EQ(w->text_box->viewport()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(w->text_box->viewport(), point_of(w->text_box, 3));
    EXPECT_EQ(w->text_box->viewport()->cursor().shape(), Qt::IBeamCursor);

    // A click on the link opens it; a click on plain text opens nothing.
    QTest::mouseClick(w->text_box->viewport(), Qt::LeftButton, {}, point_of(w->text_box, at));
    QTest::mouseClick(w->text_box->viewport(), Qt::LeftButton, {}, point_of(w->text_box, 2));
    // One address after two clicks covers both: had the click on plain text opened something,
    // there would be two.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString(), "https://sorvik.example/notice");
}

TEST_F(NoticeWindows, EscapeClosesWithoutWritingConfirmRemembers) {
    MainApp& r = make_root();
    const QString notice = QStringLiteral("공지: 새 유형이 추가되었습니다.");
    r.check_notice_and_show_if_needed(notice);
    // Closing destroys the window, which turns this pointer null. The deletion may come only once
    // events run, hence the wait below instead of a direct check.
    QPointer<app::NoticeWindow> w = r.notice;
    ASSERT_TRUE(w);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    ASSERT_TRUE(w->dont_show_again);
    EXPECT_FALSE(w->dont_show_again->isChecked());
    // Ticked on purpose before Escape, so that a save on that path would leave a file behind and
    // be noticed.
    w->dont_show_again->setChecked(true);
    QTest::keyClick(w->confirm_button, Qt::Key_Escape);
    EXPECT_TRUE(wait_for([&] { return w.isNull(); }));
    EXPECT_FALSE(QFile::exists(app_data_file("notice_data.json")));

    // Shown again (nothing remembered); this time "확인" with the box ticked.
    r.check_notice_and_show_if_needed(notice);
    w = r.notice;
    ASSERT_TRUE(w);
    w->dont_show_again->setChecked(true);
    QTest::mouseClick(w->confirm_button, Qt::LeftButton);
    EXPECT_TRUE(wait_for([&] { return w.isNull(); }));
    EXPECT_FALSE(app::notice_due(notice));

    // The same text stays away; a changed one shows, with the box unticked.
    r.check_notice_and_show_if_needed(notice);
    EXPECT_TRUE(r.notice.isNull());
    // The saved flag is on at this point, yet the box starts unticked: the notice window does not
    // take over the stored choice, while the usage guide further down does.
    r.check_notice_and_show_if_needed(notice + QStringLiteral(" (수정)"));
    ASSERT_TRUE(r.notice);
    EXPECT_FALSE(r.notice->dont_show_again->isChecked());
}

TEST_F(NoticeWindows, MenuNoticeHasNoBoxAndEmptyTextSaysSo) {
    MainApp& r = make_root();
    auto* w = r.notice_window(QString(), false);
    // Without the box the pointer stays null, so code that reads it has to check first. Confirming
    // such a window writes nothing.
    EXPECT_EQ(w->dont_show_again, nullptr);
    EXPECT_EQ(w->text_box->toPlainText(), "공지사항이 없습니다.");
    QTest::mouseClick(w->confirm_button, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(app_data_file("notice_data.json")));
}

TEST_F(NoticeWindows, UsageGuideReturnRemembersCloseButtonDoesNot) {
    MainApp& r = make_root();
    EXPECT_TRUE(r.안내메시지.startsWith("[기본 사용법]\n\n- 1단계 지문입력: "));
    EXPECT_TRUE(r.안내메시지.endsWith(QStringLiteral("좀 더 자세한 이미지 매뉴얼 보기: ") +
                                      QString::fromStdString(server.base_url()) + "/Sorvik-manual/\n"));

    // The window's close button: nothing written.
    QPointer<app::UsageGuide> g = r.manual_window(r.안내메시지);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(g));
    // The guide leaves the rest of the program usable, whereas the notice window blocks it.
    EXPECT_FALSE(g->isModal());
    EXPECT_FALSE(g->dont_show_again->isChecked());
    // The tick alone must not be stored; the close button then discards it.
    g->dont_show_again->setChecked(true);
    g->close();
    EXPECT_TRUE(wait_for([&] { return g.isNull(); }));
    EXPECT_FALSE(QFile::exists(app_data_file("newfile_notice_data.json")));

    // Return with the box ticked, whichever child has the focus.
    g = r.manual_window(r.안내메시지);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(g));
    g->dont_show_again->setChecked(true);
    g->text_box->setFocus();
    QTest::keyClick(g->text_box, Qt::Key_Return);
    EXPECT_TRUE(wait_for([&] { return g.isNull(); }));
    EXPECT_TRUE(app::usage_guide_dismissed());

    // The guide opens ticked now; Escape with the box unticked writes false.
    g = r.manual_window(QString());
    EXPECT_EQ(g->text_box->toPlainText(), "공지사항이 있습니다.");
    // Loaded from the choice saved by Return just before.
    EXPECT_TRUE(g->dont_show_again->isChecked());
    g->dont_show_again->setChecked(false);
    // In the guide Escape saves the box as it stands, here replacing the stored true with false.
    // In the notice window the same key writes nothing.
    QTest::keyClick(g->dont_show_again, Qt::Key_Escape);
    EXPECT_TRUE(wait_for([&] { return g.isNull(); }));
    EXPECT_FALSE(app::usage_guide_dismissed());
}

TEST_F(NoticeWindows, WebPagesAreTheSitesAddresses) {
    MainApp& r = make_root();
    const QString site = QString::fromStdString(server.base_url());
    r.help_menu_window();
    r.open_download_webpage();
    ASSERT_EQ(opened.size(), 2u);
    // Compared in encoded form, since `toString()` would turn the escapes back into Korean
    // letters, and in lower case, since "%EB" and "%eb" mean the same byte.
    EXPECT_EQ(QString::fromLatin1(opened[0].toEncoded()).toLower(),
              (site + "/Sorvik-%eb%a9%94%eb%89%b4%ec%96%bc/").toLower());
    EXPECT_EQ(opened[1].toString(), site + "/Sorvik-download/");
}

}  // namespace
