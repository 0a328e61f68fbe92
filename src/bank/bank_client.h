// The question bank's calls to the application server: the year list and year workbooks of the
// past exams, and the list and files of the ready-made variant sets. Each call is a GET on a
// connection of its own, closed when the call ends (only the generation requests share a
// kept-alive connection), with the login's bearer token (a server that does not ask
// for it answers as before), a connect time-out and a read time-out (a stalled server must not
// freeze the program: a time-out is "no answer"), and a cap on the size of the answer: a longer
// answer is not kept and counts as unreadable. Path parts that come from the server or from
// its workbooks are sent as one percent-encoded path segment each. Answers are kept in memory;
// nothing goes to disk. The calls block the calling thread until they end.
#pragma once

#include "platform/http.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace sorvik::bank {

// The largest answer kept: a year workbook or a variant set (a real one is a few MB).
constexpr std::int64_t MAX_BANK_FILE_BYTES = std::int64_t(64) << 20;
// The largest file list kept.
constexpr std::int64_t MAX_BANK_LIST_BYTES = std::int64_t(4) << 20;

enum class BankOutcome {
    Ok,        // status 200, body complete
    NoAnswer,  // no connection, a time-out, a closed connection
    Status,    // an answer other than 200
    TooLarge,  // status 200 with more than the cap: not kept, unreadable
};

struct BankAnswer {
    BankOutcome outcome = BankOutcome::NoAnswer;
    long status = 0;
    QByteArray body;  // only for Ok
    bool ok() const { return outcome == BankOutcome::Ok; }
};

// One entry of the variant-set file list.
struct VariantFileEntry {
    QString grade;  // "1학년", "2학년", "3학년"
    QString year;   // "2024"
    QString month;  // "3", as written in the file name
};

// `text` as one path segment: every byte but the unreserved characters percent-encoded, so a
// "/", "?", "#" or ".." from the server stays inside its segment.
QString path_segment(const QString& text);

// The "years" member of a "/list_excel_files" answer: its text entries in order; nothing when the
// body is not a JSON object. A missing member gives an empty list.
std::optional<QStringList> parse_year_list(const QByteArray& body);
// The "files" member of a "/list_excel_files_Sorvik" answer: entries with text members (others
// skipped); an empty list when the member is missing or the body is no JSON object.
std::vector<VariantFileEntry> parse_variant_file_list(const QByteArray& body);

class BankClient {
public:
    BankClient(QString base_url, std::optional<QString> user_token);

    const QString& base_url() const { return base_url_; }
    // The caps in force (tests lower them).
    void set_size_caps(std::int64_t list_bytes, std::int64_t file_bytes) {
        list_cap_ = list_bytes;
        file_cap_ = file_bytes;
    }

    // "/list_excel_files"
    BankAnswer list_excel_files();
    // "/get_excel_file/" + year + ".xlsx"
    BankAnswer get_excel_file(const QString& year);
    // "/list_excel_files_Sorvik"
    BankAnswer list_excel_files_Sorvik();
    // "/get_excel_file_Sorvik/" + file name
    BankAnswer get_excel_file_Sorvik(const QString& file_name);

    // The URL a call goes to (for the log and the tests).
    QString url_of(const QString& encoded_path) const { return base_url_ + encoded_path; }

private:
    BankAnswer get(const QString& encoded_path, bool download, std::int64_t cap);

    QString base_url_;
    std::optional<QString> user_token_;
    std::int64_t list_cap_ = MAX_BANK_LIST_BYTES;
    std::int64_t file_cap_ = MAX_BANK_FILE_BYTES;
};

}  // namespace sorvik::bank
