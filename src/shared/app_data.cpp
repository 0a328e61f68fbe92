#include "shared/app_data.h"
#include "shared/app_paths.h"

#include <QDir>
#include <QFile>

namespace sorvik {

std::optional<platform::Fernet> load_or_create_key(QString* error) {
    const QString path = app_data_file("key.key");
    if (!QFile::exists(path)) {
        const QByteArray key = platform::Fernet::generate_key();
        QString why;
        if (!platform::write_private_file(path, key, &why)) {
            if (error) *error = QStringLiteral("cannot write %1: %2").arg(path, why);
            return std::nullopt;
        }
        return platform::Fernet::from_key(key);
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return std::nullopt;
    }
    auto fernet = platform::Fernet::from_key(f.readAll());
    if (!fernet && error) *error = QStringLiteral("%1 does not hold a Fernet key").arg(path);
    return fernet;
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
