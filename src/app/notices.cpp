/*
 * Stores which notices the user has dismissed and prepares the texts and page addresses that go
 * with them. Both notice records go through load_record and save_record; a preference is saved by
 * loading the record, changing its keys and writing it back whole, so other keys survive. Nothing
 * is cached, so each question reads the file again. split_links cuts a text into plain and link
 * runs in their original order.
 */
#include "app/notices.h"

#include "platform/json_parse.h"
#include "shared/app_paths.h"
#include "shared/logging.h"
#include "workbook/file_util.h"

#include <QFile>

namespace sorvik::app {

// The result is an object in every case, which the savers rely on: assigning data["..."] to a JSON
// list would throw. An empty object also makes each lookup miss, so a lost file means that nothing
// was dismissed.
nlohmann::ordered_json load_record(const QString& file_name) {
    QFile f(app_data_file(file_name));
    if (!f.open(QIODevice::ReadOnly)) return nlohmann::ordered_json::object();
    auto j = platform::parse_ordered_json(f.readAll());
    if (j.is_discarded() || !j.is_object()) return nlohmann::ordered_json::object();
    return j;
}

bool save_record(const QString& file_name, const nlohmann::ordered_json& record) {
    // Indented by two blanks with non-ASCII text left as it is. Invalid UTF-8 becomes U+FFFD
    // instead of an exception.
    const std::string text = record.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    QString why;
    if (!workbook::write_file_atomically(app_data_file(file_name), QByteArray::fromStdString(text), &why)) {
        root_logger().warning(QStringLiteral("%1 could not be written: %2").arg(file_name, why));
        return false;
    }
    return true;
}

nlohmann::ordered_json load_notice_data() { return load_record(NOTICE_DATA_FILE); }
bool save_notice_data(const nlohmann::ordered_json& record) { return save_record(NOTICE_DATA_FILE, record); }

bool notice_due(const QString& notice_message) {
    if (notice_message.isEmpty()) return false;
    const auto data = load_notice_data();
    const auto last = data.find("last_notice_shown");
    const auto dont = data.find("dont_show_again");
    // Compared with the whole text, so a dismissal holds for one message only: after "A" was
    // dismissed, "B" is due, and "A" shown without the tick stays due as well.
    const bool same = last != data.end() && last->is_string() &&
                      QString::fromStdString(last->get<std::string>()) == notice_message;
    const bool dismissed = dont != data.end() && dont->is_boolean() && dont->get<bool>();
    return !(same && dismissed);
}

bool save_notice_preferences(const QString& notice_message, bool dont_show_again) {
    auto data = load_notice_data();
    // Message and flag are written together, because notice_due reads the flag as belonging to
    // this very text.
    data["last_notice_shown"] = notice_message.toStdString();
    data["dont_show_again"] = dont_show_again;
    return save_notice_data(data);
}

nlohmann::ordered_json load_notice_data_mainframe() { return load_record(NEWFILE_NOTICE_DATA_FILE); }
bool save_notice_data_mainframe(const nlohmann::ordered_json& record) {
    return save_record(NEWFILE_NOTICE_DATA_FILE, record);
}

bool usage_guide_dismissed() {
    const auto data = load_notice_data_mainframe();
    const auto it = data.find("dont_show_again");
    // Only a real JSON true counts; the text "true" or the number 1 leaves the guide undismissed.
    return it != data.end() && it->is_boolean() && it->get<bool>();
}

bool save_notice_preferences_mainframe(bool dont_show_again) {
    auto data = load_notice_data_mainframe();
    data["dont_show_again"] = dont_show_again;
    return save_notice_data_mainframe(data);
}

// Joined again, the runs give back the text unchanged. With a link X of 9 characters, "go X now"
// gives plain "go ", the link from 3 to 12 and plain " now".
std::vector<TextRun> split_links(const QString& text) {
    std::vector<TextRun> runs;
    auto add = [&runs](const QString& piece, bool link) {
        // Drops the empty piece that arises when the text begins or ends with a link.
        if (piece.isEmpty()) return;
        if (!link && !runs.empty() && !runs.back().link) runs.back().text += piece;
        else runs.push_back({piece, link});
    };
    qsizetype plain_start = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QStringView rest = QStringView(text).mid(i);
        // The test is case-sensitive and made at every position, so a link may also start in the
        // middle of a word or after a bracket.
        const bool starts = rest.startsWith(u"http://") || rest.startsWith(u"https://");
        if (!starts) {
            ++i;
            continue;
        }
        add(text.mid(plain_start, i - plain_start), false);
        // Only white space or the end of the text closes a link, so punctuation written directly
        // after it belongs to it.
        qsizetype end = i;
        while (end < text.size() && !text.at(end).isSpace()) ++end;
        add(text.mid(i, end - i), true);
        // Continues behind the link, which is at least as long as its scheme, so the loop always
        // advances and a second scheme inside the link starts no new run.
        i = end;
        plain_start = end;
    }
    // The rest after the last link, or the whole text when it has none.
    add(text.mid(plain_start), false);
    return runs;
}

// Keeps a base with trailing slashes from giving a double slash; `path` must begin with its own.
QString website_page(const QString& website_url, const QString& path) {
    QString base = website_url;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return base + path;
}

QString download_page_url(const QString& w) { return website_page(w, QStringLiteral("/Sorvik-download/")); }
QString help_page_url(const QString& w) {
    // The path is percent-encoded already; encoding it once more would turn each "%" into "%25"
    // and name another page.
    return website_page(w, QStringLiteral("/Sorvik-%eb%a9%94%eb%89%b4%ec%96%bc/"));
}
QString manual_page_url(const QString& w) { return website_page(w, QStringLiteral("/Sorvik-manual/")); }
QString signup_page_url(const QString& w) { return website_page(w, QStringLiteral("/register/")); }
QString forgot_page_url(const QString& w) { return website_page(w, QStringLiteral("/password-reset/")); }

// The manual's address is followed by a line break, so split_links, given this text, ends the link
// exactly there.
QString usage_guide_text(const QString& website_url) {
    return QStringLiteral(
               "[기본 사용법]\n"
               "\n"
               "- 1단계 지문입력: 메인 화면의 빈 행을 더블클릭한 후 팝업 창에서 '지문번호'와 '지문'을 입력하고 "
               "'저장 후 닫기' 클릭\n"
               "\n"
               "- 2단계 문제출제: 좌측에서 'Make Questions'를 클릭한 후 AI 문제출제를 원하는 유형과 난이도에 "
               "체크한 뒤 '출제 시작' 클릭\n"
               "\n"
               "- 3단계 편집본추출: 출제가 완료되면 좌측에서 'Export Questions'를 클릭한 후 최종 편집본(MS word "
               "문서)으로 추출할 유형과 난이도에 체크한 뒤 '편집본 추출' 클릭\n"
               "\n"
               "※ 좌측 버튼 위에 마우스 커서를 올려놓으면 간단한 설명을 볼 수 있습니다.\n"
               "좀 더 자세한 이미지 매뉴얼 보기: ") +
           manual_page_url(website_url) + QStringLiteral("\n");
}

}  // namespace sorvik::app
