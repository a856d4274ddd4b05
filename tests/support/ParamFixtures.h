#pragma once

#include <QByteArray>
#include <QMap>

#include <functional>

// Parameter files for tests of writes, diffs and refusals.
namespace TestSupport {

// A valid mattress file: 55 entries "M<i>;<i>;<value>", each value `pumpValue(i)`
// unless `changed` gives another (position -> value), the last entry the
// checksum over 3..53 as the loader wants it.
QByteArray mattressFileText(const std::function<int(int)>& pumpValue, const QMap<int, int>& changed = {});

// The header and 54 entries of value 0, no checksum: a file one entry short,
// the start of the refused files.
QByteArray mattressEntriesWithoutChecksum();

} // namespace TestSupport
