/*
 * Composes the Korean messages for a start that has to stop, and one for a start that goes on
 * after a damaged key was replaced. The four failure functions build their sentences around
 * CANNOT_START and pass them, with the system's reason, through with_system_text().
 * saved_login_lost_text() uses neither, as nothing has stopped there. No file is opened here: the
 * texts depend only on the arguments, so the caller must have filled in the problem, key or path
 * first.
 */
#include "app/startup_texts.h"

#include "shared/file_failure_texts.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace sorvik::app {

namespace {

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// Goes into the middle of the messages as an argument, right after the clause that gives the
// cause, so it has to stay a whole sentence with its own full stop.
const QString CANNOT_START = QStringLiteral("Sorvik을 시작할 수 없습니다.");
const QString ORIGINAL_SETTINGS =
    QStringLiteral("프로그램을 받은 곳(관리자)에서 받은 원래 설정 파일로 바꾼 뒤 Sorvik을 다시 시작해 주세요.");

// Gives each kind its own remedy. The entry's name, p.key, appears only for NoValue and NotHttps,
// where a single entry is the cause; the other kinds concern the file as a whole.
QString settings_words(const SettingsProblem& p) {
    using Kind = SettingsProblem::Kind;
    const QString file = shown(p.path);
    switch (p.kind) {
    case Kind::Missing:
        return QStringLiteral("설정 파일이 없어 %1\n설정 파일: %2\n프로그램을 받은 곳(관리자)에서 설정 파일을 받아 이 "
                              "위치에 둔 뒤 Sorvik을 다시 시작해 주세요.")
            .arg(CANNOT_START, file);
    case Kind::Unreadable:
        return QStringLiteral("설정 파일을 읽을 수 없어 %1\n설정 파일: %2\n이 파일을 읽을 권한이 있는지, 파일 대신 폴더가 "
                              "있지 않은지 확인해 주세요. 그래도 안 되면 ")
                   .arg(CANNOT_START, file) +
               ORIGINAL_SETTINGS;
    case Kind::NotAnObject:
        return QStringLiteral("설정 파일의 내용이 올바르지 않아 %1 파일이 손상되었거나 잘못 고쳐졌습니다.\n설정 파일: %2\n")
                   .arg(CANNOT_START, file) +
               ORIGINAL_SETTINGS;
    case Kind::NoValue:
        return QStringLiteral("설정 파일에 '%1' 항목의 값이 없어 %2\n설정 파일: %3\n이 항목에 글자로 된 값을 넣거나, ")
                   .arg(p.key, CANNOT_START, file) +
               ORIGINAL_SETTINGS;
    case Kind::NotHttps:
        return QStringLiteral("설정 파일의 '%1' 주소가 https 주소가 아니어서 %2\n설정 파일: %3\n이 주소를 https:// 로 "
                              "시작하는 주소로 고친 뒤 Sorvik을 다시 시작해 주세요. http:// 주소는 이 컴퓨터 안의 "
                              "주소(127.0.0.1, localhost)에만 쓸 수 있습니다.")
            .arg(p.key, CANNOT_START, file);
    }
    // Reached only with a value outside the cases above. The switch has no default, so a compiler
    // that checks switches can point out a new kind without a case.
    return CANNOT_START;
}

// A used-up quota (EDQUOT) counts as a full disk, since deleting files helps in both cases and
// checking permissions does not.
bool disk_full(int error_number) { return error_number == ENOSPC || error_number == EDQUOT; }

}  // namespace

QString settings_failure_text(const SettingsProblem& problem) {
    return with_system_text(settings_words(problem), problem.message);
}

QString language_model_failure_text(const QString& why) {
    return with_system_text(
        QStringLiteral("영어 분석에 쓰는 언어 모델(품사 사전)을 불러올 수 없어 %1\n프로그램 폴더의 assets/nlp 안의 파일이 "
                       "지워졌거나 손상되었을 수 있습니다. Sorvik을 다시 설치한 뒤 다시 시작해 주세요.")
            .arg(CANNOT_START),
        why);
}

QString app_data_failure_text(const QString& folder, const QString& why) {
    return with_system_text(
        QStringLiteral("프로그램의 데이터 폴더를 만들 수 없어 %1\n데이터 폴더: %2\n홈 폴더에 쓸 권한이 있는지, 같은 이름의 "
                       "파일이 있지 않은지, 디스크 공간이 남아 있는지 확인한 뒤 Sorvik을 다시 시작해 주세요.")
            .arg(CANNOT_START, shown(folder)),
        why);
}

QString key_failure_text(const KeyFile& key) {
    const QString file = shown(key.path);
    const QString folder = shown(QFileInfo(key.path).absolutePath());
    QString words;
    if (key.state == KeyFile::State::Unreadable) {
        words = QStringLiteral("로그인 정보를 지키는 키 파일을 읽을 수 없어 %1 파일을 읽을 권한이 없거나 디스크에 문제가 "
                               "있습니다. 키 파일은 바꾸지 않고 그대로 두었습니다.\n키 파일: %2\n이 파일을 읽을 권한이 "
                               "있는지 확인한 뒤 Sorvik을 다시 시작해 주세요.")
                    .arg(CANNOT_START, file);
    } else {
        // The optional pieces bring their own spacing: `why` ends with a space and `kept` begins
        // with one, so both can be empty without leaving a gap.
        const QString why = key.damaged ? QStringLiteral("키 파일이 손상되어 새 키를 만들어야 하지만, ") : QString();
        // An empty kept_as means that the damaged file was not moved, and the text then says that
        // it was left in place.
        const QString kept =
            key.damaged ? (key.kept_as.isEmpty() ? QStringLiteral(" 손상된 키 파일은 그대로 두었습니다.")
                                                 : QStringLiteral(" 손상된 키 파일은 %1 로 옮겨 두었습니다.").arg(shown(key.kept_as)))
                        : QString();
        const QString what_to_do =
            disk_full(key.error_number)
                ? QStringLiteral("디스크 공간이 부족합니다. 필요 없는 파일을 지워 디스크 공간을 확보한 뒤 Sorvik을 다시 "
                                 "시작해 주세요.")
                : QStringLiteral("이 폴더에 쓸 권한이 있는지(폴더의 주인과 권한) 확인한 뒤 Sorvik을 다시 시작해 주세요.");
        // One arg() call with five strings fills the places in a single pass, so a folder whose
        // name holds "%5" is shown as it is; chained calls would put what_to_do there.
        words = QStringLiteral("%1로그인 정보를 지키는 키 파일을 프로그램의 데이터 폴더에 만들 수 없어 %2%3\n데이터 폴더: "
                               "%4\n%5")
                    .arg(why, CANNOT_START, kept, folder, what_to_do);
    }
    return with_system_text(words, key.system_text);
}

QString saved_login_lost_text(const QString& kept_as) {
    return QStringLiteral("로그인 정보를 지키는 키 파일이 손상되어 새 키를 만들었습니다. 그래서 저장된 로그인 정보를 읽을 수 "
                          "없어 지웠습니다.\n아이디와 비밀번호를 다시 입력해 로그인해 주세요.\n손상된 키 파일은 %1 로 "
                          "옮겨 두었습니다.")
        .arg(shown(kept_as));
}

}  // namespace sorvik::app
