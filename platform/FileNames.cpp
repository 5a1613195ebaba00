// File names as the disk holds them: UTF-8 text, or bytes kept as they are.
#include "FileNames.h"

#include <QUtf8StringView>
#include <algorithm>

#include "Codepage.h"
#include "Fs.h"

namespace FileNames {

namespace {

constexpr char16_t kKeptByte = 0xDC00;

bool IsKeptByte(QChar c) { return c.unicode() >= kKeptByte + 0x80 && c.unicode() <= kKeptByte + 0xFF; }

}  // namespace

QString Shown(const QByteArray& bytes) {
    if (QUtf8StringView(bytes).isValidUtf8()) return QString::fromUtf8(bytes);
    const QString text = Codepage::FromAnsi(bytes);
    return Codepage::ToAnsi(text) == bytes ? text : Native(bytes);
}

QString Native(const QByteArray& bytes) {
    if (QUtf8StringView(bytes).isValidUtf8()) return QString::fromUtf8(bytes);
    QString name;
    name.reserve(bytes.size());
    for (char b : bytes)
        name += static_cast<unsigned char>(b) < 0x80 ? QChar(b) : QChar(kKeptByte + quint8(b));
    return name;
}

QByteArray Bytes(const QString& name) {
    if (std::none_of(name.begin(), name.end(), IsKeptByte)) return name.toUtf8();
    QByteArray bytes;
    qsizetype run = 0;  // start of the text since the last kept byte
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i < name.size() && !IsKeptByte(name[i])) continue;
        bytes += QStringView(name).mid(run, i - run).toUtf8();
        if (i < name.size()) bytes += char(name[i].unicode() - kKeptByte);
        run = i + 1;
    }
    return bytes;
}

QByteArray ForSystem(const QString& path) { return path.contains(QChar(u'\0')) ? QByteArray() : Bytes(path); }

QString Visible(const QString& value) {
    return QString(value).replace(QChar(u'\0'), QStringLiteral("<NUL>"));
}

QString ForProgram(const QString& path) {
    const QString native = Fs::Native(path);
    return std::any_of(native.begin(), native.end(), IsKeptByte) ? native : path;
}

QString ShownName(const QString& path) {
    // The file system's path has "/" between its names; a "\" left in it belongs to a kept name.
    const QString native = Fs::Native(path);
    return Shown(Bytes(native.mid(native.lastIndexOf(u'/') + 1)));
}

}  // namespace FileNames
