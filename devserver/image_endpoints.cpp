/*
 * Registers one GET route and answers it from a small decision chain: an answer set for the name
 * wins, then the default fixture, then 404. handle() runs on the HTTP server's threads while a
 * test calls set_answer(), requests() and clear() from its own, so the set answers and the request
 * log are touched only under one mutex. The request is logged and its answer copied in a single
 * locked step, and the response is written after the lock is released.
 */
#include "devserver/image_endpoints.h"

#include "devserver/dev_server.h"
#include "devserver/fixture_files.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <regex>

namespace sorvik::dev {

namespace {

// Item name → fixture file. A name is only ever looked up here, never used as a path.
const std::map<std::string, std::string>& default_pictures() {
    // The entries numbered 25 and 27 also match the pattern in default_picture(), but
    // default_names() reports only what stands here. "24-03-1-28.png" fits no pattern, so this
    // entry alone makes it answer.
    static const std::map<std::string, std::string> table = {
        {"24-03-1-25.png", "chart.png"},  {"24-06-2-25.png", "chart.png"}, {"23-11-3-25.png", "chart.png"},
        {"24-03-1-27.png", "notice.png"}, {"24-03-1-28.png", "notice.png"},
    };
    return table;
}

// The fixture of a name: a listed one, or the chart or notice item of any exam
// ("24-06-2-25.png", "23-11-3-27.png"), whose pictures the bank's items describe.
std::optional<std::string> default_picture(const std::string& name) {
    if (const auto file = default_pictures().find(name); file != default_pictures().end()) return file->second;
    static const std::regex exam_item(R"(\d{2}-\d{2}-[123]-(25|27)\.png)");
    std::smatch m;
    // The whole name must match, so "24-06-2-26.png" or a name with a folder in front gives no
    // fixture.
    if (!std::regex_match(name, m, exam_item)) return std::nullopt;
    return m[1] == "25" ? "chart.png" : "notice.png";
}

std::string lower(std::string s) {
    // tolower is undefined for negative values, which a plain char may hold for non-ASCII bytes;
    // hence the unsigned char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

}  // namespace

ImageAnswer ImageAnswer::picture(std::string bytes, std::string content_type) {
    ImageAnswer a;
    a.kind = Kind::Picture;
    a.body = std::move(bytes);
    a.content_type = std::move(content_type);
    return a;
}

ImageAnswer ImageAnswer::status_code(int status) {
    ImageAnswer a;
    a.kind = Kind::Status;
    a.status = status;
    a.body = "no such picture";
    a.content_type = "text/plain";
    return a;
}

ImageAnswer ImageAnswer::stall() {
    ImageAnswer a;
    a.kind = Kind::Stall;
    return a;
}

std::string ImageRequest::header(const std::string& name) const {
    // The map orders names by case, so a find() would miss "range" stored as "Range". With
    // repeated headers the first in map order is returned.
    const std::string want = lower(name);
    for (const auto& [n, v] : headers)
        if (lower(n) == want) return v;
    return {};
}

ImageEndpoints::ImageEndpoints(DevServer& server)
    : server_(server),
      fixtures_dir_((std::filesystem::path(SORVIK_DEVSERVER_DIR) / "fixtures" / "images").string()) {
    // The handler keeps `this`, so this object must live as long as the server can take requests.
    server_.http().Get(kGetImage + "(.*)",
                       [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); });
}

std::vector<std::string> ImageEndpoints::default_names() {
    std::vector<std::string> names;
    for (const auto& [name, file] : default_pictures()) names.push_back(name);
    return names;
}

std::string ImageEndpoints::fixture(const std::string& file_name) const {
    return read_fixture_file(std::filesystem::path(fixtures_dir_) / file_name);
}

void ImageEndpoints::set_answer(const std::string& name, ImageAnswer answer) {
    std::lock_guard lock(mutex_);
    answers_[name] = std::move(answer);
}

std::vector<ImageRequest> ImageEndpoints::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void ImageEndpoints::clear() {
    std::lock_guard lock(mutex_);
    answers_.clear();
    requests_.clear();
}

void ImageEndpoints::handle(const httplib::Request& req, httplib::Response& res) {
    ImageRequest rec;
    rec.target = req.target;
    rec.name = req.matches.size() > 1 ? std::string(req.matches[1]) : std::string();
    for (const auto& [n, v] : req.headers) rec.headers.emplace(n, v);
    rec.received = std::chrono::steady_clock::now();

    // Stays 404 unless one of the two lookups below replaces it.
    ImageAnswer answer = ImageAnswer::status_code(404);
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(rec);
        const auto set = answers_.find(rec.name);
        if (set != answers_.end()) {
            answer = set->second;
        } else if (const auto file = default_picture(rec.name)) {
            answer = ImageAnswer::picture(read_fixture_file(std::filesystem::path(fixtures_dir_) / *file));
        }
    }

    switch (answer.kind) {
        case ImageAnswer::Kind::Stall:
            // Blocks until the server stops, so it must run outside the lock, or requests() and
            // clear() would hang with it.
            server_.stall();
            res.status = 503;
            return;
        case ImageAnswer::Kind::Picture:
        case ImageAnswer::Kind::Status:
            res.status = answer.status;
            res.set_content(answer.body, answer.content_type.c_str());
            return;
    }
}

}  // namespace sorvik::dev
