// The server notice and the usage guide: what the user dismissed ("notice_data.json",
// "newfile_notice_data.json"), the guide's text, the links inside a text shown to the user,
// and the web pages the shell opens.
#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <vector>

namespace sorvik::app {

inline const QString NOTICE_DATA_FILE = QStringLiteral("notice_data.json");
inline const QString NEWFILE_NOTICE_DATA_FILE = QStringLiteral("newfile_notice_data.json");

inline const QString NOTICE_TITLE = QStringLiteral("알림");
inline const QString NO_NOTICE_TEXT = QStringLiteral("공지사항이 없습니다.");
inline const QString EMPTY_GUIDE_TEXT = QStringLiteral("공지사항이 있습니다.");
inline const QString DONT_SHOW_AGAIN = QStringLiteral("다시 보지 않기");
inline const QString CONFIRM_BUTTON = QStringLiteral("확인");

// A JSON file of app_data_dir read as a record: its object, or the empty record when the file
// is missing or holds anything but a JSON object.
nlohmann::ordered_json load_record(const QString& file_name);
// Writes the record atomically (UTF-8, non-ASCII as it is, indentation 2).
bool save_record(const QString& file_name, const nlohmann::ordered_json& record);

// "notice_data.json".
nlohmann::ordered_json load_notice_data();
bool save_notice_data(const nlohmann::ordered_json& record);
// Whether the start-up notice window opens for this text: never for an empty text; otherwise
// unless "last_notice_shown" is exactly this text and "dont_show_again" is true.
bool notice_due(const QString& notice_message);
// "확인" of the start-up notice: "last_notice_shown" and "dont_show_again" change, every
// other key of the record stays.
bool save_notice_preferences(const QString& notice_message, bool dont_show_again);

// "newfile_notice_data.json" and its one key "dont_show_again".
nlohmann::ordered_json load_notice_data_mainframe();
bool save_notice_data_mainframe(const nlohmann::ordered_json& record);
bool usage_guide_dismissed();
bool save_notice_preferences_mainframe(bool dont_show_again);

// A piece of a text shown to the user: plain text, or a link (its text is its address).
struct TextRun {
    QString text;
    bool link = false;
    bool operator==(const TextRun&) const = default;
};

// Cuts a text into runs: every run that begins with "http://" or "https://" and goes on up to
// the next white-space character or the end of the text is a link; the rest is plain text.
std::vector<TextRun> split_links(const QString& text);

// The usage guide's text; its last line ends with the manual page's address.
QString usage_guide_text(const QString& website_url);

// The web site's pages: the site's address followed by the path.
QString website_page(const QString& website_url, const QString& path);
QString download_page_url(const QString& website_url);  // "/Sorvik-download/"
QString help_page_url(const QString& website_url);      // the full manual, "/Sorvik-메뉴얼/" encoded
QString manual_page_url(const QString& website_url);    // "/Sorvik-manual/" (the usage guide's link)
QString signup_page_url(const QString& website_url);    // "/register/"
QString forgot_page_url(const QString& website_url);    // "/password-reset/"

}  // namespace sorvik::app
