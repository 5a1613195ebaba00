// The run-time error every editor operation raises: an error number and its description.
#pragma once

#include <QString>
#include <exception>
#include <string>

inline constexpr int ErrInvalidCall = 5;
inline constexpr int ErrOverflow = 6;
inline constexpr int ErrOutOfMemory = 7;
inline constexpr int ErrSubscript = 9;
inline constexpr int ErrDivZero = 11;
inline constexpr int ErrTypeMismatch = 13;
inline constexpr int ErrBadFileName = 52;
inline constexpr int ErrFileNotFound = 53;
inline constexpr int ErrFileAlreadyOpen = 55;
inline constexpr int ErrDeviceIo = 57;
inline constexpr int ErrPastEndOfFile = 62;
inline constexpr int ErrPathAccess = 75;
inline constexpr int ErrPathNotFound = 76;
inline constexpr int ErrBadFileFormat = 321;
inline constexpr int ErrInvalidProperty = 380;

class RuntimeError : public std::exception {
public:
    // An empty description takes the standard text of the number.
    explicit RuntimeError(int number, QString description = {});

    int Number() const { return number_; }
    QString Description() const { return description_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

    // The standard text of an error number ("Application-defined or object-defined error" when unknown).
    static QString StandardText(int number);

private:
    int number_;
    QString description_;
    std::string utf8_;
};
