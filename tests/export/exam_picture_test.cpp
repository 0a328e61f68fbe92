// The past-exam pictures of a set come over connections of their own, one per picture, from
// the development server on 127.0.0.1.
#include "export/exam_picture.h"

#include "devserver/dev_server.h"
#include "devserver/image_endpoints.h"
#include "platform/docx.h"
#include "shared/logging.h"
#include "support/connection_log.h"

#include <gtest/gtest.h>

namespace {

TEST(ExamPictures, EveryPictureOfASetHasAConnectionOfItsOwn) {
    sorvik::dev::DevServer server;
    sorvik::test::ConnectionLog connections(server.http());
    ASSERT_NE(server.start(), 0);
    sorvik::Logger logger(QStringLiteral("exam-pictures"), sorvik::LogLevel::Debug, nullptr);
    sorvik::booklet::ExamPictureFetcher fetcher(QString::fromStdString(server.base_url()), logger);
    auto doc = sorvik::platform::docx::Document::blank();
    // Two charts and a notice with a picture, and an item without one (404).
    for (const char* id : {"24-03-고1-25", "24-06-고1-25", "24-03-고1-27", "24-03-고1-26"})
        (void)fetcher.place(doc.add_paragraph(), QString::fromUtf8(id));
    const auto requests = connections.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].first, "/get_image/24-03-1-25.png");
    EXPECT_EQ(connections.connections(), 4u);
}

}  // namespace
