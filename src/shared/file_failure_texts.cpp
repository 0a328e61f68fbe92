/*
 * Chooses the Korean sentence for a file failure and appends the system's text to it. Workbook
 * errors enter through failure_text and are sorted by words_of, first by code, then by detail;
 * other files enter through write_failure_text, with a system error number alone. The two paths
 * meet in other_file_words when a new workbook cannot be created, and both end in
 * with_system_text.
 */
#include "shared/file_failure_texts.h"

#include <QDir>

#include <cerrno>

namespace sorvik {

namespace xlsx = platform::xlsx;

namespace {

const QString REOPEN_OR_BACKUP =
    QStringLiteral("파일을 다시 열거나, 상단 메뉴의 '설정' → '백업 파일 보기'에서 백업된 파일을 열어 주세요.");

const QString DISK_FULL_WORDS = QStringLiteral(
    "디스크 공간이 부족하여 저장하지 못했습니다. 필요 없는 파일을 지워 디스크 공간을 확보한 뒤 다시 시도해 주세요.");

// A read-only file system (EROFS) counts as missing permission, since for both the remedy is a
// folder that can be written.
bool may_not_write(int error_number) { return error_number == EACCES || error_number == EPERM || error_number == EROFS; }
// A used-up disk quota (EDQUOT) counts as a full disk, because deleting files helps in both cases.
bool disk_full(int error_number) { return error_number == ENOSPC || error_number == EDQUOT; }

// What a failed write of a file means, by the system's reason; empty when it says nothing the
// teacher can act on.
QString write_words(int error_number) {
    if (may_not_write(error_number))
        return QStringLiteral("파일이 있는 폴더에 쓸 권한이 없어 저장하지 못했습니다. 파일을 쓸 수 있는 다른 폴더(예: 문서 "
                              "폴더)에 복사한 뒤, 복사한 파일을 다시 열어 주세요.");
    if (disk_full(error_number)) return DISK_FULL_WORDS;
    if (error_number == ENOENT)
        return QStringLiteral("파일이 있던 폴더를 찾을 수 없어 저장하지 못했습니다. 폴더가 옮겨지거나 지워졌는지 확인한 뒤 "
                              "파일을 다시 열어 주세요.");
    // words_of tests for this empty result and puts its own general sentence in its place.
    return {};
}

// The words for a file other than the workbook.
QString other_file_words(int error_number, WrittenFile file) {
    // Full-disk words are the same for both kinds of file, so they are settled before the kind
    // matters.
    if (disk_full(error_number)) return DISK_FULL_WORDS;
    const bool chosen = file == WrittenFile::Chosen;
    if (may_not_write(error_number))
        return chosen ? QStringLiteral("이 폴더나 파일에 쓸 권한이 없어 저장하지 못했습니다. 쓸 수 있는 다른 폴더(예: 문서 "
                                       "폴더)를 골라 다시 저장해 주세요.")
                      : QStringLiteral("프로그램의 데이터 폴더나 그 안의 파일에 쓸 권한이 없어 저장하지 못했습니다. 그 폴더와 "
                                       "파일에 쓸 권한이 있는지 확인한 뒤 다시 시도해 주세요.");
    if (error_number == ENOENT)
        return chosen ? QStringLiteral("저장할 폴더를 찾을 수 없어 저장하지 못했습니다. 폴더가 옮겨지거나 지워졌는지 확인하거나, "
                                       "다른 폴더를 골라 다시 저장해 주세요.")
                      : QStringLiteral("프로그램의 데이터 폴더를 찾을 수 없어 저장하지 못했습니다. 프로그램을 다시 시작한 뒤 다시 "
                                       "시도해 주세요.");
    // Unlike write_words, this function ends in a general sentence for other error numbers, so its
    // callers need no fallback.
    return chosen ? QStringLiteral("파일을 저장하지 못했습니다. 잠시 후 다시 시도하거나, 다른 폴더를 골라 다시 저장해 주세요.")
                  : QStringLiteral("파일을 저장하지 못했습니다. 잠시 후 다시 시도해 주세요.");
}

// Without a sheet name the prefix is empty, so callers can join it to a sentence without testing
// first.
QString in_sheet(const QString& sheet) { return sheet.isEmpty() ? QString() : QStringLiteral("'%1' 시트: ").arg(sheet); }

QString sheet_name_words(const xlsx::Error& e) {
    switch (e.detail) {
    case xlsx::ErrorDetail::NameEmpty: return QStringLiteral("시트 이름이 비어 있습니다. 이름을 입력해 주세요.");
    case xlsx::ErrorDetail::NameTooLong:
        return QStringLiteral("시트 이름은 31자를 넘을 수 없습니다. 더 짧은 이름을 입력해 주세요.");
    case xlsx::ErrorDetail::NameCharacter:
        // The rejected character comes from e.subject, whereas NameTaken below takes the existing
        // name from e.sheet.
        return QStringLiteral("시트 이름에는 '%1' 문자를 쓸 수 없습니다(: \\ / ? * [ ] 는 시트 이름에 쓸 수 없습니다). 다른 "
                              "이름을 입력해 주세요.")
            .arg(e.subject);
    case xlsx::ErrorDetail::NameControl:
        return QStringLiteral("시트 이름에 쓸 수 없는 제어 문자가 들어 있습니다. 이름을 다시 입력해 주세요.");
    case xlsx::ErrorDetail::NameApostrophe:
        return QStringLiteral("시트 이름은 작은따옴표(')로 시작하거나 끝날 수 없습니다. 다른 이름을 입력해 주세요.");
    case xlsx::ErrorDetail::NameTaken:
        return QStringLiteral("'%1' 시트가 이미 있습니다(대소문자만 다른 이름도 같은 이름입니다). 다른 이름을 입력해 주세요.")
            .arg(e.sheet);
    default: return QStringLiteral("엑셀에서 쓸 수 없는 시트 이름입니다. 다른 이름을 입력해 주세요.");
    }
}

// In the first switch each case returns except InvalidArgument, which breaks out to the second
// switch, where the detail decides. A new code without a case here would end up there too and, by
// default, get the general sentence.
QString words_of(const xlsx::Error& e, FailureAt at) {
    switch (e.code) {
    case xlsx::ErrorCode::ReadOnlyFile: {
        // The path is shown in the platform's form: on Windows "C:/a/b.xlsx" appears as
        // "C:\a\b.xlsx".
        const QString file = QDir::toNativeSeparators(e.subject);
        const QString what = at == FailureAt::Open ? QStringLiteral("이 파일은 읽기 전용이라 열 수 없습니다: %1")
                                                   : QStringLiteral("이 파일은 읽기 전용이라 저장할 수 없습니다: %1");
        return what.arg(file) + QStringLiteral(". 파일 속성에서 읽기 전용을 해제하거나, 파일을 다른 폴더에 복사한 뒤 "
                                               "복사한 파일을 다시 열어 주세요.");
    }
    case xlsx::ErrorCode::WriteFailed: {
        // A workbook being created has no earlier place to return to, so it takes the words for a
        // chosen file: ENOENT then speaks of the folder to save in, not of the folder the file
        // used to be in.
        if (at == FailureAt::Create) return other_file_words(e.system_error, WrittenFile::Chosen);
        const QString words = write_words(e.system_error);
        if (!words.isEmpty()) return words;
        // Reached for error numbers write_words has no sentence for, such as EIO.
        return QStringLiteral("파일을 저장하지 못했습니다. 잠시 후 다시 시도하거나, 파일을 다른 폴더에 복사한 뒤 복사한 "
                              "파일을 다시 열어 주세요.");
    }
    case xlsx::ErrorCode::FileNotFound:
        // This code can also carry a permission error. The system's number separates a file that
        // may not be read from one that was moved or deleted, which need different advice.
        if (may_not_write(e.system_error))
            return QStringLiteral("파일을 읽을 권한이 없습니다. 파일을 읽을 수 있는 다른 폴더에 복사한 뒤 다시 열어 주세요.");
        return QStringLiteral("파일을 찾을 수 없습니다. 파일이 옮겨지거나 지워졌는지 확인한 뒤 파일을 다시 열어 주세요.");
    case xlsx::ErrorCode::NotAZip:
        return QStringLiteral("이 파일은 엑셀 파일(.xlsx)이 아닙니다. 파일이 다른 종류의 파일로 바뀌었거나 손상되었습니다. ") +
               REOPEN_OR_BACKUP;
    case xlsx::ErrorCode::DamagedZip:
    case xlsx::ErrorCode::NotAWorkbook:
    case xlsx::ErrorCode::UnsafeXml:
        // These three codes share one sentence because the user can do the same about each: open
        // the file again or take a backup.
        return in_sheet(e.sheet) + QStringLiteral("엑셀 파일이 손상되었거나 올바르지 않아 읽을 수 없습니다. ") + REOPEN_OR_BACKUP;
    case xlsx::ErrorCode::TooLarge:
        return in_sheet(e.sheet) + QStringLiteral("파일이 너무 크거나 메모리가 부족하여 처리하지 못했습니다. 다른 프로그램을 "
                                                  "닫은 뒤 다시 시도하거나, 시트를 나누어 파일을 작게 만들어 주세요.");
    case xlsx::ErrorCode::NoSuchSheet:
        // The sheet is named only when the error carries one; otherwise the sentence would show
        // empty quotes.
        if (!e.sheet.isEmpty())
            return QStringLiteral("'%1' 시트가 파일에 없습니다. 파일을 다시 열어 시트 목록을 확인해 주세요.").arg(e.sheet);
        return QStringLiteral("찾는 시트가 파일에 없습니다. 파일을 다시 열어 시트 목록을 확인해 주세요.");
    case xlsx::ErrorCode::InvalidSheetName: return sheet_name_words(e);
    case xlsx::ErrorCode::InvalidArgument: break;
    }
    switch (e.detail) {
    case xlsx::ErrorDetail::CommentsUnreadable:
        // The sentence tells the user that the file is unchanged, so an error with this detail, or
        // with AnchorsUnmovable below, has to be raised before anything is written.
        return QStringLiteral("'%1' 시트의 메모를 읽을 수 없어 작업을 멈췄습니다. 파일은 바뀌지 않았습니다. 엑셀에서 이 시트의 "
                              "메모를 지우거나 고친 뒤, 또는 백업된 파일을 열어 다시 시도해 주세요.")
            .arg(e.sheet);
    case xlsx::ErrorDetail::AnchorsUnmovable:
        return QStringLiteral("'%1' 시트의 병합된 셀이나 조건부 서식 같은 설정이 행과 함께 옮겨질 수 없어 작업을 멈췄습니다. "
                              "파일은 바뀌지 않았습니다. 엑셀에서 그 설정을 지운 뒤 다시 시도해 주세요.")
            .arg(e.sheet);
    case xlsx::ErrorDetail::NotAWorksheet:
        return QStringLiteral("'%1' 시트는 셀이 없는 시트(차트 시트 등)라 이 작업을 할 수 없습니다. 다른 시트를 골라 "
                              "주세요.")
            .arg(e.sheet);
    default:
        return in_sheet(e.sheet) + QStringLiteral("요청한 작업을 할 수 없습니다. 파일을 다시 열어 다시 시도해 주세요.");
    }
}

}  // namespace

// "저장 실패" with "No space left on device" becomes "저장 실패", a line break, then "(No space left on
// device)".
QString with_system_text(const QString& words, const QString& system_text) {
    if (system_text.isEmpty()) return words;
    return words + QStringLiteral("\n(") + system_text + QLatin1Char(')');
}

// The place of the failure changes the words for ReadOnlyFile and WriteFailed only; other codes
// read the same wherever they occur.
QString failure_text(const xlsx::Error& e, FailureAt at) { return with_system_text(words_of(e, at), e.message); }

QString write_failure_text(int error_number, const QString& system_text, WrittenFile file) {
    return with_system_text(other_file_words(error_number, file), system_text);
}

}  // namespace sorvik
