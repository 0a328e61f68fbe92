// The application server's generation endpoints: "/process_passage" (one item), and the
// review endpoints "/process_재해설" and "/process_추가선지".
//
// By default "/process_passage" answers 200 with an item made from the passage the request
// carries, for its sheet_type (devserver/items.h), and the review endpoints answer on the row
// they are sent. A test that needs an exact known answer switches to the fixed texts of
// fixtures/results/<sheet_type>.txt (and fixtures/재해설, fixtures/추가선지; a generic text for
// a type without a file), which the default road never uses. Tests queue scripted answers per
// path (a status, a refusal, "Error", a stall, a closed connection, any raw answer); each
// request takes the next one, and an empty queue gives the default. Every request is recorded
// with its headers and body fields in order.
#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace sorvik::dev {

class DevServer;

inline const std::string kProcessPassage = "/process_passage";
inline const std::string kProcess재해설 = "/process_재해설";
inline const std::string kProcess추가선지 = "/process_추가선지";

struct ScriptedAnswer {
    enum class Kind { Result, Status, Stall, Close, Raw };

    Kind kind = Kind::Result;
    int status = 200;
    std::string text;          // Result: the result text; Status: the "error" message (empty: no body)
    bool premade = false;      // Result: "premadedata_flag"
    std::string content_type;  // Raw
    std::string body;          // Raw

    // 200 with "result" (for the review endpoints: "final_result").
    static ScriptedAnswer result(std::string text, bool premade = false);
    // 200 with the result "Error".
    static ScriptedAnswer error_text();
    // Any status with {"error": message}, or an empty body when the message is empty.
    static ScriptedAnswer status_code(int status, std::string message = {});
    // A content-policy refusal: 888 with {"error": text}.
    static ScriptedAnswer refusal(std::string text = "Error - openAI 정책위반");
    // Never answers until the server stops (DevServer::stall).
    static ScriptedAnswer stall();
    // Sends the headers of an answer, then closes the connection before the body.
    static ScriptedAnswer close_connection();
    static ScriptedAnswer raw(int status, std::string body, std::string content_type = "application/json");
};

struct RecordedRequest {
    std::string path;    // decoded
    std::string target;  // the raw request target, as sent (percent-encoding kept)
    std::multimap<std::string, std::string> headers;  // names as httplib gives them (case-insensitive lookup)
    std::string raw_body;
    nlohmann::ordered_json body;          // the parsed JSON body (null when not JSON)
    std::vector<std::string> field_names; // the body's top-level keys, in the order sent
    std::chrono::steady_clock::time_point received;

    std::string header(const std::string& name) const;
    // A top-level text field ("" when absent or not a text).
    std::string field(const std::string& name) const;
};

// The request as received: path, raw target, headers, body (parsed when it is JSON).
RecordedRequest record_request(const std::string& path, const httplib::Request& req);

// Writes a scripted answer (a Result as {result_key: text}); a stall returns when the server stops.
void send_scripted(DevServer& server, const ScriptedAnswer& answer, httplib::Response& res,
                   const std::string& result_key = "result", bool with_premade_flag = false);

class GenerationEndpoints {
public:
    explicit GenerationEndpoints(DevServer& server);

    // Queues an answer for the next request of `path` (default "/process_passage").
    void script(ScriptedAnswer answer);
    void script(const std::string& path, ScriptedAnswer answer);
    size_t pending(const std::string& path = kProcessPassage) const;

    // What the default answers are made of: items built on the request's passage, or the
    // fixed texts of the fixture files (for tests that need an exact known answer).
    enum class Answers { Items, Fixtures };
    void set_answers(Answers answers);

    // The default answer the road of `path` gives a recorded request in the items mode: the
    // item (or review answer) of its passage and sheet_type, `variant` naming how many requests
    // of the same passage and type came before it.
    std::string item_for(const RecordedRequest& request, int variant = 0) const;

    // The fixed answer of "/process_passage" for a sheet_type: the override when set, else the
    // fixture file (exact name, then without "_실모", then "<type>_Normal", then "<type>"),
    // else a generic text.
    std::string result_for(const std::string& sheet_type) const;
    void set_result_override(const std::string& sheet_type, std::string text);
    // The fixed answer of "/process_재해설" or "/process_추가선지": the fixture of the
    // sheet_type under fixtures/재해설 or fixtures/추가선지 (names as above), else a generic text.
    std::string review_result_for(const std::string& path, const std::string& sheet_type) const;

    // The requests kept (all paths, or one path), oldest first: the newest
    // DevServerOptions::kept_requests of them.
    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requests(const std::string& path) const;
    // Every request received since the last clear(), kept or not.
    size_t received() const;

    // Forgets scripts, overrides, recorded requests and the count of re-issues (the answers'
    // mode stays).
    void clear();

    // When true (the default) a request whose bearer token is not the account's token gets 403.
    void set_check_token(bool check);

    std::string fixtures_dir() const;
    void set_fixtures_dir(std::string dir);

private:
    void handle(const std::string& path, const httplib::Request& req, httplib::Response& res);

    DevServer& server_;
    mutable std::mutex mutex_;
    std::map<std::string, std::deque<ScriptedAnswer>> scripts_;
    std::map<std::string, std::string> overrides_;
    std::deque<RecordedRequest> requests_;
    size_t received_ = 0;
    std::map<std::string, int> asked_;  // requests so far per path, sheet_type and passage
    Answers answers_ = Answers::Items;
    bool check_token_ = true;
    std::string fixtures_dir_;
};

}  // namespace sorvik::dev
