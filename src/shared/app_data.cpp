#include "shared/app_data.h"
#include "shared/app_paths.h"

#include "platform/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace sorvik {

namespace {

using KeyState = KeyFile::State;

// A key is 44 characters: a longer file holds none, and is not read whole.
constexpr qint64 kLongestKeyFile = 1024;
// Names tried for a damaged key file within one second before the move is given up.
constexpr int kDamagedNameAttempts = 100;

// Writes a new key at k.path; on failure k says why (NotWritten).
bool write_new_key(KeyFile& k) {
    const QByteArray key = platform::Fernet::generate_key();
    QString why;
    int number = 0;
    if (!platform::write_private_file(k.path, key, &why, &number)) {
        k.state = KeyState::NotWritten;
        k.system_text = why;
        k.error_number = number;
        return false;
    }
    k.cipher = platform::Fernet::from_key(key);
    return true;
}

// What stands at k.path holds no key: moved aside under a name of its own, a new key in its place.
KeyFile replace_damaged(KeyFile k) {
    k.damaged = true;
    const QDateTime now = QDateTime::currentDateTime();
    for (int attempt = 1;; ++attempt) {
        const QString aside = QDir(app_data_dir()).filePath(damaged_key_name(now, attempt));
        QString why;
        int number = 0;
        if (platform::rename_without_replacing(k.path, aside, &why, &number)) {
            k.kept_as = aside;
            break;
        }
        if (number != EEXIST || attempt >= kDamagedNameAttempts) {
            k.state = KeyState::NotWritten;
            k.system_text = why;
            k.error_number = number;
            return k;
        }
    }
    k.state = KeyState::ReplacedDamaged;
    if (write_new_key(k)) return k;
    // No new key: the damaged file goes back, so that the next start finds what this one found.
    if (platform::rename_without_replacing(k.kept_as, k.path)) k.kept_as.clear();
    return k;
}

}  // namespace

QString damaged_key_name(const QDateTime& when, int attempt) {
    QString name = QStringLiteral("key.key.damaged-") + when.toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    if (attempt > 1) name += QLatin1Char('-') + QString::number(attempt);
    return name;
}

KeyFile open_key_file() {
    KeyFile k;
    k.path = app_data_file("key.key");
    const QFileInfo info(k.path);
    // (A link that leads nowhere counts as missing: the new key is written through it.)
    if (!info.exists()) {
        k.state = KeyState::Made;
        write_new_key(k);
        return k;
    }
    if (!info.isFile()) return replace_damaged(k);  // a folder, or anything else that is no file
    QFile f(k.path);
    QByteArray content;
    if (f.open(QIODevice::ReadOnly)) content = f.read(kLongestKeyFile + 1);
    if (!f.isOpen() || f.error() != QFileDevice::NoError) {
        // It may hold the key still: a permission or a disk may be mended.
        k.state = KeyState::Unreadable;
        k.system_text = QStringLiteral("cannot read %1: %2").arg(k.path, f.errorString());
        return k;
    }
    f.close();
    if (content.size() <= kLongestKeyFile) k.cipher = platform::Fernet::from_key(content);
    if (!k.cipher) return replace_damaged(k);
    k.state = KeyState::Read;
    return k;
}

std::optional<platform::Fernet> load_or_create_key(QString* error) {
    KeyFile k = open_key_file();
    if (!k.cipher && error) *error = k.system_text;
    return k.cipher;
}

namespace {
std::optional<platform::Fernet>& current_cipher() {
    static std::optional<platform::Fernet> cipher;
    return cipher;
}
std::unique_ptr<platform::NlpPipeline>& current_nlp() {
    static std::unique_ptr<platform::NlpPipeline> p;
    return p;
}
}  // namespace

const platform::Fernet& cipher_suite() {
    if (!current_cipher()) qFatal("cipher_suite used before start-up made it");
    return *current_cipher();
}

void set_cipher_suite(const platform::Fernet& f) { current_cipher() = f; }

bool load_tooltip_setting() {
    QFile f(app_data_file("settings.enc"));
    if (!current_cipher() || !f.open(QIODevice::ReadOnly)) return true;
    auto plain = current_cipher()->decrypt(f.readAll());
    if (!plain) return true;
    return *plain == "True";
}

bool save_tooltip_setting(bool enabled) {
    if (!current_cipher()) return false;
    return platform::write_private_file(app_data_file("settings.enc"),
                                        current_cipher()->encrypt(enabled ? "True" : "False"));
}

QString nlp_lexicon_path() { return QDir(assets_dir()).filePath("nlp/wsj.wp39.poslexR"); }

const platform::NlpPipeline& nlp() {
    if (!current_nlp()) qFatal("nlp used before start-up loaded it");
    return *current_nlp();
}

void set_nlp(std::unique_ptr<platform::NlpPipeline> pipeline) { current_nlp() = std::move(pipeline); }
bool nlp_loaded() { return current_nlp() != nullptr; }

}  // namespace sorvik
