#include "devserver/wordnet.h"

#include "shared/app_paths.h"
#include "shared/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

namespace sorvik::dev::wordnet {

namespace {

const char* const kPosNames[] = {"noun", "verb", "adj", "adv"};

int pos_index(Pos pos) { return static_cast<int>(pos); }

// A file of the database mapped into memory, with the starts of its lines where it is sorted.
struct Mapped {
    QFile file;
    QString name;  // the file's name in the folder, for the log
    const char* data = nullptr;
    qint64 size = 0;
    std::vector<qint64> lines;  // the starts of the sorted lines (the licence lines left out)

    bool open(const QString& path, bool sorted, QString* error) {
        file.setFileName(path);
        name = QFileInfo(path).fileName();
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
    // The number (from 1) of the line that begins at `at`.
    qint64 line_number(qint64 at) const { return 1 + std::count(data, data + std::clamp<qint64>(at, 0, size), '\n'); }
    bool starts_line(qint64 at) const { return at >= 0 && at < size && (at == 0 || data[at - 1] == '\n'); }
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
    // The start of the line whose first field is the key, -1 when there is none.
    qint64 find_start(const QByteArray& key) const {
        const auto it = std::lower_bound(lines.begin(), lines.end(), key,
                                         [this](qint64 at, const QByteArray& k) { return compare_key(at, k) < 0; });
        if (it == lines.end() || compare_key(*it, key) != 0) return -1;
        return *it;
    }
    // The line whose first field is the key, empty when there is none.
    QByteArray find(const QByteArray& key) const { return line_at(find_start(key)); }
    // The start of the first line that begins with the prefix, -1 when there is none.
    qint64 find_prefix(const QByteArray& prefix) const {
        const auto it = std::lower_bound(lines.begin(), lines.end(), prefix, [this](qint64 at, const QByteArray& p) {
            const qint64 n = std::min<qint64>(p.size(), size - at);
            const int c = std::memcmp(data + at, p.constData(), static_cast<size_t>(n));
            return c < 0 || (c == 0 && n < p.size());
        });
        if (it == lines.end()) return -1;
        return line_at(*it).startsWith(prefix) ? *it : -1;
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

// A count, number or offset of a line, as the files write them: digits alone (decimal, or
// hexadecimal where the format says so), worth at most `most`. Nothing for an empty field, a
// sign, any other character or a larger value, so that no count read from a file can be negative
// or overflow what is done with it.
std::optional<qint64> number(const QByteArray& field, int base, qint64 most) {
    if (field.isEmpty()) return std::nullopt;
    qint64 value = 0;
    for (const char c : field) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0 || digit >= base || digit > most || value > (most - digit) / base) return std::nullopt;
        value = value * base + digit;
    }
    return value;
}

// The fields of a line, split at single blanks; the blanks a line ends with are no field.
QList<QByteArray> fields_of(const QByteArray& line) {
    qsizetype end = line.size();
    while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\r')) --end;
    return end == 0 ? QList<QByteArray>() : line.left(end).split(' ');
}

// The letter of a synset's type that a data file of a class may hold ("s", a satellite, among
// the adjectives only).
bool letter_fits(char c, Pos pos) {
    switch (pos) {
        case Pos::Noun: return c == 'n';
        case Pos::Verb: return c == 'v';
        case Pos::Adjective: return c == 'a' || c == 's';
        case Pos::Adverb: return c == 'r';
    }
    return false;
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
    // The damaged lines already logged: the file and the line's start.
    mutable std::mutex logged_lock;
    mutable QSet<std::pair<const Mapped*, qint64>> logged;

    // A damaged line is read as absent; it is logged the first time it is read, with its file,
    // its number and what is wrong with it.
    void damaged(const Mapped& file, qint64 at, const char* what) const {
        {
            const std::lock_guard<std::mutex> hold(logged_lock);
            if (logged.contains({&file, at})) return;
            logged.insert({&file, at});
        }
        root_logger().warning(QStringLiteral("WordNet: %1, line %2: %3; the line is read as absent: %4")
                                  .arg(file.name)
                                  .arg(file.line_number(at))
                                  .arg(QString::fromLatin1(what), QString::fromUtf8(file.line_at(at).left(160))));
    }

    std::optional<QList<qint64>> index_offsets(Pos pos, const QByteArray& key) const;
    std::optional<Synset> read_synset(Pos pos, qint64 offset) const;
    std::optional<Synset> damaged_synset(Pos pos, qint64 offset, const char* what) const {
        damaged(data[pos_index(pos)], offset, what);
        return std::nullopt;
    }

    int tag_count(const QString& lemma, char ss_type, int lex_file, int lex_id) const {
        const int type = ss_type == 'n' ? 1 : ss_type == 'v' ? 2 : ss_type == 'a' ? 3 : ss_type == 'r' ? 4 : 5;
        const QByteArray prefix = key_of(lemma) + '%' + QByteArray::number(type) + ':' +
                                  QByteArray::number(lex_file).rightJustified(2, '0') + ':' +
                                  QByteArray::number(lex_id).rightJustified(2, '0') + ':';
        const qint64 at = counts.find_prefix(prefix);
        if (at < 0) return 0;
        // sense_key sense_number tag_cnt
        const QList<QByteArray> fields = fields_of(counts.line_at(at));
        const auto sense = fields.size() == 3 ? number(fields[1], 10, 9999) : std::nullopt;
        const auto tagged = fields.size() == 3 ? number(fields[2], 10, std::numeric_limits<int>::max()) : std::nullopt;
        if (!sense || *sense < 1 || !tagged) {
            damaged(counts, at, "its sense number or tag count is no count");
            return 0;
        }
        return static_cast<int>(*tagged);
    }
};

// lemma pos synset_cnt p_cnt [ptr_symbol…] sense_cnt tagsense_cnt synset_offset…: nothing for a
// lemma the index does not hold or holds on a damaged line.
std::optional<QList<qint64>> Database::Impl::index_offsets(Pos pos, const QByteArray& key) const {
    const Mapped& file = index[pos_index(pos)];
    const qint64 at = file.find_start(key);
    if (at < 0) return std::nullopt;
    const QList<QByteArray> f = fields_of(file.line_at(at));
    const qint64 n = f.size();
    if (n < 4 || f[1].size() != 1 || !letter_fits(f[1][0], pos) || f[1][0] == 's') {
        damaged(file, at, "it is cut short or names another class");
        return std::nullopt;
    }
    // Every count is at most what the line has fields for, so that none can point past its end.
    const auto synsets = number(f[2], 10, n), pointers = number(f[3], 10, n);
    if (!synsets || !pointers || *synsets < 1 || 4 + *pointers + 2 + *synsets != n) {
        damaged(file, at, "its counts are no counts or do not match its fields");
        return std::nullopt;
    }
    const qint64 senses_at = 4 + *pointers;
    const auto senses = number(f[senses_at], 10, n), tagged = number(f[senses_at + 1], 10, n);
    if (!senses || *senses != *synsets || !tagged || *tagged > *synsets) {
        damaged(file, at, "its sense counts are no counts or differ from its synset count");
        return std::nullopt;
    }
    QList<qint64> offsets;
    for (qint64 i = senses_at + 2; i < n; ++i) {
        const auto offset = number(f[i], 10, data[pos_index(pos)].size - 1);
        if (!offset || !data[pos_index(pos)].starts_line(*offset)) {
            damaged(file, at, "an offset is no number or names no line of its data file");
            return std::nullopt;
        }
        offsets << *offset;
    }
    return offsets;
}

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

bool Database::has(const QString& lemma, Pos pos) const { return impl_->index_offsets(pos, key_of(lemma)).has_value(); }

QList<qint64> Database::sense_offsets(const QString& lemma, Pos pos) const {
    return impl_->index_offsets(pos, key_of(lemma)).value_or(QList<qint64>());
}

QList<Synset> Database::senses(const QString& lemma, Pos pos) const {
    QList<Synset> out;
    for (const qint64 offset : sense_offsets(lemma, pos))
        if (auto s = synset(pos, offset)) out << *s;
    return out;
}

std::optional<Synset> Database::synset(Pos pos, qint64 offset) const { return impl_->read_synset(pos, offset); }

// offset lex_filenum ss_type w_cnt word lex_id … p_cnt ptr… [frames…] | gloss. Every count is
// checked against the fields the line has, every offset against the lines of its data file, and
// the fields must be used up exactly: a line whose counts do not add up is damaged, not read in part.
std::optional<Synset> Database::Impl::read_synset(Pos pos, qint64 offset) const {
    const Mapped& file = data[pos_index(pos)];
    // The offsets of the index lines and the pointers are checked to name lines' starts.
    if (!file.starts_line(offset)) return std::nullopt;
    const QByteArray line = file.line_at(offset);
    const qsizetype bar = line.indexOf(" | ");
    if (bar < 0) return damaged_synset(pos, offset, "it is cut short before its gloss");
    const QList<QByteArray> f = fields_of(line.left(bar));
    const qint64 n = f.size();
    if (n < 6 || number(f[0], 10, file.size) != offset || f[2].size() != 1 || !letter_fits(f[2][0], pos))
        return damaged_synset(pos, offset, "its offset or its type is not the synset's");
    Synset s;
    s.pos = pos;
    s.offset = offset;
    s.satellite = f[2][0] == 's';
    const auto lex_file = number(f[1], 10, 99), word_count = number(f[3], 16, (n - 5) / 2);
    if (!lex_file || !word_count || *word_count < 1)
        return damaged_synset(pos, offset, "its file number is no number, or its word count no count or past its fields");
    s.lex_file = static_cast<int>(*lex_file);
    qint64 i = 4;
    for (qint64 w = 0; w < *word_count; ++w, i += 2) {
        const auto lex_id = number(f[i + 1], 16, 15);
        if (f[i].isEmpty() || !lex_id) return damaged_synset(pos, offset, "a word or its number is missing");
        Word word;
        word.lemma = lemma_of(f[i]);
        word.lex_id = static_cast<int>(*lex_id);
        word.tag_count = tag_count(word.lemma, f[2][0], s.lex_file, word.lex_id);
        s.words << word;
    }
    const auto pointer_count = number(f[i], 10, (n - i - 1) / 4);
    ++i;
    if (!pointer_count) return damaged_synset(pos, offset, "its pointer count is no count or past its fields");
    for (qint64 p = 0; p < *pointer_count; ++p, i += 4) {
        // symbol offset pos source/target (two hexadecimal word numbers, 0000 for the synsets as wholes)
        const auto letter = f[i + 2].size() == 1 ? pos_of_letter(f[i + 2][0]) : std::nullopt;
        const Pos target_pos = letter.value_or(Pos::Noun);
        const Mapped& target_file = data[pos_index(target_pos)];
        const qint64 target = letter ? number(f[i + 1], 10, target_file.size - 1).value_or(-1) : -1;
        const qint64 words = f[i + 3].size() == 4 ? number(f[i + 3], 16, 0xffff).value_or(-1) : -1;
        if (f[i].isEmpty() || !target_file.starts_line(target) || words < 0 || (words >> 8) > *word_count)
            return damaged_synset(pos, offset, "a pointer names no line of its data file, or its fields are no numbers");
        s.pointers << Pointer{f[i], target_pos, target, static_cast<int>(words >> 8), static_cast<int>(words & 0xff)};
    }
    if (pos == Pos::Verb) {
        const auto frame_count = i < n ? number(f[i], 10, (n - i - 1) / 3) : std::nullopt;
        ++i;
        if (!frame_count) return damaged_synset(pos, offset, "its frame count is missing, no count or past its fields");
        for (qint64 k = 0; k < *frame_count; ++k, i += 3) {
            const auto frame = number(f[i + 1], 10, 99), word = number(f[i + 2], 16, *word_count);
            if (f[i] != "+" || !frame || !word) return damaged_synset(pos, offset, "a frame is no frame");
            s.frames.emplace_back(static_cast<int>(*frame), static_cast<int>(*word));
        }
    }
    if (i != n) return damaged_synset(pos, offset, "its counts leave fields unread");
    s.gloss = QString::fromUtf8(line.mid(bar + 3)).trimmed();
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
