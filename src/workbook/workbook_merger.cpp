#include "workbook/workbook_merger.h"

#include "shared/file_failure_texts.h"
#include "workbook/file_util.h"
#include "workbook/row_operations.h"
#include "workbook/sheet_sorting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <atomic>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace sorvik::workbook {

namespace xlsx = sorvik::platform::xlsx;

namespace {

// The path with its folder resolved as far as it exists, composed and case-folded.
QString identity_key(const QString& path) {
    const QFileInfo info(path);
    QString full = info.canonicalFilePath();
    if (full.isEmpty()) {
        const QString dir = QFileInfo(info.absolutePath()).canonicalFilePath();
        full = (dir.isEmpty() ? info.absolutePath() : dir) + QLatin1Char('/') + info.fileName();
    }
    return QDir::cleanPath(nfc(full)).toCaseFolded();
}

}  // namespace

bool same_workbook_file(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) return false;
    return same_file(a, b) || identity_key(a) == identity_key(b);
}

QString with_xlsx_suffix(const QString& path) {
    return path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".xlsx");
}

std::optional<ToolMessage> output_refusal(const QString& output, const QStringList& inputs,
                                          const std::optional<QString>& open_workbook) {
    for (const QString& in : inputs)
        if (same_workbook_file(output, in))
            return warning_message(QStringLiteral("경고"),
                                   QStringLiteral("입력 파일과 동일한 이름으로 병합 파일을 저장할 수 없습니다. 다른 이름을 선택해주세요."));
    if (open_workbook && same_workbook_file(output, *open_workbook))
        return warning_message(QStringLiteral("경고"),
                               QStringLiteral("현재 작업중인 파일에는 병합 파일을 저장할 수 없습니다. 다른 이름을 선택해주세요."));
    return std::nullopt;
}

bool file_writable(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::Append)) return false;
    f.close();
    return true;
}

bool move_entry(QStringList& list, int index, int delta) {
    const int to = index + delta;
    if (index < 0 || index >= list.size() || to < 0 || to >= list.size()) return false;
    list.swapItemsAt(index, to);
    return true;
}

namespace {

ToolMessage failure(const QString& text) { return error_message(QStringLiteral("Error"), text); }

// Output sheets made at once. Each holds its rows from every input while it is made, written and
// deflated; the reading and writing of one sheet are one thread's work, so a few more of them than
// a change of sheets in place uses keep the cores busy without holding much more.
int merge_threads() { return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 5u)); }

// A cell carried into another workbook: its value and type, not its format or formula. The
// rows up to the input's last data row are stacked below `height` rows already in `into`; the
// new height.
int carry_over(xlsx::Sparse<xlsx::Row>& into, int height, xlsx::SheetContent&& content) {
    const int last = content.last_value_row();
    for (auto& entry : content.rows) {
        if (entry.index > last) break;
        for (auto& c : entry.value) {
            c.value.style = 0;
            c.value.wrap = false;
            c.value.formula.clear();
        }
        into.append(height + entry.index, std::move(entry.value));
    }
    return height + last;
}

// One sheet of the output: the first spelling met, and where it is in each input (sheet indices
// in the input's order; names that differ only in letter case are one sheet, since the format
// does not tell them apart).
struct OutputSheet {
    QString name;
    std::vector<std::vector<int>> sources;  // by input
};

// The union of the inputs' sheet names, and where each output sheet comes from; `by_name` maps
// each case-folded name to its output sheet.
std::vector<OutputSheet> output_sheets(const std::vector<WorkbookReader*>& readers, QHash<QString, int>& by_name) {
    std::vector<OutputSheet> sheets;
    for (std::size_t k = 0; k < readers.size(); ++k) {
        const QStringList names = readers[k]->sheet_names();
        for (int i = 0; i < names.size(); ++i) {
            const QString key = names[i].toCaseFolded();
            auto at = by_name.constFind(key);
            if (at == by_name.constEnd()) {
                at = by_name.insert(key, static_cast<int>(sheets.size()));
                sheets.push_back({names[i], std::vector<std::vector<int>>(readers.size())});
            }
            sheets[static_cast<std::size_t>(*at)].sources[k].push_back(i);
        }
    }
    return sheets;
}

// A new workbook holding the sheets of `order`, empty; nothing, with `failed` set, when it
// cannot be made.
std::optional<xlsx::Workbook> empty_output(const QStringList& order, std::optional<ToolMessage>& failed) {
    auto wb = xlsx::Workbook::create(order.front());
    if (!wb) {
        failed = failure(QStringLiteral("Failed to process the output workbook: ") + failure_text(wb.error()));
        return std::nullopt;
    }
    for (const QString& name : order.mid(1))
        if (auto added = wb->add_sheet(name); !added) {
            failed = failure(QStringLiteral("Failed to write sheet %1 to output: %2").arg(name, failure_text(added.error())));
            return std::nullopt;
        }
    return std::move(wb).value();
}

// The openings of the inputs that the threads making output sheets take and give back (an
// opened workbook serves one thread at a time): the store's own first, then new ones as more
// threads need them.
class InputOpenings {
public:
    InputOpenings(const QStringList& inputs, const std::vector<WorkbookReader*>& readers) : inputs_(inputs) {
        idle_.emplace_back();
        for (WorkbookReader* r : readers) idle_.back().push_back(&r->workbook());
    }

    xlsx::Result<std::vector<xlsx::Workbook*>> take() {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            auto set = std::move(idle_.back());
            idle_.pop_back();
            return set;
        }
        std::vector<xlsx::Workbook> books;
        for (qsizetype k = 0; k < inputs_.size(); ++k) {
            auto wb = xlsx::Workbook::open(inputs_[k]);
            if (!wb) {
                xlsx::Error e = wb.error();
                e.message = inputs_[k] + QStringLiteral(": ") + e.message;
                return e;
            }
            books.push_back(std::move(wb).value());
        }
        opened_.push_back(std::move(books));
        std::vector<xlsx::Workbook*> set;
        for (auto& b : opened_.back()) set.push_back(&b);
        return set;
    }

    void give_back(std::vector<xlsx::Workbook*> set) {
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(set));
    }

private:
    const QStringList& inputs_;
    std::mutex mutex_;
    std::deque<std::vector<xlsx::Workbook>> opened_;  // openings beyond the first
    std::vector<std::vector<xlsx::Workbook*>> idle_;
};

// The first failure of the threads making output sheets, which stops the others.
struct FirstFailure {
    explicit FirstFailure(std::optional<ToolMessage>& failed) : failed(failed) {}
    void set(ToolMessage m) {
        std::lock_guard lock(mutex);
        if (!failed) failed = std::move(m);
        stop = true;
    }
    std::optional<ToolMessage>& failed;
    std::mutex mutex;
    std::atomic<bool> stop{false};
};

// One output sheet into `content`: the rows of each input's sheets of its name stacked in list
// order, then its widths and wraps. False when the work stops.
bool fill_output_sheet(const OutputSheet& sheet, xlsx::SheetContent& content, const QStringList& inputs,
                       InputOpenings& openings, FirstFailure& failures) {
    if (failures.stop) return false;
    auto set = openings.take();
    if (!set) {
        failures.set(failure(QStringLiteral("Failed to read ") + failure_text(set.error())));
        return false;
    }
    int height = 0;
    for (std::size_t k = 0; k < sheet.sources.size() && !failures.stop; ++k)
        for (const int i : sheet.sources[k]) {
            auto part = (*set)[k]->read_sheet(i);
            if (!part) {
                failures.set(failure(QStringLiteral("Failed to read sheet %1 from %2: %3")
                                         .arg((*set)[k]->sheet_names().value(i), inputs[static_cast<qsizetype>(k)],
                                              failure_text(part.error()))));
                break;
            }
            height = carry_over(content.rows, height, std::move(part).value());
        }
    openings.give_back(std::move(set).value());
    if (failures.stop) return false;
    set_standard_widths(content);
    content.set_wrap(1, 5, true, xlsx::WrapScope::AllCells);
    return true;
}

// The merged workbook from the opened inputs, in the standard order, built a few sheets at a
// time: each input's part of those sheets read, their rows stacked in list order, the sheets
// formatted, written and let go before the next few are read. The memory is a few output sheets,
// not all of them. Several output sheets are made at once, each on its own thread with its own
// opening of the inputs. Nothing, with `failed` set, on a failure.
std::optional<xlsx::Workbook> merged_workbook(WorkbookStore& store, const QStringList& inputs,
                                              const std::vector<WorkbookReader*>& readers,
                                              std::optional<ToolMessage>& failed) {
    QHash<QString, int> by_name;
    const std::vector<OutputSheet> sheets = output_sheets(readers, by_name);
    if (sheets.empty()) {
        failed = failure(QStringLiteral("An error occurred: no sheet to merge"));
        return std::nullopt;
    }
    QStringList order;
    for (const auto& s : sheets) order << s.name;
    order = sorted_by_sheet_order(order);
    std::optional<xlsx::Workbook> wb = empty_output(order, failed);
    if (!wb) return std::nullopt;

    InputOpenings openings(inputs, readers);
    FirstFailure failures(failed);
    std::vector<int> all(static_cast<std::size_t>(order.size()));
    for (std::size_t n = 0; n < all.size(); ++n) all[n] = static_cast<int>(n);
    const xlsx::Status made = wb->rewrite_sheets(
        all,
        [&](std::size_t n, xlsx::SheetContent& content) {
            const OutputSheet& sheet =
                sheets[static_cast<std::size_t>(by_name.value(order.at(static_cast<qsizetype>(n)).toCaseFolded()))];
            return fill_output_sheet(sheet, content, inputs, openings, failures);
        },
        merge_threads(), store.deflate_level());
    if (failed) return std::nullopt;
    if (!made) {
        failed = failure(QStringLiteral("Failed to process the output workbook: ") + failure_text(made.error()));
        return std::nullopt;
    }
    return wb;
}

ToolMessage merge(WorkbookStore& store, const QStringList& inputs, const QString& output) {
    std::optional<ToolMessage> failed;
    std::optional<xlsx::Workbook> output_book;
    int unreadable = -1;
    const xlsx::Status st = store.read_all(inputs, [&](std::vector<WorkbookReader*>& readers) -> xlsx::Status {
        output_book = merged_workbook(store, inputs, readers, failed);
        return {};
    }, &unreadable);
    if (failed) return *failed;
    if (!st) {
        const QString which = unreadable >= 0 ? inputs[unreadable] : inputs.join(QStringLiteral(", "));
        return failure(QStringLiteral("Failed to read ") + which + QStringLiteral(": ") + failure_text(st.error()));
    }
    // Written whole once the inputs are let go.
    if (auto s = store.write_new(output, *output_book); !s)
        return failure(QStringLiteral("Failed to process the output workbook: ") + failure_text(s.error()));
    return info_message(QStringLiteral("Success"), QStringLiteral("파일이 성공적으로 통합되었습니다."));
}

}  // namespace

ToolMessage merge_excel_files(WorkbookStore& store, const QStringList& inputs, const QString& output) {
    try {
        return merge(store, inputs, output);
    } catch (const std::exception& e) {
        return failure(QStringLiteral("An error occurred: ") + QString::fromLocal8Bit(e.what()));
    }
}

}  // namespace sorvik::workbook
