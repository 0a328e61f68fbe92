// The export road through the program's own cover buttons: a teacher's cover chosen in "편집 옵션"
// and then removed by "초기값" or by its "X" in "관리 모드" (the window left by "취소", so the last
// state still names it). "편집본 추출" prints the booklet with the default cover, or without a
// cover when that is gone too, and the log says which cover was missing and what was printed.
#include "main_frame_support.h"

#include "export/ui/extract_window.h"
#include "export/ui/scrollable_image_frame.h"
#include "export/ui/thumbnail_popup_window.h"
#include "platform/docx.h"
#include "support/libreoffice.h"

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace sorvik::test {
namespace {

namespace docx = platform::docx;
using booklet::ui::ExtractWindow;
using booklet::ui::ThumbnailPopupWindow;

const QString kShippedCovers = QStringLiteral(SORVIK_SOURCE_DIR "/assets/bookcovers_default");
const QString kTeacherCoverText = QStringLiteral("A3 SPRING COVER PAGE");

void copy_files(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QFileInfo& f : QDir(from).entryInfoList(QDir::Files))
        QFile::copy(f.absoluteFilePath(), QDir(to).filePath(f.fileName()));
}

// A cover as a teacher makes one in another program: python-docx's own template (its headings
// and "Normal"), a title paragraph and a page break; and its thumbnail beside it.
void write_teacher_cover(const QString& path) {
    bool ok = false;
    QString error;
    run_system_python("import docx, sys\n"
                      "d = docx.Document()\n"
                      "d.add_heading(sys.argv[2], 0)\n"
                      "d.add_paragraph('English reading, spring term')\n"
                      "d.add_page_break()\n"
                      "d.save(sys.argv[1])\n",
                      {path, kTeacherCoverText}, &ok, &error);
    ASSERT_TRUE(ok) << error.toStdString();
    QImage thumbnail(140, 200, QImage::Format_RGB32);
    thumbnail.fill(Qt::darkCyan);
    ASSERT_TRUE(thumbnail.save(QString(path).replace(".docx", ".png")));
}

// The texts of the booklet's paragraphs in a style, or of all.
QStringList texts(const docx::Document& doc, const QString& style = QString()) {
    QStringList out;
    for (const docx::Paragraph& p : doc.paragraphs())
        if (style.isEmpty() || p.style_name() == style) out << p.text();
    return out;
}

class ExportCoverFallback : public MainFrameFixture {
protected:
    void SetUp() override {
        MainFrameFixture::SetUp();
        // A program folder of its own: the covers are copies the test may remove, the rest of
        // the assets those of the build.
        const QString assets = program.path() + "/assets";
        copy_files(kShippedCovers, assets + "/bookcovers");
        copy_files(kShippedCovers, assets + "/bookcovers_default");
        for (const char* name : {"images", "fonts", "nlp"})
            QFile::link(QStringLiteral(SORVIK_BUILD_DIR "/assets/") + name, assets + "/" + name);
        set_base_path_for_tests(program.path());
        // Every question box is answered Yes; the save dialog takes the next path.
        ui::set_dialog_responder([this](const ui::DialogCall& call) {
            dialogs.push_back(call);
            ui::DialogAnswer a;
            a.choice = true;
            if (!next_paths.empty()) {
                a.paths = {next_paths.front()};
                next_paths.erase(next_paths.begin());
            }
            return a;
        });
    }
    void TearDown() override {
        MainFrameFixture::TearDown();
        set_base_path_for_tests({});
    }

    QString cover(const QString& name) const { return QDir(bookcovers_dir()).filePath(name); }

    void open_export_window() {
        const QString path = home.path() + "/수업/과제.xlsx";
        make_workbook(path, {{"대기열", {{"1", "First passage."}}},
                             {"빈칸추론_Normal",
                              {{"1", "First passage.", "First passage text.\nWhich fits?\n① a\n② b\n③ c", "②", "E1"}}}});
        build();
        ASSERT_TRUE(frame->load_file(path));
        runtime().is_logged_in = true;
        frame->open_extract_checkbox();
        ASSERT_NE(window(), nullptr);
    }
    ExtractWindow* window() { return dynamic_cast<ExtractWindow*>(frame->extract_popup.data()); }

    ThumbnailPopupWindow* open_cover_window() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // a window closed before
        QTest::mouseClick(window()->edit_options_button, Qt::LeftButton);
        ThumbnailPopupWindow* covers = nullptr;
        for (ThumbnailPopupWindow* w : window()->findChildren<ThumbnailPopupWindow*>())
            if (w->isVisible()) covers = w;
        EXPECT_NE(covers, nullptr);
        return covers;
    }
    void click_cover(ThumbnailPopupWindow* covers, const QString& name) {
        QPushButton* button = covers->strip->button_of(cover(name));
        ASSERT_NE(button, nullptr) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The "X" of a cover in manage mode, then Yes.
    void delete_in_manage_mode(ThumbnailPopupWindow* covers, const QString& name) {
        if (!covers->manage_mode) QTest::mouseClick(covers->manage_button, Qt::LeftButton);
        QPushButton* x = covers->strip->delete_button_of(covers->strip->button_of(cover(name)));
        ASSERT_NE(x, nullptr) << name.toStdString();
        QTest::mouseClick(x, Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_FALSE(QFileInfo::exists(cover(name)));
    }

    // 빈칸추론_Normal, passage 1, "편집본 추출" into the home; the booklet, opened.
    docx::Document export_booklet() {
        window()->boxes["빈칸추론_Normal"]->setChecked(true);
        window()->text_input->setPlainText("1");
        const QString out = home.path() + "/교재.docx";
        next_paths = {out};
        QTest::mouseClick(window()->submit_button, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const ui::DialogCall& c : dialogs)
            EXPECT_NE(c.kind, ui::DialogKind::Error) << c.text.toStdString();
        EXPECT_TRUE(QFileInfo::exists(out)) << logs->messages().join("\n").toStdString();
        return QFileInfo::exists(out) ? docx::Document::open(out) : docx::Document::blank();
    }

    QTemporaryDir program;
};

TEST_F(ExportCoverFallback, AChosenCoverRemovedByTheCoverButtonsGivesWayToTheDefaultOrToNoCover) {
    enum class Removal { Reset, ManageMode };
    struct Case {
        const char* what;
        Removal removal;
        bool default_cover_left;
    };
    const Case cases[] = {
        {"초기값", Removal::Reset, true},
        {"초기값, then the default cover's X", Removal::Reset, false},
        {"관리 모드, the chosen cover's X", Removal::ManageMode, true},
        {"관리 모드, the chosen cover's and the default cover's X", Removal::ManageMode, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh library and app data for each case.
        for (const char* sub : {"/assets/bookcovers", "/assets/bookcovers_default"}) {
            QDir(program.path() + sub).removeRecursively();
            copy_files(kShippedCovers, program.path() + sub);
        }
        QFile::remove(app_data_file("export_options_presets_last_state.json"));
        write_teacher_cover(cover("a3cover.docx"));
        dialogs.clear();
        logs->clear();
        open_export_window();

        // The teacher's cover chosen and handed over.
        ThumbnailPopupWindow* covers = open_cover_window();
        ASSERT_NE(covers, nullptr);
        click_cover(covers, "a3cover.docx");
        QTest::mouseClick(covers->submit_button, Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_TRUE(window()->applyoption_checkbox->isChecked());
        ASSERT_EQ(frame->book_cover_path, cover("a3cover.docx"));

        // Removed through the cover window, which is then left by "취소".
        covers = open_cover_window();
        ASSERT_NE(covers, nullptr);
        if (c.removal == Removal::Reset) {
            QTest::mouseClick(covers->reset_button, Qt::LeftButton);
            QCoreApplication::processEvents();
            ASSERT_FALSE(QFileInfo::exists(cover("a3cover.docx")));
            ASSERT_TRUE(QFileInfo::exists(cover("default_bookcover01.docx"))) << "the shipped covers are back";
        } else {
            delete_in_manage_mode(covers, "a3cover.docx");
        }
        if (!c.default_cover_left) delete_in_manage_mode(covers, "default_bookcover01.docx");
        QTest::mouseClick(covers->cancel_button, Qt::LeftButton);
        QCoreApplication::processEvents();

        const docx::Document booklet = export_booklet();
        const QStringList all = texts(booklet);
        EXPECT_FALSE(all.contains(kTeacherCoverText)) << "the removed cover is not printed";
        EXPECT_TRUE(all.contains(QStringLiteral("1. 빈칸추론_Normal"))) << all.join(" | ").toStdString();
        const QStringList warnings = [&] {
            QStringList out;
            for (const LogRecord& r : logs->records())
                if (r.level == LogLevel::Warning) out << r.message;
            return out;
        }();
        if (c.default_cover_left) {
            EXPECT_EQ(texts(booklet, "School"), QStringList{QStringLiteral("2025 한국학교 1학년 1학기")})
                << "the default cover with the cover texts";
            EXPECT_EQ(warnings, QStringList{QStringLiteral("표지 파일 'a3cover.docx'이(가) 없어 기본 표지 "
                                                           "'default_bookcover01.docx'(으)로 인쇄합니다.")});
        } else {
            EXPECT_EQ(texts(booklet, "School"), QStringList()) << "no cover at all";
            EXPECT_EQ(all.value(0), QStringLiteral("1. 빈칸추론_Normal")) << "the booklet starts with its first section";
            EXPECT_EQ(warnings, QStringList{QStringLiteral("표지 파일 'a3cover.docx'이(가) 없고 기본 표지 "
                                                           "'default_bookcover01.docx'도 없어 표지 없이 인쇄합니다.")});
        }
        EXPECT_TRUE(frame->extract_popup.isNull()) << "a saved booklet closes the export window";
        root.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
}  // namespace sorvik::test
