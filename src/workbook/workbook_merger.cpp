#include "workbook/workbook_merger.h"

#include "workbook/file_util.h"
#include "workbook/row_operations.h"
#include "workbook/sheet_sorting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <exception>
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

// One sheet of the output while it is collected: the first spelling met and the rows so far.
struct Collected {
    QString name;
    xlsx::Sparse<xlsx::Row> rows;
    int height = 0;  // the rows stacked so far, blank ones between data rows included
};

// A cell carried into another workbook: its value and type, not its format or formula. The
// rows up to the input's last data row are stacked below those already collected.
void carry_over(Collected& into, xlsx::SheetContent&& content) {
    const int last = content.last_value_row();
    for (auto& entry : content.rows) {
        if (entry.index > last) break;
        for (auto& c : entry.value) {
            c.value.style = 0;
            c.value.wrap = false;
            c.value.formula.clear();
        }
        into.rows.append(into.height + entry.index, std::move(entry.value));
    }
    into.height += last;
}

ToolMessage merge(WorkbookStore& store, const QStringList& inputs, const QString& output) {
    // 1. The sheet names of every input; names that differ only in letter case are one sheet,
    // since the format does not tell them apart.
    std::vector<Collected> sheets;
    QHash<QString, int> by_name;
    for (const QString& in : inputs) {
        auto names = store.sheet_names(in);
        if (!names) return failure(QStringLiteral("Failed to read ") + in + QStringLiteral(": ") + names.error().message);
        for (const QString& n : names.value()) {
            const QString key = n.toCaseFolded();
            if (by_name.contains(key)) continue;
            by_name.insert(key, static_cast<int>(sheets.size()));
            sheets.push_back({n, {}});
        }
    }

    // 2. Each input once, its sheets read together, their rows below those of earlier inputs.
    for (const QString& in : inputs) {
        std::optional<ToolMessage> failed;
        const xlsx::Status st = store.read(in, [&](WorkbookReader& r) -> xlsx::Status {
            const QStringList names = r.sheet_names();
            auto all = r.workbook().read_sheets();
            if (!all) {
                // Name the sheet that cannot be read.
                for (const QString& n : names) {
                    auto one = r.read_sheet(n);
                    if (!one) {
                        failed = failure(QStringLiteral("Failed to read sheet %1 from %2: %3").arg(n, in, one.error().message));
                        return {};
                    }
                }
                failed = failure(QStringLiteral("Failed to read ") + in + QStringLiteral(": ") + all.error().message);
                return {};
            }
            for (int i = 0; i < names.size(); ++i) {
                const auto at = by_name.constFind(names[i].toCaseFolded());
                if (at == by_name.constEnd()) continue;  // a sheet added since the names were read
                carry_over(sheets[static_cast<std::size_t>(*at)], std::move(all.value()[static_cast<std::size_t>(i)]));
            }
            return {};
        });
        if (failed) return *failed;
        if (!st) return failure(QStringLiteral("Failed to read ") + in + QStringLiteral(": ") + st.error().message);
    }
    if (sheets.empty()) return failure(QStringLiteral("An error occurred: no sheet to merge"));

    // 3. The output in the standard order, formatted, written whole.
    QStringList order;
    for (const auto& s : sheets) order << s.name;
    order = sorted_by_sheet_order(order);
    auto wb = xlsx::Workbook::create(order.front());
    if (!wb) return failure(QStringLiteral("Failed to process the output workbook: ") + wb.error().message);
    const int batch = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    int unpacked = 0;
    for (const QString& name : order) {
        if (name != order.front()) {
            if (auto added = wb->add_sheet(name); !added)
                return failure(QStringLiteral("Failed to write sheet %1 to output: %2").arg(name, added.error().message));
        }
        Collected& c = sheets[static_cast<std::size_t>(by_name.value(name.toCaseFolded()))];
        xlsx::SheetContent content;
        content.rows = std::move(c.rows);
        set_standard_widths(content);
        content.set_wrap(1, 5, true, xlsx::WrapScope::AllCells);
        if (auto s = wb->replace_sheet(name, std::move(content)); !s)
            return failure(QStringLiteral("Failed to write sheet %1 to output: %2").arg(name, s.error().message));
        // Every few sheets are written and let go together, one thread each.
        if (++unpacked < batch) continue;
        if (auto s = wb->pack_changed_sheets(store.deflate_level()); !s)
            return failure(QStringLiteral("Failed to write sheet %1 to output: %2").arg(name, s.error().message));
        unpacked = 0;
    }
    if (auto st = store.write_new(output, wb.value()); !st)
        return failure(QStringLiteral("Failed to process the output workbook: ") + st.error().message);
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
