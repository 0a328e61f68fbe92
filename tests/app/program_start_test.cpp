// The program's start with what a teacher's machine may hold: a key file that is damaged, cannot
// be read or cannot be made, a settings file that is missing or wrong, a lost language model, a
// home folder where the data folder cannot be made. Each start runs the program in a process of
// its own, as the ordinary user (program_start.h); the remembered login beside a key is made as
// the program's earlier versions made it, by Python's cryptography package.
#include "program_start.h"

#include "support/python_peer.h"
#include "support/screens.h"
#include "support/small_files.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

namespace sorvik::test {
namespace {

const QString CANNOT_START_TITLE = QStringLiteral("Sorvik 시작 오류");

// A key in "key.key", a remembered login with automatic login (when `login`) and the tooltip
// setting off, both encrypted with it, then the key file damaged as `damage` says: "cut" to 7
// bytes, "random" (44 random bytes), "folder" (a folder with a file in it in its place), "gone"
// (no key file), or "none".
bool make_data_folder(const QString& folder, const QString& damage, bool login) {
    const PeerResult py = run_python(R"(
import json, os, sys
from cryptography.fernet import Fernet
folder, damage, login = sys.argv[1], sys.argv[2], sys.argv[3] == "1"
os.makedirs(os.path.join(folder, "backups"), mode=0o700)
key = Fernet.generate_key()
if login:
    record = {"username": "teacher", "password": "sorvik-dev", "remember": True, "auto_login": True}
    with open(os.path.join(folder, "credentials.enc"), "wb") as f:
        f.write(Fernet(key).encrypt(json.dumps(record).encode()))
with open(os.path.join(folder, "settings.enc"), "wb") as f:
    f.write(Fernet(key).encrypt(b"False"))
path = os.path.join(folder, "key.key")
if damage == "folder":
    os.mkdir(path)
    with open(os.path.join(path, "메모.txt"), "w") as f:
        f.write("kept")
elif damage != "gone":
    content = {"cut": key[:7], "random": os.urandom(44), "none": key}[damage]
    with open(path, "wb") as f:
        f.write(content)
)",
                                     {folder, damage, login ? QStringLiteral("1") : QStringLiteral("0")});
    if (py.exit_code != 0) ADD_FAILURE() << py.err.constData();
    return py.exit_code == 0;
}

// What Python reads with the key in "key.key": the tooltip setting's text ("True" or "False");
// empty when the key or the token does not read.
QString tooltip_setting_read_by_python(const QString& folder) {
    const PeerResult py = run_python(R"(
import os, sys
from cryptography.fernet import Fernet
folder = sys.argv[1]
key = open(os.path.join(folder, "key.key"), "rb").read()
print(Fernet(key).decrypt(open(os.path.join(folder, "settings.enc"), "rb").read()).decode(), end="")
)",
                                     {folder});
    return py.exit_code == 0 ? QString::fromUtf8(py.out) : QString();
}

QStringList damaged_copies(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("key.key.damaged-*")}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

QStringList listing(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

unsigned mode_of(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0xFFFF;
}

// A start refused with one box: the start-up's title, the teacher's words, the system's own text
// after them in brackets on a line of their own.
void expect_refused_with(const StartSeen& seen, const QStringList& words) {
    EXPECT_EQ(seen.status, 1) << seen.lines.toStdString();
    EXPECT_FALSE(seen.login_window);
    ASSERT_EQ(seen.boxes.size(), 1u) << seen.lines.toStdString();
    const StartBox& box = seen.boxes.front();
    EXPECT_EQ(box.kind.toStdString(), "error");
    EXPECT_EQ(box.title.toStdString(), CANNOT_START_TITLE.toStdString());
    EXPECT_FALSE(box.text.contains(QStringLiteral("Sorvik cannot start"))) << box.text.toStdString();
    for (const QString& w : words) EXPECT_TRUE(box.text.contains(w)) << w.toStdString() << "\nin: " << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QStringLiteral("다시 시작해 주세요")) || box.text.contains(QStringLiteral("다시 설치")))
        << box.text.toStdString();
    const qsizetype bracket = box.text.lastIndexOf(QStringLiteral("\n("));
    EXPECT_GT(bracket, 0) << box.text.toStdString();
    EXPECT_TRUE(box.text.endsWith(QLatin1Char(')'))) << box.text.toStdString();
    // The teacher's words come first, in Korean.
    EXPECT_TRUE(box.text.left(bracket).contains(QRegularExpression(QStringLiteral("[가-힣]")))) << box.text.toStdString();
    EXPECT_FALSE(box.text.contains(QStringLiteral("mail-secret")));
}

// The folder ready for a start: good settings and, unless `damage` is empty, the data folder of
// make_data_folder(), all handed to the ordinary user.
bool prepare(const StartFolder& folder, const QString& damage = {}, bool login = true) {
    return folder.made() && folder.write_settings(QByteArray::fromStdString(folder.good_settings().dump())) &&
           (damage.isEmpty() || make_data_folder(folder.data_dir(), damage, login)) && folder.hand_over();
}

QString key_file(const StartFolder& folder) { return QDir(folder.data_dir()).filePath(QStringLiteral("key.key")); }

class ProgramStart : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(server.start(), 0); }
    void TearDown() override { server.stop(); }
    dev::DevServer server;
};

// A key file whose content is no key, or a folder in its place, beside a remembered login: the
// program starts to the login window with empty fields, says once that the saved login could not
// be read and must be typed again, keeps the damaged file beside the new key, and starts clean the
// next time. Without a remembered login there is nothing to say.
TEST_F(ProgramStart, ADamagedKeyFileIsKeptBesideANewKeyAndTheLoginWindowOpens) {
    struct Case {
        const char* name;
        const char* damage;
        bool login;
    };
    const Case cases[] = {
        {"cut to 7 bytes", "cut", true},
        {"44 random bytes", "random", true},
        {"a folder in its place", "folder", true},
        {"cut to 7 bytes, no remembered login", "cut", false},
    };
    const QRegularExpression kept_name(QStringLiteral("^key\\.key\\.damaged-\\d{4}-\\d{2}-\\d{2}-\\d{6}$"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartFolder folder(server);
        ASSERT_TRUE(prepare(folder, QString::fromLatin1(c.damage), c.login));
        const QString key = key_file(folder);
        const bool is_folder = QFileInfo(key).isDir();
        const QByteArray damaged = is_folder ? QByteArray() : read_bytes(key);

        const StartSeen first = folder.start();
        ASSERT_TRUE(first.ran) << first.lines.toStdString();
        EXPECT_EQ(first.status, 0) << first.lines.toStdString();
        EXPECT_TRUE(first.login_window) << first.lines.toStdString();
        EXPECT_EQ(first.login_name.toStdString(), "");
        EXPECT_EQ(first.password.toStdString(), "");
        EXPECT_FALSE(first.remember);

        const QStringList copies = damaged_copies(folder.data_dir());
        ASSERT_EQ(copies.size(), 1) << listing(folder.data_dir()).join(' ').toStdString();
        EXPECT_TRUE(kept_name.match(copies.front()).hasMatch()) << copies.front().toStdString();
        const QString copy = QDir(folder.data_dir()).filePath(copies.front());
        if (is_folder) {
            EXPECT_TRUE(QFileInfo(copy).isDir());
            EXPECT_EQ(read_bytes(QDir(copy).filePath(QStringLiteral("메모.txt"))), QByteArray("kept"));
        } else {
            EXPECT_EQ(read_bytes(copy), damaged);
        }
        if (c.login) {
            ASSERT_EQ(first.boxes.size(), 1u) << first.lines.toStdString();
            const StartBox& box = first.boxes.front();
            EXPECT_EQ(box.kind.toStdString(), "warning");
            EXPECT_EQ(box.title.toStdString(), "로그인 정보");
            EXPECT_TRUE(box.text.contains(QStringLiteral("저장된 로그인 정보를 읽을 수 없어"))) << box.text.toStdString();
            EXPECT_TRUE(box.text.contains(QStringLiteral("아이디와 비밀번호를 다시 입력해"))) << box.text.toStdString();
            EXPECT_TRUE(box.text.contains(copies.front())) << box.text.toStdString();
        } else {
            EXPECT_TRUE(first.boxes.empty()) << first.lines.toStdString();
        }
        // What the old key encrypted counts as gone: no remembered login, and the tooltip setting
        // on - saved at the end with the new key, which Python reads as a key.
        EXPECT_FALSE(QFileInfo::exists(QDir(folder.data_dir()).filePath(QStringLiteral("credentials.enc"))));
        EXPECT_EQ(tooltip_setting_read_by_python(folder.data_dir()).toStdString(), "True");
        const QByteArray new_key = read_bytes(key);
        EXPECT_EQ(new_key.size(), 44);

        const StartSeen next = folder.start();
        ASSERT_TRUE(next.ran) << next.lines.toStdString();
        EXPECT_EQ(next.status, 0);
        EXPECT_TRUE(next.login_window) << next.lines.toStdString();
        EXPECT_TRUE(next.boxes.empty()) << next.lines.toStdString();
        EXPECT_EQ(read_bytes(key), new_key);
        EXPECT_EQ(damaged_copies(folder.data_dir()).join(' ').toStdString(), copies.join(' ').toStdString());
    }
}

// A key file there that this user may not read may be whole: it is left as it is, with the
// remembered login beside it, and the start is refused with a box that names it.
TEST_F(ProgramStart, AKeyFileThatCannotBeReadIsLeftAsItIsAndTheStartRefused) {
    StartFolder folder(server);
    ASSERT_TRUE(prepare(folder, QStringLiteral("none")));
    const QString key = key_file(folder);
    const QByteArray key_bytes = read_bytes(key);
    const QString credentials = QDir(folder.data_dir()).filePath(QStringLiteral("credentials.enc"));
    const QByteArray login_bytes = read_bytes(credentials);
    ASSERT_TRUE(give_to_ordinary_user(key, 0));
    const QStringList before = listing(folder.data_dir());

    const StartSeen seen = folder.start();
    ASSERT_TRUE(seen.ran) << seen.lines.toStdString();
    expect_refused_with(seen, {QStringLiteral("키 파일을 읽을 수 없어"), QStringLiteral("그대로 두었습니다"),
                               QStringLiteral("읽을 권한이 있는지"), key, QStringLiteral("\n(cannot read ")});
    EXPECT_EQ(listing(folder.data_dir()).join(' ').toStdString(), before.join(' ').toStdString());
    EXPECT_EQ(mode_of(key), 0u);
    EXPECT_EQ(read_bytes(key), key_bytes);
    EXPECT_EQ(read_bytes(credentials), login_bytes);
}

// Where the data folder cannot be written, no new key can be made - for a missing key file nor
// for a damaged one: the start is refused with a box that names the folder, and nothing in it
// changes.
TEST_F(ProgramStart, NoNewKeyInADataFolderThatCannotBeWrittenAndTheStartRefused) {
    struct Case {
        const char* name;
        const char* damage;
        QStringList words;
    };
    const Case cases[] = {
        {"no key file", "gone", {QStringLiteral("키 파일을 프로그램의 데이터 폴더에 만들 수 없어")}},
        {"a key file cut to 7 bytes", "cut",
         {QStringLiteral("키 파일이 손상되어"), QStringLiteral("손상된 키 파일은 그대로 두었습니다")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartFolder folder(server);
        ASSERT_TRUE(prepare(folder, QString::fromLatin1(c.damage)));
        const QString key = key_file(folder);
        const QByteArray key_bytes = read_bytes(key);
        ASSERT_TRUE(give_to_ordinary_user(folder.data_dir(), 0555));
        const QStringList before = listing(folder.data_dir());

        const StartSeen seen = folder.start();
        ASSERT_TRUE(give_to_ordinary_user(folder.data_dir(), 0700));  // so that the folder can go
        ASSERT_TRUE(seen.ran) << seen.lines.toStdString();
        QStringList words = c.words;
        words << QStringLiteral("데이터 폴더: ") + folder.data_dir() << QStringLiteral("쓸 권한이 있는지");
        expect_refused_with(seen, words);
        EXPECT_EQ(listing(folder.data_dir()).join(' ').toStdString(), before.join(' ').toStdString());
        EXPECT_EQ(read_bytes(key), key_bytes);
    }
}

// The starts refused before a key is read: what makes each of them after good settings were
// written, and the words its box must hold.
struct Refusal {
    const char* name;
    const char* picture;  // the start of its pictures' names
    std::function<bool(const StartFolder& folder, QString* base_path)> make;
    std::function<QStringList(const StartFolder& folder)> words;
};

bool write_changed_settings(const StartFolder& folder, const std::function<void(nlohmann::json&)>& change) {
    nlohmann::json j = folder.good_settings();
    change(j);
    return folder.write_settings(QByteArray::fromStdString(j.dump()));
}

std::vector<Refusal> refusals() {
    return {
        {"no settings file", "settings_missing",
         [](const StartFolder& f, QString*) { return QFile::remove(f.settings_path()); },
         [](const StartFolder& f) {
             return QStringList{QStringLiteral("설정 파일이 없어"), f.settings_path(), QStringLiteral("\n(cannot read the settings file")};
         }},
        {"a folder in place of the settings file", "settings_folder",
         [](const StartFolder& f, QString*) {
             return QFile::remove(f.settings_path()) && QDir().mkdir(f.settings_path()) && f.hand_over();
         },
         [](const StartFolder& f) {
             return QStringList{QStringLiteral("설정 파일을 읽을 수 없어"), f.settings_path(), QStringLiteral("\n(cannot read the settings file")};
         }},
        {"settings that are no JSON object", "settings_not_object",
         [](const StartFolder& f, QString*) { return f.write_settings("[\"base_url\", \"https://api.sorvik.test\"]"); },
         [](const StartFolder& f) {
             return QStringList{QStringLiteral("설정 파일의 내용이 올바르지 않아"), f.settings_path(),
                                QStringLiteral("the settings file is not a JSON object)")};
         }},
        {"settings without a value", "settings_no_value",
         [](const StartFolder& f, QString*) {
             return write_changed_settings(f, [](nlohmann::json& j) { j.erase("mail_server"); });
         },
         [](const StartFolder& f) {
             return QStringList{QStringLiteral("'mail_server' 항목의 값이 없어"), f.settings_path(), QStringLiteral("\"mail_server\")")};
         }},
        {"an address that is not https", "settings_http_address",
         [](const StartFolder& f, QString*) {
             return write_changed_settings(f, [](nlohmann::json& j) { j["speech_url"] = "http://speech.sorvik.test"; });
         },
         [](const StartFolder& f) {
             return QStringList{QStringLiteral("'speech_url' 주소가 https 주소가 아니어서"), f.settings_path(),
                                QStringLiteral("https:// 로 시작하는 주소로 고친 뒤"), QStringLiteral("http://speech.sorvik.test)")};
         }},
        {"no language model", "language_model",
         [](const StartFolder& f, QString* base) {
             *base = QDir(f.path()).filePath(QStringLiteral("빈 프로그램 폴더"));
             return QDir().mkpath(*base) && f.hand_over();
         },
         [](const StartFolder&) {
             return QStringList{QStringLiteral("언어 모델"), QStringLiteral("다시 설치한 뒤"),
                                QStringLiteral("\n(the English language model could not be loaded: ")};
         }},
        {"a file in place of the data folder", "data_folder",
         [](const StartFolder& f, QString*) { return write_bytes(f.data_dir(), "not a folder") && f.hand_over(); },
         [](const StartFolder& f) {
             return QStringList{QStringLiteral("데이터 폴더를 만들 수 없어"), QStringLiteral("데이터 폴더: ") + f.data_dir(),
                                QStringLiteral("\n(cannot create ")};
         }},
    };
}

// One start refused as `r` makes it; its pictures' names begin with `picture`, when given.
StartSeen start_refused(const dev::DevServer& server, const Refusal& r, const QString& picture = {}) {
    StartFolder folder(server);
    QString base;
    if (!prepare(folder) || !r.make(folder, &base)) {
        ADD_FAILURE() << "the start could not be made ready";
        return {};
    }
    StartSeen seen = folder.start(base, picture);
    EXPECT_TRUE(seen.ran) << seen.lines.toStdString();
    if (seen.ran) expect_refused_with(seen, r.words(folder));
    return seen;
}

// Every other box that ends a start says in Korean what happened and what to do, names the file
// or folder, and gives the system's own text after it.
TEST_F(ProgramStart, EveryBoxThatEndsAStartSaysInKoreanWhatToDo) {
    for (const Refusal& r : refusals()) {
        SCOPED_TRACE(r.name);
        start_refused(server, r);
    }
}

// Pictures, for a person to look at, of every box that ends a start, and of the login window with
// the box over it after a damaged key file beside a remembered login, then without.
TEST_F(ProgramStart, StartBoxesAndTheLoginWindowAfterADamagedKeyScreens) {
    SORVIK_NEED_SCREENS();
    for (const Refusal& r : refusals()) {
        SCOPED_TRACE(r.name);
        const StartSeen seen = start_refused(server, r, QStringLiteral("start_%1_").arg(QString::fromLatin1(r.picture)));
        EXPECT_EQ(seen.pictures.size(), 1) << seen.lines.toStdString();
    }
    const std::pair<const char*, const char*> keys[] = {{"unreadable", "none"}, {"unwritable", "cut"}, {"damaged", "cut"}};
    for (const auto& [kind, damage] : keys) {
        SCOPED_TRACE(kind);
        StartFolder folder(server);
        ASSERT_TRUE(prepare(folder, QString::fromLatin1(damage)));
        const QString key = key_file(folder);
        if (QByteArray(kind) == "unreadable") {
            ASSERT_TRUE(give_to_ordinary_user(key, 0));
        }
        if (QByteArray(kind) == "unwritable") {
            ASSERT_TRUE(give_to_ordinary_user(folder.data_dir(), 0555));
        }
        const StartSeen seen = folder.start({}, QStringLiteral("start_key_%1_").arg(QString::fromLatin1(kind)));
        ASSERT_TRUE(give_to_ordinary_user(folder.data_dir(), 0700));
        ASSERT_TRUE(seen.ran) << seen.lines.toStdString();
        // The damaged key: the box alone, the box over the login window, the login window.
        EXPECT_EQ(seen.pictures.size(), QByteArray(kind) == "damaged" ? 3 : 1) << seen.lines.toStdString();
    }
}

}  // namespace
}  // namespace sorvik::test
