// The program's own version numbers and the text the About box shows for them.
#pragma once

#include <QString>

namespace ProgramVersion {

inline constexpr int Major = 1;
inline constexpr int Minor = 0;
inline constexpr int Revision = 0;

// "Ver M.m.rr": the revision with at least two digits.
inline QString VersionText(int major = Major, int minor = Minor, int revision = Revision) {
    return QStringLiteral("Ver %1.%2.%3").arg(major).arg(minor).arg(revision, 2, 10, QLatin1Char('0'));
}

}  // namespace ProgramVersion
