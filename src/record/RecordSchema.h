#pragma once

#include "DatabaseModule.h"

#include <QString>

// The record's tables, created and migrated in one place. Internal to the
// record library.
namespace RecordSchema {

// The version this program writes (PRAGMA user_version).
inline constexpr int Version = 1;

// Brings an open database to Version inside one immediate transaction (so two
// processes starting at once do not both create it). False with `error` when the
// file holds a newer schema (left untouched) or a statement fails.
bool migrate(Db::TConnection& db, QString& error);

// Whether an error says the file is no database or is damaged (rather than busy
// or unreadable for want of rights).
bool isDamage(const Db::TError& error);

} // namespace RecordSchema
