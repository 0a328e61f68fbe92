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
#include <optional>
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

ToolMessage merge(WorkbookStore& store, const QStringList& inputs, const QString& output) {
    std::optional<ToolMessage> failed;
    std::optional<xlsx::Workbook> output_book;
    int unreadable = -1;
    const xlsx::Status st = store.read_all(inputs, [&](std::vector<WorkbookReader*>& readers) -> xlsx::Status {
        // 1. The union of the sheet names, and where each output sheet comes from.
        std::vector<OutputSheet> sheets;
        QHash<QString, int> by_name;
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
        if (sheets.empty()) {
            failed = failure(QStringLiteral("An error occurred: no sheet to merge"));
            return {};
        }

        // 2. The output in the standard order, built a few sheets at a time: each input's part of
        // those sheets read, their rows stacked in list order, the sheets formatted, written and
        // let go before the next few are read. The memory is a few output sheets, not all of them.
        QStringList order;
        for (const auto& s : sheets) order << s.name;
        order = sorted_by_sheet_order(order);
        auto wb = xlsx::Workbook::create(order.front());
        if (!wb) {
            failed = failure(QStringLiteral("Failed to process the output workbook: ") + wb.error().message);
            return {};
        }
        for (const QString& name : order.mid(1))
            if (auto added = wb->add_sheet(name); !added) {
                failed = failure(QStringLiteral("Failed to write sheet %1 to output: %2").arg(name, added.error().message));
                return {};
            }
        const int group = WorkbookEdit::sheets_at_once();
        for (qsizetype start = 0; start < order.size(); start += group) {
            const QStringList names = order.mid(start, group);
            std::vector<xlsx::Sparse<xlsx::Row>> rows(static_cast<std::size_t>(names.size()));
            std::vector<int> heights(rows.size(), 0);
            for (std::size_t k = 0; k < readers.size(); ++k) {
                std::vector<int> indices;
                std::vector<std::size_t> into;  // the position in `names` of each read sheet
                for (qsizetype n = 0; n < names.size(); ++n)
                    for (const int i : sheets[static_cast<std::size_t>(by_name.value(names[n].toCaseFolded()))].sources[k]) {
                        indices.push_back(i);
                        into.push_back(static_cast<std::size_t>(n));
                    }
                if (indices.empty()) continue;
                auto read = readers[k]->workbook().read_sheets(indices, group);
                if (!read) {
                    // Name the sheet that cannot be read.
                    const QStringList input_names = readers[k]->sheet_names();
                    for (const int i : indices)
                        if (auto one = readers[k]->read_sheet(input_names[i]); !one) {
                            failed = failure(QStringLiteral("Failed to read sheet %1 from %2: %3")
                                                 .arg(input_names[i], inputs[static_cast<qsizetype>(k)], one.error().message));
                            return {};
                        }
                    failed = failure(QStringLiteral("Failed to read ") + inputs[static_cast<qsizetype>(k)] +
                                     QStringLiteral(": ") + read.error().message);
                    return {};
                }
                for (std::size_t j = 0; j < indices.size(); ++j)
                    heights[into[j]] = carry_over(rows[into[j]], heights[into[j]], std::move(read.value()[j]));
            }
            for (qsizetype n = 0; n < names.size(); ++n) {
                xlsx::SheetContent content;
                content.rows = std::move(rows[static_cast<std::size_t>(n)]);
                set_standard_widths(content);
                content.set_wrap(1, 5, true, xlsx::WrapScope::AllCells);
                if (auto s = wb->replace_sheet(names[n], std::move(content)); !s) {
                    failed = failure(QStringLiteral("Failed to write sheet %1 to output: %2").arg(names[n], s.error().message));
                    return {};
                }
            }
            if (auto s = wb->pack_changed_sheets(store.deflate_level()); !s) {
                failed = failure(QStringLiteral("Failed to write sheet %1 to output: %2").arg(names.back(), s.error().message));
                return {};
            }
        }
        output_book = std::move(wb).value();
        return {};
    }, &unreadable);
    if (failed) return *failed;
    if (!st) {
        const QString which = unreadable >= 0 ? inputs[unreadable] : inputs.join(QStringLiteral(", "));
        return failure(QStringLiteral("Failed to read ") + which + QStringLiteral(": ") + st.error().message);
    }
    // 3. Written whole once the inputs are let go.
    if (auto s = store.write_new(output, *output_book); !s)
        return failure(QStringLiteral("Failed to process the output workbook: ") + s.error().message);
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
