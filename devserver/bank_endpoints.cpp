/*
 * Serves a question bank over HTTP: two JSON listings, and xlsx workbooks built on request from
 * JSON fixtures. The constructor loads the fixtures and registers the routes, which all lead to
 * handle(). There a request is recorded and then answered by the first source that applies: a
 * scripted answer, a replaced or removed file, or the content made from the fixtures. Finished
 * workbooks are kept in `made_` under their request path. `mutex_` covers the scripts,
 * replacements, records and finished workbooks; the fixture data is read without it, so it must
 * not change while requests are served.
 */
#include "devserver/bank_endpoints.h"

#include "devserver/dev_server.h"
#include "devserver/fixture_files.h"
#include "shared/logging.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <httplib.h>

#include <filesystem>

namespace sorvik::dev {

namespace xlsx = platform::xlsx;
using json = nlohmann::ordered_json;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// Any label other than the two tested, an empty one included, counts as the first grade.
std::string grade_code(const std::string& grade_label) {
    if (grade_label == "2학년") return "g2";
    if (grade_label == "3학년") return "g3";
    return "g1";
}

// "24-3-g1.xlsx" for 2024, "3" and 1학년.
std::string variant_file_name(const json& entry) {
    const std::string year = entry.value("year", "");
    // Takes the last two characters of the year, "2024" giving "24"; a shorter year is used whole,
    // since substr would throw on a start past the end.
    return year.substr(year.size() >= 2 ? year.size() - 2 : 0) + "-" + entry.value("month", "") + "-" +
           grade_code(entry.value("grade", "")) + ".xlsx";
}

// Empty text leaves the cell out of the sheet instead of storing an empty one.
void put_text(xlsx::SheetContent& c, int row, int column, const std::string& text) {
    if (!text.empty()) c.at(row, column) = xlsx::Cell::make_text(q(text));
}

// Values that are neither text nor number, such as null, write nothing, so a null in a row of
// cells skips that column.
void put_json(xlsx::SheetContent& c, int row, int column, const json& v) {
    if (v.is_string()) put_text(c, row, column, v.get<std::string>());
    else if (v.is_number()) c.at(row, column) = xlsx::Cell::make_number(v.get<double>());
}

// The column layout of a question row: text in 1 to 7, the rate in 8, up to five choice numbers in
// 9 to 13 and the type in 14.
void put_item(xlsx::SheetContent& c, int row, const std::string& id, const BankItem& item) {
    put_text(c, row, 1, id);
    put_text(c, row, 2, item.passage);
    put_text(c, row, 3, item.question);
    put_text(c, row, 4, item.answer);
    put_text(c, row, 5, item.explanation);
    put_text(c, row, 6, item.translation);
    put_text(c, row, 7, item.vocabulary);
    c.at(row, 8) = xlsx::Cell::make_number(item.rate);
    // Stopping at five keeps the choices out of column 14, which holds the type.
    for (std::size_t k = 0; k < item.choices.size() && k < 5; ++k)
        c.at(row, 9 + static_cast<int>(k)) = xlsx::Cell::make_number(item.choices[k]);
    put_text(c, row, 14, item.type);
}

}  // namespace

BankEndpoints::BankEndpoints(DevServer& server)
    : server_(server), fixtures_dir_((std::filesystem::path(SORVIK_DEVSERVER_DIR) / "fixtures" / "bank").string()) {
    items_ = fixture_items();
    bank_ = json::parse(read_fixture_file(std::filesystem::path(fixtures_dir_) / "bank.json"), nullptr, false);
    // Unparsable JSON comes back as a discarded value, on which value() would throw; an empty
    // object makes the bank merely empty.
    if (!bank_.is_object()) bank_ = json::object();
    // Must follow the check above, because the test rows are added to `bank_` by key and that
    // needs an object.
    if (server_.options().bank_test_rows) add_test_rows();
    variants_ = json::parse(read_fixture_file(std::filesystem::path(fixtures_dir_) / "variants.json"), nullptr, false);
    if (!variants_.is_object()) variants_ = json::object();

    auto& http = server_.http();
    // `path` refers to an element of a temporary list that is gone after the loop, so each handler
    // keeps its own copy.
    for (const std::string& path : {kListExcelFiles, kListExcelFilesSorvik})
        http.Get(path, [this, path](const httplib::Request& req, httplib::Response& res) { handle(path, req, res); });
    // The group after the prefix captures the file name, which handle() reads as matches[1].
    for (const std::string& prefix : {kGetExcelFile, kGetExcelFileSorvik})
        http.Get(prefix + "(.*)",
                 [this, prefix](const httplib::Request& req, httplib::Response& res) { handle(prefix, req, res); });
}

void BankEndpoints::add_test_rows() {
    const json test =
        json::parse(read_fixture_file(std::filesystem::path(fixtures_dir_) / "test_rows.json"), nullptr, false);
    if (!test.is_object()) return;
    const json exams = test.value("exams", json::object());
    // Indexing creates a missing year, so the test file may bring years the bank lacks. The list
    // under "years" is not extended: such a year can be downloaded but is listed only if the bank
    // names it.
    for (const auto& [year, list] : exams.items())
        for (const json& exam : list) bank_["exams"][year].push_back(exam);
    const json sets = test.value("variant_sets", json::array());
    for (const json& entry : sets) bank_["variant_sets"].push_back(entry);
    bank_["test_rows"] = test.value("rows", json::object());
}

// Fields left out become empty or 0. A field of the wrong type still throws, since switching off
// exceptions in parse() covers syntax errors only.
std::vector<BankItem> BankEndpoints::fixture_items() {
    std::vector<BankItem> out;
    const std::filesystem::path dir = std::filesystem::path(SORVIK_DEVSERVER_DIR) / "fixtures" / "bank";
    const json items = json::parse(read_fixture_file(dir / "items.json"), nullptr, false);
    if (!items.is_array()) return out;
    for (const json& j : items) {
        BankItem it;
        it.type = j.value("type", "");
        it.number = j.value("number", "");
        it.passage = j.value("passage", "");
        it.question = j.value("question", "");
        it.answer = j.value("answer", "");
        it.explanation = j.value("explanation", "");
        it.translation = j.value("translation", "");
        it.vocabulary = j.value("vocabulary", "");
        it.rate = j.value("rate", 0.0);
        for (const json& c : j.value("choices", json::array())) it.choices.push_back(c.get<double>());
        out.push_back(std::move(it));
    }
    return out;
}

std::vector<std::string> BankEndpoints::years() const {
    std::vector<std::string> out;
    for (const json& y : bank_.value("years", json::array()))
        if (y.is_string()) out.push_back(y.get<std::string>());
    return out;
}

// An empty string stands for every failure as well as for no sheets; handle() turns it into a 404.
std::string BankEndpoints::workbook_bytes(const std::vector<std::pair<QString, xlsx::SheetContent>>& sheets) {
    if (sheets.empty()) return {};
    auto wb = xlsx::Workbook::create(sheets.front().first);
    if (!wb) return {};
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        // create() already made the first sheet, so only the later ones are added before their
        // content is put in.
        if (i > 0 && !wb->add_sheet(sheets[i].first)) return {};
        if (!wb->replace_sheet(sheets[i].first, sheets[i].second)) return {};
    }
    // The writer writes files only: a private folder for the moment it takes.
    QTemporaryDir dir;
    // The folder and the file in it are deleted when `dir` goes out of scope, so the bytes are
    // read whole before returning.
    const QString path = dir.filePath(QStringLiteral("bank.xlsx"));
    if (!wb->save_as(path)) return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

// Repeats the pool until `count` rows exist, moving to the next grade after each pass and to the
// next month after three. With 25 items and year 2024, i = 75 gives exam 3, so month 02 and grade
// 1: "24-02-고1-" and the first item's number.
xlsx::SheetContent BankEndpoints::generated_year_sheet(const std::vector<BankItem>& pool, const std::string& year,
                                                       int count) {
    xlsx::SheetContent c;
    // An empty pool would make the divisions below divide by zero.
    if (pool.empty()) return c;
    const std::string yy = year.substr(year.size() >= 2 ? year.size() - 2 : 0);
    const int per_exam = static_cast<int>(pool.size());
    for (int i = 0; i < count; ++i) {
        const int exam = (i / per_exam) % 36;  // twelve months, three grades
        const int round = i / (per_exam * 36);
        const BankItem& item = pool[static_cast<std::size_t>(i % per_exam)];
        const int m = exam / 3 + 1;
        const std::string month = (m < 10 ? "0" : "") + std::to_string(m);
        std::string id = yy + "-" + month + "-고" + std::to_string(exam % 3 + 1) + "-" + item.number;
        // After 36 exams the months start again; with 25 items that is row index 900, where round
        // 1 adds "-1" so the id differs from the one in the first round.
        if (round > 0) id += "-" + std::to_string(round);
        put_item(c, i + 1, id, item);
    }
    return c;
}

std::string BankEndpoints::make_year_file(const std::string& year) {
    const json exams = bank_.value("exams", json::object());
    // `exams` is const, and indexing a const object by a missing key is undefined, so the year is
    // checked first.
    if (!exams.contains(year)) return {};
    const std::string yy = year.substr(year.size() >= 2 ? year.size() - 2 : 0);
    xlsx::SheetContent c;
    int row = 0;
    for (const json& exam : exams[year]) {
        const std::string prefix = yy + "-" + exam.value("month", "") + "-" + exam.value("grade", "");
        // Each exam of the year holds the same fixture items; only the id prefix tells them apart.
        for (const BankItem& item : items_) put_item(c, ++row, prefix + "-" + item.number, item);
    }
    const json test_rows = bank_.value("test_rows", json::object());
    if (test_rows.contains(year))
        for (const json& e : test_rows[year]) {
            // Counted before the cells are looked at, so a test row without cells leaves a blank
            // row in the sheet.
            ++row;
            const json cells = e.value("cells", json::array());
            for (std::size_t k = 0; k < cells.size(); ++k) put_json(c, row, static_cast<int>(k) + 1, cells[k]);
        }
    return workbook_bytes({{QStringLiteral("대기열"), std::move(c)}});
}

// The result points into `variants_` and is valid only while that stays unchanged. Null means that
// the item has no variant of this type.
const json* BankEndpoints::variant_cells(const std::string& number, const std::string& sheet_type) const {
    const auto item = variants_.find(number);
    if (item == variants_.end() || !item->is_object()) return nullptr;
    const auto cells = item->find(sheet_type);
    return cells != item->end() && cells->is_object() ? &*cells : nullptr;
}

std::string BankEndpoints::make_variant_file(const std::string& file_name) {
    for (const json& entry : bank_.value("variant_sets", json::array())) {
        // A set marked "absent" is still named in the listing, but its file is not made, so a
        // download answers 404.
        if (variant_file_name(entry) != file_name || entry.value("absent", false)) continue;
        const std::string exam = entry.value("exam", "");
        std::vector<std::pair<QString, xlsx::SheetContent>> sheets;
        // The first sheet takes every item, with id and passage only.
        xlsx::SheetContent waiting;
        int row = 0;
        for (const BankItem& item : items_) {
            ++row;
            put_text(waiting, row, 1, exam + "-" + item.number);
            put_text(waiting, row, 2, item.passage);
        }
        sheets.emplace_back(QStringLiteral("대기열"), std::move(waiting));
        for (const json& name : bank_.value("variant_sheets", json::array())) {
            const std::string sheet = name.get<std::string>();
            xlsx::SheetContent content;
            row = 0;
            for (const BankItem& item : items_) {
                // An item has a row only in the sheets of the variants written for it.
                const json* cells = variant_cells(item.number, sheet);
                if (!cells) continue;
                // Counts written rows, not items, so skipped items leave no gaps. A sheet for
                // which no item has a variant is still added, empty.
                ++row;
                put_text(content, row, 1, exam + "-" + item.number);
                put_text(content, row, 2, item.passage);
                put_text(content, row, 3, cells->value("question", ""));
                put_text(content, row, 4, cells->value("answer", ""));
                put_text(content, row, 5, cells->value("explanation", ""));
            }
            sheets.emplace_back(q(sheet), std::move(content));
        }
        return workbook_bytes(sheets);
    }
    return {};
}

std::string BankEndpoints::year_file(const std::string& file_name) {
    const std::string suffix = ".xlsx";
    // A bare ".xlsx" is refused too, as it names no year; "2024.xlsx" leaves "2024".
    if (file_name.size() <= suffix.size() || file_name.compare(file_name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return {};
    // The route prefix is part of the key, so year files and variant files can share one map.
    const std::string key = kGetExcelFile + file_name;
    {
        std::lock_guard lock(mutex_);
        if (auto it = made_.find(key); it != made_.end()) return it->second;
    }
    // Built without the lock, so other requests are not held up. Two first requests at once may
    // both build the file; the later one then overwrites the entry.
    std::string bytes = make_year_file(file_name.substr(0, file_name.size() - suffix.size()));
    std::lock_guard lock(mutex_);
    if (!bytes.empty()) made_[key] = bytes;
    return bytes;
}

std::string BankEndpoints::variant_file(const std::string& file_name) {
    const std::string key = kGetExcelFileSorvik + file_name;
    {
        std::lock_guard lock(mutex_);
        if (auto it = made_.find(key); it != made_.end()) return it->second;
    }
    std::string bytes = make_variant_file(file_name);
    std::lock_guard lock(mutex_);
    // An empty result is not kept, so a name without a file is looked up anew each time.
    if (!bytes.empty()) made_[key] = bytes;
    return bytes;
}

// The path must equal the whole request path, prefix included. Empty bytes answer 404, just as
// remove_file() does.
void BankEndpoints::set_file(const std::string& path, std::string bytes) {
    std::lock_guard lock(mutex_);
    replaced_[path] = std::move(bytes);
}

void BankEndpoints::remove_file(const std::string& path) {
    std::lock_guard lock(mutex_);
    // Stores an empty value instead of erasing the entry, because erasing would bring the fixture
    // file back.
    replaced_[path] = std::nullopt;
}

void BankEndpoints::script(const std::string& path, ScriptedAnswer answer) {
    std::lock_guard lock(mutex_);
    // Answers queue up per path and each serves one request; when the queue is empty the path
    // answers as usual.
    scripts_[path].push_back(std::move(answer));
}

std::vector<RecordedRequest> BankEndpoints::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<RecordedRequest> BankEndpoints::requests(const std::string& path) const {
    std::lock_guard lock(mutex_);
    std::vector<RecordedRequest> out;
    for (const auto& r : requests_)
        if (r.path == path) out.push_back(r);
    return out;
}

// `made_` is kept, as it holds only what the fixtures yield and no replaced bytes.
void BankEndpoints::clear() {
    std::lock_guard lock(mutex_);
    scripts_.clear();
    replaced_.clear();
    requests_.clear();
}

void BankEndpoints::handle(const std::string& prefix, const httplib::Request& req, httplib::Response& res) {
    RecordedRequest rec = record_request(req.path, req);
    std::optional<ScriptedAnswer> scripted;
    // Two levels: an empty outer value means nothing was replaced, an empty inner one means the
    // file was removed.
    std::optional<std::optional<std::string>> replaced;
    {
        // Recording the request and taking its scripted answer happen under one lock, so two
        // requests at once cannot get the same answer. What is needed is moved or copied out, and
        // sending is done after the lock is released.
        std::lock_guard lock(mutex_);
        requests_.push_back(rec);
        auto& queue = scripts_[req.path];
        if (!queue.empty()) {
            scripted = std::move(queue.front());
            queue.pop_front();
        }
        if (auto it = replaced_.find(req.path); it != replaced_.end()) replaced = it->second;
    }
    if (scripted) {
        send_scripted(server_, *scripted, res);
        return;
    }
    auto send_file = [&res](const std::string& bytes) {
        if (bytes.empty()) {
            res.status = 404;
            res.set_content(R"({"error": "File not found"})", "application/json");
            return;
        }
        res.status = 200;
        res.set_content(bytes, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    };
    // Checked before the listings, so a listing path can be replaced or removed too; its bytes
    // then go out with the spreadsheet content type.
    if (replaced) {
        send_file(replaced->value_or(std::string()));
        return;
    }
    if (prefix == kListExcelFiles) {
        json years = json::array();
        for (const std::string& y : this->years()) years.push_back(y);
        res.status = 200;
        res.set_content(json{{"years", years}}.dump(), "application/json");
        return;
    }
    if (prefix == kListExcelFilesSorvik) {
        json files = json::array();
        for (const json& e : bank_.value("variant_sets", json::array()))
            files.push_back(json{{"grade", e.value("grade", "")}, {"year", e.value("year", "")}, {"month", e.value("month", "")}});
        res.status = 200;
        res.set_content(json{{"files", files}}.dump(), "application/json");
        return;
    }
    const std::string name = req.matches.size() > 1 ? std::string(req.matches[1]) : std::string();
    // Both listing prefixes have returned above, so anything but the year prefix is a variant file
    // here.
    send_file(prefix == kGetExcelFile ? year_file(name) : variant_file(name));
}

}  // namespace sorvik::dev
