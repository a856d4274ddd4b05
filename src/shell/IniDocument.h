#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// An INI document in memory: "[section]" lines followed by key=value lines.
// Section and key names match without regard to case; sections and keys keep
// the order in which they stand, and new ones are appended after them. Lines are
// trimmed, a key line is cut at its first "=", and lines beginning with ";" are
// comments, which are not kept. Values are returned exactly as stored: any value
// wrapping is the business of the caller (the settings store).
class TIniDocument
{
public:
    TIniDocument() = default;

    // Parses `text`, replacing the current content.
    void parse(const QString& text);

    // Loads a file; a missing or unreadable file reads as an empty document.
    // Returns whether the file could be read.
    bool load(const QString& fileName);

    // The document as INI text, CR LF line ends.
    QString toText() const;

    bool hasSection(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;
    // The stored value, or `defaultValue` when the key is absent.
    QString value(const QString& section, const QString& key, const QString& defaultValue = QString()) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    // Removes one key; false when it was absent. The section stays.
    bool removeKey(const QString& section, const QString& key);

    QStringList sections() const;
    QStringList keys(const QString& section) const;
    void clear() { FSections.clear(); }

    // Text decoding used for every INI file: UTF-8 when the bytes carry a BOM or
    // are valid UTF-8, else the ANSI code page.
    static QString decode(const QByteArray& bytes);

private:
    struct Entry
    {
        QString key;
        QString value;
    };
    struct Section
    {
        QString name;
        QList<Entry> entries;
        // Position of each entry by its case-folded key: the language files hold
        // hundreds of keys, read while a window opens.
        QHash<QString, qsizetype> index;

        const Entry* find(const QString& key) const;
        Entry* find(const QString& key);
        void append(const QString& key, const QString& value);
    };

    const Section* findSection(const QString& section) const;
    Section& sectionFor(const QString& section);

    QList<Section> FSections;
};
