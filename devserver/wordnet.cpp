#include "devserver/wordnet.h"

#include "shared/app_paths.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace sorvik::dev::wordnet {

namespace {

const char* const kPosNames[] = {"noun", "verb", "adj", "adv"};

int pos_index(Pos pos) { return static_cast<int>(pos); }

// A file of the database mapped into memory, with the starts of its lines where it is sorted.
struct Mapped {
    QFile file;
    const char* data = nullptr;
    qint64 size = 0;
    std::vector<qint64> lines;  // the starts of the sorted lines (the licence lines left out)

    bool open(const QString& path, bool sorted, QString* error) {
        file.setFileName(path);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
            return false;
        }
        size = file.size();
        data = size > 0 ? reinterpret_cast<const char*>(file.map(0, size)) : nullptr;
        if (!data) {
            *error = QStringLiteral("%1: cannot be read").arg(path);
            return false;
        }
        if (sorted) {
            for (qint64 at = 0; at < size;) {
                // The licence at the head of an index file: lines that open with two blanks.
                if (!(at + 1 < size && data[at] == ' ' && data[at + 1] == ' ')) lines.push_back(at);
                const void* nl = std::memchr(data + at, '\n', static_cast<size_t>(size - at));
                at = nl ? static_cast<const char*>(nl) - data + 1 : size;
            }
        }
        return true;
    }
    QByteArray line_at(qint64 at) const {
        if (at < 0 || at >= size) return {};
        const void* nl = std::memchr(data + at, '\n', static_cast<size_t>(size - at));
        const qint64 end = nl ? static_cast<const char*>(nl) - data : size;
        return QByteArray(data + at, end - at);
    }
    // The first field of a sorted line compared with a key: <0, 0 or >0 as strcmp.
    int compare_key(qint64 at, const QByteArray& key) const {
        qint64 n = 0;
        while (at + n < size && data[at + n] != ' ' && data[at + n] != '\n') ++n;
        const int c = std::memcmp(data + at, key.constData(), static_cast<size_t>(std::min<qint64>(n, key.size())));
        if (c != 0) return c;
        return n < key.size() ? -1 : n > key.size() ? 1 : 0;
    }
    // The line whose first field is the key, empty when there is none.
    QByteArray find(const QByteArray& key) const {
        const auto it = std::lower_bound(lines.begin(), lines.end(), key,
                                         [this](qint64 at, const QByteArray& k) { return compare_key(at, k) < 0; });
        if (it == lines.end() || compare_key(*it, key) != 0) return {};
        return line_at(*it);
    }
    // The first line that begins with the prefix, empty when there is none.
    QByteArray find_prefix(const QByteArray& prefix) const {
        const auto it = std::lower_bound(lines.begin(), lines.end(), prefix, [this](qint64 at, const QByteArray& p) {
            const qint64 n = std::min<qint64>(p.size(), size - at);
            const int c = std::memcmp(data + at, p.constData(), static_cast<size_t>(n));
            return c < 0 || (c == 0 && n < p.size());
        });
        if (it == lines.end()) return {};
        const QByteArray line = line_at(*it);
        return line.startsWith(prefix) ? line : QByteArray();
    }
};

QByteArray key_of(const QString& lemma) { return lemma.trimmed().toLower().replace(QLatin1Char(' '), QLatin1Char('_')).toUtf8(); }

QString lemma_of(QByteArray word) {
    const qsizetype marker = word.indexOf('(');
    if (marker > 0) word.truncate(marker);
    return QString::fromUtf8(word).replace(QLatin1Char('_'), QLatin1Char(' ')).toLower();
}

std::optional<Pos> pos_of_letter(char c) {
    switch (c) {
        case 'n': return Pos::Noun;
        case 'v': return Pos::Verb;
        case 'a':
        case 's': return Pos::Adjective;
        case 'r': return Pos::Adverb;
        default: return std::nullopt;
    }
}

// The regular endings that inflection adds, with what replaces them in the base form.
struct Ending {
    const char* suffix;
    const char* base;
};
const Ending kNounEndings[] = {{"s", ""}, {"ses", "s"}, {"xes", "x"}, {"zes", "z"}, {"ches", "ch"}, {"shes", "sh"}, {"men", "man"}, {"ies", "y"}};
const Ending kVerbEndings[] = {{"s", ""}, {"ies", "y"}, {"es", "e"}, {"es", ""}, {"ed", "e"}, {"ed", ""}, {"ing", "e"}, {"ing", ""}};
const Ending kAdjectiveEndings[] = {{"er", ""}, {"est", ""}, {"er", "e"}, {"est", "e"}};

}  // namespace

QString Synset::definition() const {
    QString g = gloss;
    const qsizetype quote = g.indexOf(QLatin1Char('"'));
    if (quote >= 0) g.truncate(quote);
    g = g.trimmed();
    // Without a leading field or usage label ("(botany) …", "(plural) …") and a closing note on
    // usage ("… (`easy' is sometimes used informally …)").
    static const QRegularExpression label(QStringLiteral("^\\([^)]*\\)\\s+"));
    static const QRegularExpression note(QStringLiteral("\\s*\\([^)]*`[^)]*\\)\\s*$"));
    g.remove(label);
    g.remove(note);
    while (!g.isEmpty() && (g.back() == QLatin1Char(';') || g.back() == QLatin1Char(':'))) g = g.chopped(1).trimmed();
    return g;
}

int Synset::word_index(const QString& lemma) const {
    const QString l = lemma.toLower();
    for (int i = 0; i < words.size(); ++i)
        if (words[i].lemma == l) return i;
    return -1;
}

QList<int> Synset::frames_of(int index) const {
    QList<int> out;
    for (const auto& [frame, word] : frames)
        if ((word == 0 || word == index + 1) && !out.contains(frame)) out << frame;
    return out;
}

struct Database::Impl {
    std::array<Mapped, 4> index, data;
    std::array<Mapped, 4> exceptions;
    std::array<QHash<QByteArray, QList<QByteArray>>, 4> irregular;  // base → its listed forms
    Mapped counts;

    int tag_count(const QString& lemma, char ss_type, int lex_file, int lex_id) const {
        const int type = ss_type == 'n' ? 1 : ss_type == 'v' ? 2 : ss_type == 'a' ? 3 : ss_type == 'r' ? 4 : 5;
        const QByteArray prefix = key_of(lemma) + '%' + QByteArray::number(type) + ':' +
                                  QByteArray::number(lex_file).rightJustified(2, '0') + ':' +
                                  QByteArray::number(lex_id).rightJustified(2, '0') + ':';
        const QList<QByteArray> fields = counts.find_prefix(prefix).split(' ');
        return fields.size() >= 3 ? fields[2].trimmed().toInt() : 0;
    }
};

Database::Database(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Database::~Database() = default;

std::unique_ptr<Database> Database::open(const QString& folder, QString* error) {
    QString why;
    auto impl = std::make_unique<Impl>();
    const QDir dir(folder);
    for (int p = 0; p < 4; ++p) {
        const QString name = QString::fromLatin1(kPosNames[p]);
        if (!impl->index[p].open(dir.filePath(QStringLiteral("index.") + name), true, &why) ||
            !impl->data[p].open(dir.filePath(QStringLiteral("data.") + name), false, &why) ||
            !impl->exceptions[p].open(dir.filePath(name + QStringLiteral(".exc")), true, &why)) {
            if (error) *error = why;
            return nullptr;
        }
        for (const qint64 at : impl->exceptions[p].lines) {
            const QList<QByteArray> fields = impl->exceptions[p].line_at(at).trimmed().split(' ');
            for (int i = 1; i < fields.size(); ++i) impl->irregular[p][fields[i]] << fields[0];
        }
    }
    if (!impl->counts.open(dir.filePath(QStringLiteral("cntlist.rev")), true, &why)) {
        if (error) *error = why;
        return nullptr;
    }
    return std::unique_ptr<Database>(new Database(std::move(impl)));
}

const Database* Database::shared(QString* error) {
    struct Opened {
        std::unique_ptr<Database> db;
        QString error;
    };
    static const Opened opened = [] {
        Opened o;
        o.db = open(QDir(assets_dir()).filePath(QStringLiteral("wordnet")), &o.error);
        return o;
    }();
    if (error) *error = opened.error;
    return opened.db.get();
}

bool Database::has(const QString& lemma, Pos pos) const {
    return !impl_->index[pos_index(pos)].find(key_of(lemma)).isEmpty();
}

QList<qint64> Database::sense_offsets(const QString& lemma, Pos pos) const {
    QList<qint64> out;
    const QList<QByteArray> fields = impl_->index[pos_index(pos)].find(key_of(lemma)).trimmed().split(' ');
    // lemma pos synset_cnt p_cnt [ptr_symbol…] sense_cnt tagsense_cnt synset_offset…
    if (fields.size() < 4) return out;
    const int synsets = fields[2].toInt();
    const int pointers = fields[3].toInt();
    const int first = 4 + pointers + 2;
    for (int i = first; i < fields.size() && i < first + synsets; ++i) out << fields[i].toLongLong();
    return out;
}

QList<Synset> Database::senses(const QString& lemma, Pos pos) const {
    QList<Synset> out;
    for (const qint64 offset : sense_offsets(lemma, pos))
        if (auto s = synset(pos, offset)) out << *s;
    return out;
}

std::optional<Synset> Database::synset(Pos pos, qint64 offset) const {
    const QByteArray line = impl_->data[pos_index(pos)].line_at(offset);
    const qsizetype bar = line.indexOf(" | ");
    const QList<QByteArray> f = (bar < 0 ? line : line.left(bar)).trimmed().split(' ');
    // offset lex_filenum ss_type w_cnt word lex_id … p_cnt ptr… [frames…] | gloss
    if (f.size() < 6 || f[0].toLongLong() != offset || f[2].isEmpty()) return std::nullopt;
    Synset s;
    s.pos = pos;
    s.offset = offset;
    s.lex_file = f[1].toInt();
    const char ss_type = f[2][0];
    s.satellite = ss_type == 's';
    bool ok = false;
    const int word_count = f[3].toInt(&ok, 16);
    int i = 4;
    for (int w = 0; w < word_count && i + 1 < f.size(); ++w, i += 2) {
        Word word;
        word.lemma = lemma_of(f[i]);
        word.lex_id = f[i + 1].toInt(&ok, 16);
        word.tag_count = impl_->tag_count(word.lemma, ss_type, s.lex_file, word.lex_id);
        s.words << word;
    }
    const int pointer_count = i < f.size() ? f[i++].toInt() : 0;
    for (int p = 0; p < pointer_count && i + 3 < f.size(); ++p, i += 4) {
        const auto target_pos = pos_of_letter(f[i + 2].isEmpty() ? '?' : f[i + 2][0]);
        if (!target_pos) continue;
        s.pointers << Pointer{f[i], *target_pos, f[i + 1].toLongLong(), f[i + 3].left(2).toInt(&ok, 16), f[i + 3].mid(2).toInt(&ok, 16)};
    }
    if (pos == Pos::Verb && i < f.size()) {
        const int frame_count = f[i++].toInt();
        for (int k = 0; k < frame_count && i + 2 < f.size(); ++k, i += 3) s.frames.emplace_back(f[i + 1].toInt(), f[i + 2].toInt(&ok, 16));
    }
    s.gloss = bar < 0 ? QString() : QString::fromUtf8(line.mid(bar + 3)).trimmed();
    return s;
}

QStringList Database::base_forms(const QString& word, Pos pos) const {
    QStringList out;
    auto add = [&](const QString& base) {
        if (!base.isEmpty() && !out.contains(base) && has(base, pos)) out << base;
    };
    const QByteArray w = key_of(word);
    const QList<QByteArray> listed = impl_->exceptions[pos_index(pos)].find(w).trimmed().split(' ');
    for (int i = 1; i < listed.size(); ++i) add(lemma_of(listed[i]));
    const QString lower = QString::fromUtf8(w);
    add(lower);
    auto endings = [pos]() -> std::pair<const Ending*, int> {
        switch (pos) {
            case Pos::Noun: return {kNounEndings, static_cast<int>(std::size(kNounEndings))};
            case Pos::Verb: return {kVerbEndings, static_cast<int>(std::size(kVerbEndings))};
            case Pos::Adjective: return {kAdjectiveEndings, static_cast<int>(std::size(kAdjectiveEndings))};
            case Pos::Adverb: break;
        }
        return {nullptr, 0};
    }();
    for (int e = 0; e < endings.second; ++e) {
        const QString suffix = QString::fromLatin1(endings.first[e].suffix);
        if (lower.size() > suffix.size() + 1 && lower.endsWith(suffix))
            add(lower.chopped(suffix.size()) + QString::fromLatin1(endings.first[e].base));
    }
    return out;
}

QStringList Database::irregular_forms(const QString& base, Pos pos) const {
    QStringList out;
    for (const QByteArray& form : impl_->irregular[pos_index(pos)].value(key_of(base))) out << lemma_of(form);
    return out;
}

}  // namespace sorvik::dev::wordnet
