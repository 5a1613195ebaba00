// Standard texts of the run-time error numbers.
#include "RuntimeError.h"

// An empty description takes the standard text of the number. utf8_ keeps a UTF-8 std::string copy
// of the final text, built once here.
RuntimeError::RuntimeError(int number, QString description)
    : number_(number), description_(description.isEmpty() ? StandardText(number) : std::move(description)) {
    utf8_ = description_.toStdString();
}

QString RuntimeError::StandardText(int number) {
    // Process.cpp's Fail puts this text before a colon and its detail. For example,
    // Fail(ErrFileNotFound, name) reads "File not found: name".
    switch (number) {
        case ErrInvalidCall:
            return QStringLiteral("Invalid procedure call or argument");
        case ErrOverflow:
            return QStringLiteral("Overflow");
        case ErrOutOfMemory:
            return QStringLiteral("Out of memory");
        case ErrSubscript:
            return QStringLiteral("Subscript out of range");
        case ErrDivZero:
            return QStringLiteral("Division by zero");
        case ErrTypeMismatch:
            return QStringLiteral("Type mismatch");
        case ErrBadFileName:
            return QStringLiteral("Bad file name or number");
        case ErrFileNotFound:
            return QStringLiteral("File not found");
        case ErrFileAlreadyOpen:
            return QStringLiteral("File already open");
        case ErrDeviceIo:
            return QStringLiteral("Device I/O error");
        case ErrPastEndOfFile:
            return QStringLiteral("Input past end of file");
        case ErrPathAccess:
            return QStringLiteral("Path/File access error");
        case ErrPathNotFound:
            return QStringLiteral("Path not found");
        case ErrBadFileFormat:
            return QStringLiteral("Invalid file format");
        case ErrInvalidProperty:
            return QStringLiteral("Invalid property value");
        // Any number not listed, including ones only a caller defines, gets this generic text
        // rather than an empty one.
        default:
            return QStringLiteral("Application-defined or object-defined error");
    }
}
