#pragma once

#include "KelmorOrders.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

// The error a parameter file raises; message() is the French text shown to
// the technician ("Le fichier n'existe pas.", "Le fichier n'est pas valide."
// CR LF "(CRC)", …).
class TParamFileError : public std::runtime_error
{
public:
    explicit TParamFileError(const QString& message);
    QString message() const { return FMessage; }

private:
    QString FMessage;
};

// A compressor or mattress parameter file: a CSV text (header line, then
// "name;address;value" lines) whose last entry is a CRC-8/MAXIM checksum over
// the little-endian 16-bit values of a range of entries.
//
// Compressor: entries 0 to 100, checksum at 100 over 6..99 in the file and over
// 0..99 when sent. Mattress (any other nature): entries 0 to 54, checksum at 54
// over 3..53 in the file and 0..53 when sent. Not thread-safe; one owner.
class TParamFile
{
public:
    explicit TParamFile(eNature Nature);

    eNature Nature() const { return FNature; }
    QString FileName() const { return FFileName; }
    // Loads, parses and validates the file, then keeps the name.
    // Throws TParamFileError when the file is missing or invalid.
    void setFileName(const QString& fileName);

    // Parses already loaded lines (the first is the header). Throws
    // TParamFileError on an invalid line, too few entries or a checksum
    // mismatch; entries stored before a bad line stay.
    bool ParseParamFile(const QStringList& lines);
    // Appends one entry from a line's fields; false (nothing appended) unless
    // there are exactly 3 fields with integer address and value other than -1.
    bool StoreParam(const QStringList& fields);
    // Stores the transfer checksum (over every entry before it) in the checksum entry.
    void RecalcCRC();

    QList<TParam>& Params() { return FParams; }
    const QList<TParam>& Params() const { return FParams; }

    // CRC-8/MAXIM over the values of entries start..end-1 (low byte, then high
    // byte); -1 when start or end is not below the number of entries, 0 for an
    // empty range.
    static int crc_Table(const QList<TParam>& list, int nStartIndex, int nEndIndex);
    // One CRC-8/MAXIM byte step with the low 8 bits of valCourante.
    static int PlusCrc(int crc, int valCourante);

    // Position of the checksum entry (100 compressor, 54 mattress).
    static int checksumPosition(eNature nature) { return nature == eCompresseur ? 100 : 54; }
    // First entry covered by the file checksum (6 compressor, 3 mattress).
    static int fileChecksumStart(eNature nature) { return nature == eCompresseur ? 6 : 3; }

    // The text of a file's bytes: UTF-8 or UTF-16 when a byte-order mark says
    // so, else the workstation's ANSI code page.
    static QString decode(const QByteArray& bytes);

private:
    eNature FNature;
    QString FFileName;
    QList<TParam> FParams;
};
