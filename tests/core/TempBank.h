// Throwaway voice bank folders for the tests: texts written in CP932, binary files as given.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include "../support/TestFiles.h"
#include "Codepage.h"

class TempBank {
public:
    // The folder itself for an empty name; names use "/" and are created as written.
    QString Path(const QString& name = {}) const {
        return name.isEmpty() ? dir_.path() : dir_.path() + "/" + name;
    }

    void WriteBytes(const QString& name, const QByteArray& bytes) const {
        const QString path = Path(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
    }

    // Lines joined with CR LF, as a Windows editor leaves them.
    void WriteAnsi(const QString& name, const QStringList& lines) const {
        WriteBytes(name, Codepage::ToAnsi(lines.join("\r\n") + "\r\n"));
    }

    QByteArray ReadBytes(const QString& name) const {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void MakeFolder(const QString& name) const { QDir().mkpath(Path(name)); }

private:
    QTemporaryDir dir_;
    // Names in CP932 bytes, which Qt cannot remove, go first.
    TestFiles::RemovedAtEnd removed_{dir_.path()};
};
