/*
 * Turns grid rows into clipboard text and back, maps key presses to clipboard actions, and holds
 * the last copied rows beside the text that went to the system clipboard. copy_rows fills that
 * store; update_clipboard compares the system clipboard with the remembered text and parses it
 * again only when the two differ; paste_rows writes whatever rows are held and does not look at
 * the system clipboard itself. Text copied elsewhere therefore reaches the grid only if
 * update_clipboard runs before paste_rows.
 */
#include "workbook/copy_manager.h"

#include "workbook/row_operations.h"

namespace sorvik::workbook {

// Settled when the program is built. Only MacOS takes branches of its own in this code; Windows
// and Other are handled alike.
ClipboardPlatform current_clipboard_platform() {
#if defined(Q_OS_MACOS)
    return ClipboardPlatform::MacOS;
#elif defined(Q_OS_WIN)
    return ClipboardPlatform::Windows;
#else
    return ClipboardPlatform::Other;
#endif
}

namespace {

// Inner quotes are doubled before the outer pair goes on, so a"b becomes "a""b", which
// clipboard_text_to_rows reads back as a"b.
QString quoted(const QString& cell) {
    QString c = cell;
    c.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + c + QLatin1Char('"');
}

// Written bare, a tab or line break would end the cell when the text is read back, and a leading
// quote would open a quoted cell.
bool needs_quotes(const QString& c) {
    return c.contains(QLatin1Char('\t')) || c.contains(QLatin1Char('"')) || c.contains(QLatin1Char('\r')) ||
           c.contains(QLatin1Char('\n'));
}

}  // namespace

QString rows_to_clipboard_text(const ClipRows& rows, ClipboardPlatform platform) {
    QString out;
    if (platform == ClipboardPlatform::MacOS) {
        QStringList lines;
        for (const auto& r : rows) {
            QStringList cells;
            for (const auto& c : r) cells << quoted(c);
            lines << cells.join(QLatin1Char('\t'));
        }
        return lines.join(QLatin1Char('\n'));
    }
    for (const auto& r : rows) {
        QStringList cells;
        for (const auto& c : r) cells << (needs_quotes(c) ? quoted(c) : c);
        out += cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    return out;
}

// Reads the text in one pass, with no look back. For example a, tab, "b""c", CRLF gives one row
// with the cells a and b"c, and an empty text gives a result with no rows, which is not the same
// as nullopt.
std::optional<ClipRows> clipboard_text_to_rows(const QString& text) {
    ClipRows rows;
    QStringList row;
    QString cell;
    // in_quotes: inside a quoted cell, where tabs and line breaks are plain text. was_quoted: the
    // current cell had an opening quote, even if it is empty. row_started: a tab has already ended
    // a cell of this row.
    bool in_quotes = false, was_quoted = false, row_started = false;
    const int n = static_cast<int>(text.size());
    auto end_cell = [&] {
        row << cell;
        cell.clear();
        was_quoted = false;
    };
    auto end_row = [&] {
        // A row ending right after a tab still has a last, empty cell: a, tab, line break makes
        // two cells. was_quoted does the same for a line holding just "", which is one empty cell
        // and not a row without cells.
        if (row_started || !cell.isEmpty() || was_quoted) end_cell();
        rows.push_back(row);  // an empty line is a row without cells
        row.clear();
        row_started = false;
    };
    for (int i = 0; i < n; ++i) {
        const QChar ch = text[i];
        if (in_quotes) {
            if (ch == QLatin1Char('"')) {
                // A doubled quote is one literal quote, and its second half is skipped. A single
                // one closes the quoting; text between it and the next tab or line break still
                // joins the same cell.
                if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                    cell += QLatin1Char('"');
                    ++i;
                } else {
                    in_quotes = false;
                }
            } else {
                cell += ch;
            }
            continue;
        }
        // A quote opens a quoted cell only at its start; further in, as in 5", it stays an
        // ordinary character.
        if (ch == QLatin1Char('"') && cell.isEmpty() && !was_quoted) {
            in_quotes = was_quoted = true;
        } else if (ch == QLatin1Char('\t')) {
            end_cell();
            row_started = true;
        } else if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            // CRLF is one row end; without the skip its line feed would add a row without cells.
            if (ch == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ++i;
            end_row();
        } else {
            cell += ch;
        }
    }
    if (in_quotes) return std::nullopt;  // an unclosed quoted cell
    // Closes a last row that has no line break after it. After a final line break all three
    // conditions are false, so no extra row appears.
    if (row_started || !cell.isEmpty() || was_quoted) end_row();
    return rows;
}

QString cleaned_paste_text(const QString& text) {
    QString t = text;
    t.replace(QChar(0x2028), QLatin1Char('\n'));
    t.replace(QChar(0x2029), QLatin1Char('\n'));
    t.remove(QChar(0x000C));
    t.replace(QChar(0x2013), QLatin1Char('-'));
    for (char16_t c : {u'\u200B', u'\u200C', u'\u200D', u'\uFEFF'}) t.remove(QChar(c));
    return t;
}

namespace {

// One UTF-16 unit from the jamo, compatibility jamo or composed syllable ranges is enough; empty
// text gives false.
bool is_hangul(const QString& text) {
    for (QChar c : text) {
        const ushort u = c.unicode();
        if ((u >= 0x1100 && u <= 0x11FF) || (u >= 0x3130 && u <= 0x318F) || (u >= 0xAC00 && u <= 0xD7A3)) return true;
    }
    return false;
}

// The Latin letter of the key a Hangul press came from.
QChar letter_of_hangul_press(const QString& text, unsigned vk, ClipboardPlatform p) {
    if (p == ClipboardPlatform::MacOS) {
        switch (vk) {  // kVK_ANSI_* codes
        case 0: return QLatin1Char('a');
        case 6: return QLatin1Char('z');
        case 7: return QLatin1Char('x');
        case 8: return QLatin1Char('c');
        case 9: return QLatin1Char('v');
        default: break;
        }
    } else if (vk < 128 && QChar(vk).isLetter()) {
        // Both 0x43 and 0x63 give c. A letter without a shortcut is returned too, and
        // classify_clipboard_key answers None for it.
        return QChar(vk).toLower();  // Windows virtual keys and X11 key symbols of Latin letters
    }
    // The two-set layout that Korean keyboards print.
    const QChar j = text.isEmpty() ? QChar() : text[0];
    // Only single compatibility jamo match here, so a composed syllable such as 차 yields no
    // letter.
    if (j == QChar(0x314A)) return QLatin1Char('c');  // ㅊ
    if (j == QChar(0x314D)) return QLatin1Char('v');  // ㅍ
    if (j == QChar(0x314C)) return QLatin1Char('x');  // ㅌ
    if (j == QChar(0x3141)) return QLatin1Char('a');  // ㅁ
    if (j == QChar(0x314B)) return QLatin1Char('z');  // ㅋ
    return QChar();
}

}  // namespace

// Reduces the press to one lowercase letter, then looks it up for the grid or for a text box. With
// the modifier held, ㅍ from the V key means Paste in the grid and CleanedPaste in a text box,
// while a Latin V means Paste in the grid and None in a text box.
ClipboardKey classify_clipboard_key(int qt_key, bool platform_modifier, bool shift, const QString& text,
                                    unsigned native_virtual_key, ClipboardPlatform platform, bool tree_view) {
    if (!platform_modifier) return ClipboardKey::None;
    const bool latin = qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z;
    QChar letter;
    if (latin) letter = QChar(u'a' + (qt_key - Qt::Key_A));
    else if (is_hangul(text)) letter = letter_of_hangul_press(text, native_virtual_key, platform);
    if (letter.isNull()) return ClipboardKey::None;
    const char l = letter.toLatin1();
    if (tree_view) {
        if (l == 'z') {
            if (latin) return ClipboardKey::None;  // the root window's shortcut owns it
            return shift ? ClipboardKey::Redo : ClipboardKey::Undo;
        }
        // Tested after z, since shift is what tells redo from undo; combined with the other
        // letters it means nothing here.
        if (shift) return ClipboardKey::None;
        switch (l) {
        case 'c': return ClipboardKey::Copy;
        case 'v': return ClipboardKey::Paste;
        case 'x': return ClipboardKey::Cut;
        case 'a': return ClipboardKey::SelectAll;
        default: return ClipboardKey::None;
        }
    }
    if (latin) return ClipboardKey::None;  // the text box's own editing keys act
    if (l == 'z') return shift ? ClipboardKey::Redo : ClipboardKey::Undo;
    if (shift) return ClipboardKey::None;
    switch (l) {
    case 'c': return ClipboardKey::Copy;
    case 'v': return ClipboardKey::CleanedPaste;
    case 'x': return ClipboardKey::Cut;
    case 'a': return ClipboardKey::SelectAll;
    default: return ClipboardKey::None;
    }
}

CopyManager::CopyManager(ClipboardAccess clipboard, ClipboardPlatform platform)
    : clipboard_(std::move(clipboard)), platform_(platform) {}

// With no rows to copy it returns before changing anything, so an earlier copy stays available.
bool CopyManager::copy_rows(const GridModel& grid, const std::vector<int>& ids, const QString& workbook) {
    const std::vector<int> ordered = in_grid_order(grid, ids);
    if (ordered.empty()) return false;
    // Both lists are emptied and then grow by one entry per row, with nullopt for a row without
    // formats, because paste_rows pairs them by index.
    clipboard_data_.clear();
    clipboard_formats_.clear();
    formats_workbook_ = workbook;
    for (int id : ordered) {
        clipboard_data_.push_back(grid.values(id));
        const platform::xlsx::Row* format = grid.format_of(id);
        clipboard_formats_.push_back(format ? std::optional<platform::xlsx::Row>(*format) : std::nullopt);
    }
    const QString text = rows_to_clipboard_text(clipboard_data_, platform_);
    if (clipboard_.set_text) clipboard_.set_text(text);
    // The exact text is kept so that update_clipboard can recognise this copy and leave its rows
    // and formats alone.
    last_system_clipboard_ = text;
    return true;
}

// An absent or empty text drops the held rows, a text equal to the remembered one changes nothing,
// and any other text replaces the rows. Text that cannot be read as rows leaves none to paste.
void CopyManager::update_clipboard() {
    const std::optional<QString> text = clipboard_.text ? clipboard_.text() : std::nullopt;
    if (!text || text->isEmpty()) {
        clipboard_data_.clear();
        clipboard_formats_.clear();
        // If the old text stayed remembered, its return to the clipboard would look unchanged and
        // the rows would remain empty.
        last_system_clipboard_.reset();
        return;
    }
    if (last_system_clipboard_ && *text == *last_system_clipboard_) return;
    last_system_clipboard_ = *text;
    auto rows = clipboard_text_to_rows(*text);
    clipboard_data_ = rows ? *rows : ClipRows{};
    clipboard_formats_.clear();  // text from elsewhere brings no formats
}

// Held row i goes to position focus_position + i. With five grid rows and focus_position 3, three
// held rows overwrite positions 3 and 4 and append one.
void CopyManager::paste_rows(GridModel& grid, int focus_position, bool waiting_sheet, const QString& workbook) const {
    // A format is a place in its workbook's styles: it means nothing in another workbook.
    const bool with_formats = !workbook.isEmpty() && workbook == formats_workbook_;
    std::vector<std::pair<int, platform::xlsx::Row>> formats;
    for (std::size_t i = 0; i < clipboard_data_.size(); ++i) {
        QStringList v = clipboard_data_[i];
        // Cut before the padding below, so the cells from the third on are handed over empty.
        if (waiting_sheet) v = v.mid(0, 2);
        QStringList cells = v;
        while (cells.size() < GRID_COLUMNS) cells << QString();  // cells beyond the values become empty
        const std::vector<int> ids = grid.ids();
        const std::size_t p = static_cast<std::size_t>(focus_position) + i;
        int id = 0;
        if (p < ids.size()) {
            id = ids[p];
            grid.set_values(id, cells);
        } else {
            id = grid.append_row(cells);
        }
        // The row pasted over takes the copied row's formats, or none when that row had none.
        if (with_formats && i < clipboard_formats_.size())
            formats.emplace_back(id, clipboard_formats_[i].value_or(platform::xlsx::Row{}));
    }
    // The list is empty when the held rows came from other text or from another workbook.
    grid.set_formats(formats);
}

}  // namespace sorvik::workbook
