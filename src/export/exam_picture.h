// The picture of a past-exam chart or notice item, fetched from the application server for
// the booklet: "/get_image/" and the item id without "고", with ".png" (24-03-고1-25 →
// /get_image/24-03-1-25.png).
//
// The id comes from the workbook, so it is sent as one percent-encoded path segment: a "/",
// "?", "#" or "%" in it cannot change which address is asked. The request is a plain GET
// without authentication, with the connect and total time-outs of Timeouts; a server that
// does not answer in time counts as a failed request, and the booklet goes on without it.
#pragma once

#include "platform/docx.h"

#include <QString>

namespace sorvik {

class Logger;

namespace booklet {

// The address of an item's picture on the server at `base_url`.
QString exam_picture_url(const QString& base_url, const QString& exam_item_id);

// Fetches the pictures of one set's items, each over a connection of its own.
class ExamPictureFetcher {
public:
    ExamPictureFetcher(QString base_url, Logger& logger);
    ~ExamPictureFetcher();

    // Places the item's picture into the paragraph, 3 inches wide, when the server answers
    // 200 with a PNG, JPEG or GIF. Otherwise the paragraph stays empty, after the warning
    // "Image fetch failed for {url}, status={status}" (another status, or bytes that are no
    // picture) or the error "Exception fetching image from {url}: {reason}" (no answer).
    // Returns whether the picture was placed.
    bool place(platform::docx::Paragraph paragraph, const QString& exam_item_id);

private:
    QString base_url_;
    Logger& logger_;
};

}  // namespace booklet
}  // namespace sorvik
