// The application server's pictures of past-exam items: "/get_image/<item>.png", where the
// item is an exam item id without its "고" (24-03-1-25 for 24-03-고1-25).
//
// By default the chart item (number 25) and the notice item (number 27) of every exam answer
// 200 with a PNG from fixtures/images, as do a few names listed here; every other name 404. Tests set the answer of one name (a status, a stall, any bytes);
// a setting stays until clear(). Every request is recorded with its raw request target, so a
// test sees exactly what the client put on the wire.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace sorvik::dev {

class DevServer;

inline const std::string kGetImage = "/get_image/";

struct ImageAnswer {
    enum class Kind { Picture, Status, Stall };
    Kind kind = Kind::Picture;
    int status = 200;
    std::string body;
    std::string content_type = "image/png";

    // 200 with these bytes (they need not be a picture).
    static ImageAnswer picture(std::string bytes, std::string content_type = "image/png");
    // This status with a short text body.
    static ImageAnswer status_code(int status);
    // No answer until the server stops (DevServer::stall).
    static ImageAnswer stall();
};

struct ImageRequest {
    std::string target;  // the raw request target, as sent ("/get_image/..%2Fx.png")
    std::string name;    // the decoded name after "/get_image/"
    std::multimap<std::string, std::string> headers;
    std::chrono::steady_clock::time_point received;

    std::string header(const std::string& name) const;  // case-insensitive; "" when absent
};

class ImageEndpoints {
public:
    explicit ImageEndpoints(DevServer& server);

    // The names that answer with a fixture picture by default, and the fixture's bytes.
    static std::vector<std::string> default_names();
    std::string fixture(const std::string& file_name) const;  // "chart.png", "notice.png"

    // How `name` (such as "24-03-1-25.png") answers from now on.
    void set_answer(const std::string& name, ImageAnswer answer);

    std::vector<ImageRequest> requests() const;
    // Forgets the answers set and the recorded requests.
    void clear();

private:
    void handle(const httplib::Request& req, httplib::Response& res);

    DevServer& server_;
    mutable std::mutex mutex_;
    std::map<std::string, ImageAnswer> answers_;
    std::vector<ImageRequest> requests_;
    std::string fixtures_dir_;
};

}  // namespace sorvik::dev
