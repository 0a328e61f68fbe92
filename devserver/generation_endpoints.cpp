/*
 * Answers the three generation paths with scripted answers, fixture texts or made items, and
 * records what was asked. Each POST goes to handle(), which records the request, takes the next
 * scripted answer of its path if there is one, checks the token when asked to, and then sends the
 * scripted or the default answer. Tests change the scripts, overrides and settings while handlers
 * run on the server's threads, so these are reached under one mutex, which is released before
 * files are read or an answer is sent. The answer and request types here, with their helpers, do
 * not depend on the endpoint class.
 */
#include "devserver/generation_endpoints.h"

#include "devserver/account_endpoints.h"
#include "devserver/dev_server.h"
#include "devserver/fixture_files.h"
#include "devserver/items.h"

#include <optional>

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace sorvik::dev {

using json = nlohmann::ordered_json;

namespace {

// The answer for a sheet_type without a fixture of its own: a topic question in the form of
// the "Answer:" family with an option analysis, about the passage the fixtures were made for.
// Its question text has no passage: the booklet boxes column B above it.
const char* kGenericResult =
    "What is the most appropriate topic of the passage?\n"
    "① the cost of building roads in large cities\n"
    "② how trees cool cities and why they need lasting care\n"
    "③ the reasons people move to the countryside\n"
    "④ the history of the study carried out in Phoenix\n"
    "⑤ why sunlight is stronger in summer than in winter\n"
    "\n"
    "Answer: ②\n"
    "\n"
    "1. Option Analysis:\n"
    "① the cost of building roads in large cities: 오답. 도로는 열을 저장하는 재료로만 언급된다.\n"
    "② how trees cool cities and why they need lasting care: 정답. 나무의 냉각 효과와 심은 뒤 관리의 필요성을 함께 다룬다.\n"
    "③ the reasons people move to the countryside: 오답. 시골은 기온을 비교하는 대상일 뿐이다.\n"
    "④ the history of the study carried out in Phoenix: 오답. 피닉스의 연구는 나무의 효과를 보여 주는 예이다.\n"
    "⑤ why sunlight is stronger in summer than in winter: 오답. 계절에 따른 햇빛의 세기는 다루지 않는다.\n"
    "[해석] 나무는 도시 열섬 효과를 완화하지만, 심는 것만으로는 충분하지 않다.";

// The re-explanation of a type without a fixture: an explanation as the 해설 box holds it.
const char* k재해설Result =
    "정답 ②: 글의 마지막 문장이 심는 것뿐 아니라 관리까지 계획해야 한다는 필자의 결론을 밝히므로 ②가 정답이다. "
    "①, ③, ④, ⑤는 글에서 언급되지 않았거나 글의 일부만 다룬다.\n"
    "[해석] 시원한 거리를 원하는 도시는 나무를 심는 것뿐 아니라 관리까지 계획해야 한다.";

// The extra choices of a type without a fixture, as the memo box shows them.
const char* k추가선지Result =
    "[정답 선지]\n"
    "- the need to look after city trees long after planting\n"
    "[오답 선지]\n"
    "- the reasons asphalt stays warm at night\n"
    "- the history of the Phoenix study";

// The size test comes first because the subtraction is unsigned and would wrap for a string
// shorter than the tail.
bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// The premade flag reaches the client only where send_scripted is called with with_premade_flag.
ScriptedAnswer ScriptedAnswer::result(std::string text, bool premade) {
    ScriptedAnswer a;
    a.kind = Kind::Result;
    a.text = std::move(text);
    a.premade = premade;
    return a;
}

// Goes out with status 200 and "Error" as the result text, so a client can tell it only by reading
// the text.
ScriptedAnswer ScriptedAnswer::error_text() { return result("Error"); }

// An empty message sends the bare status without a body; any other is sent as {"error": message}.
ScriptedAnswer ScriptedAnswer::status_code(int status, std::string message) {
    ScriptedAnswer a;
    a.kind = Kind::Status;
    a.status = status;
    a.text = std::move(message);
    return a;
}

// 888 lies outside the standard HTTP status classes, so a client has to handle it by its number.
ScriptedAnswer ScriptedAnswer::refusal(std::string text) { return status_code(888, std::move(text)); }

ScriptedAnswer ScriptedAnswer::stall() {
    ScriptedAnswer a;
    a.kind = Kind::Stall;
    return a;
}

ScriptedAnswer ScriptedAnswer::close_connection() {
    ScriptedAnswer a;
    a.kind = Kind::Close;
    return a;
}

// Body and content type go out unchanged, so this can send what the other kinds cannot, such as
// broken JSON.
ScriptedAnswer ScriptedAnswer::raw(int status, std::string body, std::string content_type) {
    ScriptedAnswer a;
    a.kind = Kind::Raw;
    a.status = status;
    a.body = std::move(body);
    a.content_type = std::move(content_type);
    return a;
}

// Compares names without regard to case, as HTTP does, and returns the first match. A missing
// header and an empty one both give an empty string.
std::string RecordedRequest::header(const std::string& name) const {
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    const std::string want = lower(name);
    for (const auto& [n, v] : headers)
        if (lower(n) == want) return v;
    return {};
}

// Gives an empty string for a missing field, for a value that is not a string ({"passage": 3}) and
// for a body that is no JSON object, so callers need no checks of their own.
std::string RecordedRequest::field(const std::string& name) const {
    if (!body.is_object()) return {};
    auto it = body.find(name);
    if (it == body.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

RecordedRequest record_request(const std::string& path, const httplib::Request& req) {
    RecordedRequest rec;
    rec.path = path;
    rec.target = req.target;
    rec.received = std::chrono::steady_clock::now();
    for (const auto& [n, v] : req.headers) rec.headers.emplace(n, v);
    rec.raw_body = req.body;
    // The false turns exceptions off: a body that does not parse comes back as a discarded value,
    // which the next line turns into null. raw_body still holds the bytes as they came.
    rec.body = json::parse(req.body, nullptr, false);
    if (rec.body.is_discarded()) rec.body = nullptr;
    // The ordered JSON type keeps the keys in the order they were sent, so field_names shows that
    // order too.
    if (rec.body.is_object())
        for (auto it = rec.body.begin(); it != rec.body.end(); ++it) rec.field_names.push_back(it.key());
    return rec;
}

// Turns one scripted answer into the HTTP response. result_key and with_premade_flag matter only
// for the Result kind, because the paths name their result field differently.
void send_scripted(DevServer& server, const ScriptedAnswer& answer, httplib::Response& res,
                   const std::string& result_key, bool with_premade_flag) {
    auto json_answer = [&res](int status, const json& body) {
        res.status = status;
        res.set_content(body.dump(), "application/json");
    };
    switch (answer.kind) {
        case ScriptedAnswer::Kind::Result: {
            json body = json::object();
            body[result_key] = answer.text;
            if (with_premade_flag) body["premadedata_flag"] = answer.premade;
            json_answer(200, body);
            return;
        }
        case ScriptedAnswer::Kind::Status:
            if (answer.text.empty()) {
                res.status = answer.status;
            } else {
                json_answer(answer.status, json{{"error", answer.text}});
            }
            return;
        case ScriptedAnswer::Kind::Raw:
            res.status = answer.status;
            res.set_content(answer.body, answer.content_type.c_str());
            return;
        case ScriptedAnswer::Kind::Stall:
            // Blocks this handler's thread until the server stops, so the caller must not hold a
            // lock that other handlers or the test need. The 503 is set only after that.
            server.stall();
            res.status = 503;
            return;
        case ScriptedAnswer::Kind::Close:
            res.status = 200;
            // The headers promise a body that never comes: the connection closes mid-answer.
            res.set_content_provider(
                64, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
    }
}

// The folder is fixed at build time by SORVIK_DEVSERVER_DIR; set_fixtures_dir can replace it
// later.
GenerationEndpoints::GenerationEndpoints(DevServer& server)
    : server_(server),
      fixtures_dir_((std::filesystem::path(SORVIK_DEVSERVER_DIR) / "fixtures" / "results").string()) {
    auto& http = server_.http();
    for (const std::string& path : {kProcessPassage, kProcess재해설, kProcess추가선지}) {
        // The path is captured by value because the loop's list is gone when requests arrive. The
        // handler also keeps this, so the object must live as long as the server can call it.
        http.Post(path, [this, path](const httplib::Request& req, httplib::Response& res) { handle(path, req, res); });
    }
}

void GenerationEndpoints::script(ScriptedAnswer answer) { script(kProcessPassage, std::move(answer)); }

// Answers queue up per path and each serves one request: after two calls the next two requests of
// the path get them in order, and the third gets the default answer again.
void GenerationEndpoints::script(const std::string& path, ScriptedAnswer answer) {
    std::lock_guard lock(mutex_);
    scripts_[path].push_back(std::move(answer));
}

// Looks the path up with find, so asking about a path that was never scripted adds no empty queue.
size_t GenerationEndpoints::pending(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = scripts_.find(path);
    return it == scripts_.end() ? 0 : it->second.size();
}

// Used by result_for, so it reaches passage requests only in the Fixtures mode. The key must equal
// the whole sheet_type: an override for "A" does not serve "A_실모". It stays until clear().
void GenerationEndpoints::set_result_override(const std::string& sheet_type, std::string text) {
    std::lock_guard lock(mutex_);
    overrides_[sheet_type] = std::move(text);
}

namespace {

// The fixture names tried for a sheet_type, most exact first: the name, without "_실모",
// "<type>_Normal", "<type>"; a numbered same-form sheet ("동형문제 2회") answers as "동형문제".
std::vector<std::string> fixture_names(const std::string& sheet_type) {
    // For "A_B_실모" the list is "A_B_실모", "A_B", "A_Normal", "A". A name may occur twice, which
    // costs only a second failed read.
    std::vector<std::string> names{sheet_type};
    std::string base_key = sheet_type;
    if (ends_with(base_key, "_실모")) {
        // Sizes count bytes, not characters, so the length is taken from the same literal instead
        // of being written as a number.
        base_key.resize(base_key.size() - std::string("_실모").size());
        names.push_back(base_key);
    }
    // Without an underscore find returns npos and substr keeps the whole name, so the type is then
    // the name itself.
    const std::string type = base_key.substr(0, base_key.find('_'));
    names.push_back(type + "_Normal");
    names.push_back(type);
    const std::string same_form = "동형문제 ";
    // rfind with position 0 is a test for the prefix. "동형문제 2회" has no underscore, so its number
    // would otherwise stay in every name tried.
    if (base_key.rfind(same_form, 0) == 0 && ends_with(base_key, "회")) names.push_back("동형문제");
    return names;
}

// The first fixture file of `dir` that a sheet_type names, without trailing line breaks.
std::optional<std::string> read_named_fixture(const std::string& dir, const std::string& sheet_type) {
    for (const std::string& name : fixture_names(sheet_type)) {
        // Only plain names: a sheet_type never names a path.
        if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
            name.find("..") != std::string::npos)
            continue;
        // u8path reads the name as UTF-8 on every platform, which Korean file names need where the
        // native encoding differs.
        const std::filesystem::path p = std::filesystem::path(dir) / std::filesystem::u8path(name + ".txt");
        std::string text = read_fixture_file(p);
        // A missing file and an empty one look the same here, and both move on to the next name. A
        // file of line breaks alone counts as found and gives an empty text.
        if (!text.empty()) {
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
            return text;
        }
    }
    return std::nullopt;
}

}  // namespace

// Tries the override, then the fixture files, then the generic text, so there is an answer for any
// sheet_type. The folder is copied under the lock and the files are read after it is released, so
// slow reads do not hold up other requests.
std::string GenerationEndpoints::result_for(const std::string& sheet_type) const {
    std::string dir;
    {
        std::lock_guard lock(mutex_);
        auto it = overrides_.find(sheet_type);
        if (it != overrides_.end()) return it->second;
        dir = fixtures_dir_;
    }
    return read_named_fixture(dir, sheet_type).value_or(kGenericResult);
}

std::string GenerationEndpoints::review_result_for(const std::string& path, const std::string& sheet_type) const {
    std::string dir;
    {
        std::lock_guard lock(mutex_);
        dir = fixtures_dir_;
    }
    // The review fixtures stand beside the results folder: "재해설" and "추가선지".
    const std::string folder = path == kProcess재해설 ? "재해설" : "추가선지";
    // From ".../fixtures/results" the parent is ".../fixtures", and the review folder is looked
    // for there.
    const std::filesystem::path review_dir =
        std::filesystem::path(dir).parent_path() / std::filesystem::u8path(folder);
    if (auto text = read_named_fixture(review_dir.string(), sheet_type)) return *text;
    // Reached when no fixture name matched. Overrides are not consulted for the review paths.
    return path == kProcess재해설 ? k재해설Result : k추가선지Result;
}

// Returns copies, so a test can go through them while handlers record further requests.
std::vector<RecordedRequest> GenerationEndpoints::requests() const {
    std::lock_guard lock(mutex_);
    return {requests_.begin(), requests_.end()};
}

// Counts every request since the last clear(), including those already dropped from the kept list,
// so it can be larger than requests().size().
size_t GenerationEndpoints::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<RecordedRequest> GenerationEndpoints::requests(const std::string& path) const {
    std::lock_guard lock(mutex_);
    std::vector<RecordedRequest> out;
    for (const auto& r : requests_)
        if (r.path == path) out.push_back(r);
    return out;
}

// Leaves the answer mode, the token check and the fixtures folder as they were set. Emptying
// asked_ makes the variants start from 0 again.
void GenerationEndpoints::clear() {
    std::lock_guard lock(mutex_);
    scripts_.clear();
    overrides_.clear();
    requests_.clear();
    received_ = 0;
    asked_.clear();
}

// Chooses the default answers only; a scripted answer still goes first in either mode.
void GenerationEndpoints::set_answers(Answers answers) {
    std::lock_guard lock(mutex_);
    answers_ = answers;
}

// Makes the default answer from the request's own fields, with missing ones taken as empty text.
// variant tells repeated requests of the same item apart.
std::string GenerationEndpoints::item_for(const RecordedRequest& request, int variant) const {
    auto text = [&request](const char* name) { return QString::fromStdString(request.field(name)); };
    // The contains test is needed because [] on a const JSON object must not be given a missing
    // key. Without an option the item gets an empty array.
    const json option = request.body.is_object() && request.body.contains("option") ? request.body["option"] : json::array();
    if (request.path == kProcessPassage)
        return items::make_item({text("sheet_type"), text("passage"), text("custom_prompt"), option, variant}).toStdString();
    const items::ReviewRequest review{text("sheet_type"), text("passage"), text("question"), text("answer"),
                                      text("explanation"), option, variant};
    return (request.path == kProcess재해설 ? items::make_reexplanation(review) : items::make_extra_choices(review)).toStdString();
}

void GenerationEndpoints::set_check_token(bool check) {
    std::lock_guard lock(mutex_);
    check_token_ = check;
}

std::string GenerationEndpoints::fixtures_dir() const {
    std::lock_guard lock(mutex_);
    return fixtures_dir_;
}

// Give the folder without a trailing slash: review_result_for takes its parent, and the parent of
// "a/results/" is "a/results", not "a".
void GenerationEndpoints::set_fixtures_dir(std::string dir) {
    std::lock_guard lock(mutex_);
    fixtures_dir_ = std::move(dir);
}

// Everything shared is read or changed in one locked block and copied to locals; the rest works on
// those copies.
void GenerationEndpoints::handle(const std::string& path, const httplib::Request& req, httplib::Response& res) {
    RecordedRequest rec = record_request(path, req);

    std::optional<ScriptedAnswer> scripted;
    bool check_token = false;
    Answers answers = Answers::Items;
    int variant = 0;
    {
        std::lock_guard lock(mutex_);
        // Recorded before the token check, so a test also sees the requests that are refused with
        // 403.
        requests_.push_back(rec);
        // The oldest requests are dropped beyond the limit. The limit is at least 1, so the newest
        // request is kept even when kept_requests is 0.
        ++received_;
        while (requests_.size() > std::max<size_t>(1, server_.options().kept_requests)) requests_.pop_front();
        answers = answers_;
        // Gives 0 for the first request of this path, sheet_type and passage, 1 for the second,
        // and so on. Scripted and refused requests count too. The separator keeps the parts apart,
        // so "ab" with "c" and "a" with "bc" are different keys.
        variant = asked_[path + '\x1f' + rec.field("sheet_type") + '\x1f' + rec.field("passage")]++;
        auto& queue = scripts_[path];
        // Taken before the token is checked, so a request that is then refused has still used up
        // its scripted answer.
        if (!queue.empty()) {
            scripted = std::move(queue.front());
            queue.pop_front();
        }
        check_token = check_token_;
    }

    auto json_answer = [&res](int status, const json& body) {
        res.status = status;
        res.set_content(body.dump(), "application/json");
    };

    if (check_token) {
        // The token belongs to the account endpoints and has its own mutex. It is taken only after
        // mutex_ is released, so this handler never holds both.
        std::string token;
        {
            std::lock_guard lock(server_.accounts().mutex);
            token = server_.accounts().token;
        }
        // The whole header value must match, including the case of "Bearer" and the single space.
        if (rec.header("Authorization") != "Bearer " + token) {
            json_answer(403, json{{"error", "Forbidden"}});
            return;
        }
    }

    const char* result_key = path == kProcessPassage ? "result" : "final_result";
    // Only an unscripted request gets here with a default answer, always with status 200. The
    // passage path adds two fields that the review paths do not send.
    if (!scripted) {
        const bool fixed = answers == Answers::Fixtures;
        json body = json::object();
        if (path == kProcessPassage) {
            body["result"] = fixed ? result_for(rec.field("sheet_type")) : item_for(rec, variant);
            body["premadedata_flag"] = false;
            body["retries"] = 0;
        } else {
            body[result_key] = fixed ? review_result_for(path, rec.field("sheet_type")) : item_for(rec, variant);
        }
        json_answer(200, body);
        return;
    }

    // Runs without mutex_ held: a Stall answer waits here until stop(), and with the lock it would
    // block every other request and the test's own calls.
    send_scripted(server_, *scripted, res, result_key, path == kProcessPassage);
}

}  // namespace sorvik::dev
