// The two record files of the workbook store in app_data_dir: "last_saved_file.json" (the
// workbook that the next start reopens) and "recent_files.json" (the "최근 파일" list).
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace sorvik::workbook {

inline const QString LAST_SAVED_FILE_NAME = QStringLiteral("last_saved_file.json");
inline const QString RECENT_FILES_NAME = QStringLiteral("recent_files.json");
constexpr int MAX_RECENT_FILES = 10;

// {"last_saved_file": path}, UTF-8, non-ASCII characters as they are; written atomically.
bool write_last_saved_file(const QString& excel_file, QString* error = nullptr);

// The recorded path in NFC form. A record that is missing, unreadable, not JSON or without
// the key (or whose value is not a text) is deleted and gives nothing.
std::optional<QString> load_recent_file_info();

// Deletes the record; a missing file is fine.
void delete_last_saved_file_info();

// The "최근 파일" list: newest first, at most ten paths.
class RecentFiles {
public:
    // Reads "recent_files.json"; a missing or unreadable file gives an empty list. Entries
    // that are not texts are skipped.
    void load();
    // Writes the list as a JSON array with non-ASCII characters as \u escapes.
    bool save(QString* error = nullptr) const;
    // Moves (or puts) the path to the front, keeps the first ten, saves.
    void add(const QString& file_path);
    // Empties the list and saves it.
    void clear();

    const QStringList& paths() const { return paths_; }

private:
    QStringList paths_;
};

// One entry of the "최근 파일" submenu.
struct RecentMenuEntry {
    enum Kind { File, Separator, ClearList } kind = File;
    QString label;  // the file name alone for File, "최근 파일 목록 삭제" for ClearList
    QString path;   // File only
};

// The submenu's entries for a list: one per path, then, when the list is not empty, a
// separator and "최근 파일 목록 삭제".
std::vector<RecentMenuEntry> recent_files_menu_entries(const QStringList& paths);

}  // namespace sorvik::workbook
