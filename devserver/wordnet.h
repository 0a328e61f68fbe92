// A reader of the WordNet database files as Debian's wordnet-base installs them (index.*,
// data.*, the *.exc lists of irregular forms and cntlist.rev, the tag counts of the senses).
// The files are mapped into memory once and searched in place: the index files, the
// exception lists and cntlist.rev are sorted by their first field, and a synset is read at
// the byte offset the index gives for it. Nothing is written after opening, so one database
// serves every thread of the server.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

namespace sorvik::dev::wordnet {

enum class Pos { Noun, Verb, Adjective, Adverb };

struct Word {
    QString lemma;  // lower case, words joined by blanks, an adjective's marker "(a)" taken off
    int lex_id = 0;
    int tag_count = 0;  // how often this sense of the word is tagged in the concordance texts
};

struct Pointer {
    QByteArray symbol;  // "!" antonym, "&" similar to, "@" hypernym, "+" derivation, …
    Pos pos = Pos::Noun;
    qint64 offset = 0;
    int source = 0, target = 0;  // word numbers from 1; 0 and 0 for the synsets as wholes
};

struct Synset {
    Pos pos = Pos::Noun;
    qint64 offset = 0;
    bool satellite = false;  // an adjective that stands for its head's meaning ("messy" of "untidy")
    int lex_file = 0;
    QList<Word> words;
    QList<Pointer> pointers;
    QList<std::pair<int, int>> frames;  // verbs: (generic sentence frame, word number or 0 for all)
    QString gloss;

    // The gloss before its first quoted example, without the closing ";".
    QString definition() const;
    // The place of a lemma among the words (0-based), -1 when it is none of them.
    int word_index(const QString& lemma) const;
    // The generic frames that apply to the word at `index`.
    QList<int> frames_of(int index) const;
};

class Database {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The database of the folder, or nothing (with the file that is missing or unreadable).
    static std::unique_ptr<Database> open(const QString& folder, QString* error);
    // The database of the build's assets (assets/wordnet), opened at the first call.
    static const Database* shared(QString* error = nullptr);

    // Whether the index holds a lemma ("go out" or "go_out" for a collocation) in a class.
    bool has(const QString& lemma, Pos pos) const;
    // The senses of a lemma, the most frequent first (the index's order).
    QList<Synset> senses(const QString& lemma, Pos pos) const;
    // The offsets of a lemma's synsets in the index's order, without reading them.
    QList<qint64> sense_offsets(const QString& lemma, Pos pos) const;
    std::optional<Synset> synset(Pos pos, qint64 offset) const;
    // The base forms of an inflected word that the index holds: the exception list's, else
    // the regular endings taken off ("leaves" → "leaf", "went" → "go", "cooler" → "cool").
    QStringList base_forms(const QString& word, Pos pos) const;
    // The irregular forms the exception list gives for a base form ("bring" → "brought"),
    // empty for a word whose forms follow the rules.
    QStringList irregular_forms(const QString& base, Pos pos) const;

private:
    struct Impl;
    explicit Database(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace sorvik::dev::wordnet
