// Helpers of the .xlsx tests: packages built by hand with libzip, raw entry access, and the
// reference peers (the system Python with openpyxl, LibreOffice).
#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <zip.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace sorvik::test::xlsx {

using Parts = std::vector<std::pair<std::string, std::string>>;

// Points the system's temporary folder (TMPDIR) at `folder` for the life of this object.
class TemporaryFolderAs {
public:
    // Both members are initialised before the body runs, so they hold the caller's setting and not
    // `folder`. The variable belongs to the whole process: while this object is active, children
    // started through run_process inherit the new value too.
    explicit TemporaryFolderAs(const QString& folder)
        : had_(qEnvironmentVariableIsSet("TMPDIR")), saved_(qgetenv("TMPDIR")) {
        qputenv("TMPDIR", QFile::encodeName(folder));
    }
    // Nested objects unwind in reverse order of construction, so each puts back the value it
    // found.
    ~TemporaryFolderAs() { restore(); }
    // A copy would hold the same saved value with its own `done_`, and would put it back a second
    // time at some later point.
    TemporaryFolderAs(const TemporaryFolderAs&) = delete;
    TemporaryFolderAs& operator=(const TemporaryFolderAs&) = delete;
    // May be called early, to end the redirection before the scope does. Only the first call acts,
    // so the destructor then leaves alone whatever TMPDIR was set to in between.
    void restore() {
        if (done_) return;
        done_ = true;
        if (had_) qputenv("TMPDIR", saved_);
        else qunsetenv("TMPDIR");
    }

private:
    // Tells an unset variable from one set to an empty string; qgetenv gives an empty array for
    // both, yet the first must be unset again and the second set to empty.
    bool had_;
    QByteArray saved_;
    bool done_ = false;
};

// `text` as UTF-16LE bytes after a byte-order mark, as some programs write their parts.
inline std::string utf16le_with_bom(const QString& text) {
    std::string out = "\xFF\xFE";
    out.reserve(2 + 2 * static_cast<std::size_t>(text.size()));
    // A QChar is one UTF-16 code unit, not one character, so a character outside the basic plane
    // passes through as its two surrogates and takes four bytes.
    for (const QChar ch : text) {
        // Low byte first: U+20AC becomes AC 20, and "A" becomes 41 00.
        out.push_back(static_cast<char>(ch.unicode() & 0xFF));
        out.push_back(static_cast<char>(ch.unicode() >> 8));
    }
    return out;
}

// SORVIK_TEST_DATA_DIR has to be a macro that expands to a string literal, since it is joined to
// the rest of the path at compile time.
inline QString data_dir() { return QStringLiteral(SORVIK_TEST_DATA_DIR "/platform/data/xlsx"); }

// An unreadable file and an empty one both give an empty array, so a test that must tell them
// apart has to check for the file itself.
inline QByteArray file_bytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// The ASSERT macros need a function returning void. A failure marks the test as failed but leaves
// only this helper; the caller runs on unless it checks HasFatalFailure(). The same holds for
// write_zip.
inline void write_bytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Writes a zip with the given entries, in order. `stored` keeps the data uncompressed.
inline void write_zip(const QString& path, const Parts& parts, bool stored = false) {
    // With the old file gone first, a failure further down can't leave an earlier package to be
    // mistaken for the new one.
    QFile::remove(path);
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(za, nullptr);
    for (const auto& [name, data] : parts) {
        // The final 0 means libzip neither copies nor frees the buffer. It reads the bytes only in
        // zip_close, so `data` must be a reference into `parts` and not a copy local to the loop.
        zip_source_t* src = zip_source_buffer(za, data.data(), data.size(), 0);
        ASSERT_NE(src, nullptr);
        // Without an overwrite flag libzip refuses a name already present, so a duplicate in
        // `parts` fails the assertion below. Once added, the source belongs to the archive.
        const zip_int64_t i = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(i, 0) << name;
        zip_set_file_compression(za, static_cast<zip_uint64_t>(i), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    // Compression and writing happen here. The message is evaluated only on failure, when `za` is
    // still valid; a successful close frees it.
    ASSERT_EQ(zip_close(za), 0) << zip_strerror(za);
}

// Entry name -> data; `compressed` gives the stored (deflated) bytes instead of the content.
inline std::map<std::string, std::string> read_zip(const QString& path, bool compressed = false) {
    std::map<std::string, std::string> out;
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!za) return out;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
        // The buffer has to match the form being read: an entry of 1000 bytes deflated to 120
        // needs 120 for the raw bytes and 1000 for the content.
        const zip_uint64_t size = compressed ? st.comp_size : st.size;
        std::string data(size, '\0');
        zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), compressed ? ZIP_FL_COMPRESSED : 0);
        if (!f) continue;
        zip_uint64_t got = 0;
        // zip_fread may return less than asked for, so reading goes on until the expected size is
        // reached, or stops at the end of data (0) or an error (-1).
        while (got < size) {
            const zip_int64_t r = zip_fread(f, data.data() + got, size - got);
            if (r <= 0) break;
            got += static_cast<zip_uint64_t>(r);
        }
        zip_fclose(f);
        // Keyed by name, so the archive's order is lost and the last of several equal names wins;
        // zip_names keeps both order and repeats.
        out[st.name] = data;
    }
    // Nothing was changed, so the archive is released without the write step of zip_close.
    zip_discard(za);
    return out;
}

// Names in archive order, for checks that a map can't serve. An archive that can't be opened gives
// an empty list, as in read_zip.
inline std::vector<std::string> zip_names(const QString& path) {
    std::vector<std::string> out;
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!za) return out;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) out.emplace_back(zip_get_name(za, static_cast<zip_uint64_t>(i), 0));
    zip_discard(za);
    return out;
}

// The parts of a small valid workbook: sheets "First" (sheet1.xml) and "Second" (sheet2.xml), shared
// strings, styles. Tests replace single parts to break it.
inline Parts minimal_package() {
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    // Serves both as the namespace of the `r:` prefix and as the stem of the relationship types,
    // as in rel + "/worksheet".
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // The parts refer to each other, so change them together: a sheet's r:id in workbook.xml
    // matches an Id in workbook.xml.rels, whose Target is relative to xl/. Cells with t="s" hold a
    // zero-based index into sharedStrings.xml: A1 is "hello" (0) on First and "second" (1) on
    // Second, while B1 on First is the plain number 42.
    return {
        {"[Content_Types].xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
         "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
         "<Override PartName=\"/xl/worksheets/sheet2.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
         "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
         "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
         "</Types>"},
        {"_rels/.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel + "\">"
         "<sheets><sheet name=\"First\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Second\" sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet2.xml\"/>"
         "<Relationship Id=\"rId3\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
         "<Relationship Id=\"rId4\" Type=\"" + rel + "/styles\" Target=\"styles.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + main + "\"><sheetData>"
         "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>42</v></c></row></sheetData></worksheet>"},
        {"xl/worksheets/sheet2.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + main + "\"><sheetData>"
         "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row></sheetData></worksheet>"},
        {"xl/sharedStrings.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"" + main + "\" count=\"2\" uniqueCount=\"2\">"
         "<si><t>hello</t></si><si><t>second</t></si></sst>"},
        {"xl/styles.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"" + main + "\">"
         "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
         "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
         "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
         "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
         "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
         "</styleSheet>"},
    };
}

// Works on its own copy, so calls can be chained on minimal_package(). A match is replaced in
// place and keeps its position in the zip; an unknown name is appended at the end, with no content
// type override or relationship added for it.
inline Parts with_part(Parts parts, const std::string& name, const std::string& data) {
    for (auto& [n, d] : parts)
        if (n == name) {
            d = data;
            return parts;
        }
    parts.emplace_back(name, data);
    return parts;
}

// Drops every entry of that name and keeps the order of the rest; references to the part in other
// parts stay, which leaves them dangling. An unknown name changes nothing.
inline Parts without_part(Parts parts, const std::string& name) {
    Parts out;
    for (auto& p : parts)
        if (p.first != name) out.push_back(p);
    return out;
}

struct ProcessResult {
    // Stays -1 when the program did not start, timed out or crashed; `err` then tells the first
    // two apart by its text.
    int exit_code = -1;
    QByteArray out;
    QByteArray err;
};

// Blocks the caller for up to 10 s for the start, then `timeout_ms` for the run, plus up to 5 s
// after a kill. Arguments are passed as a list with no shell, so spaces and quotes need no
// escaping.
inline ProcessResult run_process(const QString& program, const QStringList& args, int timeout_ms) {
    QProcess p;
    p.start(program, args);
    ProcessResult r;
    if (!p.waitForStarted(10000)) {
        r.err = "could not start " + program.toUtf8();
        return r;
    }
    if (!p.waitForFinished(timeout_ms)) {
        p.kill();
        // Waits for the killed process to be gone before `p` is destroyed. Output gathered up to
        // then is not returned.
        p.waitForFinished(5000);
        r.err = "timed out: " + program.toUtf8();
        return r;
    }
    // exitCode() means something only after a normal exit, so a crash is mapped to -1; its output
    // is still returned below.
    r.exit_code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// The system Python, which carries the reference package python3-openpyxl.
inline ProcessResult run_python(const QString& script, const QStringList& args, int timeout_ms = 120000) {
    return run_process(QStringLiteral("/usr/bin/python3"), QStringList{data_dir() + "/" + script} + args, timeout_ms);
}

}  // namespace sorvik::test::xlsx
