/*
 * Fetches one item's picture over HTTP and puts it into a document paragraph, reporting failure as
 * false and a log entry instead of letting the expected errors out. The item id is first turned
 * into an address, then a single GET is made, and its outcome passes three gates in turn:
 * transport, status, and whether the bytes are accepted as a picture.
 */
#include "export/exam_picture.h"

#include "platform/http.h"
#include "shared/logging.h"
#include "shared/timeouts.h"

#include <QUrl>

namespace sorvik::booklet {

QString exam_picture_url(const QString& base_url, const QString& exam_item_id) {
    QString name = exam_item_id;
    // Removes every occurrence, not just the first, before the name is encoded.
    name.remove(QStringLiteral("고"));
    name += QStringLiteral(".png");
    // One path segment: everything but the unreserved characters is percent-encoded.
    const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(name));
    // The base is joined as given, so it should not end in "/". An id "a/b" becomes the segment
    // "a%2Fb.png".
    return base_url + QStringLiteral("/get_image/") + segment;
}

// The logger is held by reference and must outlive the fetcher.
ExamPictureFetcher::ExamPictureFetcher(QString base_url, Logger& logger)
    : base_url_(std::move(base_url)), logger_(logger) {}

ExamPictureFetcher::~ExamPictureFetcher() = default;

bool ExamPictureFetcher::place(platform::docx::Paragraph paragraph, const QString& exam_item_id) {
    const QString url = exam_picture_url(base_url_, exam_item_id);

    platform::HttpRequest request;
    request.method = "GET";
    request.url = url.toStdString();
    request.timeouts.connect_ms = timeouts().image_connect_ms;
    // The read limit equals the total, so a slow answer is not cut off by a smaller read limit.
    request.timeouts.read_ms = timeouts().image_total_ms;
    request.timeouts.total_ms = timeouts().image_total_ms;
    // A connection for this picture alone, closed when it has come.
    platform::HttpClient client;
    const platform::HttpResult result = client.perform(request);
    if (!result.ok()) {
        logger_.error(QStringLiteral("Exception fetching image from %1: %2")
                          .arg(url, QString::fromStdString(result.error_message)));
        return false;
    }
    const long status = result.response.status;
    if (status != 200) {
        logger_.warning(QStringLiteral("Image fetch failed for %1, status=%2").arg(url).arg(status));
        return false;
    }
    // An answer that is no picture is a failed fetch: the paragraph stays empty.
    try {
        // The byte array takes its length from the string, so zero bytes inside the image data do
        // not cut it short.
        paragraph.add_run().add_picture(QByteArray::fromStdString(result.response.body),
                                        platform::docx::Length::inches(3));
    } catch (const platform::docx::DocxError& e) {
        logger_.warning(QStringLiteral("Image fetch failed for %1, status=%2 (%3)").arg(url).arg(status).arg(e.message()));
        return false;
    }
    return true;
}

}  // namespace sorvik::booklet
