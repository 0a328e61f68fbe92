/*
 * Fetches the question bank's lists and files over HTTP and reads the JSON lists. The four public
 * calls differ only in path, read time-out and size cap; get() does the exchange and sorts the
 * result into one BankOutcome. The parse functions are separate from the client and take the body
 * of an answer that came back Ok.
 */
#include "bank/bank_client.h"

#include "platform/json_parse.h"
#include "shared/logging.h"
#include "shared/timeouts.h"

#include <QUrl>
#include <nlohmann/json.hpp>

namespace sorvik::bank {

// Percent-encoding leaves only ASCII, so fromLatin1() loses nothing: "a/b 3" becomes "a%2Fb%203".
QString path_segment(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

std::optional<QStringList> parse_year_list(const QByteArray& body) {
    const auto j = platform::parse_json(body);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    QStringList years;
    const auto it = j.find("years");
    // An object without the list gives an empty list, which callers can tell from the nullopt of
    // an unreadable body.
    if (it == j.end() || !it->is_array()) return years;
    for (const auto& y : *it)
        if (y.is_string()) years << QString::fromStdString(y.get<std::string>());
    return years;
}

std::vector<VariantFileEntry> parse_variant_file_list(const QByteArray& body) {
    std::vector<VariantFileEntry> out;
    const auto j = platform::parse_json(body);
    if (j.is_discarded() || !j.is_object()) return out;
    const auto it = j.find("files");
    if (it == j.end() || !it->is_array()) return out;
    auto text = [](const nlohmann::json& e, const char* key) -> std::optional<QString> {
        const auto m = e.find(key);
        if (m == e.end() || !m->is_string()) return std::nullopt;
        return QString::fromStdString(m->get<std::string>());
    };
    for (const auto& e : *it) {
        if (!e.is_object()) continue;
        const auto grade = text(e, "grade"), year = text(e, "year"), month = text(e, "month");
        // An entry lacking one of the three texts is dropped whole, so each entry in the result is
        // complete.
        if (grade && year && month) out.push_back({*grade, *year, *month});
    }
    return out;
}

BankClient::BankClient(QString base_url, std::optional<QString> user_token)
    : base_url_(std::move(base_url)), user_token_(std::move(user_token)) {}

BankAnswer BankClient::list_excel_files() {
    return get(QStringLiteral("/list_excel_files"), false, list_cap_);
}

BankAnswer BankClient::get_excel_file(const QString& year) {
    // The extension is added before encoding, so year and extension form one segment.
    return get(QStringLiteral("/get_excel_file/") + path_segment(year + QStringLiteral(".xlsx")), true, file_cap_);
}

BankAnswer BankClient::list_excel_files_Sorvik() {
    return get(QStringLiteral("/list_excel_files_Sorvik"), false, list_cap_);
}

BankAnswer BankClient::get_excel_file_Sorvik(const QString& file_name) {
    return get(QStringLiteral("/get_excel_file_Sorvik/") + path_segment(file_name), true, file_cap_);
}

// `encoded_path` is put into the URL as it is; variable parts must have gone through
// path_segment() first.
BankAnswer BankClient::get(const QString& encoded_path, bool download, std::int64_t cap) {
    platform::HttpRequest request;
    request.method = "GET";
    request.url = url_of(encoded_path).toStdString();
    // An absent token and an empty one both send no Authorization header.
    if (user_token_ && !user_token_->isEmpty())
        request.headers.emplace_back("Authorization", "Bearer " + user_token_->toStdString());
    request.timeouts.connect_ms = timeouts().connect_ms;
    request.timeouts.read_ms = download ? timeouts().download_read_ms : timeouts().read_ms;

    QByteArray body;
    bool too_large = false;
    // A connection for this call alone: no window keeps one open between its requests.
    platform::HttpClient client;
    const platform::HttpResult result = client.perform(request, [&](const char* data, size_t size) {
        // Tested before appending, so the body never grows past the cap, while an answer of
        // exactly the cap is kept. With a cap of 4194304 and 4194000 bytes held, a chunk of 304
        // fits and one of 305 stops the transfer.
        if (body.size() + static_cast<std::int64_t>(size) > cap) {
            too_large = true;
            return false;
        }
        body.append(data, static_cast<qsizetype>(size));
        return true;
    });

    BankAnswer answer;
    // Comes before the result check, so that a transfer stopped by the cap is reported as TooLarge
    // and not as a missing answer.
    if (too_large) {
        answer.outcome = BankOutcome::TooLarge;
        answer.status = 200;
        root_logger().warning(QStringLiteral("question bank answer above %1 bytes dropped: %2").arg(cap).arg(encoded_path));
        return answer;
    }
    if (!result.ok()) {
        answer.outcome = BankOutcome::NoAnswer;
        root_logger().warning(QStringLiteral("question bank request without answer: %1 (%2)")
                                  .arg(encoded_path, QString::fromStdString(result.error_message)));
        return answer;
    }
    answer.status = result.response.status;
    // The status is passed on for the caller to judge; the body of such an answer is left out.
    if (answer.status != 200) {
        answer.outcome = BankOutcome::Status;
        return answer;
    }
    answer.outcome = BankOutcome::Ok;
    answer.body = std::move(body);
    return answer;
}

}  // namespace sorvik::bank
